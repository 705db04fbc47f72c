// The whole room flow through the in-memory window and the controller with its features,
// against the stand-in site: log in, update the week from its popup menu, grant the second
// viewer, check the roster, remove that administrator; and the audit trail that the grants and
// removals leave beside the settings file.
#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <memory>
#include <thread>

#include "audit/audit_log.h"
#include "ranking/rank_period.h"
#include "shell/main_controller.h"
#include "shell/room_features.h"
#include "site/stand_in_site.h"
#include "testing/memory_window.h"
#include "text/encoding.h"
#include "web/web_session.h"

namespace roomdesk {
namespace {

using namespace std::chrono_literals;

bool Eventually(const std::function<bool()>& done) {
    for (auto deadline = std::chrono::steady_clock::now() + 20s;
         std::chrono::steady_clock::now() < deadline; std::this_thread::sleep_for(10ms)) {
        if (done()) return true;
    }
    return done();
}

class RoomFlowTest : public ::testing::Test {
protected:
    void SetUp() override {
        AllowTransfers();
        ClearCookieStore();
        site_.SetToday(today_);
        site_.Start();
        window_.SetSleeper([](std::chrono::milliseconds) {});
        const ShellConfig config{ProgramFilesIn(settings_.parent_path()), site_.BaseUrl()};
        controller_ = std::make_unique<MainController>(window_, config, [](int) {});
        AddRoomFeatures(*controller_, window_, config);
        controller_->OnMainWindowCreated();
    }
    void TearDown() override {
        controller_->OnMainWindowDestroying();
        std::filesystem::remove_all(settings_.parent_path());
    }

    void LogIn() {
        window_.Edit(EditBoxId("编辑框1")).SetText("demo");
        window_.Edit(EditBoxId("编辑框2")).SetText("demo123");
        window_.Edit(EditBoxId("编辑框3")).SetText(site_.CaptchaDigits());
        ASSERT_TRUE(window_.Button(ButtonId("按钮4")).Click());
        ASSERT_EQ(LastMessage(), Utf8ToAnsi("登录成功"));
    }

    Text LastMessage() const {
        const auto messages = window_.Messages();
        return messages.empty() ? Text() : messages.back();
    }

    const std::string today_ = TodayLocalDate();
    site::StandInSite site_{site::SiteData::TwelveViewers(today_)};
    const std::filesystem::path settings_ = std::filesystem::temp_directory_path() /
                                            ("roomdesk-room-flow-" + std::to_string(::getpid())) /
                                            "settings.ini";
    MemoryWindow window_;
    std::unique_ptr<MainController> controller_;
};

TEST_F(RoomFlowTest, LogInRankTheWeekGrantCheckAndRemove) {
    LogIn();

    ASSERT_TRUE(window_.ChoosePopupItem(ListId("超级列表框4"), "&更新排名"));
    ASSERT_TRUE(Eventually([&] {
        return window_.Status(StatusBarId("状态条1")).GetText() == Utf8ToAnsi("更新完毕！");
    }));
    MemoryListView& week = window_.List(ListId("超级列表框4"));
    ASSERT_EQ(week.RowCount(), 10);
    for (int row = 0; row < 10; ++row) {
        EXPECT_EQ(week.Cell(row, 1), Utf8ToAnsi("观众" + std::to_string(row + 1))) << row;
        EXPECT_EQ(week.Cell(row, 2), NumberToText(100 * (12 - row))) << row;
    }
    EXPECT_EQ(week.Cell(0, 0), Utf8ToAnsi("第一名"));
    EXPECT_EQ(week.Cell(9, 0), Utf8ToAnsi("第十名"));

    week.Select(1);
    ASSERT_TRUE(window_.ChoosePopupItem(ListId("超级列表框4"), "&赐予房管"));
    EXPECT_EQ(LastMessage(), Utf8ToAnsi("谢主隆恩！！！"));

    MemoryListView& roster = window_.List(ListId("超级列表框9"));
    ASSERT_TRUE(window_.ChoosePopupItem(ListId("超级列表框9"), "检查后宫"));
    ASSERT_TRUE(Eventually([&] {
        return window_.Status(StatusBarId("状态条2")).GetText() == Utf8ToAnsi("后宫检查完毕！");
    }));
    int granted = -1;
    for (int row = 0; row < roster.RowCount(); ++row) {
        if (roster.Cell(row, 1) == Utf8ToAnsi("观众2")) granted = row;
    }
    ASSERT_EQ(roster.RowCount(), 2);
    ASSERT_NE(granted, -1);
    EXPECT_EQ(roster.Cell(granted, 2).substr(0, 10), today_);

    roster.Select(granted);
    const Text uid = roster.Cell(granted, 0);
    ASSERT_TRUE(window_.ChoosePopupItem(ListId("超级列表框9"), "打入冷宫"));
    EXPECT_EQ(LastMessage(), Utf8ToAnsi("打入冷宫成功！请重新检查后宫！"));
    for (const auto& administrator : site_.Data().administrators) {
        EXPECT_NE(administrator.uid, uid);
    }
}

TEST_F(RoomFlowTest, GrantsAndRemovalsOfTheWindowGoToTheAuditTrail) {
    LogIn();
    ASSERT_TRUE(window_.ChoosePopupItem(ListId("超级列表框6"), "更&新排名"));
    ASSERT_TRUE(Eventually([&] {
        return window_.Status(StatusBarId("状态条1")).GetText() == Utf8ToAnsi("更新完毕");
    }));
    window_.List(ListId("超级列表框6")).Select(2);
    ASSERT_TRUE(window_.ChoosePopupItem(ListId("超级列表框6"), "赐&予房管"));
    ASSERT_TRUE(window_.ChoosePopupItem(ListId("超级列表框6"), "赐&予房管"));
    EXPECT_EQ(LastMessage(), Utf8ToAnsi("尼妹！我已经是房管好不咯"));

    MemoryListView& roster = window_.List(ListId("超级列表框9"));
    ASSERT_TRUE(window_.ChoosePopupItem(ListId("超级列表框9"), "检查后宫"));
    ASSERT_TRUE(Eventually([&] {
        return window_.Status(StatusBarId("状态条2")).GetText() == Utf8ToAnsi("后宫检查完毕！");
    }));
    ASSERT_EQ(roster.RowCount(), 2);
    roster.Select(0);
    site_.AddFault({.pathPrefix = "/room/my/del_admin", .status = 500});
    ASSERT_TRUE(window_.ChoosePopupItem(ListId("超级列表框9"), "打入冷宫"));

    const auto entries = ReadAuditFile(settings_.parent_path() / "audit.jsonl");
    ASSERT_TRUE(entries);
    ASSERT_EQ(entries->size(), 3u);
    const std::string expected[] = {
        R"({"action":"grant","nickname":"观众3","uid":null,"from":"month","failed":false,)"
        R"("verdict":"","message":"谢主隆恩！！！"})",
        R"({"action":"grant","nickname":"观众3","uid":null,"from":"month","failed":false,)"
        R"("verdict":"观众3已经是您房间的房管了","message":"尼妹！我已经是房管好不咯"})",
        R"({"action":"remove","nickname":null,"uid":")" + AnsiToUtf8(roster.Cell(0, 0)) +
            R"(","from":"roster","failed":true,"verdict":null,"message":"网站返回错误（HTTP 500）"})",
    };
    for (std::size_t i = 0; i < entries->size(); ++i) {
        nlohmann::ordered_json entry = (*entries)[i];
        entry.erase("time");
        EXPECT_EQ(entry.dump(), expected[i]);
    }
}

}  // namespace
}  // namespace roomdesk
