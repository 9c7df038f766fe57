/*
 * Starts the demo service program as a child process for one test, with its standard output and
 * error in a file in the object's own temporary folder, and learns its port by polling that file
 * for the listening line. stop, also run by the destructor, sends SIGTERM and reaps the child,
 * keeping its exit status. exchange sends one raw HTTP request over TLS to that port, trusting the
 * authority file in the state folder. It reads until the connection ends or the announced
 * Content-Length has arrived. The constructor must return before port, authority or exchange are
 * used; a service that ends first leaves port at 0 with its status kept.
 */
#include "DemoServiceProcess.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <openssl/err.h>
#include <openssl/ssl.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <regex>
#include <thread>

#include "platform/foundation/FileSystem.h"
#include "product/ProductSites.h"
#include "support/TimeScale.h"

namespace tq::test {
namespace {

// Gives a shell-style code: the exit code as is, a signal as 128 plus its number, e.g. SIGTERM
// (15) gives 143; a stopped child gives none.
std::optional<int> statusOf(int waitStatus) {
    if (WIFEXITED(waitStatus)) return WEXITSTATUS(waitStatus);
    if (WIFSIGNALED(waitStatus)) return 128 + WTERMSIG(waitStatus);
    return std::nullopt;
}

}  // namespace

// state_ is declared before stateFolder_, so its path already exists when taken as the default.
DemoServiceProcess::DemoServiceProcess(Options options) : stateFolder_(options.state.value_or(state_.path())) {
    std::signal(SIGPIPE, SIG_IGN);  // a service that hangs up must not end the test program
    std::vector<std::string> arguments = {TQ_DEMO_SERVICE_PROGRAM, "--port", std::to_string(options.port), "--data",
                                          options.data.string(), "--state", stateFolder_.string()};
    arguments.insert(arguments.end(), options.arguments.begin(), options.arguments.end());
    auto outputFile = state_.path() / "output.txt";
    pid_ = fork();
    if (pid_ == 0) {
        // In the child, stdout and stderr both go to output.txt, truncated, so output() shows only
        // this run.
        int fd = ::open(outputFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        dup2(fd, 1);
        dup2(fd, 2);
        std::vector<char*> argv;
        for (auto& argument : arguments) argv.push_back(argument.data());
        argv.push_back(nullptr);
        execv(argv[0], argv.data());
        // 127 marks a failed exec in the exit status the parent reads.
        _exit(127);
    }
    if (pid_ < 0) {
        ADD_FAILURE() << "cannot start the demo service";
        return;
    }
    // The service prints its address once it listens, or ends with its reason.
    static const std::regex listening("listening on 127\\.0\\.0\\.1:([0-9]+),");
    const Deadline deadline(20);
    while (!deadline.passed()) {
        std::smatch match;
        // The file is read again every 5 ms; with the default port 0 the real number is only known
        // from this line.
        std::string text = output();
        if (std::regex_search(text, match, listening)) {
            port_ = std::stoi(match[1]);
            return;
        }
        int status = 0;
        // WNOHANG lets a service that quit at start be reaped here, ending the wait early with its
        // status; pid_ = -1 keeps stop from signalling it again.
        if (waitpid(pid_, &status, WNOHANG) == pid_) {
            exitStatus_ = statusOf(status);
            pid_ = -1;
            return;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    ADD_FAILURE() << "the demo service neither listened nor ended within " << deadline.seconds() << " s: " << output();
}

DemoServiceProcess::~DemoServiceProcess() { stop(); }

int DemoServiceProcess::stop() {
    if (pid_ > 0) {
        ::kill(pid_, SIGTERM);
        int status = 0;
        // Waits again only when a signal interrupted the wait.
        while (waitpid(pid_, &status, 0) < 0 && errno == EINTR) {
        }
        exitStatus_ = statusOf(status);
        pid_ = -1;
    }
    // -1 when no status is known, as after a failed fork.
    return exitStatus_.value_or(-1);
}

std::string DemoServiceProcess::output() const { return readFile(state_.path() / "output.txt").value_or(""); }

void DemoServiceProcess::connect(Environment& env) const {
    for (const char* host : {ProductSites::french, ProductSites::english, ProductSites::spanish, ProductSites::media}) {
        env.hostRoutes()[host] = address();
    }
    env.extraTrustedCertificate() = authority();
}

RawReply exchange(const DemoServiceProcess& service, const RawRequest& request) {
    RawReply reply;
    int sock = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(static_cast<uint16_t>(service.port()));
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // The timeouts keep a silent service from blocking the test for good.
    timeval timeout{static_cast<time_t>(scaled(10)), 0};
    setsockopt(sock, SOL_SOCKET, SO_RCVTIMEO, &timeout, sizeof timeout);
    setsockopt(sock, SOL_SOCKET, SO_SNDTIMEO, &timeout, sizeof timeout);
    if (::connect(sock, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
        ::close(sock);
        ADD_FAILURE() << "cannot connect to the demo service";
        return reply;
    }
    SSL_CTX* context = SSL_CTX_new(TLS_client_method());
    SSL_CTX_load_verify_locations(context, service.authority().c_str(), nullptr);
    // The peer must chain to the service's authority, and SSL_set1_host makes its certificate name
    // request.host.
    SSL_CTX_set_verify(context, SSL_VERIFY_PEER, nullptr);
    SSL* ssl = SSL_new(context);
    SSL_set_fd(ssl, sock);
    SSL_set_tlsext_host_name(ssl, request.host.c_str());
    SSL_set1_host(ssl, request.host.c_str());
    if (SSL_connect(ssl) == 1) {
        std::string bytes = request.head + "\r\n";
        // A cut past the body's end sends it all; body 100 bytes, cutAfter 40 sends 40, then
        // closes the write side.
        std::size_t bodyBytes = request.cutAfter ? std::min(*request.cutAfter, request.body.size()) : request.body.size();
        bytes.append(request.body, 0, bodyBytes);
        // Written in pieces: a service that turns the request away may close before it has all.
        for (std::size_t at = 0; at < bytes.size();) {
            int n = SSL_write(ssl, bytes.data() + at, static_cast<int>(std::min<std::size_t>(bytes.size() - at, 16384)));
            if (n <= 0) break;
            at += static_cast<std::size_t>(n);
        }
        if (request.cutAfter) {
            SSL_shutdown(ssl);
            ::shutdown(sock, SHUT_WR);
        }
        // Read to the end of the reply: the connection's end, or the length the reply announced
        // (a server that keeps the connection open is not waited for).
        char buffer[16384];
        static const std::regex length("\r\nContent-Length: *([0-9]+)\r\n", std::regex::icase);
        for (int n; (n = SSL_read(ssl, buffer, sizeof buffer)) > 0;) {
            reply.whole.append(buffer, static_cast<size_t>(n));
            auto blank = reply.whole.find("\r\n\r\n");
            std::smatch match;
            std::string head = reply.whole.substr(0, blank);
            if (blank != std::string::npos && std::regex_search(head, match, length) &&
                reply.whole.size() >= blank + 4 + std::stoul(match[1])) {
                break;
            }
        }
    } else {
        ADD_FAILURE() << "TLS with the demo service failed";
    }
    SSL_free(ssl);
    SSL_CTX_free(context);
    ::close(sock);
    // Only a reply opening with an HTTP/1.0 or 1.1 status line counts as answered; the body is
    // whatever followed the first blank line, byte for byte.
    static const std::regex statusLine("^HTTP/1\\.[01] ([0-9]{3})");
    std::smatch match;
    if (std::regex_search(reply.whole, match, statusLine)) {
        reply.answered = true;
        reply.status = std::stoi(match[1]);
        auto blank = reply.whole.find("\r\n\r\n");
        if (blank != std::string::npos) reply.body = reply.whole.substr(blank + 4);
    }
    return reply;
}

}  // namespace tq::test
