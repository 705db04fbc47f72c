#include "shell/room_features.h"

#include <memory>

#include "admin/administrators.h"
#include "audit/audit_log.h"
#include "history/history_recorder.h"
#include "ranking/rankings.h"
#include "room/room_state.h"

namespace roomdesk {
namespace {

class RankingsFeature : public Feature {
public:
    RankingsFeature(Window& window, const Text& baseAddress, int pagesInFlight, RoomState& room)
        : rankings_(window, baseAddress, TodayLocalDate, pagesInFlight) {
        rankings_.Updates().SetRankingShown(
            [&room](const ShownRanking& shown) { room.Publish(shown); });
    }
    void InstallHandlers(Window&) override { rankings_.Install(); }
    std::vector<WorkerHandle> Workers() const override { return rankings_.Workers(); }

private:
    Rankings rankings_;
};

class AdministratorsFeature : public Feature {
public:
    AdministratorsFeature(Window& window, const ShellConfig& config, RoomState& room)
        : audit_(config.files.audit),
          administrators_(window, config.baseAddress, config.pagesInFlight, audit_.Recorder()) {
        administrators_.SetRosterChecked(
            [&room](const RosterOutcome& outcome) { room.Publish(outcome); });
    }
    void InstallHandlers(Window&) override { administrators_.Install(); }
    std::vector<WorkerHandle> Workers() const override { return {administrators_.RosterWorker()}; }

private:
    AuditLog audit_;  // before the administrators, whose recorder appends to it
    Administrators administrators_;
};

// Keeps every ranking and roster check of the window in the history. It records on a thread of
// its own, which ends when the feature goes, once what was published is recorded. What the history
// has to tell has no place in this window, which shows no text beyond its own.
class HistoryFeature : public Feature {
public:
    HistoryFeature(RoomState& room, const ProgramFiles& files) : recorder_(room, files.history) {}
    void InstallHandlers(Window&) override {}

private:
    HistoryRecorder recorder_;
};

}  // namespace

void AddRoomFeatures(MainController& controller, Window& window, const ShellConfig& config) {
    controller.AddFeature(std::make_unique<RankingsFeature>(
        window, config.baseAddress, config.pagesInFlight, controller.Room()));
    controller.AddFeature(
        std::make_unique<AdministratorsFeature>(window, config, controller.Room()));
    // Without a folder for the program's files there is no history to keep.
    if (!config.files.history.empty()) {
        controller.AddFeature(std::make_unique<HistoryFeature>(controller.Room(), config.files));
    }
}

}  // namespace roomdesk
