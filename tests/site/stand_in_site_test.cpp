#include "site/stand_in_site.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <nlohmann/json.hpp>
#include <regex>
#include <set>

#include "site_test_support.h"

namespace roomdesk::site {
namespace {

using testing::Browser;
using testing::CountOf;
using testing::EncodeEveryByte;

constexpr const char* kDay = "2026-12-09";  // a Wednesday

// The program's gift-row pattern (77 bytes) and its roster-row pattern without the year.
const std::string kGiftRow =
    "<td class=\"org\">100</td>\r\n                <td>(.*?)</td>\r\n              </tr>";
// Its three groups capture a roster row's nickname, appointment time and uid, in that order.
const std::string kRosterRow =
    "<td >(.*?)</td>\r\n    <td >(.*?)</td>\r\n     <td><a href=\"/room/my/del_admin/(.*?)\"";

// Matching ignores case. For each match in page order it keeps capture groups 1 onward, so
// kGiftRow yields one name per row.
std::vector<std::vector<std::string>> Matches(const std::string& page, const std::string& pattern) {
    const std::regex re(pattern, std::regex::icase);
    std::vector<std::vector<std::string>> all;
    for (auto it = std::sregex_iterator(page.begin(), page.end(), re); it != std::sregex_iterator();
         ++it) {
        std::vector<std::string> groups;
        for (std::size_t g = 1; g < it->size(); ++g) groups.push_back((*it)[g].str());
        all.push_back(groups);
    }
    return all;
}

// The number between "共 " and " 页", as the program reads it; -1 without the markers.
int PagerCount(const std::string& page) {
    const auto start = page.find("共 ");
    if (start == std::string::npos) return -1;
    const auto end = page.find(" 页", start);
    if (end == std::string::npos) return -1;
    // Skipping 4 bytes passes the 3-byte UTF-8 character and its space, so "共 2 页" reads as 2.
    // stoi throws when no number follows.
    return std::stoi(page.substr(start + 4, end - start - 4));
}

// Minutes and seconds past ten: 23 gives 10:00:23, and 75 gives 10:01:15.
std::string Clock(int second) {
    char buffer[32];
    std::snprintf(buffer, sizeof buffer, "10:%02d:%02d", second / 60, second % 60);
    return buffer;
}

// Day kDay: 23 gifts of 100 (the first three by "Tom&Jerry", "A😀", "小明", then v04..v23, each
// later than the one before) and three older ones of 10, 200 and 1000; a few gifts on days
// around it that only some periods hold.
SiteData RoomData() {
    SiteData data;
    // The second account's password holds &, = and %, which reach the site intact only when
    // percent-encoded.
    data.accounts = {{"demo", "demo123"}, {"房主", "p&ss=1%"}};
    const char* const firstNames[] = {"Tom&Jerry", "A😀", "小明"};
    for (int i = 1; i <= 23; ++i) {
        char name[8];
        std::snprintf(name, sizeof name, "v%02d", i);
        data.gifts.push_back({i <= 3 ? firstNames[i - 1] : name, kDay, Clock(i), 100});
    }
    data.gifts.push_back({"small", kDay, "09:00:03", 10});
    data.gifts.push_back({"big", kDay, "09:00:02", 200});
    data.gifts.push_back({"huge", kDay, "09:00:01", 1000});
    data.gifts.push_back({"sunday", "2026-12-06", "12:00:00", 100});
    data.gifts.push_back({"nextweek", "2026-12-14", "12:00:00", 100});
    data.gifts.push_back({"november", "2026-11-30", "12:00:00", 100});
    data.gifts.push_back({"september", "2026-09-30", "12:00:00", 100});
    data.gifts.push_back({"newyear", "2027-01-01", "12:00:00", 100});
    const char* const years[] = {"2014", "2015", "2016", "2025", "2026"};
    // Builds twenty-five administrators with uids 20001 to 20025 and nicknames v10 to v34. The
    // years cycle every five rows, so i = 0 gives v10, uid 20001, appointed in 2014.
    for (int i = 0; i < 25; ++i) {
        std::string appointed = years[i % 5];
        appointed.append("-03-04 05:06:07");
        data.administrators.push_back({std::to_string(20001 + i),
                                       std::string("v").append(std::to_string(10 + i)), appointed});
    }
    return data;
}

class StandInSiteTest : public ::testing::Test {
protected:
    void SetUp() override {
        port_ = site_.Start();
        ASSERT_GT(port_, 0);
        // Fixing today makes profit queries without dates, and the plain profit page, land on
        // kDay.
        site_.SetToday(kDay);
    }

    // A browser logged in as "demo".
    Browser Owner() {
        Browser browser(port_);
        // Fails the test unless the login reply carries code 0; the returned browser then holds
        // the session cookie.
        EXPECT_NE(browser.LogIn(site_, "demo", "demo123").find("\"code\":0"), std::string::npos);
        return browser;
    }

    std::string Body(Browser& browser, const std::string& target) {
        const auto result = browser.Get(target);
        EXPECT_TRUE(result) << target;
        // An unreachable site records a failure and yields an empty body rather than stopping the
        // test.
        return result ? result->body : std::string();
    }

    StandInSite site_{RoomData()};
    int port_ = -1;
};

TEST_F(StandInSiteTest, CaptchaIsAPngWhoseDigitsTheSiteRemembers) {
    Browser browser(port_);
    const auto first = browser.Get("/member/login/captcha?_t=0.12345678901234567");
    ASSERT_TRUE(first);
    EXPECT_EQ(first->get_header_value("Content-Type"), "image/png");
    EXPECT_EQ(first->body.compare(0, 8, "\x89PNG\r\n\x1A\n"), 0);
    EXPECT_EQ(testing::DecodePng(first->body).width, 120);
    EXPECT_TRUE(std::regex_match(site_.CaptchaDigits(), std::regex("[0-9]{4}")));
    const std::string visitor = browser.Cookie("visitor");
    EXPECT_FALSE(visitor.empty());

    // A visitor who has the cookie is not given another.
    const auto second = browser.Get("/member/login/captcha?_t=0.2");
    ASSERT_TRUE(second);
    EXPECT_FALSE(second->has_header("Set-Cookie"));
    EXPECT_EQ(browser.Cookie("visitor"), visitor);
}

TEST_F(StandInSiteTest, LoginAnswersEachCaseWithItsOwnCode) {
    struct Case {
        const char* what;
        bool fetchCaptcha;
        bool rightCaptcha;
        std::string username, password;
        int code;
    } const cases[] = {
        {"right, all bytes escaped", true, true, EncodeEveryByte("demo"),
         EncodeEveryByte("demo123"), 0},
        {"right, raw values", true, true, "demo", "demo123", 0},
        {"non-ASCII name, & and = in the password", true, true, EncodeEveryByte("房主"),
         EncodeEveryByte("p&ss=1%"), 0},
        {"that password unescaped splits the form", true, true, EncodeEveryByte("房主"), "p&ss=1%",
         -3},
        {"wrong captcha", true, false, "demo", "demo123", -99},
        {"no captcha fetched", false, true, "demo", "demo123", -99},
        {"unknown account", true, true, EncodeEveryByte("nobody"), "x", -5},
        {"wrong password", true, true, "demo", EncodeEveryByte("demo124"), -3},
        {"case matters in the name", true, true, "Demo", "demo123", -5},
    };
    for (const auto& c : cases) {
        Browser browser(port_);
        // This word has five characters, so it never equals the four-digit captcha; it is also
        // what gets sent when no captcha was fetched.
        std::string word = "9999x";
        if (c.fetchCaptcha) {
            browser.Get("/member/login/captcha?_t=0.1");
            if (c.rightCaptcha) word = site_.CaptchaDigits();
        }
        const auto reply = browser.Post("/member/login/ajax",
                                        "login_type=nickname&username=" + c.username +
                                            "&password=" + c.password + "&captcha_word=" + word);
        ASSERT_TRUE(reply) << c.what;
        const std::string& body = reply->body;
        // The codes are 0 on success, -99 for a wrong or unfetched captcha, -3 for a wrong
        // password and -5 for an unknown account. The unescaped password splits at its &, so the
        // site sees only p and answers -3.
        EXPECT_NE(body.find("\"code\":" + std::to_string(c.code) + ","), std::string::npos)
            << c.what << ": " << body;
        // ':0' may appear only in a success reply, and no other case's code may appear anywhere in
        // the body.
        EXPECT_EQ(body.find(":0") != std::string::npos, c.code == 0) << c.what << ": " << body;
        for (const char* other : {"-99", "-3", "-5"}) {
            if (std::to_string(c.code) != other) {
                EXPECT_EQ(body.find(other), std::string::npos) << c.what << ": " << body;
            }
        }
        EXPECT_TRUE(std::all_of(body.begin(), body.end(),
                                [](char ch) { return static_cast<unsigned char>(ch) < 0x80; }))
            << c.what << ": every non-ASCII character is \\u-escaped";
        // The sid session cookie is set on success only.
        EXPECT_EQ(!browser.Cookie("sid").empty(), c.code == 0) << c.what;
    }
}

TEST_F(StandInSiteTest, EveryLoginAttemptSpendsTheCaptcha) {
    Browser browser(port_);
    browser.Get("/member/login/captcha?_t=0.1");
    const std::string digits = site_.CaptchaDigits();
    const std::string form =
        "login_type=nickname&username=demo&password=wrong&captcha_word=" + digits;
    // The first attempt passes the captcha and fails on the password. Reusing the same digits then
    // gives -99, so even a failed login consumes the captcha.
    EXPECT_NE(browser.Post("/member/login/ajax", form)->body.find("-3"), std::string::npos);
    EXPECT_NE(browser.Post("/member/login/ajax", form)->body.find("-99"), std::string::npos);
}

TEST_F(StandInSiteTest, MemberPagesShowAStrangerOnlyTheLoginPage) {
    Browser stranger(port_);
    stranger.Get("/member/login/captcha?_t=0.1");  // a visitor, but not logged in
    // Each member page, the removal link included, answers 200 with the login page: no pager, no
    // gift or roster rows and no ccn grant token.
    for (const char* target : {"/room/my/", "/room/my/profit",
                               "/room/my/profit?time1=2026-12-09&time2=2026-12-09&seltype=2&page=1",
                               "/room/my/room_admin?page=1", "/room/my/del_admin?del_uid=20001"}) {
        const auto reply = stranger.Get(target);
        ASSERT_TRUE(reply) << target;
        EXPECT_EQ(reply->status, 200) << target;
        EXPECT_NE(reply->body.find("login"), std::string::npos) << target;
        EXPECT_EQ(PagerCount(reply->body), -1) << target;
        EXPECT_EQ(reply->body.find("<td class=\"org\">"), std::string::npos) << target;
        EXPECT_EQ(reply->body.find("<td >"), std::string::npos) << target;
        EXPECT_EQ(stranger.Cookie("ccn"), "") << target;
    }
    // A grant attempt without a session gets some non-empty reply and leaves the 25 administrators
    // as they were.
    const auto grant = stranger.Post("/room/my/add_admin", "ctn=&nickname=v01");
    ASSERT_TRUE(grant);
    EXPECT_FALSE(grant->body.empty());
    EXPECT_EQ(site_.Data().administrators.size(), 25u) << "nothing changed";
}

TEST_F(StandInSiteTest, ProfitPagesHoldGiftRowsNewestFirstAndThePager) {
    ASSERT_EQ(kGiftRow.size(), 77u);
    Browser owner = Owner();
    const std::string query = "/room/my/profit?time1=2026-12-09&time2=2026-12-09&seltype=1&page=";

    // 26 gifts fall on kDay and a page holds 20, so there are two pages. v23 down to v04 fill the
    // first, newest first.
    const std::string first = Body(owner, query + "1");
    EXPECT_EQ(PagerCount(first), 2);
    EXPECT_EQ(CountOf(first, "共 "), 1);
    EXPECT_EQ(CountOf(first, "<td class=\"org\">"), 20);
    const auto rows = Matches(first, kGiftRow);
    ASSERT_EQ(rows.size(), 20u);
    EXPECT_EQ(rows.front()[0], "v23");
    EXPECT_EQ(rows.back()[0], "v04");

    const std::string second = Body(owner, query + "2");
    EXPECT_EQ(PagerCount(second), 2);
    // The second page holds six rows: the three named first gifts, plus the 10, 200 and 1000
    // gifts, which kGiftRow skips because it matches only amount 100. Names are HTML-escaped, so &
    // shows as &amp;.
    EXPECT_EQ(CountOf(second, "<td class=\"org\">"), 6);
    std::vector<std::string> names;
    for (const auto& row : Matches(second, kGiftRow)) names.push_back(row[0]);
    EXPECT_EQ(names, (std::vector<std::string>{"小明", "A😀", "Tom&amp;Jerry"}));
    for (const char* amount : {"10", "200", "1000"}) {
        EXPECT_NE(second.find("<td class=\"org\">" + std::string(amount) +
                              "</td>\r\n                <td>"),
                  std::string::npos)
            << amount << " is shaped like the others";
    }

    // A page past the end still shows the pager, but no rows.
    const std::string beyond = Body(owner, query + "3");
    EXPECT_EQ(PagerCount(beyond), 2);
    EXPECT_EQ(CountOf(beyond, "<td class=\"org\">"), 0);

    // Without a query: the first day page of the site's today.
    const std::string plain = Body(owner, "/room/my/profit");
    EXPECT_EQ(PagerCount(plain), 2);
    EXPECT_EQ(Matches(plain, kGiftRow), rows);
}

// The pages are cut from an order of the gifts kept between requests; a gift added or the data
// replaced after a read shows on the next one.
TEST_F(StandInSiteTest, ProfitPagesFollowTheGiftsAfterARead) {
    Browser owner = Owner();
    const std::string query = "/room/my/profit?time1=2026-12-09&time2=2026-12-09&seltype=1&page=";
    // Reading once first means the added gifts must show up in an order that was already built.
    ASSERT_EQ(Matches(Body(owner, query + "1"), kGiftRow).front()[0], "v23");

    site_.AddGift({"late", kDay, "11:00:00", 100});
    site_.AddGift({"same second", kDay, "11:00:00", 100});
    const std::string added = Body(owner, query + "1");
    const auto rows = Matches(added, kGiftRow);
    ASSERT_EQ(rows.size(), 20u);
    // Both new gifts share a time, and the one added later comes first. With 28 gifts in all, page
    // two now holds 8.
    EXPECT_EQ(rows[0][0], "same second");
    EXPECT_EQ(rows[1][0], "late");
    EXPECT_EQ(rows[2][0], "v23");
    EXPECT_EQ(CountOf(Body(owner, query + "2"), "<td class=\"org\">"), 8);

    SiteData replaced = RoomData();
    replaced.gifts = {{"only", kDay, "08:00:00", 100}};
    // SetData replaces the gifts as well, so the next read shows one gift on one page.
    site_.SetData(replaced);
    const std::string one = Body(owner, query + "1");
    EXPECT_EQ(PagerCount(one), 1);
    EXPECT_EQ(Matches(one, kGiftRow), (std::vector<std::vector<std::string>>{{"only"}}));
}

TEST_F(StandInSiteTest, ProfitPeriodsSelectTheirDays) {
    struct Case {
        const char* query;
        int rows;  // gifts of every amount over all pages
    } const cases[] = {
        {"time1=2026-12-09&time2=2026-12-09&seltype=1", 26},
        {"time1=2026-12-06&time2=2026-12-09&seltype=1", 27},
        {"time1=2026-12-10&time2=2026-12-10&seltype=1", 0},
        {"time1=2026-12-13&time2=2026-12-13&seltype=2", 26},  // Sunday: its week began on the 7th
        {"time1=2026-12-06&time2=2026-12-06&seltype=2", 2},   // the week before, into November
        {"time1=2027-01-01&time2=2027-01-01&seltype=2", 1},   // a week across the new year
        {"time1=2026-12-09&time2=2026-12-09&seltype=3", 28},
        {"time1=2026-12-09&time2=2026-12-09&seltype=4", 29},
        {"time1=2026-09-01&time2=2026-09-01&seltype=4", 1},
        {"seltype=2", 26},  // no date: today's week
    };
    Browser owner = Owner();
    // The counts fit the periods. The day alone holds 26 gifts, and adding the Sunday before gives
    // 27. seltype=2 takes a Monday-to-Sunday week. seltype=3 gives 28: the day's 26 plus the
    // Sunday and next-week gifts. seltype=4 gives 29 because it also takes the November gift, and
    // from a September date it finds only the September gift.
    for (const auto& c : cases) {
        const std::string base = std::string("/room/my/profit?") + c.query + "&page=";
        const int pages = PagerCount(Body(owner, base + "1"));
        // Pages are the row count over 20 rounded up, with at least one: 27 rows give 2, and 0
        // rows still give 1.
        EXPECT_EQ(pages, std::max(1, (c.rows + 19) / 20)) << c.query;
        int rows = 0;
        for (int p = 1; p <= pages; ++p)
            rows += CountOf(Body(owner, base + std::to_string(p)), "<td class=\"org\">");
        EXPECT_EQ(rows, c.rows) << c.query;
    }
}

TEST_F(StandInSiteTest, RoomPageSetsTheGrantTokenAmongOtherCookies) {
    Browser owner = Owner();
    const auto room = owner.Get("/room/my/");
    ASSERT_TRUE(room);
    std::vector<std::string> names;
    const auto range = room->headers.equal_range("Set-Cookie");
    for (auto it = range.first; it != range.second; ++it)
        names.push_back(it->second.substr(0, it->second.find('=')));
    // The room page sets four cookies in this order; ccn, the grant token, is 32 lower-case hex
    // digits.
    EXPECT_EQ(names, (std::vector<std::string>{"a_pref", "ccn", "xccn", "last"}));
    EXPECT_TRUE(std::regex_match(owner.Cookie("ccn"), std::regex("[0-9a-f]{32}")));

    // One of the header names is written in lower case.
    const std::string raw = testing::SendRaw(
        port_, "GET /room/my/ HTTP/1.1\r\nHost: x\r\nCookie: sid=" + owner.Cookie("sid") +
                   "\r\nConnection: close\r\n\r\n");
    // This reads the raw reply, since only there is the case of a header name visible.
    EXPECT_NE(raw.find("\r\nset-cookie: xccn=zzz; path=/\r\n"), std::string::npos) << raw;
    EXPECT_NE(raw.find("\r\nSet-Cookie: ccn="), std::string::npos);
}

TEST_F(StandInSiteTest, GrantRepliesAndTheirEffect) {
    Browser owner = Owner();
    owner.Get("/room/my/");
    // The ccn token from the room page must be posted back as ctn for a grant to count.
    const std::string token = owner.Cookie("ccn");
    struct Case {
        const char* what;
        std::string form;
        const char* reply;  // nullptr: the empty reply
        std::size_t admins;
    } const cases[] = {
        {"a viewer", "ctn=" + token + "&nickname=" + EncodeEveryByte("A😀"), nullptr, 26},
        {"the same again", "ctn=" + token + "&nickname=" + EncodeEveryByte("A😀"),
         "A😀已经是您房间的房管了", 26},
        {"an unknown name", "ctn=" + token + "&nickname=" + EncodeEveryByte("ghost"),
         "没有找到该会员", 26},
        {"the escaped page text of a name",
         "ctn=" + token + "&nickname=" + EncodeEveryByte("Tom&amp;Jerry"), "没有找到该会员", 26},
        {"an empty name", "ctn=" + token + "&nickname=", "账号不能为空", 26},
        {"a name with &", "ctn=" + token + "&nickname=" + EncodeEveryByte("Tom&Jerry"), nullptr,
         27},
        {"an account", "ctn=" + token + "&nickname=" + EncodeEveryByte("房主"), nullptr, 28},
        {"a wrong token", "ctn=" + token + "; xccn=zzz&nickname=v01", "非法请求", 28},
        {"no token", "ctn=&nickname=v01", "非法请求", 28},
    };
    // Trace of the roster size: the first viewer takes it to 26. A repeat, an unknown name and the
    // HTML-escaped form of a name change nothing. Tom&Jerry makes it 27 and the account 房主 makes
    // it 28. A token followed by extra text, or no token at all, is refused.
    for (const auto& c : cases) {
        const auto reply = owner.Post("/room/my/add_admin", c.form);
        ASSERT_TRUE(reply) << c.what;
        EXPECT_EQ(reply->body, c.reply ? c.reply : "") << c.what;
        EXPECT_EQ(site_.Data().administrators.size(), c.admins) << c.what;
    }
    // The three grants come after uids 20001 to 20025, so the last one added, the account, gets
    // 20028. Its appointment time is a full date and time.
    const auto added = site_.Data().administrators.back();
    EXPECT_EQ(added.nickname, "房主");
    EXPECT_EQ(added.uid, "20028");
    EXPECT_TRUE(std::regex_match(added.appointed, std::regex(R"(\d{4}-\d\d-\d\d \d\d:\d\d:\d\d)")));
}

TEST_F(StandInSiteTest, RosterListsEveryYearAndRemovalChangesIt) {
    Browser owner = Owner();
    const std::string first = Body(owner, "/room/my/room_admin?page=1");
    const std::string second = Body(owner, "/room/my/room_admin?page=2");
    EXPECT_EQ(PagerCount(first), 2);
    const auto rows = Matches(first, kRosterRow);
    ASSERT_EQ(rows.size(), 20u);
    // Rows keep their seeding order: the first is v10, uid 20001, appointed in 2014.
    EXPECT_EQ(rows[0], (std::vector<std::string>{"v10", "2014-03-04 05:06:07", "20001"}));
    EXPECT_EQ(Matches(second, kRosterRow).size(), 5u);
    std::set<std::string> years;
    for (const auto& row : rows) years.insert(row[1].substr(0, 4));
    EXPECT_EQ(years.size(), 5u);
    // The program's original pattern finds only the 2015 rows.
    const std::string only2015 =
        "<td >(.*?)</td>\r\n    <td >2015-(.*?)</td>\r\n     <td><a "
        "href=\"/room/my/del_admin/(.*?)\"";
    // With the year fixed to 2015, only rows with i % 5 == 1 match: i = 1, 6, 11 and 16 on page
    // one, which makes 4.
    EXPECT_EQ(Matches(first, only2015).size(), 4u);

    // The uid arrives percent-encoded, and the site decodes it before the lookup.
    const auto removed = owner.Get("/room/my/del_admin?del_uid=%32%30%30%30%31");  // 20001
    ASSERT_TRUE(removed);
    EXPECT_NE(removed->body.find("\"code\":0"), std::string::npos);
    const auto again = owner.Get("/room/my/del_admin?del_uid=20001");
    ASSERT_TRUE(again);
    // Removing a uid that is already gone and passing no uid get the same reply, and that reply
    // differs from the success reply.
    EXPECT_NE(again->body, removed->body);
    EXPECT_EQ(owner.Get("/room/my/del_admin?del_uid=")->body, again->body);
    EXPECT_EQ(site_.Data().administrators.size(), 24u);
    // After the removal, the roster starts with the next seeded uid, 20002.
    EXPECT_EQ(Matches(Body(owner, "/room/my/room_admin?page=1"), kRosterRow)[0][2], "20002");
}

TEST_F(StandInSiteTest, RecordsEachRequestHeadByteForByte) {
    const std::string get =
        "GET /room/my/profit?seltype=1 HTTP/1.1\r\nHost: 127.0.0.1\r\naccept: */*\r\n"
        "Referer: http://x/room/my/profit?seltype=1\r\nAccept-Language: zh-cn\r\n"
        "Content-Type: application/x-www-form-urlencoded\r\n\r\n";
    const std::string post =
        "POST /member/login/ajax HTTP/1.1\r\nHost: 127.0.0.1\r\nX-Mixed-CASE:  v\r\n"
        "Content-Length: 7\r\nConnection: close\r\n\r\na=1&b=2";
    // Two requests on one connection, sent at once.
    const std::string replies = testing::SendRaw(port_, get + post);
    EXPECT_EQ(CountOf(replies, "HTTP/1.1 200"), 2);

    const auto log = site_.Requests();
    ASSERT_EQ(log.size(), 2u);
    EXPECT_EQ(log[0].method, "GET");
    EXPECT_EQ(log[0].target, "/room/my/profit?seltype=1");
    // rawHead is the head exactly as sent, blank line included. Headers keep their order and case,
    // with leading spaces trimmed from each value. Header looks names up ignoring case and gives
    // an empty string when the name is absent. A Content-Type without a Content-Length leaves the
    // body empty.
    EXPECT_EQ(log[0].rawHead, get);
    ASSERT_EQ(log[0].headers.size(), 5u);
    EXPECT_EQ(log[0].headers[1], (std::pair<std::string, std::string>{"accept", "*/*"}));
    EXPECT_EQ(log[0].Header("ACCEPT"), "*/*");
    EXPECT_EQ(log[0].body, "");
    // The POST's recorded head excludes its 7-byte body.
    EXPECT_EQ(log[1].rawHead, post.substr(0, post.size() - 7));
    EXPECT_EQ(log[1].headers[1], (std::pair<std::string, std::string>{"X-Mixed-CASE", "v"}));
    EXPECT_EQ(log[1].body, "a=1&b=2");
    EXPECT_EQ(log[1].Header("Accept-Encoding"), "");
}

TEST_F(StandInSiteTest, RepliesAreNeverCompressed) {
    const std::string raw = testing::SendRaw(
        port_,
        "GET /room/my/ HTTP/1.1\r\nHost: x\r\nAccept-Encoding: gzip, deflate, br\r\n"
        "Connection: close\r\n\r\n");
    // The site ignores the offered encodings, yet it still records the header.
    EXPECT_EQ(raw.find("Content-Encoding"), std::string::npos);
    EXPECT_NE(raw.find("<html>"), std::string::npos);
    EXPECT_EQ(site_.Requests().at(0).Header("Accept-Encoding"), "gzip, deflate, br");
}

TEST_F(StandInSiteTest, HandMadePagesReplaceTheirTarget) {
    site_.SetPage("/room/my/profit?x=1", "共12页");
    Browser stranger(port_);
    // A set page answers its exact target even for a browser with no session; ClearPages brings
    // back the normal reply.
    EXPECT_EQ(Body(stranger, "/room/my/profit?x=1"), "共12页");
    site_.ClearPages();
    EXPECT_NE(Body(stranger, "/room/my/profit?x=1"), "共12页");
}

TEST_F(StandInSiteTest, TestEndpointsAreOffUnlessEnabled) {
    Browser browser(port_);
    // With the endpoints off, a control path gets a plain 404 and is logged like any other
    // request.
    EXPECT_EQ(browser.Get("/__test/captcha")->status, 404);
    EXPECT_EQ(site_.Requests().size(), 1u) << "recorded like any other request";

    site_.EnableTestEndpoints(true);
    site_.ClearRequests();
    const auto before = std::chrono::system_clock::now();
    browser.Get("/member/login/captcha?_t=0.1");
    const auto after = std::chrono::system_clock::now();
    Browser other(port_);
    other.Get("/member/login/captcha?_t=0.1");
    // The last captcha drawn belongs to other, and that is what the site reports. Each visitor
    // that asks the endpoint gets its own digits.
    EXPECT_EQ(Body(other, "/__test/captcha"), site_.CaptchaDigits());
    EXPECT_EQ(browser.Get("/__test/captcha")->body.size(), 4u) << "the asking visitor's own";

    const auto log = nlohmann::json::parse(Body(browser, "/__test/requests"));
    // Only the two captcha fetches are logged, not the calls to the control paths.
    ASSERT_EQ(log.size(), 2u) << "the control requests are not logged";
    EXPECT_EQ(log[0]["target"], "/member/login/captcha?_t=0.1");
    // The recorded head holds the Host header the client wrote, including the port.
    EXPECT_NE(log[0]["rawHead"].get<std::string>().find("\r\nHost: 127.0.0.1:"), std::string::npos);
    // When the site saw it, by the system's clock, as a client on the same machine reads it.
    const auto microseconds = [](std::chrono::system_clock::time_point at) {
        return std::chrono::duration_cast<std::chrono::microseconds>(at.time_since_epoch()).count();
    };
    // receivedUs counts microseconds since the system clock's epoch, so it must fall between the
    // two readings taken around the request.
    EXPECT_GE(log[0]["receivedUs"].get<std::int64_t>(), microseconds(before));
    EXPECT_LE(log[0]["receivedUs"].get<std::int64_t>(), microseconds(after));

    // The posted JSON fields mirror Fault's: a 503 on /room/ used once, followed by a normal
    // reply.
    ASSERT_EQ(
        browser.Post("/__test/faults", R"({"pathPrefix":"/room/","status":503,"times":1})")->status,
        200);
    EXPECT_EQ(browser.Get("/room/my/")->status, 503);
    EXPECT_EQ(browser.Get("/room/my/")->status, 200);
    browser.Post("/__test/faults", R"({"pathPrefix":"/room/my/","body":"共 9 页","times":1})");
    EXPECT_EQ(browser.Get("/room/my/")->body, "共 9 页");
    // This 502 fault has no prefix and no times, but it is cleared before any request can meet it,
    // so the page is back to 200.
    browser.Post("/__test/faults", R"({"status":502})");
    browser.Post("/__test/faults/clear", "");
    EXPECT_EQ(browser.Get("/room/my/")->status, 200);
    // Clearing the log leaves an empty JSON list, because the control calls themselves are not
    // logged.
    browser.Post("/__test/requests/clear", "");
    EXPECT_EQ(nlohmann::json::parse(Body(browser, "/__test/requests")).size(), 0u);
}

}  // namespace
}  // namespace roomdesk::site
