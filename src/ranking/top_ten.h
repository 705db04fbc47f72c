// The end of a ranking update: the gifts totalled per viewer, the work list sorted by total, the
// ten best labelled and copied into the shown list, and the end of the update reported.
#pragma once

#include <optional>
#include <string_view>
#include <vector>

#include "ranking/rank_outcome.h"
#include "ranking/rank_period.h"
#include "toolkit/window.h"

namespace roomdesk {

// "第一名" to "第十名", UTF-8.
inline constexpr std::string_view kRankLabels[kShownRows] = {
    "第一名", "第二名", "第三名", "第四名", "第五名",
    "第六名", "第七名", "第八名", "第九名", "第十名",
};
// The pause before and after the totals, in milliseconds.
inline constexpr int kFinishPauseMs = 1000;

// On the calling thread: a pause of kFinishPauseMs, TotalGiftsPerViewer over the work list with
// the period's seed, another pause, then the work list sorted and labelled as ShowTopTen does.
// False when the calling worker was asked to stop meanwhile: it returns after the step during
// which the request came, the shown list and the status bar untouched.
bool RankWorkList(Window& window, const RankPeriod& period);

// The finish button's sequence: RankWorkList, then the work list shown as a finished update's
// (ShowRankOutcome), ending with the period's endStatus. Gives the ranked rows it showed; nothing
// when the calling worker was asked to stop.
std::optional<std::vector<RankRow>> FinishRankUpdate(Window& window, const RankPeriod& period);

// Sorts the work list by its amounts as numbers, largest first (equal totals in the reverse of
// their order before), labels its first ten rows, then shows its first ten rows (ShownRows) and
// `endText` in the status bar. An empty work list stays empty, so the shown list then holds ten
// empty rows: the ranking that the site's pages held.
void ShowTopTen(Window& window, const RankPeriod& period, const Text& endText);

// Shows the ranking status bar while kStatusBarSwitch is checked, hides it otherwise.
void OnStatusBarSwitch(Window& window);

}  // namespace roomdesk
