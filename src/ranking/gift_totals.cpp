#include "ranking/gift_totals.h"

#include <algorithm>
#include <bit>
#include <charconv>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <iterator>
#include <limits>
#include <span>
#include <string_view>
#include <utility>

#include "text/text_ops.h"

namespace roomdesk {
namespace {

using Row = ListView::Row;

constexpr std::size_t kNicknameColumn = 1;
constexpr std::size_t kAmountColumn = 2;
// The cells of a merged row: an empty label, the nickname and the total.
constexpr std::size_t kMergedColumns = 3;
// About this many gift rows share one partition, so that a partition's table and totals stay in
// the processor's cache however long the list.
constexpr std::size_t kRowsPerPartition = 4096;
// How many rows ahead of the one at hand a nickname or a total is fetched into the cache.
constexpr std::size_t kPrefetchAhead = 8;
constexpr std::uint32_t kNoTotal = std::numeric_limits<std::uint32_t>::max();

std::string_view CellOf(const Row& row, std::size_t column) {
    return column < row.size() ? std::string_view(row[column]) : std::string_view();
}

std::int32_t Clamp32(std::int64_t value) {
    return static_cast<std::int32_t>(std::clamp<std::int64_t>(
        value, std::numeric_limits<std::int32_t>::min(), std::numeric_limits<std::int32_t>::max()));
}

// One gift row as the merge meets it.
struct Gift {
    std::uint64_t hash;  // of the nickname
    std::uint32_t row;
    std::int32_t amount;  // ToInteger of the amount text
    bool hasAmount;       // the amount text is not empty
};

// A nickname's total while its rows are merged into its first row.
struct Total {
    std::uint64_t hash;
    std::uint32_t firstRow;
    // ToInteger of the amount text the first row holds now. A written sum is a whole number
    // below 2^33, written in plain digits, so reading it again gives the sum clamped to 32 bits.
    std::int32_t current;
    // The last sum written, once an addition took place.
    std::int64_t lastSum = 0;
    bool added = false;
};

// Merging: a later row of a nickname only ever adds to the nickname's first row and is then left
// without an amount, so one running total per nickname gives the same amounts as comparing every
// row with every row below it. The rows are split by the hash of their nickname into partitions
// that keep their row order, and each partition is merged on its own with a small table, so a
// long list costs no more per row than a short one.
class Merge {
public:
    Merge(std::span<const Text> nicknames, std::span<const Text> amounts)
        : nicknames_(nicknames), amounts_(amounts) {}

    // The totals, indexed by the first row of their nickname (kNoTotal for any other row).
    std::vector<std::uint32_t> Run() {
        const std::vector<Gift> gifts = Partitioned();
        totals_.reserve(gifts.size() / 2);
        for (std::size_t p = 0; p + 1 < partitionStarts_.size(); ++p) {
            MergePartition(std::span(gifts).subspan(partitionStarts_[p],
                                                    partitionStarts_[p + 1] - partitionStarts_[p]));
        }
        std::vector<std::uint32_t> totalAt(nicknames_.size(), kNoTotal);
        for (std::size_t t = 0; t < totals_.size(); ++t) {
            totalAt[totals_[t].firstRow] = static_cast<std::uint32_t>(t);
        }
        return totalAt;
    }

    std::size_t TotalCount() const { return totals_.size(); }
    const Total& TotalNumber(std::uint32_t t) const { return totals_[t]; }
    std::string_view AmountOf(std::size_t row) const {
        return row < amounts_.size() ? std::string_view(amounts_[row]) : std::string_view();
    }

private:
    // The gift rows, ordered by partition (the top bits of the hash), in row order within each.
    std::vector<Gift> Partitioned() {
        const std::size_t rows = nicknames_.size();
        const int bits = std::bit_width(rows / kRowsPerPartition);
        const auto partitionOf = [bits](std::uint64_t hash) {
            return bits == 0 ? std::size_t{0} : static_cast<std::size_t>(hash >> (64 - bits));
        };
        std::vector<std::uint64_t> hashes(rows);
        partitionStarts_.assign((std::size_t{1} << bits) + 1, 0);
        for (std::size_t r = 0; r < rows; ++r) {
            hashes[r] = std::hash<std::string_view>{}(nicknames_[r]);
            ++partitionStarts_[partitionOf(hashes[r]) + 1];
        }
        for (std::size_t p = 1; p < partitionStarts_.size(); ++p) {
            partitionStarts_[p] += partitionStarts_[p - 1];
        }
        std::vector<std::size_t> next(partitionStarts_.begin(), partitionStarts_.end() - 1);
        std::vector<Gift> gifts(rows);
        std::int32_t value = 0;
        for (std::size_t r = 0; r < rows; ++r) {
            const std::string_view amount = AmountOf(r);
            // Lists hold runs of the same amount text (gifts of 100); each is read once.
            if (r == 0 || amount != AmountOf(r - 1)) value = ToInteger(amount);
            gifts[next[partitionOf(hashes[r])]++] = {hashes[r], static_cast<std::uint32_t>(r),
                                                     value, !amount.empty()};
        }
        return gifts;
    }

    void MergePartition(std::span<const Gift> gifts) {
        const std::size_t mask = std::bit_ceil(2 * gifts.size()) - 1;
        slots_.assign(mask + 1, kNoTotal);
        for (std::size_t i = 0; i < gifts.size(); ++i) {
            if (i + kPrefetchAhead < gifts.size()) {
                __builtin_prefetch(&nicknames_[gifts[i + kPrefetchAhead].row]);
            }
            const Gift& gift = gifts[i];
            std::size_t slot = gift.hash & mask;
            while (slots_[slot] != kNoTotal && !SameNickname(totals_[slots_[slot]], gift)) {
                slot = (slot + 1) & mask;
            }
            if (slots_[slot] == kNoTotal) {
                slots_[slot] = static_cast<std::uint32_t>(totals_.size());
                totals_.push_back({gift.hash, gift.row, gift.amount});
                continue;
            }
            if (!gift.hasAmount) continue;
            Total& total = totals_[slots_[slot]];
            // The sum of two 32-bit values, exact as a real and as a 64-bit integer.
            total.lastSum = std::int64_t{total.current} + gift.amount;
            total.current = Clamp32(total.lastSum);
            total.added = true;
        }
    }

    bool SameNickname(const Total& total, const Gift& gift) const {
        return total.hash == gift.hash && nicknames_[total.firstRow] == nicknames_[gift.row];
    }

    const std::span<const Text> nicknames_;
    const std::span<const Text> amounts_;
    std::vector<std::size_t> partitionStarts_;
    std::vector<std::uint32_t> slots_;  // of the partition being merged: an index into totals_
    std::vector<Total> totals_;
};

}  // namespace

std::vector<Text> TotalGiftsPerViewer(std::span<const Text> nicknames,
                                      std::span<const Text> amounts, int mergeSeed) {
    Merge merge(nicknames, amounts);
    const std::vector<std::uint32_t> totalAt = merge.Run();

    // Gathering and rebuilding: only first rows keep an amount, and they come in row order.
    const auto seedRows = static_cast<std::size_t>(std::max(mergeSeed, 0));
    std::vector<Text> cells(kMergedColumns * seedRows);
    cells.reserve(kMergedColumns * (seedRows + merge.TotalCount()));
    char sum[24];
    Text entry;
    for (std::size_t r = 0; r < totalAt.size(); ++r) {
        // The totals lie in the order of their partitions: each is fetched ahead of its turn.
        if (r + kPrefetchAhead < totalAt.size() && totalAt[r + kPrefetchAhead] != kNoTotal) {
            __builtin_prefetch(&merge.TotalNumber(totalAt[r + kPrefetchAhead]));
        }
        if (totalAt[r] == kNoTotal) continue;
        const Total& total = merge.TotalNumber(totalAt[r]);
        // NumberToText of a whole number below 10^13, as every sum is, writes its plain digits.
        const std::string_view amount =
            total.added
                ? std::string_view(sum, std::to_chars(sum, std::end(sum), total.lastSum).ptr)
                : merge.AmountOf(r);
        if (amount.empty()) continue;
        const std::string_view nickname = nicknames[r];
        cells.emplace_back();
        // The entry nickname + "----" + amount splits back into its parts unless a hyphen of
        // either part or a lead byte at the end of the nickname moves the cut.
        if (nickname.find('-') == std::string_view::npos &&
            amount.find('-') == std::string_view::npos && EndsOnCharacter(nickname)) {
            cells.emplace_back(nickname);
            cells.emplace_back(amount);
            continue;
        }
        entry.assign(nickname).append(kMergeSeparator).append(amount);
        cells.push_back(TextLeftOf(entry, kMergeSeparator));
        cells.push_back(TextRightOfLast(entry, kMergeSeparator));
    }
    return cells;
}

std::vector<Row> TotalGiftsPerViewer(const std::vector<Row>& rows, int mergeSeed) {
    std::vector<Text> nicknames;
    std::vector<Text> amounts;
    nicknames.reserve(rows.size());
    amounts.reserve(rows.size());
    for (const Row& row : rows) {
        nicknames.emplace_back(CellOf(row, kNicknameColumn));
        amounts.emplace_back(CellOf(row, kAmountColumn));
    }
    const std::vector<Text> cells = TotalGiftsPerViewer(nicknames, amounts, mergeSeed);
    std::vector<Row> merged;
    for (auto cell = cells.begin(); cell != cells.end(); cell += kMergedColumns) {
        merged.emplace_back(cell, cell + kMergedColumns);
    }
    return merged;
}

void TotalGiftsPerViewer(ListView& workList, int mergeSeed) {
    workList.SetCells(
        TotalGiftsPerViewer(workList.Column(static_cast<int>(kNicknameColumn)),
                            workList.Column(static_cast<int>(kAmountColumn)), mergeSeed),
        static_cast<int>(kMergedColumns));
}

}  // namespace roomdesk
