#pragma once

#include <cstdint>
#include <map>
#include <mutex>
#include <random>
#include <string>
#include <vector>

#include "site/site_codec.h"
#include "site/site_data.h"

namespace roomdesk::site {

// How a member page or form answers a visitor who is not logged in.
enum class LoggedOutForm {
    kLoginPage,     // HTTP 200 with the login page (the default)
    kRedirect,      // HTTP 302 to kLoginPagePath, which shows the login page
    kUnauthorized,  // HTTP 401 with the login page
    kForbidden,     // HTTP 403 with the login page
};

// Where the login page lives on its own.
inline constexpr const char* kLoginPagePath = "/member/login";

// Each form with its name, as the control endpoint and the tests call it.
struct LoggedOutFormName {
    const char* name;
    LoggedOutForm form;
};
inline constexpr LoggedOutFormName kLoggedOutForms[] = {
    {"page", LoggedOutForm::kLoginPage},
    {"redirect", LoggedOutForm::kRedirect},
    {"401", LoggedOutForm::kUnauthorized},
    {"403", LoggedOutForm::kForbidden},
};

// The form named "page", "redirect", "401" or "403" (kLoggedOutForms); false for any other name.
bool LoggedOutFormNamed(const std::string& name, LoggedOutForm& form);

// A request as the site's logic sees it.
struct Incoming {
    std::string target;  // path and query as received
    std::string body;
    NameValues cookies;  // from the Cookie header(s)
};

// A reply before it goes on the wire. `headers` are sent in order, names spelled as given.
struct Reply {
    int status = 200;
    std::string contentType = "text/html; charset=utf-8";
    NameValues headers;
    std::string body;
};

// The site's data and its visitors: per visitor cookie a captcha; per login cookie a session
// with its account and grant token. Every member function is thread-safe.
class SiteState {
public:
    explicit SiteState(SiteData data);

    // Answers one request; a request without a known visitor cookie gets a new one.
    Reply Serve(const Incoming& request);

    std::string LastCaptcha() const;
    std::string CaptchaOf(const NameValues& cookies) const;  // of the visitor these name

    void SetToday(std::string yyyyMmDd);
    std::string Today() const;
    SiteData Data() const;
    void SetData(SiteData data);
    void AddGift(Gift gift);
    void SetPage(std::string pathAndQuery, std::string body);
    void ClearPages();

    void SetLoggedOutForm(LoggedOutForm form);
    // See StandInSite::SetCaptchaSize.
    void SetCaptchaSize(std::uint32_t width, std::uint32_t height);
    // Forgets every login: from now on each member page and form gets the logged-out answer
    // until the visitor logs in again.
    void EndAllSessions();

private:
    struct Session {
        std::string account;
        std::string grantToken;
    };

    Reply Route(const Incoming& request, const std::string& visitor);
    Reply LoggedOut() const;
    Reply Captcha(const std::string& visitor);
    Reply Login(const Incoming& request, const std::string& visitor);
    Reply Member(const Incoming& request, Session& session);
    Reply RoomPage(Session& session);
    Reply Profit(const std::string& query);
    Reply AddAdmin(const Incoming& request, const Session& session);
    Reply Roster(const std::string& query);
    Reply RemoveAdmin(const std::string& query);
    std::string TodayLocked() const;
    std::string RandomHex(int bytes);
    // The indexes of every gift, newest first: by date, then time, descending; of two gifts at
    // the same second, the one recorded later first. Sorted once after the gifts change.
    const std::vector<std::size_t>& NewestFirst();

    mutable std::mutex mutex_;
    SiteData data_;
    std::string today_;  // empty: the local date
    std::map<std::string, std::string> captchaOfVisitor_;
    std::map<std::string, Session> sessions_;  // by login cookie
    std::map<std::string, std::string> pages_;
    std::vector<std::size_t> newestFirst_;
    bool newestFirstKnown_ = false;  // false: the gifts changed since newestFirst_ was sorted
    std::string lastCaptcha_;
    std::string blankCaptcha_;  // empty: each captcha is drawn with its digits
    LoggedOutForm loggedOutForm_ = LoggedOutForm::kLoginPage;
    std::mt19937 random_;
};

}  // namespace roomdesk::site
