// The site over https: a test authority trusted through SSL_CERT_FILE serves a login and a
// week's ranking; a certificate that nobody vouches for is refused before any request is made.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "cli_test_support.h"

namespace roomdesk::cli::testing {
namespace {

namespace fs = std::filesystem;

// Keys and certificates made afresh by openssl in a folder of the test's own: an authority, the
// site's certificate signed by it for 127.0.0.1, and a certificate the site signed itself.
class TestCertificates {
public:
    TestCertificates() {
        folder_ = fs::temp_directory_path() / ("roomdesk-tls-" + std::to_string(::getpid()));
        fs::create_directories(folder_);
        std::ofstream(Path("san.ext")) << "subjectAltName=IP:127.0.0.1\n";
        const std::string key = " -newkey ec -pkeyopt ec_paramgen_curve:prime256v1 -nodes";
        ok_ = Openssl("req -x509" + key +
                      " -keyout ca.key -out ca.pem -days 2 -subj /CN=roomdesk-test-ca") &&
              Openssl("req" + key + " -keyout site.key -out site.csr -subj /CN=127.0.0.1") &&
              Openssl(
                  "x509 -req -in site.csr -CA ca.pem -CAkey ca.key -CAcreateserial "
                  "-out site.pem -days 2 -extfile san.ext") &&
              Openssl("req -x509" + key +
                      " -keyout self.key -out self.pem -days 2 "
                      "-subj /CN=127.0.0.1 -addext subjectAltName=IP:127.0.0.1");
    }
    ~TestCertificates() {
        std::error_code ignored;
        fs::remove_all(folder_, ignored);
    }
    TestCertificates(const TestCertificates&) = delete;
    TestCertificates& operator=(const TestCertificates&) = delete;

    bool ok() const { return ok_; }
    std::string Path(const char* name) const { return (folder_ / name).string(); }

private:
    bool Openssl(const std::string& args) const {
        const std::string command =
            "cd '" + folder_.string() + "' && openssl " + args + " >/dev/null 2>&1";
        return std::system(command.c_str()) == 0;
    }

    fs::path folder_;
    bool ok_ = false;
};

// SSL_CERT_FILE names `file` for the life of the scope (unset when `file` is empty).
class TrustedAuthorities {
public:
    explicit TrustedAuthorities(const std::string& file) {
        if (const char* old = std::getenv("SSL_CERT_FILE")) old_ = old;
        if (file.empty()) {
            ::unsetenv("SSL_CERT_FILE");
        } else {
            ::setenv("SSL_CERT_FILE", file.c_str(), 1);
        }
    }
    ~TrustedAuthorities() {
        if (old_.empty()) {
            ::unsetenv("SSL_CERT_FILE");
        } else {
            ::setenv("SSL_CERT_FILE", old_.c_str(), 1);
        }
    }
    TrustedAuthorities(const TrustedAuthorities&) = delete;
    TrustedAuthorities& operator=(const TrustedAuthorities&) = delete;

private:
    std::string old_;
};

class CliTlsTest : public CliSiteTest {
protected:
    CliTlsTest() : CliSiteTest(site::SiteData::Demo(site::LocalDate())) {}

    CliRun LogInAt(const std::string& base) {
        ScriptedConsole console;
        console.Type([this] { return site_.CaptchaDigits(); });
        return Run({"--site", base, "login", "--nickname", "demo", "--password", "demo123"},
                   console);
    }

    TestCertificates certificates_;
};

TEST_F(CliTlsTest, ATestAuthorityServesTheLoginAndTheWeek) {
    ASSERT_TRUE(certificates_.ok());
    ASSERT_GT(site_.StartTls(certificates_.Path("site.pem"), certificates_.Path("site.key")), 0);
    const TrustedAuthorities trusted(certificates_.Path("ca.pem"));
    const std::string base = site_.TlsBaseUrl();

    const CliRun login = LogInAt(base);
    ASSERT_EQ(login.code, 0) << login.err;
    const CliRun week = Run({"--site", base, "rank", "week", "--format", "csv"});
    EXPECT_EQ(week.code, 0) << week.err;
    // The same ranking as over plain http.
    EXPECT_EQ(week.out, Run({"rank", "week", "--format", "csv"}).out);
    EXPECT_NE(week.out.find("\r\n1,"), std::string::npos) << week.out;
}

TEST_F(CliTlsTest, ACertificateThatCannotBeVerifiedIsRefusedBeforeTheRequest) {
    ASSERT_TRUE(certificates_.ok());
    struct Case {
        const char* what;
        const char* cert;
        const char* key;
        const char* authorities;  // empty: the system's
    } const cases[] = {
        {"self-signed, the test authority trusted", "self.pem", "self.key", "ca.pem"},
        {"the test authority's, the system's trusted", "site.pem", "site.key", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_GT(site_.StartTls(certificates_.Path(c.cert), certificates_.Path(c.key)), 0);
        const TrustedAuthorities trusted(*c.authorities ? certificates_.Path(c.authorities) : "");
        site_.ClearRequests();

        const CliRun login = LogInAt(site_.TlsBaseUrl());
        EXPECT_EQ(login.code, 3);
        EXPECT_NE(login.err.find("无法验证网站的证书"), std::string::npos) << login.err;
        EXPECT_EQ(login.out, "");
        // Not even the captcha was asked for, let alone the password sent.
        EXPECT_TRUE(site_.Requests().empty());
    }
}

}  // namespace
}  // namespace roomdesk::cli::testing
