// Granting the administrator role, against the stand-in site: the token, the form as the site
// received it, the reply rules and the failed exchanges.
#include "admin/grant_admin.h"

#include <gtest/gtest.h>

#include <optional>

#include "admin_test_support.h"
#include "web/web_session.h"

namespace roomdesk::testing {
namespace {

// The helpers below drive the week's shown list through the window's menu and read back the single
// form that the site received.
class GrantAdminTest : public AdminTest {
protected:
    // The week's shown list holds `nickname` in its only row, selected unless `nickname` is
    // absent (then the list is empty).
    void ShowWeek(const std::optional<std::string>& nickname) {
        MemoryListView& shown = window_.List(ListId("超级列表框4"));
        shown.DeleteAllRows();
        if (!nickname) return;
        // The nickname sits in column 1, which is the column the grant reads.
        shown.SetRows({{Ansi("第一名"), Ansi(*nickname), "300"}});
        shown.Select(0);
    }

    // Chooses the week's grant item and gives the message it showed, if any.
    std::optional<Text> GrantWeek() {
        const std::size_t before = window_.Messages().size();
        EXPECT_TRUE(window_.ChoosePopupItem(ListId("超级列表框4"), "&赐予房管"));
        const std::vector<Text> messages = window_.Messages();
        // At most one message may appear; none comes back as nullopt, which the cases with an
        // unrecognised reply expect.
        EXPECT_LE(messages.size(), before + 1);
        if (messages.size() == before) return std::nullopt;
        return messages.back();
    }

    // The body of the one grant form the site received.
    std::string GrantForm() const {
        std::string form;
        int posts = 0;
        // Every POST must go to add_admin, and there must be exactly one; the GET for the room
        // page is skipped.
        for (const site::RecordedRequest& request : site_.Requests()) {
            if (request.method != "POST") continue;
            EXPECT_EQ(request.target, "/room/my/add_admin");
            form = request.body;
            ++posts;
        }
        EXPECT_EQ(posts, 1);
        return form;
    }
};

TEST_F(GrantAdminTest, EachPeriodPostsTheTokenAndTheSelectedViewerEveryByteEncoded) {
    struct Case {
        ListId shownList;
        const char* item;
        const char* nickname;
        const char* encoded;
    } const cases[] = {
        {ListId("超级列表框2"), "赐予房管", "ab", "%61%62"},
        {ListId("超级列表框4"), "&赐予房管", "小明", "%E5%B0%8F%E6%98%8E"},
        {ListId("超级列表框6"), "赐&予房管", "A😀", "%41%F0%9F%98%80"},
        {ListId("超级列表框8"), "赐予&房管", "Tom&Jerry", "%54%6F%6D%26%4A%65%72%72%79"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.shownList.name);
        site_.ClearRequests();
        MemoryListView& shown = window_.List(c.shownList);
        // The middle row is the one selected, so a grant that read row 0 or row 2 would post zz or
        // yy instead.
        shown.SetRows({{Ansi("第一名"), "zz", "300"},
                       {Ansi("第二名"), Ansi(c.nickname), "200"},
                       {Ansi("第三名"), "yy", "100"}});
        shown.Select(1);

        ASSERT_TRUE(window_.ChoosePopupItem(c.shownList, c.item));

        // In each case the site sees the room page first, by GET, and then the form.
        ASSERT_EQ(Targets(), (std::vector<std::string>{"/room/my/", "/room/my/add_admin"}));
        EXPECT_EQ(site_.Requests().front().method, "GET");
        // The room page sets "a_pref", "ccn", "xccn" and "last": the token is ccn's value
        // alone, and the site accepts it.
        const std::string form = GrantForm();
        const std::string prefix = "ctn=", middle = "&nickname=";
        // The form must start with ctn=, and the token runs up to &nickname=: 32 lowercase hex
        // characters.
        ASSERT_EQ(form.rfind(prefix, 0), 0u) << form;
        const std::size_t nicknameAt = form.find(middle);
        ASSERT_NE(nicknameAt, std::string::npos) << form;
        const std::string token = form.substr(prefix.size(), nicknameAt - prefix.size());
        EXPECT_EQ(token.size(), 32u) << token;
        EXPECT_EQ(token.find_first_not_of("0123456789abcdef"), std::string::npos) << token;
        // Every byte of the nickname is encoded, letters too: ab becomes %61%62, and the second
        // case's nickname, held as system text in the list, is sent as its six UTF-8 bytes.
        EXPECT_EQ(form.substr(nicknameAt + middle.size()), c.encoded);
        const std::vector<Text> messages = window_.Messages();
        // Messages pile up across the cases, so the case's index plus one, 1 to 4, is the count
        // expected.
        ASSERT_EQ(messages.size(), static_cast<std::size_t>(&c - cases + 1));
        EXPECT_EQ(messages.back(), Ansi("谢主隆恩！！！"));
        EXPECT_EQ(site_.Data().administrators.back().nickname, c.nickname);
    }
}

TEST_F(GrantAdminTest, TheDayReadsTheViewerFromItsShownListNotFromItsWorkList) {
    // The day's work list is being rebuilt by an update: its rows are no longer those shown.
    window_.List(ListId("超级列表框1")).SetRows({{"", "ghost", "100"}, {"", "ab", "100"}});
    MemoryListView& shown = window_.List(ListId("超级列表框2"));
    shown.SetRows({{Ansi("第一名"), "ab", "300"}, {Ansi("第二名"), Ansi("小明"), "200"}});
    // Row 1 of the work list holds ab, so a grant that read the work list would post %61%62 rather
    // than the bytes checked below.
    shown.Select(1);

    ASSERT_TRUE(window_.ChoosePopupItem(ListId("超级列表框2"), "赐予房管"));

    const std::string form = GrantForm();
    EXPECT_EQ(form.substr(form.find("&nickname=")), "&nickname=%E5%B0%8F%E6%98%8E");
    EXPECT_EQ(window_.Messages(), std::vector<Text>{Ansi("谢主隆恩！！！")});
    EXPECT_EQ(site_.Data().administrators.back().nickname, "小明");
}

TEST_F(GrantAdminTest, AListRewrittenWhileTheMenuIsOpenGrantsTheChosenViewerOrNobody) {
    struct Period {
        ListId shownList;
        const char* item;
    } const periods[] = {
        {ListId("超级列表框2"), "赐予房管"},
        {ListId("超级列表框4"), "&赐予房管"},
        {ListId("超级列表框6"), "赐&予房管"},
        {ListId("超级列表框8"), "赐予&房管"},
    };
    struct Rewrite {
        const char* what;
        std::vector<ListView::Row> rows;  // what the update leaves in the list
        const char* granted;              // the viewer the site makes an administrator; none: null
    };
    const Rewrite rewrites[] = {
        {"another viewer now in the row",
         {{Ansi("第一名"), "ab", "500"}, {Ansi("第二名"), Ansi("Tom&Jerry"), "400"}},
         nullptr},
        {"the row gone", {{Ansi("第一名"), "ab", "500"}}, nullptr},
        {"the same viewer still in the row",
         {{Ansi("第一名"), Ansi("Tom&Jerry"), "900"}, {Ansi("第二名"), Ansi("小明"), "800"}},
         "小明"},
    };
    for (const Period& p : periods) {
        for (const Rewrite& r : rewrites) {
            SCOPED_TRACE(std::string(p.shownList.name) + ": " + r.what);
            // Four periods times three rewrites make twelve cases; resetting the site each time
            // starts every case from 45 administrators.
            site_.SetData(AdminRoom(45));
            site_.ClearRequests();
            MemoryListView& shown = window_.List(p.shownList);
            shown.SetRows({{Ansi("第一名"), "ab", "300"}, {Ansi("第二名"), Ansi("小明"), "200"}});
            // The right click selects row 1, the second viewer, and opens the menu that
            // ChooseOpenItem later uses.
            window_.RightClick(p.shownList, 1);
            // An update ends while the menu is open: the list is rewritten in one call and the
            // selection stays on row 1.
            shown.SetRows(r.rows);

            ASSERT_TRUE(window_.ChooseOpenItem(p.shownList, p.item));

            const std::vector<site::Administrator> admins = site_.Data().administrators;
            // Only the third rewrite keeps the same viewer in row 1 (row 0 changed), and that
            // grant adds a 46th administrator.
            if (r.granted) {
                EXPECT_EQ(window_.Messages().back(), Ansi("谢主隆恩！！！"));
                ASSERT_EQ(admins.size(), 46u);
                EXPECT_EQ(admins.back().nickname, r.granted);
            } else {
                EXPECT_EQ(window_.Messages().back(),
                          Ansi("排名已经更新，请重新选择要赐予房管的人"));
                // A changed or missing row is caught before any exchange: not even the room page
                // is fetched.
                EXPECT_TRUE(site_.Requests().empty());
                EXPECT_EQ(admins.size(), 45u);
            }
        }
    }
}

TEST_F(GrantAdminTest, ARightClickBelowTheRowsGrantsToNobody) {
    ShowWeek("ab");
    // Row 5 lies below the single row, so the click clears the selection.
    window_.RightClick(ListId("超级列表框4"), 5);
    EXPECT_EQ(window_.List(ListId("超级列表框4")).SelectedRow(), -1);
    ASSERT_TRUE(window_.ChooseOpenItem(ListId("超级列表框4"), "&赐予房管"));
    const std::string form = GrantForm();
    // With no row, the form still goes out with an empty nickname, and the site's answer to it
    // chooses the message.
    EXPECT_EQ(form.substr(form.find('&')), "&nickname=");
    EXPECT_EQ(window_.Messages().back(), Ansi("你要赐予谁房管？选一个撒！"));
}

TEST_F(GrantAdminTest, TheSiteReplyChoosesTheMessage) {
    struct Case {
        const char* what;
        std::optional<std::string> nickname;  // absent: no row selected
        const char* reply;                    // the site's own reply when null
        const char* message;                  // no message when null
    } const cases[] = {
        {"a member", "ab", nullptr, "谢主隆恩！！！"},
        {"an administrator already", AdminNickname(1), nullptr, "尼妹！我已经是房管好不咯"},
        {"an unknown name", "ghost", nullptr, "赐予失败！此人名字可能有特殊符号！"},
        {"no row selected", std::nullopt, nullptr, "你要赐予谁房管？选一个撒！"},
        {"both the first markers", "ab", "没有找到该会员；已经是您房间的房管",
         "尼妹！我已经是房管好不咯"},
        {"an empty account among other text", "ab", "错误：账号不能为空！",
         "你要赐予谁房管？选一个撒！"},
        // The site's empty reply, as servers in front of it may dress it.
        {"a single blank", "ab", " ", "谢主隆恩！！！"},
        {"a byte-order mark", "ab", "\xEF\xBB\xBF", "谢主隆恩！！！"},
        {"a lone CRLF", "ab", "\r\n", "谢主隆恩！！！"},
        {"a byte-order mark and white space", "ab", "\xEF\xBB\xBF \t\r\n", "谢主隆恩！！！"},
        {"a marker after a byte-order mark", "ab", "\xEF\xBB\xBF\r\n没有找到该会员\r\n",
         "赐予失败！此人名字可能有特殊符号！"},
        {"a byte-order mark inside", "ab", " \xEF\xBB\xBF", nullptr},
        {"a refused token", "ab", "非法请求", nullptr},
    };
    // Blanks, a CRLF and a leading byte-order mark count as an empty reply and so as success, and
    // a marker after such a mark is still found. A mark after a blank is not taken as empty, and
    // that reply gives no message, as the refused token does. When both the unknown-member marker
    // and the existing-administrator marker appear, the administrator message wins.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Clearing the pages in each case keeps one case's reply text from answering the next.
        site_.ClearPages();
        // A null reply leaves the site's own answer in place; otherwise the case's text replaces
        // the grant endpoint's page.
        if (c.reply) site_.SetPage("/room/my/add_admin", c.reply);
        ShowWeek(c.nickname);

        const std::optional<Text> message = GrantWeek();

        if (c.message) {
            EXPECT_EQ(message, Ansi(c.message));
        } else {
            EXPECT_EQ(message, std::nullopt);
        }
    }
}

TEST_F(GrantAdminTest, TheTokenComesFromTheCookieStoreWhicheverResponseSetIt) {
    const struct {
        const char* what;
        const char* nickname;
        std::optional<site::Fault> fault;
    } cases[] = {
        {"set by the room page", "ab", std::nullopt},
        // The room page answers with a redirect that sets the cookies; the page it leads to
        // sets none.
        {"set by a redirect", "小明",
         site::Fault{.pathPrefix = "/room/my/", .times = 1, .redirectTo = "/room/my/profit"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        site_.ClearFaults();
        site_.ClearRequests();
        // The redirect sends the room page once to /room/my/profit, which sets no cookies, so a
        // non-empty token shows that it came from the cookie store after the redirect.
        if (c.fault) site_.AddFault(*c.fault);
        // Counting before each case keeps the first case's grant out of the second case's check.
        const std::size_t before = site_.Data().administrators.size();
        ShowWeek(c.nickname);

        EXPECT_EQ(GrantWeek(), Ansi("谢主隆恩！！！"));

        const std::string form = GrantForm();
        // An empty token would show as ctn=& at the start of the form.
        EXPECT_EQ(form.find("ctn=&"), std::string::npos) << form;
        EXPECT_EQ(site_.Data().administrators.size(), before + 1);
    }
}

TEST_F(GrantAdminTest, NoRowSelectedStillPostsTheFormWithAnEmptyNickname) {
    ShowWeek(std::nullopt);
    // The message is not checked here, only that the form went out.
    GrantWeek();
    const std::string form = GrantForm();
    EXPECT_EQ(form.substr(form.find('&')), "&nickname=");
}

TEST_F(GrantAdminTest, AFailedExchangeTellsWhyAndNeverReportsSuccess) {
    struct Case {
        const char* what;
        std::optional<site::Fault> fault;  // absent: the site cannot be reached
        const char* message;
        std::vector<std::string> targets;
        int timeoutMs = 0;  // the total time allowed for a request, when not 0
    };
    const std::vector<std::string> getOnly = {"/room/my/"};
    const std::vector<std::string> both = {"/room/my/", "/room/my/add_admin"};
    const Case cases[] = {
        {"the site cannot be reached", std::nullopt, "无法连接网站", {}},
        {"an error status for the room page",
         site::Fault{.pathPrefix = "/room/my/", .status = 500, .times = 1},
         "网站返回错误（HTTP 500）", getOnly},
        {"the room page cut off",
         site::Fault{.pathPrefix = "/room/my/", .dropMidBody = true, .times = 1},
         "与网站的连接中断", getOnly},
        {"an error status for the grant",
         site::Fault{.pathPrefix = "/room/my/add_admin", .status = 500}, "网站返回错误（HTTP 500）",
         both},
        {"no reply to the grant in time",
         site::Fault{.pathPrefix = "/room/my/add_admin", .delayMs = 3000}, "网站响应超时", both,
         500},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        site_.ClearFaults();
        site_.ClearRequests();
        // An unreachable case points at the closed address and adds no Fault, so the site records
        // nothing and the expected targets are empty.
        UseBase(c.fault ? site_.BaseUrl() : site::ClosedSiteAddress());
        // The grant's 500 and delay Faults carry no times limit; ClearFaults at the next case
        // removes them.
        if (c.fault) site_.AddFault(*c.fault);
        WebSettings settings;
        // Only the timeout case shortens the total time, to 500 ms against a 3000 ms delay on the
        // grant.
        if (c.timeoutMs > 0) settings.totalTimeout = std::chrono::milliseconds(c.timeoutMs);
        SetWebSettings(settings);
        ShowWeek("ab");

        EXPECT_EQ(GrantWeek(), Ansi(c.message));

        // A failed room page stops the grant before the form is sent, while a failed grant leaves
        // both requests recorded.
        EXPECT_EQ(Targets(), c.targets);
        // Settings go back to their defaults, so the short timeout does not reach a later case.
        SetWebSettings(WebSettings{});
    }
    // Across all cases, no message is the success one, and the site still holds 45 administrators.
    for (const Text& message : window_.Messages()) EXPECT_NE(message, Ansi("谢主隆恩！！！"));
    EXPECT_EQ(site_.Data().administrators.size(), 45u);
}

}  // namespace
}  // namespace roomdesk::testing
