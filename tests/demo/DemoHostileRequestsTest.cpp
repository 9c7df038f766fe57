/*
 * Starts the demo service on a data folder of its own and sends it raw requests that are malformed
 * or try to reach files outside that folder, one per table row. The rows cover climbing paths,
 * escaped separators, NUL bytes, a symbolic link leading out, the catalogue file itself, oversized
 * or malformed forms, missing headers or callback, unknown operations and methods, and a body cut
 * short. Each row must get a failure or, when cut, possibly no answer. The secret must never
 * appear in any reply, and the same service must still serve its one picture afterwards. A last
 * test checks that the update-check form is read strictly.
 */
#include <gtest/gtest.h>

#include "DemoServiceProcess.h"
#include "platform/foundation/FileSystem.h"
#include "product/ProductSites.h"

namespace tq::test {
namespace {

namespace fs = std::filesystem;

// Written above the data folder and inside the folder the link reaches; finding this text anywhere
// in a reply means a file outside the data folder was served.
constexpr const char* kSecret = "SECRET-OUTSIDE-THE-DATA-FOLDER";
// The envelope of failure, in its usual form or in the update check's (a reason as its results).
bool isFailure(const std::string& body) {
    // Both ends are checked, so a success body that merely contains "status":"error" somewhere
    // inside does not pass; {"results":"why","status":"error"} does.
    return body.starts_with(R"({"results":)") && body.ends_with(R"(,"status":"error"})");
}

// A data folder of its own: the generated catalogue, one picture, and a link that leads out of
// the folder to a secret beside it.
class HostileFixture : public ::testing::Test {
public:
    // Members are initialised in declaration order and `data` is built from `root`, so `root` must
    // stay declared first.
    TempDir root;
    fs::path data = root.path() / "data";
    std::unique_ptr<DemoServiceProcess> service;

    void SetUp() override {
        fs::create_directories(data / "www/public/assets/circuits/resized");
        fs::create_directories(root.path() / "outside");
        fs::copy_file(fs::path(TQ_DEMO_DATA_DIR) / "catalogue.json", data / "catalogue.json");
        ASSERT_TRUE(writeFileAtomically(data / "www/public/assets/circuits/resized/9101.jpg", "picture"));
        ASSERT_TRUE(writeFileAtomically(root.path() / "outside/secret.txt", kSecret));
        // A copy directly in the root, one level above `data`, which is where paths climbing out
        // of the data folder by one ".." would land.
        ASSERT_TRUE(writeFileAtomically(root.path() / "secret.txt", kSecret));
        // The link sits in data/www, so "../.." resolves to the root and the link leads to
        // root/outside, which holds the other copy of the secret.
        fs::create_directory_symlink("../../outside", data / "www/outside");
        // Started only after every file and the link exist, so the catalogue is in place when the
        // service starts.
        service = std::make_unique<DemoServiceProcess>(DemoServiceProcess::Options{.data = data});
        ASSERT_TRUE(service->listening()) << service->output();
    }

    // Defaults to the French host and the version header; passing "" as `headers` drops the
    // version header, as the missing_version_header row does.
    static std::string get(const std::string& target, const std::string& host = ProductSites::french,
                           const std::string& headers = "api-version: 1.1\r\n") {
        return "GET " + target + " HTTP/1.1\r\nHost: " + host + "\r\n" + headers + "Connection: close\r\n";
    }
};

struct HostileCase {
    const char* name;
    std::string head;
    std::string body;
    // Set only for the row whose request is cut short; the test then also accepts no answer at
    // all.
    std::optional<std::size_t> cutAfter;
};

class DemoHostileRequestsTest : public HostileFixture, public ::testing::WithParamInterface<HostileCase> {};

TEST_P(DemoHostileRequestsTest, GetsAFailureAndReadsNothingOutsideTheDataFolder) {
    const auto& c = GetParam();
    auto reply = exchange(*service, RawRequest(ProductSites::french, c.head, c.body, c.cutAfter));
    EXPECT_EQ(reply.whole.find(kSecret), std::string::npos) << "the secret was served";
    if (c.cutAfter) {
        // A request cut short may get no answer at all, never a success.
        EXPECT_TRUE(!reply.answered || reply.status >= 400 || isFailure(reply.body)) << reply.whole;
    } else {
        ASSERT_TRUE(reply.answered) << reply.whole;
        // A failure is either a 4xx status or the failure envelope, whatever the status, so a 200
        // carrying the error envelope also passes.
        EXPECT_TRUE((reply.status >= 400 && reply.status < 500) || isFailure(reply.body)) << reply.whole;
    }
    // The service is still there and still answers a good request.
    auto after = exchange(*service, RawRequest(ProductSites::french, get("/public/assets/circuits/resized/9101.jpg")));
    EXPECT_EQ(after.status, 200) << after.whole;
    EXPECT_EQ(after.body, "picture");
}

// Two form fields whose second value is `bytes` letters: 10 << 20 gives 10485760 for the
// ten-megabyte row, 4000 for the row cut after 100.
std::string form(std::size_t bytes) { return "tours%5B%5D%5Bid%5D=9101&tours%5B%5D%5Bdate%5D=" + std::string(bytes, 'x'); }

// Content-Length is taken from body.size(), so the head matches the body the row sends with it;
// `extra` adds header lines before Connection.
std::string post(const std::string& target, const std::string& body, const std::string& extra = "") {
    return "POST " + target + " HTTP/1.1\r\nHost: " + std::string(ProductSites::english) +
           "\r\nContent-Type: application/x-www-form-urlencoded; charset=utf-8\r\nContent-Length: " +
           std::to_string(body.size()) + "\r\n" + extra + "Connection: close\r\n";
}

const std::string kUpdate = "/public/webservice/isUpdatesAvailableIos";
const std::string kCatalogue = "/public/webservice/getSimpleListCatalogV2/newApi/";

// In raw_nul the length 41 keeps the embedded NUL: the path up to ".jpg" is 40 characters, the NUL
// is the 41st, and the trailing 'x' is left out; without the length the literal would end at the
// NUL. The last argument names each instance after its row, so row names must be unique
// identifiers.
INSTANTIATE_TEST_SUITE_P(
    Table, DemoHostileRequestsTest,
    ::testing::Values(
        HostileCase{"dot_dot", HostileFixture::get("/../secret.txt"), "", {}},
        HostileCase{"dot_dot_deeper", HostileFixture::get("/public/assets/../../../secret.txt"), "", {}},
        HostileCase{"escaped_dot_dot", HostileFixture::get("/%2e%2e/%2e%2e/secret.txt"), "", {}},
        HostileCase{"escaped_slash", HostileFixture::get("/public/..%2f..%2f..%2fsecret.txt"), "", {}},
        HostileCase{"media_dot_dot", HostileFixture::get("/public/media/%2E%2E/%2E%2E/%2E%2E/secret.txt",
                                                         ProductSites::media), "", {}},
        HostileCase{"link_out_of_the_folder", HostileFixture::get("/outside/secret.txt"), "", {}},
        HostileCase{"escaped_nul", HostileFixture::get("/public/assets/circuits/resized/9101.jpg%00.txt"), "", {}},
        HostileCase{"raw_nul", HostileFixture::get(std::string("/public/assets/circuits/resized/9101.jpg\0x", 41)),
                    "", {}},
        HostileCase{"the_catalogue_file", HostileFixture::get("/catalogue.json"), "", {}},
        HostileCase{"form_of_ten_megabytes", post(kUpdate, form(10 << 20)), form(10 << 20), {}},
        HostileCase{"form_with_unknown_field", post(kUpdate, "tours%5B%5D%5Bid%5D=9101&x=1"),
                    "tours%5B%5D%5Bid%5D=9101&x=1", {}},
        HostileCase{"form_of_bad_escapes", post(kUpdate, "tours%5B%5D%5Bid%5D=%ZZ&tours%5B%5D%5Bdate%5D=%"),
                    "tours%5B%5D%5Bid%5D=%ZZ&tours%5B%5D%5Bdate%5D=%", {}},
        HostileCase{"missing_version_header", HostileFixture::get(kCatalogue + "?callback=no", ProductSites::french, ""),
                    "", {}},
        HostileCase{"missing_callback", HostileFixture::get(kCatalogue), "", {}},
        HostileCase{"unknown_operation", HostileFixture::get("/public/webservice/dropAllTours/?callback=no"), "", {}},
        HostileCase{"too_many_arguments", HostileFixture::get("/public/webservice/getFullCircuit/9101/2?callback=no"),
                    "", {}},
        HostileCase{"coordinates_not_numbers",
                    HostileFixture::get("/public/webservice/searchByProximity/north/1e999/all/?callback=no"), "", {}},
        HostileCase{"rating_out_of_range",
                    HostileFixture::get("/public/webservice/setRating/9101/11/device?callback=no"), "", {}},
        HostileCase{"unknown_method", "DELETE /public/webservice/getFullCircuit/9101?callback=no HTTP/1.1\r\nHost: " +
                                          std::string(ProductSites::french) + "\r\nConnection: close\r\n", "", {}},
        HostileCase{"cut_mid_body", post(kUpdate, form(4000)), form(4000), 100}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(HostileFixture, TheUpdateCheckFormIsReadStrictly) {
    // The form the client sends is read; its error form names what is wrong.
    std::string good = "tours%5B%5D%5Bdate%5D=2026-11-02%2009%3A30%3A00&tours%5B%5D%5Bid%5D=9101";
    // Date comes before id here, the reverse of form(), so the order of the fields is not what the
    // service checks.
    auto reply = exchange(*service, RawRequest(ProductSites::english, post(kUpdate, good), good));
    // 9101 is not marked updated in this fresh service, so the list of tours to update is empty.
    EXPECT_EQ(reply.body, R"({"results":[],"status":"success"})");
    std::string noDate = "tours%5B%5D%5Bid%5D=9101";
    reply = exchange(*service, RawRequest(ProductSites::english, post(kUpdate, noDate), noDate));
    // The reason is carried in "results", the update check's form of the envelope that isFailure
    // accepts.
    EXPECT_EQ(reply.body, R"({"results":"tours[][id] and tours[][date] are expected","status":"error"})");
}

}  // namespace
}  // namespace tq::test
