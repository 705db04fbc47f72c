// Removing an administrator through the roster menu, against the stand-in site.
#include "admin/admin_removal.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <optional>

#include "admin_test_support.h"

namespace roomdesk::testing {
namespace {

class AdminRemovalTest : public AdminTest {
protected:
    MemoryListView& roster() { return window_.List(ListId("超级列表框9")); }
    bool SiteHasAdmin(const std::string& uid) const {
        const auto admins = site_.Data().administrators;
        return std::any_of(admins.begin(), admins.end(),
                           [&](const site::Administrator& a) { return a.uid == uid; });
    }
    // Chooses the removal and gives the one message it showed.
    Text Remove() {
        // Counting the messages first lets Remove tell the removal's own message from those that
        // earlier choices left behind.
        const std::size_t before = window_.Messages().size();
        EXPECT_TRUE(window_.ChoosePopupItem(ListId("超级列表框9"), "打入冷宫"));
        const std::vector<Text> messages = window_.Messages();
        EXPECT_EQ(messages.size(), before + 1);
        // When no message came, an empty Text stands in for back(), so the test fails on the
        // comparison rather than reading an older message.
        return messages.size() == before ? Text() : messages.back();
    }
};

TEST_F(AdminRemovalTest, RemovesTheSelectedAdministratorAndLeavesTheListAsItIs) {
    // The check fills the roster from the site's three pages in order, so row 2 holds the third
    // administrator, uid 20003.
    CheckRosterAndWait();
    roster().Select(2);
    const std::vector<ListView::Row> listed = roster().Rows();
    site_.ClearRequests();

    EXPECT_EQ(Remove(), Ansi("打入冷宫成功！请重新检查后宫！"));

    EXPECT_EQ(Targets(), std::vector<std::string>{"/room/my/del_admin?del_uid=20003"});
    EXPECT_FALSE(SiteHasAdmin("20003"));
    // SetUp's room has 45 administrators, and one removal leaves 44.
    EXPECT_EQ(site_.Data().administrators.size(), 44u);
    // The removal does not rewrite the roster: the rows stay as they were listed before it.
    EXPECT_EQ(roster().Rows(), listed);
}

TEST_F(AdminRemovalTest, TheUidGoesIntoTheQueryEncodedAndReachesTheSiteIntact) {
    const std::string uid = "a b&c=d/é-1.2%+?#";
    site::SiteData data = AdminRoom(0);
    data.administrators.push_back({uid, "odd", "2014-01-01 00:00:00"});
    site_.SetData(data);
    // A roster page that carries the uid in its link as it is.
    site_.SetPage("/room/my/room_admin?page=1",
                  "<table>\r\n  <tr>\r\n    <td >odd</td>\r\n    <td >2014-01-01 00:00:00</td>\r\n"
                  "     <td><a href=\"/room/my/del_admin/" +
                      uid + "\" class=\"del\">x</a></td>\r\n  </tr>\r\n</table>共 1 页");
    CheckRosterAndWait();
    // The uid taken from the link must reach the roster's first column unchanged, since the
    // removal reads it from there.
    ASSERT_EQ(roster().Cell(0, 0), Ansi(uid));
    roster().Select(0);
    site_.ClearRequests();

    EXPECT_EQ(Remove(), Ansi("打入冷宫成功！请重新检查后宫！"));

    // In this uid, letters, digits, '-' and '.' pass as they are, while the space becomes %20, '&'
    // %26, '=' %3D, '/' %2F, 'é' its two UTF-8 bytes %C3%A9, '%' %25, '+' %2B, '?' %3F and '#'
    // %23.
    EXPECT_EQ(Targets(), std::vector<std::string>{
                             "/room/my/del_admin?del_uid=a%20b%26c%3Dd%2F%C3%A9-1.2%25%2B%3F%23"});
    EXPECT_FALSE(SiteHasAdmin(uid));
}

// Each case right-clicks row 1 (uid 20002) and then rewrites the roster before the item is chosen,
// as a check ending while the menu is open would.
TEST_F(AdminRemovalTest, ARosterRewrittenWhileTheMenuIsOpenRemovesTheChosenOneOrNobody) {
    struct Case {
        const char* what;
        std::vector<ListView::Row> rows;  // what the check leaves in the roster
        const char* message;
        const char* removed;  // the uid the site removes; none: null
    } const cases[] = {
        {"another administrator now in the row",
         {{"20001", Ansi("房管01"), "d"}, {"20003", Ansi("房管03"), "d"}},
         "后宫名单已经更新，请重新选择要打入冷宫的房管",
         nullptr},
        {"the roster emptied", {}, "后宫名单已经更新，请重新选择要打入冷宫的房管", nullptr},
        {"the same administrator still in the row",
         {{"20005", Ansi("房管05"), "d"}, {"20002", Ansi("房管02"), "d"}},
         "打入冷宫成功！请重新检查后宫！",
         "20002"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        site_.SetData(AdminRoom(45));
        site_.ClearRequests();
        roster().SetRows({{"20001", Ansi("房管01"), "d"}, {"20002", Ansi("房管02"), "d"}});
        window_.RightClick(ListId("超级列表框9"), 1);
        roster().DeleteAllRows();
        roster().AppendRows(c.rows);

        ASSERT_TRUE(window_.ChooseOpenItem(ListId("超级列表框9"), "打入冷宫"));

        EXPECT_EQ(window_.Messages().back(), Ansi(c.message));
        // A request goes out only when uid 20002 is still in row 1; in the third case row 0
        // changed, and that does not stop the removal.
        if (c.removed) {
            EXPECT_EQ(Targets(), std::vector<std::string>{"/room/my/del_admin?del_uid=" +
                                                          std::string(c.removed)});
            EXPECT_FALSE(SiteHasAdmin(c.removed));
        } else {
            // A changed or emptied row stops the removal before any request, so the site keeps all
            // 45 administrators.
            EXPECT_TRUE(site_.Requests().empty());
            EXPECT_EQ(site_.Data().administrators.size(), 45u);
        }
    }
}

TEST_F(AdminRemovalTest, SendsNothingWithoutAChoiceAndReportsSuccessOnlyWhenTheSiteAnswered) {
    struct Case {
        const char* what;
        std::optional<ListView::Row> row;  // the selected roster row; none when absent
        bool reachable;
        std::optional<site::Fault> fault;
        const char* message;
        int requests;
    } const cases[] = {
        {"no row selected", std::nullopt, true, std::nullopt, "请先选择要打入冷宫的房管", 0},
        {"a row without a uid", ListView::Row{"", "odd", "2014-01-01"}, true, std::nullopt,
         "请先选择要打入冷宫的房管", 0},
        {"the site cannot be reached", ListView::Row{"20001", "x", "y"}, false, std::nullopt,
         "无法连接网站", 0},
        {"an error status", ListView::Row{"20001", "x", "y"}, true,
         site::Fault{.pathPrefix = "/room/my/del_admin", .status = 500}, "网站返回错误（HTTP 500）",
         1},
        {"the site refuses: no such administrator", ListView::Row{"99999", "x", "y"}, true,
         std::nullopt, "打入冷宫成功！请重新检查后宫！", 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        site_.ClearFaults();
        site_.ClearRequests();
        if (c.fault) site_.AddFault(*c.fault);
        // UseBase builds a fresh Administrators for each case, so a case pointed at the closed
        // address leaves no trace on the next one.
        UseBase(c.reachable ? site_.BaseUrl() : site::ClosedSiteAddress());
        roster().SetRows({{"20002", "a", "b"}});
        // Without a row, the roster holds only uid 20002 and no Select is made; otherwise the
        // case's row becomes row 1 and is selected.
        if (c.row) {
            roster().SetRows({{"20002", "a", "b"}, *c.row});
            roster().Select(1);
        }

        EXPECT_EQ(Remove(), Ansi(c.message));
        // A missing or empty uid and an unreachable site send nothing; an error status and the
        // unknown uid 99999 each reach the site once.
        EXPECT_EQ(static_cast<int>(site_.Requests().size()), c.requests);
    }
    // No case removes anyone, because 20002, the only listed uid the site holds, is never the
    // selected row.
    EXPECT_EQ(site_.Data().administrators.size(), 45u);
}

}  // namespace
}  // namespace roomdesk::testing
