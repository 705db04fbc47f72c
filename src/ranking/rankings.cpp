/*
 * Wires the window's ranking events to one RankUpdates: each period's update menu item and finish
 * button drive that period's update, and the timer, refresh switch and status-bar switch call the
 * timed-refresh and top-ten handlers.
 */
#include "ranking/rankings.h"

#include <utility>

#include "ranking/timed_refresh.h"
#include "ranking/top_ten.h"

namespace roomdesk {

Rankings::Rankings(Window& window, Text baseAddress, TodayFunction today, int pagesInFlight)
    : window_(window), updates_(window, std::move(baseAddress), std::move(today), pagesInFlight) {}

void Rankings::Install() {
    for (const RankPeriod& period : kRankPeriods) {
        // Each handler captures a reference to an element of kRankPeriods, not a copy, and
        // captures this, so the handlers rely on this object outliving the window's events.
        window_.SetMenuHandler(period.page.updateItem,
                               [this, &period] { updates_.StartRankUpdate(period); });
        window_.Button(period.page.finishButton).SetClickHandler([this, &period] {
            updates_.OnFinishButton(period);
        });
    }
    window_.Check(kRefreshSwitch).SetClickHandler([this] { OnTimedRefreshSwitch(window_); });
    window_.Check(kStatusBarSwitch).SetClickHandler([this] { OnStatusBarSwitch(window_); });
    window_.Clock(kRefreshTimer).SetTickHandler([this] { OnRefreshTimer(window_, updates_); });
}

std::vector<WorkerHandle> Rankings::Workers() const {
    std::vector<WorkerHandle> workers;
    // One handle per period, in kRankPeriods order; a period that never ran a worker gives an
    // empty handle, which the caller must skip.
    for (const RankPeriod& period : kRankPeriods) workers.push_back(updates_.Worker(period));
    return workers;
}

}  // namespace roomdesk
