/*
 * Counts gift rows per viewer as they arrive, keeping one running total per nickname in order of
 * first appearance, and then hands the totals out as merged work-list cells. Add finds a nickname
 * through the index into the deque. A new viewer costs its nickname's bytes plus kBytesPerViewer,
 * and once the budget would be passed every later Add fails. TakeCells clears the index first,
 * because its keys view nicknames that are then moved out.
 */
#include "ranking/gift_tally.h"

#include <algorithm>
#include <charconv>
#include <iterator>
#include <limits>
#include <string>

#include "ranking/rank_period.h"
#include "text/encoding.h"

namespace roomdesk {

namespace {

const std::int32_t kGiftValue = ToInteger(kGiftAmount);

}  // namespace

Text OverBudgetMessage(const UpdateBudget& budget) {
    return Utf8ToAnsi("排行数据超出上限（" + std::to_string(budget.viewers) + "名观众或" +
                      std::to_string(budget.bytes >> 20) + " MiB），已停止读取");
}

bool GiftTally::Add(std::string_view nickname) {
    if (overBudget_) return false;
    if (const auto found = index_.find(nickname); found != index_.end()) {
        Viewer& viewer = viewers_[found->second];
        // As the merge adds: the amount written last, read back as a 32-bit number, plus this one.
        viewer.lastSum = std::int64_t{viewer.current} + kGiftValue;
        viewer.current = static_cast<std::int32_t>(
            std::min<std::int64_t>(viewer.lastSum, std::numeric_limits<std::int32_t>::max()));
        return true;
    }
    const std::size_t cost = nickname.size() + kBytesPerViewer;
    // The subtraction cannot wrap, since bytesKept_ grows only by costs that already passed this
    // check.
    if (viewers_.size() >= budget_.viewers || cost > budget_.bytes - bytesKept_) {
        overBudget_ = true;
        return false;
    }
    viewers_.push_back({Text(nickname), kGiftValue, 0});
    index_.emplace(viewers_.back().nickname, viewers_.size() - 1);
    bytesKept_ += cost;
    return true;
}

std::vector<Text> GiftTally::TakeCells() {
    index_.clear();
    std::vector<Text> cells;
    cells.reserve(3 * viewers_.size());
    char sum[24];
    for (Viewer& viewer : viewers_) {
        cells.emplace_back();
        cells.push_back(std::move(viewer.nickname));
        // A single gift keeps the amount text as written, as the merge leaves an unmerged first
        // row.
        if (viewer.lastSum == 0) {
            cells.emplace_back(kGiftAmount);
        } else {
            // Twenty-four bytes hold any 64-bit number in decimal, sign included.
            cells.emplace_back(sum, std::to_chars(sum, std::end(sum), viewer.lastSum).ptr);
        }
    }
    viewers_.clear();
    bytesKept_ = 0;
    return cells;
}

}  // namespace roomdesk
