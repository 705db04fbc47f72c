#include "site/site_state.h"

#include <algorithm>
#include <charconv>
#include <numeric>
#include <utility>

#include "site/captcha_png.h"
#include "site/site_calendar.h"
#include "site/site_pages.h"

namespace roomdesk::site {

namespace {

constexpr const char* kJson = "application/json; charset=utf-8";
constexpr const char* kVisitorCookie = "visitor";
constexpr const char* kLoginCookie = "sid";

// The grant replies the program looks for.
constexpr const char* kBadRequest = "非法请求";
constexpr const char* kEmptyAccount = "账号不能为空";
constexpr const char* kNoSuchMember = "没有找到该会员";
constexpr const char* kAlreadyAdmin = "已经是您房间的房管了";

// The body is {"code":N,"msg":...}, with the message escaped by JsonEscapedString.
Reply JsonReply(int code, const std::string& message) {
    Reply reply;
    reply.contentType = kJson;
    reply.body =
        "{\"code\":" + std::to_string(code) + ",\"msg\":" + JsonEscapedString(message) + "}";
    return reply;
}

Reply HtmlReply(std::string body) {
    Reply reply;
    reply.body = std::move(body);
    return reply;
}

// Used both for paths outside the site and for unknown member paths.
Reply NotFound() {
    Reply reply;
    reply.status = 404;
    reply.body = "<!DOCTYPE html>\r\n<html><body><h1>404 Not Found</h1></body></html>\r\n";
    return reply;
}

// A positive page number, 1 when the text is none.
int PageNumber(const std::string& text) {
    // Any text that is not wholly a positive int gives 1: "", "0", "-3", "2x" and a number too
    // large for int all do; "7" gives 7.
    int value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    return error == std::errc() && end == text.data() + text.size() && value > 0 ? value : 1;
}

// Without a '?', the whole target is the path and the query is empty.
void SplitTarget(const std::string& target, std::string& path, std::string& query) {
    const auto mark = target.find('?');
    path = target.substr(0, mark);
    query = mark == std::string::npos ? std::string() : target.substr(mark + 1);
}

}  // namespace

// Looks the name up in kLoggedOutForms. On no match, form is left as it was and false is returned.
bool LoggedOutFormNamed(const std::string& name, LoggedOutForm& form) {
    for (const auto& [known, value] : kLoggedOutForms) {
        if (name == known) {
            form = value;
            return true;
        }
    }
    return false;
}

// The generator is seeded once from std::random_device; ids, tokens and captchas all draw on it
// under the lock.
SiteState::SiteState(SiteData data) : data_(std::move(data)), random_(std::random_device{}()) {}

// Keeps the low byte of each generator output and writes it as two lowercase hex digits, so 12
// bytes give 24 characters.
std::string SiteState::RandomHex(int bytes) {
    static const char kHex[] = "0123456789abcdef";
    std::string text;
    for (int i = 0; i < bytes; ++i) {
        const auto byte = random_() & 0xFF;
        text += kHex[byte >> 4];
        text += kHex[byte & 0xF];
    }
    return text;
}

Reply SiteState::Serve(const Incoming& request) {
    // One lock covers the whole request. Every handler below runs while it is held, which is why
    // they touch shared state without locking and why TodayLocked takes no lock.
    std::lock_guard lock(mutex_);
    std::string visitor = ValueOf(request.cookies, kVisitorCookie);
    bool fresh = false;
    // A missing cookie or an id not in the map gets a new id, registered with an empty captcha so
    // the next request is recognised.
    if (visitor.empty() || !captchaOfVisitor_.count(visitor)) {
        visitor = RandomHex(12);
        captchaOfVisitor_[visitor];
        fresh = true;
    }
    Reply reply = Route(request, visitor);
    if (fresh) {
        // Inserted at the front, so the visitor cookie comes before any cookie the route set.
        reply.headers.insert(reply.headers.begin(), {"Set-Cookie", std::string(kVisitorCookie) +
                                                                       "=" + visitor + "; path=/"});
    }
    return reply;
}

Reply SiteState::Route(const Incoming& request, const std::string& visitor) {
    // An override set through SetPage must match the whole target, query included, and wins over
    // every other route.
    if (const auto page = pages_.find(request.target); page != pages_.end()) {
        return HtmlReply(page->second);
    }
    std::string path, query;
    SplitTarget(request.target, path, query);
    if (path == "/member/login/captcha") return Captcha(visitor);
    if (path == "/member/login/ajax") return Login(request, visitor);
    if (path == kLoginPagePath) return HtmlReply(LoginPage());

    // rfind at position 0 is a prefix test: "/room/my/profit" is a member path, "/room/mystery" is
    // not.
    const bool member = path == "/" || path == "/room/my" || path.rfind("/room/my/", 0) == 0;
    if (!member) return NotFound();
    // Member pages need the sid cookie to name a live session; otherwise the configured logged-out
    // answer is sent.
    const auto session = sessions_.find(ValueOf(request.cookies, kLoginCookie));
    if (session == sessions_.end()) return LoggedOut();
    return Member(request, session->second);
}

Reply SiteState::LoggedOut() const {
    Reply reply = HtmlReply(LoginPage());
    switch (loggedOutForm_) {
        case LoggedOutForm::kLoginPage:
            break;
        case LoggedOutForm::kRedirect:
            reply.status = 302;
            reply.headers.emplace_back("Location", kLoginPagePath);
            // A redirect carries only the Location header, so the login page body is dropped; 401
            // and 403 keep it.
            reply.body.clear();
            break;
        case LoggedOutForm::kUnauthorized:
            reply.status = 401;
            break;
        case LoggedOutForm::kForbidden:
            reply.status = 403;
            break;
    }
    return reply;
}

void SiteState::SetLoggedOutForm(LoggedOutForm form) {
    std::lock_guard lock(mutex_);
    loggedOutForm_ = form;
}

// Afterwards no sid cookie names a session, so member pages answer as logged out until a new
// login.
void SiteState::EndAllSessions() {
    std::lock_guard lock(mutex_);
    sessions_.clear();
}

Reply SiteState::Member(const Incoming& request, Session& session) {
    std::string path, query;
    SplitTarget(request.target, path, query);
    // Paths are matched exactly; del_admin takes its uid from the query, not the path.
    if (path == "/" || path == "/room/my" || path == "/room/my/") return RoomPage(session);
    if (path == "/room/my/profit") return Profit(query);
    if (path == "/room/my/add_admin") return AddAdmin(request, session);
    if (path == "/room/my/room_admin") return Roster(query);
    if (path == "/room/my/del_admin") return RemoveAdmin(query);
    return NotFound();
}

Reply SiteState::Captcha(const std::string& visitor) {
    std::string digits;
    // Four random digits, the modulo bringing each into 0-9.
    for (int i = 0; i < 4; ++i) digits += static_cast<char>('0' + random_() % 10);
    // Stored per visitor for Login, and also as lastCaptcha_, which LastCaptcha returns whichever
    // visitor asked.
    captchaOfVisitor_[visitor] = digits;
    lastCaptcha_ = digits;
    Reply reply;
    reply.contentType = "image/png";
    reply.headers = {{"Cache-Control", "no-cache"}};
    // A blank picture, when set, is sent instead of the drawn one. The digits are still stored, so
    // Login checks against them although the picture does not show them.
    reply.body = blankCaptcha_.empty() ? DrawCaptchaPng(digits, random_) : blankCaptcha_;
    return reply;
}

void SiteState::SetCaptchaSize(std::uint32_t width, std::uint32_t height) {
    // The default 120x48 means drawn captchas and clears any blank picture. Any other size builds
    // the blank PNG before taking the lock, so a large one does not hold up requests while it is
    // compressed.
    std::string blank =
        width == std::uint32_t{kCaptchaWidth} && height == std::uint32_t{kCaptchaHeight}
            ? std::string()
            : BlankPng(width, height);
    const std::lock_guard<std::mutex> lock(mutex_);
    blankCaptcha_ = std::move(blank);
}

// Each attempt spends the visitor's captcha: the next one needs a fresh picture.
Reply SiteState::Login(const Incoming& request, const std::string& visitor) {
    const NameValues form = ParseForm(request.body);
    // The stored captcha is cleared before it is compared, so a wrong guess also spends it. A
    // visitor who never fetched a captcha has an empty value, which always fails.
    const std::string expected = std::exchange(captchaOfVisitor_[visitor], std::string());
    if (expected.empty() || ValueOf(form, "captcha_word") != expected) {
        return JsonReply(-99, "验证码错误");
    }
    // Checked in this order: captcha (-99), unknown nickname (-5), wrong password (-3); only then
    // is a session made.
    const std::string nickname = ValueOf(form, "username");
    const auto account = std::find_if(data_.accounts.begin(), data_.accounts.end(),
                                      [&](const Account& a) { return a.nickname == nickname; });
    if (account == data_.accounts.end()) return JsonReply(-5, "用户不存在");
    if (account->password != ValueOf(form, "password")) return JsonReply(-3, "密码错误");

    const std::string sid = RandomHex(16);
    // The session starts with no grant token; it gets one only once the room page has been served.
    sessions_[sid] = Session{nickname, {}};
    Reply reply = JsonReply(0, "登录成功");
    reply.headers.emplace_back("Set-Cookie",
                               std::string(kLoginCookie) + "=" + sid + "; path=/; HttpOnly");
    return reply;
}

// Sets the grant token in the cookie "ccn", among others, one of them with a lower-case
// header name, and a look-alike "xccn" after it.
Reply SiteState::RoomPage(Session& session) {
    // Each visit makes a new token that replaces the last, so AddAdmin accepts only the token from
    // the latest room page.
    session.grantToken = RandomHex(16);
    Reply reply = HtmlReply(site::RoomPage(session.account));
    reply.headers.emplace_back("Set-Cookie", "a_pref=1; path=/");
    reply.headers.emplace_back("Set-Cookie", "ccn=" + session.grantToken + "; path=/");
    reply.headers.emplace_back("set-cookie", "xccn=zzz; path=/");
    reply.headers.emplace_back("Set-Cookie", "last=1");
    return reply;
}

Reply SiteState::Profit(const std::string& query) {
    const NameValues keys = ParseForm(query);
    ProfitQuery shown;
    shown.time1 = ValueOf(keys, "time1");
    // A missing or malformed time1 falls back to today (the SetToday value when set), and time2
    // falls back to time1. A seltype above 4 or not a positive number becomes 1.
    if (!IsDate(shown.time1)) shown.time1 = TodayLocked();
    shown.time2 = ValueOf(keys, "time2");
    if (!IsDate(shown.time2)) shown.time2 = shown.time1;
    shown.seltype = PageNumber(ValueOf(keys, "seltype"));
    if (shown.seltype > 4) shown.seltype = 1;
    shown.page = PageNumber(ValueOf(keys, "page"));
    const DateRange days = *PeriodDays(shown.seltype, shown.time1, shown.time2);

    // Dates descend along the newest-first order, so the period's gifts are one run of it.
    const std::vector<std::size_t>& order = NewestFirst();
    const auto dateOf = [this](std::size_t i) -> const std::string& { return data_.gifts[i].date; };
    // The order is newest first, so the first partition_point skips dates after days.last and the
    // second stops at the first date before days.first, comparing date strings as text. With dates
    // 06-03, 06-02, 06-02, 06-01 and a one-day range of 06-02, begin is 1 and end is 3: two gifts.
    const auto begin = std::partition_point(order.begin(), order.end(),
                                            [&](std::size_t i) { return dateOf(i) > days.last; });
    const auto end = std::partition_point(begin, order.end(),
                                          [&](std::size_t i) { return dateOf(i) >= days.first; });
    const auto periodGifts = static_cast<std::size_t>(end - begin);
    // Only the requested page's slice is copied out; the count for the whole period goes to the
    // pager.
    const auto [first, last] = PageSlice(periodGifts, shown.page);
    std::vector<Gift> gifts;
    for (auto i = begin + first; i != begin + last; ++i) gifts.push_back(data_.gifts[*i]);
    return HtmlReply(ProfitPage(gifts, periodGifts, shown));
}

const std::vector<std::size_t>& SiteState::NewestFirst() {
    // Cached until SetData or AddGift clears newestFirstKnown_; must be called with the lock held.
    if (newestFirstKnown_) return newestFirst_;
    newestFirst_.resize(data_.gifts.size());
    std::iota(newestFirst_.begin(), newestFirst_.end(), std::size_t{0});
    // Sorts by date, then time, both descending as text. Equal stamps put the later-added gift
    // first, so the order is total and the same each time.
    std::sort(newestFirst_.begin(), newestFirst_.end(), [&](std::size_t a, std::size_t b) {
        const Gift& x = data_.gifts[a];
        const Gift& y = data_.gifts[b];
        if (x.date != y.date) return x.date > y.date;
        if (x.time != y.time) return x.time > y.time;
        return a > b;
    });
    newestFirstKnown_ = true;
    return newestFirst_;
}

Reply SiteState::AddAdmin(const Incoming& request, const Session& session) {
    const NameValues form = ParseForm(request.body);
    const std::string token = ValueOf(form, "ctn");
    // An empty token is refused even when the session's token is empty too, so a session that
    // never opened the room page cannot grant.
    if (token.empty() || token != session.grantToken) return HtmlReply(kBadRequest);
    const std::string nickname = ValueOf(form, "nickname");
    // Each failure answers with one of the fixed texts above as a plain body; the already-admin
    // reply starts with the nickname.
    if (nickname.empty()) return HtmlReply(kEmptyAccount);
    if (!data_.IsMember(nickname)) return HtmlReply(kNoSuchMember);
    auto& admins = data_.administrators;
    if (std::any_of(admins.begin(), admins.end(),
                    [&](const Administrator& a) { return a.nickname == nickname; })) {
        return HtmlReply(nickname + kAlreadyAdmin);
    }
    // The new uid is one above the largest numeric uid and at least 10001; uids that are not
    // wholly numeric are ignored. Uids 10003 and abc give 10004.
    long long uid = 10000;
    for (const auto& a : admins) {
        long long value = 0;
        const auto [end, error] = std::from_chars(a.uid.data(), a.uid.data() + a.uid.size(), value);
        if (error == std::errc() && end == a.uid.data() + a.uid.size()) uid = std::max(uid, value);
    }
    // Success answers with an empty body.
    admins.push_back({std::to_string(uid + 1), nickname, LocalDateTimeText()});
    return HtmlReply("");
}

Reply SiteState::Roster(const std::string& query) {
    return HtmlReply(
        RosterPage(data_.administrators, PageNumber(ValueOf(ParseForm(query), "page"))));
}

Reply SiteState::RemoveAdmin(const std::string& query) {
    const std::string uid = ValueOf(ParseForm(query), "del_uid");
    auto& admins = data_.administrators;
    const auto admin = std::find_if(admins.begin(), admins.end(),
                                    [&](const Administrator& a) { return a.uid == uid; });
    // Requires an exact uid match; an empty or unknown del_uid gives -1.
    if (uid.empty() || admin == admins.end()) return JsonReply(-1, "该房管不存在");
    admins.erase(admin);
    return JsonReply(0, "删除成功");
}

// Expects the lock held. The SetToday value, when not empty, overrides the local date.
std::string SiteState::TodayLocked() const { return today_.empty() ? LocalDateText() : today_; }

std::string SiteState::LastCaptcha() const {
    std::lock_guard lock(mutex_);
    return lastCaptcha_;
}

std::string SiteState::CaptchaOf(const NameValues& cookies) const {
    std::lock_guard lock(mutex_);
    const auto found = captchaOfVisitor_.find(ValueOf(cookies, kVisitorCookie));
    return found == captchaOfVisitor_.end() ? std::string() : found->second;
}

void SiteState::SetToday(std::string yyyyMmDd) {
    std::lock_guard lock(mutex_);
    today_ = std::move(yyyyMmDd);
}

std::string SiteState::Today() const {
    std::lock_guard lock(mutex_);
    return TodayLocked();
}

// Returns a copy taken under the lock, so the caller can read it while later requests change the
// live data.
SiteData SiteState::Data() const {
    std::lock_guard lock(mutex_);
    return data_;
}

void SiteState::SetData(SiteData data) {
    std::lock_guard lock(mutex_);
    data_ = std::move(data);
    // The data changed, so the cached gift order is rebuilt on the next Profit.
    newestFirstKnown_ = false;
}

void SiteState::AddGift(Gift gift) {
    std::lock_guard lock(mutex_);
    data_.gifts.push_back(std::move(gift));
    newestFirstKnown_ = false;
}

// Keyed by path and query exactly as the request target will show them; setting the same key again
// replaces the body.
void SiteState::SetPage(std::string pathAndQuery, std::string body) {
    std::lock_guard lock(mutex_);
    pages_[std::move(pathAndQuery)] = std::move(body);
}

void SiteState::ClearPages() {
    std::lock_guard lock(mutex_);
    pages_.clear();
}

}  // namespace roomdesk::site
