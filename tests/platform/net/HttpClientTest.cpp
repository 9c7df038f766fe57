/*
 * Exercises HttpClient against the scripted local service of the NetTest fixture: a test registers
 * replies by path on `service`, sends through fetch or client(), then checks the HttpResponse and
 * the requests the service recorded. Failures are judged by kindOf and the error's description,
 * successes by status, body and headers. The cases run from status checks, refused and cut
 * connections and body caps on raw and decoded sizes to redirects, certificate checks, rejected
 * URLs, form posts and the idle timeout.
 */
#include <gtest/gtest.h>

#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>
#include <zlib.h>

#include "platform/net/HttpClient.h"
#include "NetTestSupport.h"
#include "support/TimeScale.h"

namespace tq::test {
namespace {

using HttpClientTest = NetTest;

// The URL is built under the service's first host name; the recorded request shows that name as
// its Host, with path, query and the caller's header unchanged.
TEST_F(HttpClientTest, GetSendsHeadersUnderTheRealHostAndHandsOverStatusHeadersAndBody) {
    auto reply = ScriptedReply::json(R"({"results":[],"status":"success"})");
    reply.headers.emplace_back("X-Served-By", "test");
    service.reply("/public/webservice/getCountryWhereToursIOS/", reply);

    auto response = fetch(HttpRequest::get(service.url("/public/webservice/getCountryWhereToursIOS/?callback=no",
                                                       service.hostNames().at(0)),
                                           {{"api-version", "1.1"}}));

    EXPECT_TRUE(response.succeeded()) << response.error->description;
    EXPECT_EQ(response.statusCode, 200);
    EXPECT_EQ(response.body, R"({"results":[],"status":"success"})");
    // Header lookup on the response ignores case: the reply sent "X-Served-By" and the lookup asks
    // for "x-served-by".
    EXPECT_EQ(response.header("x-served-by"), "test");
    ASSERT_EQ(service.requestCount(), 1u);
    auto request = service.requests().front();
    EXPECT_EQ(request.method, "GET");
    EXPECT_EQ(request.target, "/public/webservice/getCountryWhereToursIOS/?callback=no");
    EXPECT_EQ(request.query, "callback=no");
    EXPECT_EQ(request.host, service.hostNames().at(0));
    EXPECT_EQ(request.header("api-version"), "1.1");
}

// The client's thread loads libcurl at the first transfer, or earlier when the window asks it to
// prepare: either way requests go through, and a client that goes at once (asked nothing, or asked
// only to prepare) ends without waiting for anything.
TEST_F(HttpClientTest, AClientPreparedOrNotCarriesItsRequestsAndEndsAtOnce) {
    service.reply("/ping", ScriptedReply::text("pong"));
    client().prepare();
    client().prepare();
    EXPECT_EQ(fetch("/ping").body, "pong");
    // Each pass builds a client and destroys it at the end of the loop body, the second time right
    // after prepare.
    for (bool prepared : {false, true}) {
        HttpClient goneAtOnce(env.env());
        if (prepared) goneAtOnce.prepare();
    }
    // This client gets no prepare call; runUntil drives the loop until the completion has stored
    // the reply.
    HttpClient unprepared(env.env());
    std::optional<HttpResponse> outcome;
    unprepared.send(HttpRequest::get(service.url("/ping")), [&](HttpResponse response) { outcome = std::move(response); });
    ASSERT_TRUE(env.runUntil([&] { return outcome.has_value(); }));
    EXPECT_EQ(outcome->body, "pong");
}

// Statuses 300, 404 and 500 each fail with unacceptableStatusCode, yet the status stays on the
// response and the description names it, e.g. "Response status code was unacceptable: 404.".
TEST_F(HttpClientTest, StatusOutsideTwoHundredsFailsButKeepsTheReply) {
    for (int status : {300, 404, 500}) {
        service.reply("/status", ScriptedReply::text("nope", status));
        auto response = fetch("/status");
        EXPECT_EQ(kindOf(response), HttpErrorKind::unacceptableStatusCode) << status;
        EXPECT_EQ(response.statusCode, status);
        EXPECT_EQ(response.error->description,
                  "Response status code was unacceptable: " + std::to_string(status) + ".");
    }
    // The accepted range is 200 through 299: 204 and 299 pass as well as 200, while 300 above
    // failed.
    for (int status : {200, 204, 299}) {
        service.reply("/status", ScriptedReply::text("", status));
        EXPECT_TRUE(fetch("/status").succeeded()) << status;
    }
}

TEST_F(HttpClientTest, StatusCheckCanBeLeftToTheCaller) {
    service.reply("/missing", ScriptedReply::text("gone", 404));
    auto request = HttpRequest::get(service.url("/missing"));
    request.validateStatus = false;
    auto response = fetch(request);
    EXPECT_TRUE(response.succeeded());
    EXPECT_EQ(response.body, "gone");
    // Applying validateStatus afterwards turns the same response into the failure the client would
    // have reported itself.
    validateStatus(response);
    EXPECT_EQ(kindOf(response), HttpErrorKind::unacceptableStatusCode);
}


TEST_F(HttpClientTest, ConnectionRefusedIsReportedAsCannotConnect) {
    env->hostRoutes()[service.hostNames().at(0)] = "127.0.0.1:" + std::to_string(closedLocalPort());
    auto response = fetch("/anything");
    EXPECT_EQ(kindOf(response), HttpErrorKind::cannotConnectToHost);
    EXPECT_EQ(response.error->description, "Could not connect to the server.");
    EXPECT_EQ(response.statusCode, 0);
}

TEST_F(HttpClientTest, ServerClosingMidBodyIsAFailureNotATruncatedSuccess) {
    auto reply = ScriptedReply::bytes(std::string(200000, 'x'));
    // The service sends 70000 of the 200000 body bytes and then closes; the client must report
    // networkConnectionLost, not a 70000-byte body.
    reply.closeAfterBytes = 70000;
    service.reply("/truncated", reply);
    auto response = fetch("/truncated");
    EXPECT_EQ(kindOf(response), HttpErrorKind::networkConnectionLost);
    EXPECT_EQ(response.error->description, "The network connection was lost.");
}

TEST_F(HttpClientTest, BodyOverTheCapFails) {
    service.reply("/big", ScriptedReply::bytes(std::string(300000, 'b')));
    auto request = HttpRequest::get(service.url("/big"));
    // A 300000-byte body against a 100000-byte cap fails; raising the cap to 300000 below lets the
    // same body through, so a body exactly at the cap is accepted.
    request.maxBodyBytes = 100000;
    auto response = fetch(request);
    EXPECT_EQ(kindOf(response), HttpErrorKind::dataLengthExceedsMaximum);
    EXPECT_EQ(response.error->description, "resource exceeds maximum size");

    request.maxBodyBytes = 300000;
    EXPECT_TRUE(fetch(request).succeeded());
}

// Compresses with zlib's compress into a buffer of compressBound's worst-case size, then shrinks
// the string to the length compress wrote back into size; the reply below labels these bytes
// "deflate".
std::string deflated(const std::string& text) {
    uLongf size = compressBound(text.size());
    std::string out(size, '\0');
    compress(reinterpret_cast<Bytef*>(out.data()), &size, reinterpret_cast<const Bytef*>(text.data()), text.size());
    out.resize(size);
    return out;
}

TEST_F(HttpClientTest, CompressedBodyIsCappedByItsDecodedSize) {
    // The announced length is the small compressed one; the cap must hold on what it expands to.
    auto packed = ScriptedReply::bytes(deflated(std::string(300000, ' ')));
    packed.headers.emplace_back("Content-Encoding", "deflate");
    service.reply("/packed", packed);
    auto request = HttpRequest::get(service.url("/packed"));
    request.maxBodyBytes = 400000;
    auto whole = fetch(request);
    ASSERT_TRUE(whole.succeeded());
    EXPECT_EQ(whole.body, std::string(300000, ' '));

    // The 300000 expanded spaces exceed a 100000 cap although the compressed bytes on the wire
    // stay well under it; the 400000 cap above left room for them.
    request.maxBodyBytes = 100000;
    EXPECT_EQ(kindOf(fetch(request)), HttpErrorKind::dataLengthExceedsMaximum);
}

TEST_F(HttpClientTest, RedirectIsFollowedToTheFinalReply) {
    // The 301 points at the same service under kFixtureMediaHost; the final url and the Host of
    // the second request both show the new host.
    service.reply("/old", ScriptedReply::redirect(service.url("/new", kFixtureMediaHost), 301));
    service.reply("/new", ScriptedReply::text("moved here"));
    auto response = fetch("/old");
    EXPECT_TRUE(response.succeeded());
    EXPECT_EQ(response.body, "moved here");
    EXPECT_EQ(response.url, std::string("https://") + kFixtureMediaHost + "/new");
    EXPECT_EQ(service.requestsTo("/new").front().host, kFixtureMediaHost);
}

TEST_F(HttpClientTest, EndlessRedirectsStopAtTheLimit) {
    // A redirect to its own path never ends by itself; the client stops with tooManyRedirects.
    service.reply("/loop", ScriptedReply::redirect("/loop"));
    auto response = fetch("/loop");
    EXPECT_EQ(kindOf(response), HttpErrorKind::tooManyRedirects);
    EXPECT_EQ(service.requestsTo("/loop").size(), 17u);  // the first request and 16 redirects
}

TEST_F(HttpClientTest, CertificateThatIsNotTrustedOrNamesAnotherHostFailsTheConnection) {
    service.reply("/secure", ScriptedReply::text("secret"));
    {
        SCOPED_TRACE("certificate not trusted");
        // Without the extra trusted certificate the service's certificate is untrusted, so the
        // handshake fails before any request.
        env->extraTrustedCertificate().reset();
        auto response = fetch("/secure");
        EXPECT_EQ(kindOf(response), HttpErrorKind::secureConnectionFailed);
        EXPECT_EQ(response.error->description,
                  "An SSL error has occurred and a secure connection to the server cannot be made.");
    }
    {
        SCOPED_TRACE("host name not in the certificate");
        // The service is connected to the environment again, then a host name the certificate does
        // not cover is routed to its address.
        service.connect(env.env());
        env->hostRoutes()["other.example.org"] = service.address();
        EXPECT_EQ(kindOf(fetch(HttpRequest::get("https://other.example.org/secure"))),
                  HttpErrorKind::secureConnectionFailed);
    }
    EXPECT_TRUE(service.requestsTo("/secure").empty());
}

TEST_F(HttpClientTest, AddressesThatAreNoHttpUrlsFailWithoutARequest) {
    struct Case {
        std::string url;
        HttpErrorKind kind;
    };
    // An empty string and a host containing a space are badURL; the ftp and file schemes are
    // rejected as unsupportedURL instead.
    for (const auto& [url, kind] : {Case{"", HttpErrorKind::badURL}, Case{"https://bad host/x", HttpErrorKind::badURL},
                                    Case{"ftp://" + service.hostNames().at(0) + "/x", HttpErrorKind::unsupportedURL},
                                    Case{"file:///etc/passwd", HttpErrorKind::unsupportedURL}}) {
        EXPECT_EQ(kindOf(fetch(HttpRequest::get(url))), kind) << url;
    }
    EXPECT_EQ(service.requestCount(), 0u);
}

TEST_F(HttpClientTest, FormPostSendsTheEncodedBodyWithTheCallersContentType) {
    service.reply("/public/webservice/isUpdatesAvailableIos", ScriptedReply::json(R"({"results":[],"status":"success"})"));
    std::optional<HttpResponse> outcome;
    // One list holding one object; the expected body shows it flattened into bracketed,
    // percent-encoded keys, with date before id although id is given first.
    FormObject fields{{"tours", FormValue::List{FormValue::Object{{"id", "418"}, {"date", "2024-03-18 09:41:07"}}}}};
    // Sent to the service's second host name with an empty header list, which is why no
    // api-version header arrives.
    client().postForm(service.url("/public/webservice/isUpdatesAvailableIos", service.hostNames().at(1)), fields,
                      kFormContentType, {}, [&](HttpResponse response) { outcome = std::move(response); });
    env.settle();
    ASSERT_TRUE(outcome && outcome->succeeded());
    auto request = service.requests().at(0);
    EXPECT_EQ(request.method, "POST");
    EXPECT_EQ(request.host, service.hostNames().at(1));
    EXPECT_EQ(request.header("Content-Type"), "application/x-www-form-urlencoded; charset=utf-8");
    EXPECT_FALSE(request.header("api-version"));
    EXPECT_EQ(request.body, "tours%5B%5D%5Bdate%5D=2024-03-18%2009%3A41%3A07&tours%5B%5D%5Bid%5D=418");
}

TEST_F(HttpClientTest, ServerThatStaysSilentPastTheIdleLimitTimesOut) {
    HttpClientConfiguration configuration;
    configuration.idleTimeoutSeconds = 1;
    env->install(std::make_shared<HttpClient>(env.env(), configuration));
    auto slow = ScriptedReply::text("late");
    // Silent well past the limit, however late a busy machine lets the client notice it.
    slow.delaySeconds = 1 + scaled(2);
    service.reply("/slow", slow);
    auto response = fetch("/slow");
    EXPECT_EQ(kindOf(response), HttpErrorKind::timedOut);
    EXPECT_EQ(response.error->description, "The request timed out.");
}

}  // namespace
}  // namespace tq::test
