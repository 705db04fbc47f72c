// The roster check as the window starts it: one check at a time, page by page, and a stop.
#include "admin/administrators.h"

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <thread>

#include "admin_test_support.h"
#include "pager/pager.h"

namespace roomdesk::testing {
namespace {

// Polls until `done` holds or ten seconds have passed; gives whether it holds.
bool WaitUntil(const std::function<bool()>& done) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (!done()) {
        if (std::chrono::steady_clock::now() > deadline) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return true;
}

const std::vector<std::string> kOneCheck = {
    "/room/my/room_admin?page=1", "/room/my/room_admin?page=1", "/room/my/room_admin?page=2",
    "/room/my/room_admin?page=3"};

class RosterWorkerTest : public AdminTest {
protected:
    // Starts a check whose page 2 answers only after `delayMs`, and returns once page 1's rows
    // are listed and page 2 has reached the site (so that this check, not a later one, is the
    // one held).
    void StartSlowCheck(int delayMs = 2000) {
        site_.AddFault(
            {.pathPrefix = "/room/my/room_admin?page=2", .delayMs = delayMs, .times = 1});
        ASSERT_TRUE(window_.ChoosePopupItem(ListId("超级列表框9"), "检查后宫"));
        ASSERT_TRUE(WaitUntil([this] { return roster().RowCount() == 20; }));
        ASSERT_TRUE(WaitUntil([this] {
            const std::vector<std::string> targets = Targets();
            return !targets.empty() && targets.back() == "/room/my/room_admin?page=2";
        }));
    }
    MemoryListView& roster() { return window_.List(ListId("超级列表框9")); }
    Text status() { return window_.Status(StatusBarId("状态条2")).GetText(); }
};

TEST_F(RosterWorkerTest, ASecondCheckWhileOneRunsCancelsItAndStartsAfresh) {
    // Without the cancel, this page would hold the first check for a minute.
    ASSERT_NO_FATAL_FAILURE(StartSlowCheck(60000));
    const WorkerHandle first = admins_->RosterWorker();
    ASSERT_TRUE(first.Running());
    EXPECT_EQ(status(), Ansi("正在检查后宫！"));

    const auto start = std::chrono::steady_clock::now();
    ASSERT_TRUE(window_.ChoosePopupItem(ListId("超级列表框9"), "检查后宫"));
    EXPECT_FALSE(first.Running());
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(30));
    admins_->RosterWorker().Join();

    // The first check's page 2 was asked for and abandoned; the second check read every page.
    std::vector<std::string> targets(kOneCheck.begin(), kOneCheck.begin() + 3);
    targets.insert(targets.end(), kOneCheck.begin(), kOneCheck.end());
    EXPECT_EQ(Targets(), targets);
    // Each administrator once, in page order: nothing of the first check is left.
    ASSERT_EQ(roster().RowCount(), 45);
    for (int row = 0; row < 45; ++row) EXPECT_EQ(roster().Cell(row, 0), AdminUid(row + 1));
    EXPECT_EQ(status(), Ansi("后宫检查完毕！"));
}

TEST_F(RosterWorkerTest, APagerClaimingMillionsOfPagesIsReadUpToTheCap) {
    site_.SetPage("/room/my/room_admin?page=1",
                  "<html><body><span>共 99999999 页</span></body></html>");
    CheckRosterAndWait();
    const std::vector<std::string> targets = Targets();
    ASSERT_EQ(targets.size(), static_cast<std::size_t>(kMaxPageCount + 1));
    EXPECT_EQ(targets.back(), "/room/my/room_admin?page=" + std::to_string(kMaxPageCount));
    // Pages 2 and 3 hold administrators 21 to 45; every later page is past the end.
    EXPECT_EQ(roster().RowCount(), 25);
    EXPECT_EQ(status(), Ansi("后宫检查完毕，但网站称有99999999页，只读取了前5000页"));
}

TEST_F(RosterWorkerTest, AStoppedCheckReadsNoFurtherPageAndWritesNothingMore) {
    ASSERT_NO_FATAL_FAILURE(StartSlowCheck());
    admins_->RosterWorker().RequestStop();
    admins_->RosterWorker().Join();

    EXPECT_EQ(Targets(), std::vector<std::string>(kOneCheck.begin(), kOneCheck.begin() + 3));
    EXPECT_EQ(roster().RowCount(), 20);
    EXPECT_EQ(status(), Ansi("正在检查后宫！"));
}

}  // namespace
}  // namespace roomdesk::testing
