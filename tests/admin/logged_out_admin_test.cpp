// The roster check, the grant and the removal when the site answers as to a client that is not
// logged in, in each form of that answer: nothing more is asked of the site, the roster keeps
// its rows, and the owner is told to log in again instead of a success.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "admin/admin_removal.h"
#include "admin/grant_admin.h"
#include "admin/roster_check.h"
#include "admin_test_support.h"
#include "site/site_pages.h"

namespace roomdesk::testing {
namespace {

const std::string kPage = "/room/my/room_admin?page=";

struct Form {
    const char* name;
    site::LoggedOutForm form;
};
constexpr Form kForms[] = {
    {"login page", site::LoggedOutForm::kLoginPage},
    {"redirect", site::LoggedOutForm::kRedirect},
    {"401", site::LoggedOutForm::kUnauthorized},
    {"403", site::LoggedOutForm::kForbidden},
};

class LoggedOutAdminTest : public AdminTest {
protected:
    MemoryListView& roster() { return window_.List(ListId("超级列表框9")); }
    Text status() { return window_.Status(StatusBarId("状态条2")).GetText(); }

    // Ends every session with the site answering in `form`, with hand-made `pages` (target,
    // body), which it serves all the same, and an empty request log.
    void EndSessions(const Form& form,
                     const std::vector<std::pair<std::string, std::string>>& pages) {
        site_.ClearPages();
        for (const auto& [target, body] : pages) site_.SetPage(target, body);
        site_.SetLoggedOutForm(form.form);
        site_.EndAllSessions();
        site_.ClearRequests();
    }

    // The targets the site received, the redirect's own login page left out.
    std::vector<std::string> FlowTargets() const {
        std::vector<std::string> targets;
        for (const std::string& target : Targets()) {
            if (target != "/member/login") targets.push_back(target);
        }
        return targets;
    }
};

TEST_F(LoggedOutAdminTest, TheRosterCheckStopsAndKeepsItsRows) {
    const std::string firstPage = site::RosterPage(AdminRoom(45).administrators, 1);
    struct Case {
        const char* what;
        std::vector<std::pair<std::string, std::string>> pages;
        std::vector<std::string> targets;
    } const cases[] = {
        {"the count", {}, {kPage + "1"}},
        {"page 2 of 3", {{kPage + "1", firstPage}}, {kPage + "1", kPage + "1", kPage + "2"}},
    };
    const std::vector<ListView::Row> earlier = {{"1", "old", "2015-01-01"},
                                                {"2", "older", "2014-01-01"}};
    for (const Form& form : kForms) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(form.name) + ": " + c.what);
            roster().SetRows(earlier);
            EndSessions(form, c.pages);

            CheckRosterAndWait();

            EXPECT_EQ(status(), Ansi("检查失败：登录已失效，请重新登录"));
            EXPECT_EQ(roster().Rows(), earlier);
            EXPECT_EQ(FlowTargets(), c.targets);
        }
    }
}

TEST_F(LoggedOutAdminTest, GrantAndRemovalSayToLogInAgainAndRecordIt) {
    struct Case {
        const char* what;
        bool grant;
        std::vector<std::pair<std::string, std::string>> pages;
        std::vector<std::string> targets;
    } const cases[] = {
        {"grant, the room page", true, {}, {"/room/my/"}},
        {"grant, the form",
         true,
         {{"/room/my/", site::RoomPage("demo")}},
         {"/room/my/", "/room/my/add_admin"}},
        {"removal", false, {}, {"/room/my/del_admin?del_uid=20003"}},
    };
    for (const Form& form : kForms) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(form.name) + ": " + c.what);
            EndSessions(form, c.pages);
            const std::size_t shownBefore = window_.Messages().size();
            std::vector<AdminAttempt> recorded;
            const AdminRecorder record = [&](const AdminAttempt& a) { recorded.push_back(a); };

            if (c.grant) {
                MemoryListView& shown = window_.List(ListId("超级列表框4"));
                shown.SetRows({{Ansi("第一名"), Ansi("小明"), "300"}});
                shown.Select(0);
                GrantAdmin(window_, site_.BaseUrl(), kWeekPeriod, ChoiceOf(shown, kNicknameColumn),
                           record);
            } else {
                roster().SetRows({{"20003", Ansi(AdminNickname(3)), AdminDate(3)}});
                roster().Select(0);
                RemoveAdmin(window_, site_.BaseUrl(), ChoiceOf(roster(), kUidColumn), record);
            }

            const std::vector<Text> shown = window_.Messages();
            ASSERT_EQ(shown.size(), shownBefore + 1);
            EXPECT_EQ(shown.back(), Ansi("登录已失效，请重新登录"));
            ASSERT_EQ(recorded.size(), 1u);
            EXPECT_TRUE(recorded[0].failed);
            EXPECT_TRUE(recorded[0].loggedOut);
            EXPECT_FALSE(recorded[0].verdict.has_value());
            EXPECT_EQ(recorded[0].message, Ansi("登录已失效，请重新登录"));
            EXPECT_EQ(FlowTargets(), c.targets);
        }
    }
    // Nothing changed on the site.
    EXPECT_EQ(site_.Data().administrators.size(), 45u);
}

}  // namespace
}  // namespace roomdesk::testing
