// The program's two forms, the login and the grant, against a site that answers them with a
// Location elsewhere under every 3xx status, and against one that drops the connection a form
// went out on. Over loopback with raw servers alone, so that the Windows build runs it too.
#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <string>
#include <vector>

#include "admin/grant_admin.h"
#include "login/login.h"
#include "raw_http_server.h"
#include "testing/memory_window.h"
#include "text/encoding.h"
#include "web/web_session.h"

namespace roomdesk {
namespace {

using namespace std::chrono_literals;
using testing::HttpReply;
using testing::RawHttpServer;
using testing::RawReply;

constexpr char kPassword[] = "PassW0rd";

// A site that keeps its connections open for pages and answers each form with `formReply`; the
// room page sets the grant token.
class FormSite {
public:
    explicit FormSite(std::function<RawReply(const std::string&)> formReply)
        : formReply_(std::move(formReply)), server_([this](const std::string& request) {
              if (!request.starts_with("POST ")) {
                  return RawReply{HttpReply("200 OK", "Set-Cookie: ccn=token; Path=/\r\n", "page"),
                                  0ms, false};
              }
              return formReply_(request);
          }) {}

    std::string Base() const { return server_.Url(""); }
    // The forms that reached the site.
    std::vector<std::string> Forms() const {
        std::vector<std::string> forms;
        for (const std::string& request : server_.Requests()) {
            if (request.starts_with("POST ")) forms.push_back(request);
        }
        return forms;
    }

private:
    std::function<RawReply(const std::string&)> formReply_;
    RawHttpServer server_;
};

// What a form's attempt ended with: the message the owner saw, and whether the site's verdict
// was taken as a success.
struct FormEnd {
    Text message;
    bool succeeded = false;
};

FormEnd LogIn(const std::string& base) {
    MemoryWindow window;
    window.Edit(EditBoxId("编辑框1")).SetText("demo");
    window.Edit(EditBoxId("编辑框2")).SetText(kPassword);
    window.Edit(EditBoxId("编辑框3")).SetText("1234");
    FetchCaptcha(window, base);  // a page first, as the owner's window does
    const LoginVerdict verdict = Login(window, base);
    const std::vector<Text> messages = window.Messages();
    return {messages.empty() ? Text() : messages.back(), verdict == LoginVerdict::kLoggedIn};
}

FormEnd Grant(const std::string& base) {
    const AdminAttempt attempt = GrantAdminTo(base, "day", Utf8ToAnsi("小明"));
    return {attempt.message, attempt.end == AdminEnd::kGranted};
}

const struct {
    const char* name;
    FormEnd (*send)(const std::string& base);
} kForms[] = {{"the login", LogIn}, {"the grant", Grant}};

class FormHopsTest : public ::testing::Test {
protected:
    void SetUp() override {
        AllowTransfers();
        SetWebSettings(WebSettings{});
        ClearCookieStore();
    }
    void TearDown() override { ClearCookieStore(); }
};

TEST_F(FormHopsTest, NoStatusSendsAFormToAnotherSite) {
    // The other site would take either form for a success: the login's ":0", the grant's
    // empty reply.
    RawHttpServer elsewhere([](const std::string& request) {
        const bool login = RawHttpServer::Target(request).starts_with("/member/login/");
        return RawReply{HttpReply("200 OK", "", login ? "{\"status\":0}" : "")};
    });
    const std::string away = elsewhere.Url("");
    int status = 0;
    FormSite site([&](const std::string& request) {
        return RawReply{HttpReply(std::to_string(status) + " Elsewhere",
                                  "Location: " + away + RawHttpServer::Target(request) + "\r\n",
                                  "")};
    });
    const struct {
        int status;
        const char* message;
    } cases[] = {
        {301, "网站将请求转向其他网站，已拒绝"},
        {302, "网站将请求转向其他网站，已拒绝"},
        {303, "网站将请求转向其他网站，已拒绝"},
        {307, "网站将请求转向其他网站，已拒绝"},
        {308, "网站将请求转向其他网站，已拒绝"},
        // Not a redirect: the answer itself, which holds no verdict.
        {304, "网站返回错误（HTTP 304）"},
        {300, "网站返回错误（HTTP 300）"},
    };
    for (const auto& form : kForms) {
        for (const auto& c : cases) {
            SCOPED_TRACE(std::string(form.name) + ", " + std::to_string(c.status));
            ClearCookieStore();
            status = c.status;
            const std::size_t before = site.Forms().size();

            const FormEnd end = form.send(site.Base());

            EXPECT_EQ(end.message, Utf8ToAnsi(c.message));
            EXPECT_FALSE(end.succeeded);
            EXPECT_EQ(site.Forms().size(), before + 1);
        }
    }
    EXPECT_EQ(elsewhere.Requests(), std::vector<std::string>{});
}

TEST_F(FormHopsTest, AFormWhoseConnectionDropsIsSentOnceAndSaysSo) {
    // The site reads the form, then closes the connection without a byte of an answer.
    FormSite site([](const std::string&) { return RawReply{}; });
    for (const auto& form : kForms) {
        SCOPED_TRACE(form.name);
        const std::size_t before = site.Forms().size();

        const FormEnd end = form.send(site.Base());

        EXPECT_EQ(end.message, Utf8ToAnsi("与网站的连接中断"));
        EXPECT_FALSE(end.succeeded);
        EXPECT_EQ(site.Forms().size(), before + 1);
    }
}

}  // namespace
}  // namespace roomdesk
