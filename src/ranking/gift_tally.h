// The gift rows of an update, counted as its pages are listed: one running total per viewer
// instead of one row per gift, within a budget of what the update may keep.
#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "text/text_ops.h"

namespace roomdesk {

// What one update may keep of the gift rows that the site's pages hold. The largest honest update
// reads a million gift rows, from at most a million viewers with nicknames of a few dozen bytes;
// the budget leaves twice that many viewers and several times their bytes, while pages of
// made-up viewers (5,000 pages of up to 64 MiB each) end in a few seconds with a few hundred
// megabytes held instead of exhausting the memory.
struct UpdateBudget {
    std::size_t viewers = 2'000'000;
    // The nicknames' bytes plus kBytesPerViewer for each viewer.
    std::size_t bytes = std::size_t{256} << 20;
};

// What the owner is told when an update stopped at the budget, in the system code page, after
// kUpdateFailedText: "排行数据超出上限（N名观众或M MiB），已停止读取".
Text OverBudgetMessage(const UpdateBudget& budget);

// About what a viewer costs beyond its nickname's bytes: its total, its place in the order of
// first appearance and its entry in the index by nickname.
inline constexpr std::size_t kBytesPerViewer = 96;

// Per viewer, the total that TotalGiftsPerViewer (gift_totals.h) gives the viewer's gift rows of
// kGiftAmount, in the order in which the viewers first appeared: the merge of the rows listed one
// by one, done as they come. Nicknames are compared byte by byte.
class GiftTally {
public:
    explicit GiftTally(UpdateBudget budget = {}) : budget_(budget) {}

    // Counts one gift row of kGiftAmount from `nickname`. False once the budget is reached: the
    // viewer that would pass it is not kept, and nothing is counted from then on.
    bool Add(std::string_view nickname);

    bool OverBudget() const { return overBudget_; }
    std::size_t Viewers() const { return viewers_.size(); }
    // What the viewers kept count against UpdateBudget::bytes.
    std::size_t BytesKept() const { return bytesKept_; }

    // The work-list rows of the gifts counted, one per viewer in the order of first appearance,
    // as their cells row after row: an empty label, the nickname and the total as
    // TotalGiftsPerViewer writes it after merging the viewer's rows (kGiftAmount for one gift).
    // Merging these rows gives what merging the gift rows one by one gives. Empties the tally.
    std::vector<Text> TakeCells();

private:
    struct Viewer {
        Text nickname;
        std::int32_t current;  // the total as the next addition reads it back: clamped to 32 bits
        std::int64_t lastSum;  // the last sum written; 0 while the viewer has one gift
    };

    UpdateBudget budget_;
    // A deque keeps each viewer (and its nickname's characters) in place as it grows, so the
    // index can refer to the nicknames it holds.
    std::deque<Viewer> viewers_;
    std::unordered_map<std::string_view, std::size_t> index_;
    std::size_t bytesKept_ = 0;
    bool overBudget_ = false;
};

}  // namespace roomdesk
