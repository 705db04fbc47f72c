// Every flow of the window against every fault of the site: each ends within the time-outs with
// its own result or a message or status that says what went wrong, the window's thread is never
// held for long, and the settings file survives the close.
#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "ranking/rank_period.h"
#include "settings/settings_file.h"
#include "settings/settings_keys.h"
#include "shell/main_controller.h"
#include "shell/room_features.h"
#include "site/stand_in_site.h"
#include "testing/memory_window.h"
#include "text/encoding.h"
#include "web/web_request.h"
#include "web/web_session.h"

namespace roomdesk {
namespace {

using namespace std::chrono_literals;

// The time-outs of every request here, short so that the matrix runs quickly.
constexpr auto kTimeout = 500ms;
// A body over this size is dropped.
constexpr std::size_t kBodyLimit = 256 << 10;

// What the owner sees at the end of a flow: the message shown, the status text, or for the
// captcha whether a picture came; "" when nothing was said.
using Outcome = std::string;

enum FaultColumn {
    kRefused,
    kTimedOut,
    kDropped,
    kHttp500,
    kTruncated,
    kOversized,
    kBadUtf8,
    kLyingPager,
    kEmpty200,
    kFaultCount
};

constexpr const char* kFaultNames[kFaultCount] = {
    "connection refused", "time-out",        "dropped mid-body", "HTTP 500",  "truncated",
    "oversized",          "malformed UTF-8", "lying pager",      "empty 200",
};

// The site's fault for a column, on the requests under `prefix`; none for a refused connection,
// which is a site that is not there.
std::optional<site::Fault> FaultOf(FaultColumn column, const std::string& prefix) {
    site::Fault fault{.pathPrefix = prefix};
    switch (column) {
        case kRefused:
            return std::nullopt;
        case kTimedOut:
            fault.delayMs = 3 * static_cast<int>(kTimeout.count());
            break;
        case kDropped:
            fault.dropMidBody = true;
            break;
        case kHttp500:
            fault.status = 500;
            break;
        case kTruncated:
            fault.truncateBody = true;
            break;
        case kOversized:
            fault.oversizeBytes = 2 * kBodyLimit;
            break;
        case kBadUtf8:
            fault.body = "<html>\xC0\xAF\xFF\xFE\xED\xA0\x80 \xE5\x85</html>";
            break;
        case kLyingPager:
            fault.body = "<span>\xE5\x85\xB1 99999999 \xE9\xA1\xB5</span>";  // 共 99999999 页
            break;
        case kEmpty200:
            fault.body = "";
            break;
        case kFaultCount:
            break;
    }
    return fault;
}

class FaultMatrixTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_GT(site_.Start(), 0);
        WebSettings settings;
        settings.connectTimeout = kTimeout;
        settings.totalTimeout = kTimeout;
        settings.maxBodyBytes = kBodyLimit;
        SetWebSettings(settings);
    }
    void TearDown() override {
        AllowTransfers();
        window_.reset();
        controller_.reset();
        SetWebSettings(WebSettings{});
        ClearCookieStore();
        std::filesystem::remove(settings_);
    }

    // A fresh window and controller over `base`, created; the session logged in first when
    // `logIn`, with no fault on the way.
    void Open(const std::string& base, bool logIn) {
        AllowTransfers();  // the last close aborted every transfer
        ClearCookieStore();
        site_.ClearFaults();
        site_.SetData(site::SiteData::TwelveViewers(today_));
        if (logIn) LogIn();
        site_.ClearRequests();
        window_ = std::make_unique<MemoryWindow>();
        window_->SetSleeper([](std::chrono::milliseconds) {});
        ProgramFiles files = ProgramFilesIn(settings_.parent_path());
        files.settings = settings_;
        const ShellConfig config{files, base};
        controller_ = std::make_unique<MainController>(*window_, config, [](int) {});
        AddRoomFeatures(*controller_, *window_, config);
    }

    void LogIn() {
        WebRequest(site_.BaseUrl() + "/member/login/captcha?_t=0.1");
        const WebResponse reply =
            WebRequest(site_.BaseUrl() + "/member/login/ajax", kPost,
                       "username=demo&password=demo123&captcha_word=" + site_.CaptchaDigits());
        ASSERT_NE(reply.body.find("\"code\":0"), std::string::npos) << reply.body;
    }

    // Waits for every worker of the window, twenty seconds at most.
    bool WorkersEnd() {
        const auto deadline = std::chrono::steady_clock::now() + 20s;
        while (window_->Workers().AnyRunning()) {
            if (std::chrono::steady_clock::now() > deadline) return false;
            std::this_thread::sleep_for(5ms);
        }
        return true;
    }

    // Closes the window as the program does and checks that the settings it wrote read back.
    void CloseAndCheckSettings() {
        window_->Edit(EditBoxId("编辑框1")).SetText(Utf8ToAnsi("房主"));
        window_->Edit(EditBoxId("编辑框2")).SetText("p&ss=1%");
        controller_->OnMainWindowDestroying();
        EXPECT_EQ(ReadSetting(settings_, kSettingsSection, kAccountKey, "?"), Utf8ToAnsi("房主"));
        EXPECT_EQ(ReadSetting(settings_, kSettingsSection, kPasswordKey, "?"), "p&ss=1%");
    }

    const std::string today_ = TodayLocalDate();
    site::StandInSite site_{site::SiteData::TwelveViewers(today_)};
    const std::filesystem::path settings_ =
        std::filesystem::temp_directory_path() /
        ("roomdesk-fault-matrix-" + std::to_string(::getpid()) + ".ini");
    std::unique_ptr<MemoryWindow> window_;
    std::unique_ptr<MainController> controller_;
};

// One flow: the requests it makes, whether it needs a session, how the owner starts it (on the
// window's thread) and what the owner sees at its end.
struct Flow {
    const char* name;
    std::string prefix;
    bool logIn;
    bool onWorker;  // the start returns at once and a worker carries the flow
    std::function<void(MemoryWindow&)> start;
    std::function<Outcome(MemoryWindow&)> outcome;
    Outcome expected[kFaultCount];
};

const char* const kUpdateFailed = "更新失败：";

// `end` is the period's end text; `noRows` what a page without a pager or a row leaves: the
// end text, or for the day its start text, since the day's plan ends without a word then.
Flow Update(const char* name, const char* shownList, const char* item, const char* end,
            const char* noRows) {
    auto status = [](MemoryWindow& w) {
        return AnsiToUtf8(w.Status(StatusBarId("状态条1")).GetText());
    };
    const std::string failed = kUpdateFailed;
    return {name,
            "/room/my/profit",
            true,
            true,
            [shownList, item](MemoryWindow& w) {
                ASSERT_TRUE(w.ChoosePopupItem(ListId(shownList), item));
            },
            status,
            {failed + "无法连接网站", failed + "网站响应超时", failed + "与网站的连接中断",
             failed + "网站返回错误（HTTP 500）", end, failed + "网站返回的数据过大", noRows,
             "更新完毕，但网站称有99999999页，只读取了前5000页", noRows}};
}

std::vector<Flow> Flows() {
    auto message = [](MemoryWindow& w) {
        const std::vector<Text> messages = w.Messages();
        return messages.empty() ? Outcome() : AnsiToUtf8(messages.back());
    };
    auto picture = [](MemoryWindow& w) -> Outcome {
        if (!w.Messages().empty()) return "a message";
        return w.Picture(PictureBoxId("图片框1")).PictureBytes().empty()
                   ? ""
                   : "the reply as the picture";
    };
    const Outcome failures[] = {"无法连接网站", "网站响应超时", "与网站的连接中断",
                                "网站返回错误（HTTP 500）"};
    const Outcome tooLarge = "网站返回的数据过大";
    std::vector<Flow> flows;
    flows.push_back({"captcha at start",
                     "/member/login/captcha",
                     false,
                     false,
                     [](MemoryWindow&) {},
                     picture,
                     {"", "", "", "", "the reply as the picture", "", "the reply as the picture",
                      "the reply as the picture", ""}});
    flows.push_back(
        {"login",
         "/member/login/ajax",
         false,
         false,
         [](MemoryWindow& w) {
             w.Edit(EditBoxId("编辑框1")).SetText("demo");
             w.Edit(EditBoxId("编辑框2")).SetText("demo123");
             w.Edit(EditBoxId("编辑框3")).SetText("0000");
             ASSERT_TRUE(w.Button(ButtonId("按钮4")).Click());
         },
         message,
         {failures[0], failures[1], failures[2], failures[3], "验证码错误", tooLarge, "", "", ""}});
    flows.push_back(
        Update("day update", "超级列表框2", "更新排名", "更新完毕！", "正在更新今日排行榜数据！"));
    flows.push_back(Update("week update", "超级列表框4", "&更新排名", "更新完毕！", "更新完毕！"));
    flows.push_back(Update("month update", "超级列表框6", "更&新排名", "更新完毕", "更新完毕"));
    flows.push_back(
        Update("quarter update", "超级列表框8", "更新&排名", "更新完毕！", "更新完毕！"));
    flows.push_back({"grant",
                     "/room/my/",
                     true,
                     false,
                     [](MemoryWindow& w) {
                         MemoryListView& shown = w.List(ListId("超级列表框4"));
                         shown.SetRows({{Utf8ToAnsi("第一名"), Utf8ToAnsi("观众2"), "1100"}});
                         shown.Select(0);
                         ASSERT_TRUE(w.ChoosePopupItem(ListId("超级列表框4"), "&赐予房管"));
                     },
                     message,
                     {failures[0], failures[1], failures[2], failures[3], "谢主隆恩！！！",
                      tooLarge, "", "", "谢主隆恩！！！"}});
    flows.push_back(
        {"roster check",
         "/room/my/room_admin",
         true,
         true,
         [](MemoryWindow& w) { ASSERT_TRUE(w.ChoosePopupItem(ListId("超级列表框9"), "检查后宫")); },
         [](MemoryWindow& w) { return AnsiToUtf8(w.Status(StatusBarId("状态条2")).GetText()); },
         {failures[0], failures[1], failures[2], failures[3], "后宫检查完毕！", tooLarge,
          "后宫检查完毕！", "后宫检查完毕，但网站称有99999999页，只读取了前5000页",
          "后宫检查完毕！"}});
    const Outcome removed = "打入冷宫成功！请重新检查后宫！";
    flows.push_back({"removal",
                     "/room/my/del_admin",
                     true,
                     false,
                     [](MemoryWindow& w) {
                         MemoryListView& roster = w.List(ListId("超级列表框9"));
                         roster.SetRows({{"7", Utf8ToAnsi("老房管"), "2016-05-06 07:08:09"}});
                         roster.Select(0);
                         ASSERT_TRUE(w.ChoosePopupItem(ListId("超级列表框9"), "打入冷宫"));
                     },
                     message,
                     {failures[0], failures[1], failures[2], failures[3], removed, tooLarge,
                      removed, removed, removed}});
    return flows;
}

TEST_F(FaultMatrixTest, EveryFlowEndsWithItsResultOrSaysWhatWentWrong) {
    for (const Flow& flow : Flows()) {
        for (int column = 0; column < kFaultCount; ++column) {
            const auto fault = FaultOf(static_cast<FaultColumn>(column), flow.prefix);
            SCOPED_TRACE(std::string(flow.name) + " / " + kFaultNames[column]);
            Open(fault ? site_.BaseUrl() : site::ClosedSiteAddress(), flow.logIn && fault);
            if (fault) site_.AddFault(*fault);

            // The window's thread comes back within the time-outs of the flow's requests, or at
            // once when a worker carries the flow.
            const auto start = std::chrono::steady_clock::now();
            controller_->OnMainWindowCreated();
            flow.start(*window_);
            const auto held = std::chrono::steady_clock::now() - start;
            EXPECT_LT(held, 10 * kTimeout);
            ASSERT_TRUE(WorkersEnd());

            EXPECT_EQ(flow.outcome(*window_), flow.expected[column]);
            CloseAndCheckSettings();
        }
    }
}

}  // namespace
}  // namespace roomdesk
