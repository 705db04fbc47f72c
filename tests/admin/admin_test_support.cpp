/*
 * Builds the room data the administrator tests start from and runs the shared fixture around each
 * test. SetUp starts the site, installs an Administrators pointed at it, logs in through the login
 * endpoint and then forgets those requests, so a test's Targets hold only its own. UseBase swaps
 * in a fresh installed Administrators for another address. TearDown stops the window's workers
 * before it resets the web settings and cookies.
 */
#include "admin_test_support.h"

#include <cstdio>

#include "text/encoding.h"
#include "web/web_request.h"
#include "web/web_session.h"

namespace roomdesk::testing {

Text Ansi(std::string_view utf8) { return Utf8ToAnsi(utf8); }

std::string AdminNickname(int index) {
    char name[16];
    // '%02d' pads to two digits: 1 gives 01 and 45 gives 45.
    std::snprintf(name, sizeof name, "%02d", index);
    // The site writes the "&" of the second one as "&amp;"; the roster lists it as "&".
    return (index == 2 ? "猫&狗" : "房管") + std::string(name);
}

std::string AdminUid(int index) { return std::to_string(20000 + index); }

std::string AdminDate(int index) {
    const char* const years[] = {"2014", "2015", "2016", "2025", "2026"};
    // The year cycles every five indexes, counting from 1: index 1 gives 2014, 6 gives 2014 again,
    // and 45 gives 2026.
    return std::string(years[(index - 1) % 5]) + "-03-04 05:06:07";
}

site::SiteData AdminRoom(int administrators) {
    site::SiteData data;
    data.accounts = {{"demo", "demo123"}};
    for (const char* member : kMembers) data.gifts.push_back({member, "2026-12-09"});
    data.gifts.push_back({AdminNickname(1), "2026-12-09"});
    for (int i = 1; i <= administrators; ++i) {
        data.administrators.push_back({AdminUid(i), AdminNickname(i), AdminDate(i)});
    }
    return data;
}

void AdminTest::SetUp() {
    AllowTransfers();
    SetWebSettings(WebSettings{});
    ClearCookieStore();
    ASSERT_GT(site_.Start(), 0);
    UseBase(site_.BaseUrl());
    LogIn();
    site_.ClearRequests();
}

void AdminTest::TearDown() {
    // Workers stop first, so no check is still sending requests while the settings and cookies are
    // reset.
    window_.Workers().StopAll();
    SetWebSettings(WebSettings{});
    ClearCookieStore();
}

void AdminTest::UseBase(const std::string& base, int pagesInFlight) {
    admins_ = std::make_unique<Administrators>(window_, base, pagesInFlight);
    admins_->Install();
}

void AdminTest::LogIn() {
    const std::string base = site_.BaseUrl();
    // The captcha page is fetched before the form, so that CaptchaDigits has digits to give for
    // captcha_word.
    WebRequest(base + "/member/login/captcha?_t=0.12345678901234567");
    const WebResponse reply = WebRequest(
        base + "/member/login/ajax", kPost,
        "login_type=nickname&username=demo&password=demo123&captcha_word=" + site_.CaptchaDigits());
    ASSERT_NE(reply.body.find("\"code\":0"), std::string::npos) << reply.body;
}

std::vector<std::string> AdminTest::Targets() const {
    std::vector<std::string> targets;
    for (const site::RecordedRequest& request : site_.Requests()) {
        targets.push_back(request.target);
    }
    return targets;
}

void AdminTest::CheckRosterAndWait() {
    ASSERT_TRUE(window_.ChoosePopupItem(ListId("超级列表框9"), "检查后宫"));
    admins_->RosterWorker().Join();
}

}  // namespace roomdesk::testing
