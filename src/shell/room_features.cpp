#include "shell/room_features.h"

#include <memory>

#include "admin/administrators.h"
#include "ranking/rankings.h"

namespace roomdesk {
namespace {

class RankingsFeature : public Feature {
public:
    RankingsFeature(Window& window, const Text& baseAddress, int pagesInFlight)
        : rankings_(window, baseAddress, TodayLocalDate, pagesInFlight) {}
    void InstallHandlers(Window&) override { rankings_.Install(); }
    std::vector<WorkerHandle> Workers() const override { return rankings_.Workers(); }

private:
    Rankings rankings_;
};

class AdministratorsFeature : public Feature {
public:
    AdministratorsFeature(Window& window, const Text& baseAddress, int pagesInFlight)
        : administrators_(window, baseAddress, pagesInFlight) {}
    void InstallHandlers(Window&) override { administrators_.Install(); }
    std::vector<WorkerHandle> Workers() const override { return {administrators_.RosterWorker()}; }

private:
    Administrators administrators_;
};

}  // namespace

void AddRoomFeatures(MainController& controller, Window& window, const Text& baseAddress,
                     int pagesInFlight) {
    controller.AddFeature(std::make_unique<RankingsFeature>(window, baseAddress, pagesInFlight));
    controller.AddFeature(
        std::make_unique<AdministratorsFeature>(window, baseAddress, pagesInFlight));
}

}  // namespace roomdesk
