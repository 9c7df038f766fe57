#include <gtest/gtest.h>

#include "DemoServiceProcess.h"
#include "platform/foundation/FileSystem.h"
#include "product/ProductSites.h"
#include "service/Network.h"

namespace tq::test {
namespace {

namespace fs = std::filesystem;

// The service's greeting, asked over TLS with the authority its state folder holds now.
int greeting(const DemoServiceProcess& service) {
    return exchange(service, {"127.0.0.1", "GET / HTTP/1.1\r\nHost: 127.0.0.1\r\nConnection: close\r\n"}).status;
}

// A second service on the folder of a running one (as a second run command would start) leaves
// the authority the running one's clients trust as it was, and both keep answering; so does a
// later start on the same folder.
TEST(DemoServiceAuthorityTest, ServicesOnOneStateFolderKeepItsAuthority) {
    TempDir state;
    DemoServiceProcess first({.state = state.path()});
    ASSERT_TRUE(first.listening()) << first.output();
    const auto authority = readFile(state.path() / "authority.pem");
    ASSERT_TRUE(authority && !authority->empty());

    DemoServiceProcess second({.state = state.path()});
    ASSERT_TRUE(second.listening()) << second.output();
    EXPECT_EQ(readFile(state.path() / "authority.pem"), authority);
    EXPECT_EQ(greeting(first), 200);
    EXPECT_EQ(greeting(second), 200);

    // The second one leaves: the first still answers, and the address file names no dead service.
    EXPECT_EQ(second.stop(), 0);
    EXPECT_EQ(greeting(first), 200);
    EXPECT_EQ(first.stop(), 0);
    EXPECT_FALSE(fs::exists(state.path() / "endpoint"));

    DemoServiceProcess third({.state = state.path()});
    ASSERT_TRUE(third.listening()) << third.output();
    EXPECT_EQ(readFile(state.path() / "authority.pem"), authority);
    EXPECT_EQ(greeting(third), 200);
}

// The keys stay with the owner of the folder.
TEST(DemoServiceAuthorityTest, TheKeysAreReadableByTheOwnerAlone) {
    TempDir state;
    DemoServiceProcess service({.state = state.path()});
    ASSERT_TRUE(service.listening()) << service.output();
    for (const char* key : {"authority-key.pem", "server-key.pem"}) {
        auto perms = fs::status(state.path() / key).permissions();
        EXPECT_EQ(perms & (fs::perms::group_all | fs::perms::others_all), fs::perms::none) << key;
    }
}

// Certificates that cannot serve are replaced by a fresh set the service answers with.
TEST(DemoServiceAuthorityTest, CertificatesThatCannotServeAreIssuedAfresh) {
    struct Case {
        const char* name;
        void (*spoil)(const fs::path& state, const fs::path& other);
    };
    const Case cases[] = {
        {"an older service's folder: the authority alone",
         [](const fs::path& state, const fs::path&) {
             for (const char* file : {"authority-key.pem", "server.pem", "server-key.pem"}) fs::remove(state / file);
         }},
        {"a damaged server key",
         [](const fs::path& state, const fs::path&) { ASSERT_TRUE(writeFileAtomically(state / "server-key.pem", "junk")); }},
        {"a server certificate of another authority",
         [](const fs::path& state, const fs::path& other) {
             for (const char* file : {"server.pem", "server-key.pem"}) {
                 fs::copy_file(other / file, state / file, fs::copy_options::overwrite_existing);
             }
         }},
    };
    TempDir other;
    {
        DemoServiceProcess issuer({.state = other.path()});
        ASSERT_TRUE(issuer.listening()) << issuer.output();
    }
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir state;
        {
            DemoServiceProcess before({.state = state.path()});
            ASSERT_TRUE(before.listening()) << before.output();
        }
        c.spoil(state.path(), other.path());
        DemoServiceProcess after({.state = state.path()});
        ASSERT_TRUE(after.listening()) << after.output();
        EXPECT_EQ(greeting(after), 200);
    }
}

// Marking a tour as updated while the service runs, as a person does it by hand.
TEST(DemoMarkUpdatedTest, APostMarksATourWithOrWithoutABody) {
    struct Case {
        const char* name;
        std::string headers;
    };
    const Case cases[] = {
        {"no body and no length (curl -X POST)", ""},
        {"an empty body of length 0", "Content-Length: 0\r\n"},
        {"an empty form (curl -d '')", "Content-Type: application/x-www-form-urlencoded\r\nContent-Length: 0\r\n"},
    };
    DemoServiceProcess service;
    ASSERT_TRUE(service.listening()) << service.output();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto reply = exchange(service, {"127.0.0.1", "POST /demo/updated/9101 HTTP/1.1\r\nHost: 127.0.0.1\r\n" +
                                                         c.headers + "Connection: close\r\n"});
        EXPECT_EQ(reply.status, 200) << reply.whole;
        EXPECT_EQ(reply.body, "tour 9101 marked as updated\n");
    }
    auto unknown = exchange(service, {"127.0.0.1", "POST /demo/updated/12 HTTP/1.1\r\nHost: 127.0.0.1\r\nConnection: close\r\n"});
    EXPECT_EQ(unknown.status, 404);
    EXPECT_EQ(unknown.body, "no such tour\n");
}

// A start refused for one unknown tour marks none of the others.
TEST(DemoMarkUpdatedTest, AStartRefusedForAnUnknownTourMarksNone) {
    TempDir state;
    DemoServiceProcess refused({.arguments = {"--updated", "9101", "--updated", "12"}, .state = state.path()});
    EXPECT_FALSE(refused.listening());
    EXPECT_NE(refused.output().find("--updated 12: no such tour"), std::string::npos) << refused.output();

    DemoServiceProcess service({.state = state.path()});
    ASSERT_TRUE(service.listening()) << service.output();
    std::string form = "tours%5B%5D%5Bid%5D=9101&tours%5B%5D%5Bdate%5D=2026-11-02%2009%3A30%3A00";
    auto reply = exchange(service, {ProductSites::french,
                                    "POST /public/webservice/isUpdatesAvailableIos HTTP/1.1\r\nHost: " +
                                        std::string(ProductSites::french) +
                                        "\r\nContent-Type: application/x-www-form-urlencoded\r\n"
                                        "Content-Length: " + std::to_string(form.size()) + "\r\nConnection: close\r\n",
                                    form});
    EXPECT_EQ(reply.body, R"({"results":[],"status":"success"})");
}

// Every picture a screen asks for of a tour (the catalogue's thumbnail, the main picture a
// presentation and a download fetch) exists for the updated version as for the others.
TEST(DemoMarkUpdatedTest, AnUpdatedTourKeepsItsPictures) {
    DemoServiceProcess service({.arguments = {"--updated", "9101"}});
    ASSERT_TRUE(service.listening()) << service.output();
    TestEnvironment env;
    service.connect(env.env());
    auto& network = env->shared<Network>();
    std::optional<bool> loaded;
    network.getSimpleCatalogue([&](bool ok) { loaded = ok; });
    ASSERT_TRUE(env.runUntil([&] { return loaded.has_value(); }));
    ASSERT_TRUE(*loaded);
    bool sawUpdated = false;
    for (const auto& tour : network.catalogue) {
        std::string picture = tour->circuit_imagepath.value_or("");
        SCOPED_TRACE(tour->circuit_id.value_or("?") + " " + picture);
        sawUpdated = sawUpdated || picture.find("_updated") != std::string::npos;
        std::string thumbnail = picture;
        auto resized = thumbnail.find("resized");
        ASSERT_NE(resized, std::string::npos);
        thumbnail.replace(resized, 7, "thumbHD");
        for (const auto& path : {"/public/assets/" + picture, "/" + thumbnail}) {
            auto reply = exchange(service, {ProductSites::french, "GET " + path + " HTTP/1.1\r\nHost: " +
                                                                      std::string(ProductSites::french) +
                                                                      "\r\nConnection: close\r\n"});
            EXPECT_EQ(reply.status, 200) << path;
            EXPECT_TRUE(reply.body.starts_with("\xFF\xD8")) << path << ": not a JPEG picture";
        }
    }
    EXPECT_TRUE(sawUpdated) << "9101 is listed with its updated picture";
}

}  // namespace
}  // namespace tq::test
