#include "ranking/gift_totals.h"

#include <algorithm>
#include <bit>
#include <charconv>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <iterator>
#include <limits>
#include <memory>
#include <span>
#include <string_view>
#include <utility>

#include "form/main_window_layout.h"
#include "text/text_ops.h"

namespace roomdesk {
namespace {

using Row = ListView::Row;

constexpr std::size_t kNicknameColumn = kRankNicknameColumn;
constexpr std::size_t kAmountColumn = kRankAmountColumn;
// The cells of a merged row: an empty label, the nickname and the total.
constexpr std::size_t kMergedColumns = 3;
// About this many gift rows share one partition, so that a partition's table and totals stay in
// the processor's cache however long the list.
constexpr std::size_t kRowsPerPartition = 4096;
// How many rows ahead of the one at hand a total is fetched into the cache.
constexpr std::size_t kPrefetchAhead = 8;
constexpr std::uint32_t kNoTotal = std::numeric_limits<std::uint32_t>::max();

std::string_view CellOf(const Row& row, std::size_t column) {
    return column < row.size() ? std::string_view(row[column]) : std::string_view();
}

std::int32_t Clamp32(std::int64_t value) {
    return static_cast<std::int32_t>(std::clamp<std::int64_t>(
        value, std::numeric_limits<std::int32_t>::min(), std::numeric_limits<std::int32_t>::max()));
}

// One column of cells kept row after row, `stride` cells to a row; a cell past the end, or of a
// column the rows do not have, reads as empty.
class CellColumn {
public:
    CellColumn(std::span<const Text> cells, std::size_t stride, std::size_t column)
        : cells_(cells), stride_(stride), column_(column) {}

    std::string_view operator[](std::size_t row) const {
        const std::size_t index = row * stride_ + column_;
        return column_ < stride_ && index < cells_.size() ? std::string_view(cells_[index])
                                                          : std::string_view();
    }

private:
    std::span<const Text> cells_;
    std::size_t stride_;
    std::size_t column_;
};

// One gift row as the merge meets it. A short nickname is carried along, so that a partition
// compares its nicknames within its own gifts, which stay in the cache, instead of reaching into
// the list at random.
struct Gift {
    static constexpr std::size_t kShortNickname = 14;  // bytes carried along at most
    static constexpr std::uint8_t kLongNickname = 0xFF;

    std::uint64_t hash;  // of the nickname
    std::uint32_t row;
    std::int32_t amount;        // ToInteger of the amount text
    bool hasAmount;             // the amount text is not empty
    std::uint8_t nicknameSize;  // kLongNickname when the nickname is longer than kShortNickname
    char nickname[kShortNickname];
};
static_assert(sizeof(Gift) == 32);

// A nickname's total while its rows are merged into its first row.
struct Total {
    std::uint64_t hash;
    std::uint32_t firstRow;
    std::uint32_t firstGift;  // the first row's gift, an index into the partitioned gifts
    // ToInteger of the amount text the first row holds now. A written sum is a whole number
    // below 2^33, written in plain digits, so reading it again gives the sum clamped to 32 bits.
    std::int32_t current;
    bool added = false;
    // The last sum written, once an addition took place.
    std::int64_t lastSum = 0;
};

// Merging: a later row of a nickname only ever adds to the nickname's first row and is then left
// without an amount, so one running total per nickname gives the same amounts as comparing every
// row with every row below it. The rows are read once, in order, and split by the hash of their
// nickname into partitions that keep their row order; each partition is merged on its own with a
// small table, so a long list costs no more per row than a short one.
class Merge {
public:
    Merge(CellColumn nicknames, CellColumn amounts, std::size_t rows)
        : nicknames_(nicknames), amounts_(amounts), rows_(rows) {}

    // The totals, indexed by the first row of their nickname (kNoTotal for any other row).
    std::vector<std::uint32_t> Run() {
        gifts_ = Partitioned(Read());
        totals_.reserve(rows_ / 2);
        for (std::size_t p = 0; p + 1 < partitionStarts_.size(); ++p) {
            MergePartition(partitionStarts_[p], partitionStarts_[p + 1]);
        }
        std::vector<std::uint32_t> totalAt(rows_, kNoTotal);
        for (std::size_t t = 0; t < totals_.size(); ++t) {
            totalAt[totals_[t].firstRow] = static_cast<std::uint32_t>(t);
        }
        return totalAt;
    }

    std::size_t TotalCount() const { return totals_.size(); }
    const Total& TotalNumber(std::uint32_t t) const { return totals_[t]; }
    std::string_view AmountOf(std::size_t row) const { return amounts_[row]; }

private:
    // The gift rows in row order.
    std::unique_ptr<Gift[]> Read() const {
        // Every field is written below, so the array is left uninitialised.
        auto gifts = std::make_unique_for_overwrite<Gift[]>(rows_);
        std::int32_t value = 0;
        std::string_view lastAmount;
        for (std::size_t r = 0; r < rows_; ++r) {
            const std::string_view nickname = nicknames_[r];
            const std::string_view amount = amounts_[r];
            // Lists hold runs of the same amount text (gifts of 100); each is read once.
            if (r == 0 || amount != lastAmount) value = ToInteger(amount);
            lastAmount = amount;
            Gift& gift = gifts[r];
            gift.hash = std::hash<std::string_view>{}(nickname);
            gift.row = static_cast<std::uint32_t>(r);
            gift.amount = value;
            gift.hasAmount = !amount.empty();
            if (nickname.size() <= Gift::kShortNickname) {
                gift.nicknameSize = static_cast<std::uint8_t>(nickname.size());
                std::copy(nickname.begin(), nickname.end(), gift.nickname);
            } else {
                gift.nicknameSize = Gift::kLongNickname;
            }
        }
        return gifts;
    }

    // The gifts ordered by partition (the top bits of the hash), in row order within each.
    std::unique_ptr<Gift[]> Partitioned(const std::unique_ptr<Gift[]>& inRowOrder) {
        const std::span<const Gift> rowOrder(inRowOrder.get(), rows_);
        const int bits = std::bit_width(rows_ / kRowsPerPartition);
        const auto partitionOf = [bits](std::uint64_t hash) {
            return bits == 0 ? std::size_t{0} : static_cast<std::size_t>(hash >> (64 - bits));
        };
        partitionStarts_.assign((std::size_t{1} << bits) + 1, 0);
        for (const Gift& gift : rowOrder) ++partitionStarts_[partitionOf(gift.hash) + 1];
        for (std::size_t p = 1; p < partitionStarts_.size(); ++p) {
            partitionStarts_[p] += partitionStarts_[p - 1];
        }
        std::vector<std::size_t> next(partitionStarts_.begin(), partitionStarts_.end() - 1);
        auto gifts = std::make_unique_for_overwrite<Gift[]>(rows_);
        for (const Gift& gift : rowOrder) gifts[next[partitionOf(gift.hash)]++] = gift;
        return gifts;
    }

    // Merges the gifts [first, end), one partition.
    void MergePartition(std::size_t first, std::size_t end) {
        const std::size_t mask = std::bit_ceil(2 * (end - first)) - 1;
        slots_.assign(mask + 1, kNoTotal);
        for (std::size_t i = first; i < end; ++i) {
            const Gift& gift = gifts_[i];
            std::size_t slot = gift.hash & mask;
            while (slots_[slot] != kNoTotal && !SameNickname(totals_[slots_[slot]], gift)) {
                slot = (slot + 1) & mask;
            }
            if (slots_[slot] == kNoTotal) {
                slots_[slot] = static_cast<std::uint32_t>(totals_.size());
                totals_.push_back(
                    {gift.hash, gift.row, static_cast<std::uint32_t>(i), gift.amount});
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
        if (total.hash != gift.hash) return false;
        const Gift& first = gifts_[total.firstGift];
        if (first.nicknameSize != gift.nicknameSize) return false;
        if (gift.nicknameSize == Gift::kLongNickname) {
            return nicknames_[total.firstRow] == nicknames_[gift.row];
        }
        return std::equal(gift.nickname, gift.nickname + gift.nicknameSize, first.nickname);
    }

    const CellColumn nicknames_;
    const CellColumn amounts_;
    const std::size_t rows_;
    std::unique_ptr<Gift[]> gifts_;  // rows_ of them, by partition
    std::vector<std::size_t> partitionStarts_;
    std::vector<std::uint32_t> slots_;  // of the partition being merged: an index into totals_
    std::vector<Total> totals_;
};

// The merged cells of `rows` gift rows.
std::vector<Text> MergedCells(CellColumn nicknames, CellColumn amounts, std::size_t rows,
                              int mergeSeed) {
    Merge merge(nicknames, amounts, rows);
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

}  // namespace

std::vector<Text> TotalGiftsPerViewer(std::span<const Text> nicknames,
                                      std::span<const Text> amounts, int mergeSeed) {
    return MergedCells(CellColumn(nicknames, 1, 0), CellColumn(amounts, 1, 0), nicknames.size(),
                       mergeSeed);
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
    const auto columns = static_cast<std::size_t>(workList.ColumnCount());
    std::vector<Text> merged;
    workList.ReadCells([&](std::span<const Text> cells) {
        const std::size_t rows = columns == 0 ? 0 : cells.size() / columns;
        merged = MergedCells(CellColumn(cells, columns, kNicknameColumn),
                             CellColumn(cells, columns, kAmountColumn), rows, mergeSeed);
    });
    workList.SetCells(std::move(merged), static_cast<int>(kMergedColumns));
}

}  // namespace roomdesk
