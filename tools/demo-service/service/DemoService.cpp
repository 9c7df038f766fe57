/*
 * HTTPS front of the demo service: every GET and POST goes through route, which turns the target
 * into decoded path segments and picks a branch by the Host header. Loopback names reach the local
 * control requests, the media host and the product sites' other paths are served as files from the
 * data folder, and "public/webservice/..." goes to the catalogue or to the form-based update
 * check. A .zip download pauses at its midpoint while archives are held, so holding_, stopping_
 * and gateChanged_ are shared between the control requests, stop and the content providers running
 * on server threads.
 */
#include "DemoService.h"

#include <fstream>
#include <iostream>

#include "HttpsServer.h"
#include "product/ProductSites.h"

namespace tq::demo {
namespace {

constexpr const char* kMediaHost = ProductSites::media;
constexpr const char* kJson = "application/json; charset=utf-8";

// Any other character gives -1, which percentDecoded takes as an unreadable escape.
int hexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// A "%" not followed by two hex digits rejects the whole text: "a%2Fb" gives "a/b", while "a%2"
// and "%zz" give none; "+" is kept as it is.
std::optional<std::string> percentDecoded(const std::string& text) {
    std::string out;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '%') {
            out += text[i];
            continue;
        }
        if (i + 2 >= text.size()) return std::nullopt;
        int high = hexValue(text[i + 1]), low = hexValue(text[i + 2]);
        if (high < 0 || low < 0) return std::nullopt;
        out += static_cast<char>(high * 16 + low);
        i += 2;
    }
    return out;
}

// The host without its port.
std::string hostOf(const httplib::Request& request) {
    std::string host = request.get_header_value("Host");
    auto colon = host.rfind(':');
    // An IPv6 literal in brackets holds colons of its own, so the port is cut only when no "]" is
    // present; the name is lower-cased so that "LocalHost:80" compares as "localhost".
    if (colon != std::string::npos && host.find(']') == std::string::npos) host.resize(colon);
    for (auto& c : host) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return host;
}

bool isProductSite(const std::string& host) {
    return host == ProductSites::french || host == ProductSites::english || host == ProductSites::spanish;
}

bool isLocalName(const std::string& host) { return host == "127.0.0.1" || host == "localhost"; }

// Extensions compare with their case, so ".JPG" falls to the generic type.
std::string contentTypeOf(const std::filesystem::path& path) {
    auto extension = path.extension().string();
    if (extension == ".jpg" || extension == ".jpeg") return "image/jpeg";
    if (extension == ".png") return "image/png";
    if (extension == ".mp3") return "audio/mpeg";
    if (extension == ".mp4") return "video/mp4";
    if (extension == ".zip") return "application/zip";
    return "application/octet-stream";
}

void reply(httplib::Response& response, int status, const std::string& body, const char* type = kJson) {
    response.status = status;
    response.set_content(body, type);
}

// The target's query: its text after the first "?", or none.
std::optional<std::string> queryOf(const std::string& target) {
    // Only the first "?" splits, so "?callback=no&x=1" gives "callback=no&x=1", which webService
    // then refuses.
    auto question = target.find('?');
    if (question == std::string::npos) return std::nullopt;
    return target.substr(question + 1);
}

}  // namespace

// The names the certificates in the state folder are checked and issued for; the loopback names
// are not among them.
std::vector<std::string> serviceHostNames() {
    return {ProductSites::french, ProductSites::english, ProductSites::spanish, kMediaHost};
}

// The query is dropped and each segment decoded; the whole path is refused when it does not start
// with "/", holds a bad escape, or a segment decodes to ".", ".." or contains "/", "\" or NUL. "/"
// gives no segments, "/a/" gives {"a"}, and "//x" keeps an empty first segment: {"", "x"}.
std::optional<std::vector<std::string>> pathSegments(const std::string& target) {
    std::string path = target.substr(0, target.find('?'));
    if (path.empty() || path.front() != '/') return std::nullopt;
    std::vector<std::string> segments;
    std::size_t start = 1;
    while (true) {
        auto slash = path.find('/', start);
        auto raw = path.substr(start, slash == std::string::npos ? std::string::npos : slash - start);
        auto decoded = percentDecoded(raw);
        if (!decoded || *decoded == "." || *decoded == ".." ||
            decoded->find_first_of(std::string("/\\\0", 3)) != std::string::npos) {
            return std::nullopt;
        }
        segments.push_back(*decoded);
        if (slash == std::string::npos) break;
        start = slash + 1;
    }
    // An address ending in "/" has no last segment of its own.
    if (!segments.empty() && segments.back().empty()) segments.pop_back();
    return segments;
}

// data_ is made canonical (throwing when the folder does not exist) because file compares fully
// resolved paths against it.
DemoService::DemoService(std::filesystem::path dataFolder, DemoCatalogue& catalogue,
                         const local::CertificatePem& certificate)
    : data_(std::filesystem::canonical(dataFolder)), catalogue_(catalogue),
      server_(local::makeHttpsServer(certificate, 5, 16)) {
    server_->set_payload_max_length(kMaxBodyBytes);
    server_->set_read_timeout(10, 0);
    auto handler = [this](const httplib::Request& request, httplib::Response& response) { route(request, response); };
    server_->Get(".*", handler);
    server_->Post(".*", handler);
    // A request that announces neither a length nor chunks has no body (as HTTP/1.1 reads it):
    // answered at once, rather than waiting for the client to close a connection it keeps open.
    server_->set_pre_routing_handler([this](const httplib::Request& request, httplib::Response& response) {
        if (request.method != "POST" || request.has_header("Content-Length") || request.has_header("Transfer-Encoding")) {
            return httplib::Server::HandlerResponse::Unhandled;
        }
        route(request, response);
        return httplib::Server::HandlerResponse::Handled;
    });
    // PUT, DELETE and PATCH are refused for every host, with the failure envelope as the body.
    auto refuse = [](const httplib::Request&, httplib::Response& response) {
        reply(response, 405, DemoCatalogue::failure());
    };
    server_->Put(".*", refuse);
    server_->Delete(".*", refuse);
    server_->Patch(".*", refuse);
    // Requests the server itself turns away (a body beyond the limit, a request it cannot read)
    // still get the envelope of failure the client reads.
    server_->set_error_handler([](const httplib::Request&, httplib::Response& response) {
        // A body the routing already set is kept; only an empty one gets the envelope.
        if (response.body.empty()) response.set_content(DemoCatalogue::failure(), kJson);
    });
}

DemoService::~DemoService() { stop(); }

int DemoService::start(int port) { return local::listenOnLoopback(*server_, port, listener_); }

// stopping_ is set under the lock before waking the waiters, so a download held at the gate sees
// it, returns false and ends before the listener thread is joined.
void DemoService::stop() {
    {
        std::lock_guard lock(gate_);
        stopping_ = true;
    }
    gateChanged_.notify_all();
    if (server_) server_->stop();
    if (listener_.joinable()) listener_.join();
}

void DemoService::holdArchives(bool hold) {
    {
        std::lock_guard lock(gate_);
        holding_ = hold;
    }
    gateChanged_.notify_all();
}

// Blocks the calling server thread until archives are released or the service stops; false means
// stopping, and the caller then ends the download.
bool DemoService::passArchiveGate(const std::string& name) {
    std::unique_lock lock(gate_);
    if (holding_ && !stopping_) std::cout << "trelvoquest-demo-service: holding archive " << name << std::endl;
    gateChanged_.wait(lock, [this] { return !holding_ || stopping_; });
    return !stopping_;
}

// Loopback names are checked first, so Host "localhost:8080" reaches localRequest whatever the
// path; an unknown host gets 404.
void DemoService::route(const httplib::Request& request, httplib::Response& response) {
    auto segments = pathSegments(request.target);
    if (!segments) return reply(response, 400, DemoCatalogue::failure());
    const std::string host = hostOf(request);
    if (isLocalName(host)) return localRequest(request, *segments, response);
    if (host == kMediaHost) {
        if (request.method != "GET") return reply(response, 405, DemoCatalogue::failure());
        return file(data_ / "media", *segments, response);
    }
    if (!isProductSite(host)) return reply(response, 404, DemoCatalogue::failure());
    bool isWebService = segments->size() >= 2 && (*segments)[0] == "public" && (*segments)[1] == "webservice";
    if (isWebService) return webService(request, *segments, response);
    if (request.method != "GET") return reply(response, 405, DemoCatalogue::failure());
    file(data_ / "www", *segments, response);
}

// Every operation is a GET with the "api-version" header and "?callback=no", except the update
// check, a form POST without them. A request the real service would turn away gets its envelope
// of failure.
void DemoService::webService(const httplib::Request& request, const std::vector<std::string>& segments,
                             httplib::Response& response) {
    // The update check is matched only as the single segment after "public/webservice"; anything
    // longer goes to the catalogue.
    std::vector<std::string> operation(segments.begin() + 2, segments.end());
    if (operation == std::vector<std::string>{"isUpdatesAvailableIos"}) {
        if (request.method != "POST") return reply(response, 405, DemoCatalogue::failure());
        return updateCheck(request, response);
    }
    // A GET that carries a body is refused as well.
    if (request.method != "GET" || !request.body.empty()) return reply(response, 405, DemoCatalogue::failure());
    // The query must be exactly "callback=no"; a missing header or a different query still answers
    // 200, with the failure envelope in the body.
    if (request.get_header_value("api-version") != "1.1" || queryOf(request.target) != "callback=no") {
        return reply(response, 200, DemoCatalogue::failure());
    }
    auto answer = catalogue_.answer(operation);
    reply(response, 200, answer ? *answer : DemoCatalogue::failure());
}

// Reads the form by hand: pairs split at "&", keys and values percent-decoded ("+" stays), exactly
// the two known keys. An empty body gives 0 pairs, a pair without "=" or a trailing "&" has no
// value, and a repeated key makes the count 2 while leaving the other field empty, so each of
// these gets the error form.
void DemoService::updateCheck(const httplib::Request& request, httplib::Response& response) {
    auto errorReply = [&](const std::string& why) {
        // The error form of this operation carries its reason as text.
        reply(response, 200, DemoCatalogue::Json{{"results", why}, {"status", "error"}}.dump());
    };
    // rfind at position 0 is a prefix test, so "application/x-www-form-urlencoded; charset=UTF-8"
    // passes.
    if (request.get_header_value("Content-Type").rfind("application/x-www-form-urlencoded", 0) != 0) {
        return errorReply("a form is expected");
    }
    std::string id, date;
    int pairs = 0;
    std::size_t start = 0;
    const std::string& body = request.body;
    while (start <= body.size() && !body.empty()) {
        auto end = body.find('&', start);
        std::string pair = body.substr(start, end == std::string::npos ? std::string::npos : end - start);
        auto equals = pair.find('=');
        auto key = percentDecoded(pair.substr(0, equals));
        auto value = equals == std::string::npos ? std::nullopt : percentDecoded(pair.substr(equals + 1));
        if (!key || !value) return errorReply("the form cannot be read");
        if (*key == "tours[][id]") id = *value;
        else if (*key == "tours[][date]") date = *value;
        else return errorReply("unknown field " + *key);
        ++pairs;
        if (end == std::string::npos) break;
        start = end + 1;
    }
    // The date is checked only by its length of 19 characters; its content goes to the catalogue
    // as given.
    if (pairs != 2 || id.empty() || date.size() != 19) return errorReply("tours[][id] and tours[][date] are expected");
    reply(response, 200, catalogue_.updateCheck(id, date));
}

// Asked by the machine itself under its own name, never through the product's host names: the
// service's greeting (what the run command waits for), and marking a tour as updated.
void DemoService::localRequest(const httplib::Request& request, const std::vector<std::string>& segments,
                               httplib::Response& response) {
    // GET "/" answers the greeting; POST "/demo/updated/<id>" marks a tour, and POST "/demo/hold"
    // or "/demo/release" closes or opens the archive gate.
    if (segments.empty() && request.method == "GET") {
        return reply(response, 200, "TrelvoQuest demo service\n", "text/plain; charset=utf-8");
    }
    if (segments.size() == 3 && segments[0] == "demo" && segments[1] == "updated" && request.method == "POST") {
        if (!catalogue_.markUpdated(segments[2])) return reply(response, 404, "no such tour\n", "text/plain");
        return reply(response, 200, "tour " + segments[2] + " marked as updated\n", "text/plain");
    }
    if (segments.size() == 2 && segments[0] == "demo" && (segments[1] == "hold" || segments[1] == "release") &&
        request.method == "POST") {
        holdArchives(segments[1] == "hold");
        // The reply reads "archives hold" or "archives released".
        return reply(response, 200, "archives " + segments[1] + (segments[1] == "hold" ? "\n" : "d\n"), "text/plain");
    }
    reply(response, 404, "not found\n", "text/plain");
}

// The root is data_/media or data_/www, but containment is checked against data_ itself, so a link
// from one into the other is still served. A link resolving outside, such as to "/etc/x", gives a
// relative path starting with "..", and a missing file makes canonical fail; both get 404.
void DemoService::file(const std::filesystem::path& root, const std::vector<std::string>& segments,
                       httplib::Response& response) {
    if (segments.empty()) return reply(response, 404, DemoCatalogue::failure());
    std::filesystem::path path = root;
    for (const auto& segment : segments) path /= segment;
    // The segments hold no ".." and no "/", but a link inside the data could still lead out: the
    // resolved file must lie inside the data folder.
    std::error_code error;
    auto resolved = std::filesystem::canonical(path, error);
    auto relative = error ? std::filesystem::path() : resolved.lexically_relative(data_);
    if (error || relative.empty() || relative.native().starts_with("..") ||
        !std::filesystem::is_regular_file(resolved, error)) {
        return reply(response, 404, DemoCatalogue::failure());
    }
    // The stream is shared so that the provider's copies keep it open after this method returns;
    // the size is taken once, here.
    auto stream = std::make_shared<std::ifstream>(resolved, std::ios::binary);
    auto size = std::filesystem::file_size(resolved, error);
    if (!*stream || error) return reply(response, 404, DemoCatalogue::failure());
    // A tile archive stops halfway while the gate is closed.
    const bool gated = resolved.extension() == ".zip";
    const size_t half = size / 2;
    const std::string name = resolved.filename().string();
    response.set_content_provider(
        size, contentTypeOf(resolved),
        [this, stream, gated, half, name](size_t offset, size_t length, httplib::DataSink& sink) {
            if (gated && offset == half && !passArchiveGate(name)) return false;
            // Below the midpoint a read is cut so that it never crosses it and some call starts
            // exactly at half, where the gate is checked. With a size of 200000, half is 100000:
            // reads of 65536 (the buffer cap) and 34464 land on 100000.
            if (gated && offset < half) length = std::min(length, half - offset);
            std::vector<char> buffer(std::min<size_t>(length, 64 * 1024));
            stream->seekg(static_cast<std::streamoff>(offset));
            stream->read(buffer.data(), static_cast<std::streamsize>(buffer.size()));
            auto got = static_cast<size_t>(stream->gcount());
            // Nothing read (end of file or a read error) or a failed write returns false, which
            // ends the response.
            return got > 0 && sink.write(buffer.data(), got);
        });
}

}  // namespace tq::demo
