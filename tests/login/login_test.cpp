// The captcha and the login through the in-memory window, against the stand-in site.
#include "login/login.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "site/stand_in_site.h"
#include "testing/memory_window.h"
#include "text/encoding.h"
#include "web/web_request.h"
#include "web/web_session.h"

namespace roomdesk {
namespace {

// Every captcha request starts with this target; a test below requires exactly 17 decimal digits
// after it, different on each fetch.
constexpr std::string_view kCaptchaPrefix = "/member/login/captcha?_t=0.";

// rfind at position 0 can only match at the start, so this is a prefix test.
bool IsCaptchaRequest(const site::RecordedRequest& request) {
    return request.method == "GET" && request.target.rfind(kCaptchaPrefix, 0) == 0;
}

bool IsLoginRequest(const site::RecordedRequest& request) {
    return request.method == "POST" && request.target == "/member/login/ajax";
}

// What the owner saw when a message box opened.
struct AtMessage {
    Text text;
    int pictures = 0;  // pictures set in 图片框1 so far
    // True when the last request the site recorded was a captcha fetch, so a new captcha was
    // requested before the message box opened.
    bool lastRequestWasCaptcha = false;
};

class LoginTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The cookie store is cleared before and after each test, so a session cookie from one
        // login cannot leave another test logged in.
        ClearCookieStore();
        // Start must report a value above zero before BaseUrl is read.
        ASSERT_GT(site_.Start(), 0);
        base_ = site_.BaseUrl();
    }
    void TearDown() override { ClearCookieStore(); }

    // A fresh window whose messages are recorded with what was on screen at that moment.
    std::unique_ptr<MemoryWindow> NewWindow() {
        auto window = std::make_unique<MemoryWindow>();
        // The hook runs when a message box opens, so the picture count and the last request are
        // taken at that moment; w is the raw pointer, which stays valid only while the returned
        // window lives.
        window->SetMessageHook([this, w = window.get()](const Text& text) {
            const auto requests = site_.Requests();
            seen_.push_back({text, w->Picture(PictureBoxId("图片框1")).PictureCount(),
                             !requests.empty() && IsCaptchaRequest(requests.back())});
        });
        return window;
    }

    // Types the three texts (UTF-8) into the boxes.
    static void FillIn(MemoryWindow& window, const std::string& nickname,
                       const std::string& password, const std::string& captcha) {
        // Texts are converted with Utf8ToAnsi before entering the boxes, the same conversion used
        // on the expected messages below.
        window.Edit(EditBoxId("编辑框1")).SetText(Utf8ToAnsi(nickname));
        window.Edit(EditBoxId("编辑框2")).SetText(Utf8ToAnsi(password));
        window.Edit(EditBoxId("编辑框3")).SetText(Utf8ToAnsi(captcha));
    }

    // Returns the first login POST recorded since the last ClearRequests, or nullopt when Login
    // sent none.
    std::optional<site::RecordedRequest> LoginRequest() const {
        for (const auto& request : site_.Requests()) {
            if (IsLoginRequest(request)) return request;
        }
        return std::nullopt;
    }

    // Built with demo data for the local date; SetUp starts it and reads its address.
    site::StandInSite site_{site::SiteData::Demo(site::LocalDate())};
    std::string base_;
    std::vector<AtMessage> seen_;
};

TEST_F(LoginTest, FetchCaptchaShowsTheSitePictureFromANewAddressEachTime) {
    auto window = NewWindow();
    // Two fetches must produce two different targets and two pictures in 图片框1, with no message.
    FetchCaptcha(*window, base_);
    FetchCaptcha(*window, base_);

    const auto requests = site_.Requests();
    ASSERT_EQ(requests.size(), 2u);
    for (const auto& request : requests) {
        ASSERT_TRUE(IsCaptchaRequest(request)) << request.target;
        // The part after the prefix must be exactly 17 characters, all decimal digits.
        const std::string digits = request.target.substr(kCaptchaPrefix.size());
        EXPECT_EQ(digits.size(), 17u) << request.target;
        EXPECT_EQ(digits.find_first_not_of("0123456789"), std::string::npos) << request.target;
    }
    EXPECT_NE(requests[0].target, requests[1].target);
    EXPECT_EQ(window->Picture(PictureBoxId("图片框1")).PictureCount(), 2);
    EXPECT_EQ(window->Picture(PictureBoxId("图片框1")).PictureBytes().substr(0, 8),
              "\x89PNG\r\n\x1A\n");
    EXPECT_TRUE(window->Messages().empty());
}

TEST_F(LoginTest, FetchCaptchaThatFailsLeavesNoPictureAndSaysNothing) {
    // The fault makes the captcha path answer 500; the second case uses an address where nothing
    // listens.
    site_.AddFault({.pathPrefix = "/member/login/captcha", .status = 500});
    const struct {
        const char* name;
        std::string base;
    } cases[] = {{"error status", base_}, {"nothing listens", site::ClosedSiteAddress()}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto window = NewWindow();
        // A stale picture is set first, so the check shows that a failed fetch clears it instead
        // of leaving it.
        window->Picture(PictureBoxId("图片框1")).SetPicture("old picture");
        FetchCaptcha(*window, c.base);
        EXPECT_EQ(window->Picture(PictureBoxId("图片框1")).PictureBytes(), "");
        EXPECT_TRUE(window->Messages().empty());
    }
}

TEST_F(LoginTest, ACaptchaLargerThanACaptchaCanBeIsRefusedByItsHeader) {
    const struct {
        std::uint32_t width;
        std::uint32_t height;
        std::string said;  // UTF-8; empty: the picture is shown
    } cases[] = {
        {1000, 1000, ""},
        {1001, 48, "验证码图片过大（1001 × 48 像素）"},
        {48, 1001, "验证码图片过大（48 × 1001 像素）"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.said);
        // FetchCaptcha returns the refusal text, compared after AnsiToUtf8, instead of opening a
        // message box, and clears the old picture; at 1000 x 1000 it returns empty and shows the
        // picture.
        site_.SetCaptchaSize(c.width, c.height);
        auto window = NewWindow();
        window->Picture(PictureBoxId("图片框1")).SetPicture("old picture");
        EXPECT_EQ(AnsiToUtf8(FetchCaptcha(*window, base_)), c.said);
        const Bytes shown = window->Picture(PictureBoxId("图片框1")).PictureBytes();
        EXPECT_EQ(shown.empty(), !c.said.empty());
        EXPECT_TRUE(window->Messages().empty());
    }
}

// Every verdict of the site's own login, with the picture the owner had when the message opened.
TEST_F(LoginTest, EachVerdictOfTheSiteShowsItsMessage) {
    struct Case {
        const char* name;
        const char* nickname;
        const char* password;
        bool captchaRight;
        const char* message;
        bool newPicture;  // fetched before the message opened
    };
    const Case cases[] = {
        {"success", "demo", "demo123", true, "登录成功", false},
        // "&", "=" and "%" in the password reach the site as typed.
        {"password with form characters", "房主", "p&ss=1%", true, "登录成功", false},
        {"wrong captcha", "demo", "demo123", false, "验证码错误", true},
        {"wrong password", "demo", "demo12", true, "帐号密码错误", false},
        {"unknown account", "nobody", "demo123", true, "帐号密码错误", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ClearCookieStore();
        site_.ClearRequests();
        seen_.clear();
        auto window = NewWindow();
        FetchCaptcha(*window, base_);
        std::string captcha = site_.CaptchaDigits();
        ASSERT_EQ(captcha.size(), 4u);
        // Makes the captcha wrong by changing its first digit and wrapping 9 to 0 so it stays a
        // digit: 4821 becomes 5821.
        if (!c.captchaRight) captcha[0] = captcha[0] == '9' ? '0' : captcha[0] + 1;
        FillIn(*window, c.nickname, c.password, captcha);

        // Login runs from the button's click handler, and Click must return true.
        window->Button(ButtonId("按钮4")).SetClickHandler([&] { Login(*window, base_); });
        ASSERT_TRUE(window->Button(ButtonId("按钮4")).Click());

        ASSERT_EQ(seen_.size(), 1u);
        EXPECT_EQ(seen_[0].text, Utf8ToAnsi(c.message));
        // Only a wrong captcha fetches a second picture before the message, giving a count of 2
        // and a captcha as the last request seen.
        EXPECT_EQ(seen_[0].pictures, c.newPicture ? 2 : 1);
        EXPECT_EQ(seen_[0].lastRequestWasCaptcha, c.newPicture);
        const auto requests = site_.Requests();
        // The requests are captcha, then login, then one more captcha after a wrong captcha, so
        // index 1 is always the login.
        ASSERT_EQ(requests.size(), c.newPicture ? 3u : 2u);
        EXPECT_TRUE(IsLoginRequest(requests[1]));
        // The session cookie of a success goes with every later request.
        const WebResponse room = WebRequest(base_ + "/room/my/");
        const bool loggedIn = room.body.find("请先登录") == std::string::npos;
        EXPECT_EQ(loggedIn, std::string(c.message) == "登录成功");
    }
}

// Every byte of every value is percent-encoded, letters included, so "ab" becomes %61%62; an empty
// value leaves nothing after its "=".
TEST_F(LoginTest, FormCarriesEveryValueAsPercentEncodedUtf8) {
    struct Case {
        const char* nickname;
        const char* password;
        const char* captcha;
        const char* body;
    };
    const Case cases[] = {
        {"ab", "", "", "login_type=nickname&username=%61%62&password=&captcha_word="},
        {"房主", "p&ss=1%", "12",
         "login_type=nickname&username=%E6%88%BF%E4%B8%BB&password=%70%26%73%73%3D%31%25"
         "&captcha_word=%31%32"},
        {"", "a+b c", "x",
         "login_type=nickname&username=&password=%61%2B%62%20%63&captcha_word=%78"},
        // A character beyond code page 936 keeps its UTF-8 bytes.
        {"A😀", "", "", "login_type=nickname&username=%41%F0%9F%98%80&password=&captcha_word="},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.body);
        site_.ClearRequests();
        auto window = NewWindow();
        FillIn(*window, c.nickname, c.password, c.captcha);
        Login(*window, base_);
        const auto request = LoginRequest();
        ASSERT_TRUE(request.has_value());
        // The body is compared whole, so the field order login_type, username, password,
        // captcha_word is fixed as well.
        EXPECT_EQ(request->body, c.body);
    }
}

// Replies that the site might send: the markers decide in their order, after the reply's
// escapes are decoded, and a reply with none of them shows nothing.
TEST_F(LoginTest, MarkersOfTheReplyDecideInTheirOrder) {
    struct Case {
        const char* reply;
        const char* message;  // nullptr: none
        bool newPicture;
    };
    const Case cases[] = {
        {R"({"code":-3,"msg":"a:0"})", "登录成功", false},   // ":0" before "-3"
        {R"({"code":-99,"msg":"-3"})", "验证码错误", true},  // "-99" before "-3"
        {R"({"code":-3})", "帐号密码错误", false},
        {R"({"code":-5})", "帐号密码错误", false},
        {R"({"code":1,"msg":"\u003a0"})", "登录成功", false},  // the escape gives ":0"
        {R"({"code":1,"msg":"\u767b\u5f55"})", nullptr, false},
        {"<html>busy</html>", nullptr, false},
        {"", nullptr, false},
    };
    // Each case replaces the login reply. Markers are checked after escape decoding, in a fixed
    // order, so ":0" wins over "-3" and "-99" wins over "-3".
    for (const Case& c : cases) {
        SCOPED_TRACE(c.reply);
        site_.SetPage("/member/login/ajax", c.reply);
        seen_.clear();
        auto window = NewWindow();
        Login(*window, base_);
        if (c.message == nullptr) {
            EXPECT_TRUE(seen_.empty());
        } else {
            ASSERT_EQ(seen_.size(), 1u);
            EXPECT_EQ(seen_[0].text, Utf8ToAnsi(c.message));
            // No captcha was fetched first here, so the count is 1 only when the wrong-captcha
            // verdict fetched one before the message.
            EXPECT_EQ(seen_[0].pictures, c.newPicture ? 1 : 0);
        }
        EXPECT_EQ(window->Picture(PictureBoxId("图片框1")).PictureCount(), c.newPicture ? 1 : 0);
    }
}

// When no usable answer came, the owner is told so, instead of nothing happening.
// As servers in front of the site may answer: a compressed verdict is read as any verdict; a
// redirect of the form to another site is not followed, and the password never reaches it.
TEST_F(LoginTest, AVerdictCompressedOrRedirectedElsewhere) {
    // A second site whose request log must stay empty, showing that the redirected form and its
    // password were never sent to it.
    site::StandInSite elsewhere(site::SiteData::Demo(site::LocalDate()));
    ASSERT_GT(elsewhere.Start(), 0);
    const struct {
        const char* name;
        site::Fault fault;
        const char* message;
    } cases[] = {
        {"gzip", {.encoding = "gzip"}, "登录成功"},
        {"deflate", {.encoding = "deflate"}, "登录成功"},
        {"a 307 to another site",
         {.status = 307, .headers = {{"Location", elsewhere.BaseUrl() + "/member/login/ajax"}}},
         "网站将请求转向其他网站，已拒绝"},
        // Not a redirect: the answer itself, which holds no verdict.
        {"a 304 to another site",
         {.status = 304, .headers = {{"Location", elsewhere.BaseUrl() + "/member/login/ajax"}}},
         "网站返回错误（HTTP 304）"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ClearCookieStore();
        site_.ClearFaults();
        seen_.clear();
        auto window = NewWindow();
        FetchCaptcha(*window, base_);
        FillIn(*window, "demo", "demo123", site_.CaptchaDigits());
        site::Fault fault = c.fault;
        // The fault covers only the login path and is added after the captcha fetch, so the
        // captcha itself is served normally.
        fault.pathPrefix = "/member/login/ajax";
        site_.AddFault(fault);

        Login(*window, base_);

        ASSERT_EQ(seen_.size(), 1u);
        EXPECT_EQ(seen_[0].text, Utf8ToAnsi(c.message));
    }
    // Checked after all cases: no request, and so no password, reached the other site.
    EXPECT_TRUE(elsewhere.Requests().empty());
}

TEST_F(LoginTest, ExchangeThatFailedSaysWhy) {
    struct Case {
        const char* name;
        std::optional<site::Fault> fault;
        bool closedSite;
        const char* message;
    };
    const Case cases[] = {
        {"nothing listens", std::nullopt, true, "无法连接网站"},
        {"error status", site::Fault{.pathPrefix = "/member/login/ajax", .status = 500}, false,
         "网站返回错误（HTTP 500）"},
        {"connection dropped", site::Fault{.pathPrefix = "/member/login/ajax", .dropMidBody = true},
         false, "与网站的连接中断"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        site_.ClearFaults();
        if (c.fault) site_.AddFault(*c.fault);
        seen_.clear();
        auto window = NewWindow();
        FillIn(*window, "demo", "demo123", "1234");
        Login(*window, c.closedSite ? site::ClosedSiteAddress() : base_);
        ASSERT_EQ(seen_.size(), 1u);
        EXPECT_EQ(seen_[0].text, Utf8ToAnsi(c.message));
        // A failed exchange fetches no new captcha, and this window never had a picture.
        EXPECT_EQ(window->Picture(PictureBoxId("图片框1")).PictureCount(), 0);
    }
}

}  // namespace
}  // namespace roomdesk
