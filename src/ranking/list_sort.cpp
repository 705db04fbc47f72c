#include "ranking/list_sort.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <numeric>
#include <span>
#include <utility>

#include "text/text_ops.h"

namespace roomdesk {
namespace {

using Row = ListView::Row;

// Date-time marks, in the system code page as the keys are.
const Text kYearMark = Utf8ToAnsi("年");
const Text kMonthMark = Utf8ToAnsi("月");
const Text kDayMark = Utf8ToAnsi("日");
const Text kHourMark = Utf8ToAnsi("时");
const Text kMinuteMark = Utf8ToAnsi("分");
const Text kSecondMark = Utf8ToAnsi("秒");

// How many rows ahead of the one being moved its cells are fetched into the cache.
constexpr std::size_t kPrefetchAhead = 8;

constexpr SortDateTime kEarliestDateTime{100, 1, 1, 0, 0, 0};
constexpr SortDateTime kLatestDateTime{9999, 12, 31, 0, 0, 0};

// Reads a date-time text from its first byte on. It only ever stands after an ASCII byte or a
// whole two-byte mark, so it stays on character boundaries.
class DateTimeScanner {
public:
    explicit DateTimeScanner(std::string_view text) : rest_(text) {}

    // Up to `maxDigits` digits, as many as there are; none reads as 0.
    int Number(int maxDigits) {
        int value = 0;
        for (int n = 0; n < maxDigits && !rest_.empty() && rest_[0] >= '0' && rest_[0] <= '9';
             ++n) {
            value = value * 10 + (rest_[0] - '0');
            rest_.remove_prefix(1);
        }
        return value;
    }

    bool Take(std::string_view wanted) {
        if (!rest_.starts_with(wanted)) return false;
        rest_.remove_prefix(wanted.size());
        return true;
    }

    // An optional separator: one of - . / : or the field's own mark.
    void Separator(std::string_view mark) {
        if (!rest_.empty() && std::string_view("-./:").find(rest_[0]) != std::string_view::npos) {
            rest_.remove_prefix(1);
        } else {
            Take(mark);
        }
    }

    bool AtEnd() const { return rest_.empty(); }

private:
    std::string_view rest_;
};

bool IsLeapYear(int year) { return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0; }

int DaysInMonth(int year, int month) {
    static constexpr int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    return month == 2 && IsLeapYear(year) ? 29 : kDays[month - 1];
}

bool IsValid(const SortDateTime& t) {
    return t.month >= 1 && t.month <= 12 && t.day >= 1 && t.day <= DaysInMonth(t.year, t.month) &&
           t.hour <= 23 && t.minute <= 59 && t.second <= 59;
}

Text CheckArguments(int columnCount, int columnIndex, int sortType) {
    if (columnIndex < 0 || columnIndex >= columnCount) return Text(kSortBadColumn);
    if (sortType != kSortAsText && sortType != kSortAsNumber && sortType != kSortAsNumberToo &&
        sortType != kSortAsDateTime) {
        return Text(kSortBadType);
    }
    return {};
}

// The rows' indexes in their new order: by key, and among equal keys the later row first.
// That is the order of a selection sort whose pass keeps its best entry only while the best is
// strictly better than the next one: each pass then picks the last of the best keys left, so
// equal keys leave from the highest index down, in both directions. `less` must be a strict weak
// order; with the index as the last criterion the order is total, and so it needs no stable sort.
template <class Key, class Less>
std::vector<std::size_t> KeyOrder(const std::vector<Key>& keys, bool ascending, Less less) {
    std::vector<std::size_t> order(keys.size());
    std::iota(order.begin(), order.end(), std::size_t{0});
    std::sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) {
        const Key& first = ascending ? keys[a] : keys[b];
        const Key& second = ascending ? keys[b] : keys[a];
        if (less(first, second)) return true;
        if (less(second, first)) return false;
        return a > b;
    });
    return order;
}

// The bits of a number as an unsigned integer of the same order: a negative number with every bit
// flipped, any other with its sign bit set. Both zeros give one key.
std::uint64_t OrderedBits(double value) {
    const auto bits = std::bit_cast<std::uint64_t>(value == 0 ? 0.0 : value);
    return (bits >> 63) != 0 ? ~bits : bits | (std::uint64_t{1} << 63);
}

// Sorts entries given in index order by value, smallest first, and equal values by index, highest
// first. ToNumber reads digits
// only, never "nan", so the values are ordered (infinities included). A radix sort, a byte of the
// ordered bits at a time from the lowest: each pass keeps the order of equal bytes, so starting
// from the highest index down leaves equal values in that order. A byte that every value shares
// needs no pass; the totals of a ranking share most of theirs.
void SortByValueLaterRowFirst(std::vector<std::pair<double, std::size_t>>& entries) {
    std::reverse(entries.begin(), entries.end());
    std::vector<std::pair<double, std::size_t>> buffer(entries.size());
    for (int shift = 0; shift < 64; shift += 8) {
        std::array<std::size_t, 257> starts{};
        for (const auto& entry : entries) {
            ++starts[((OrderedBits(entry.first) >> shift) & 0xFF) + 1];
        }
        if (std::find(starts.begin(), starts.end(), entries.size()) != starts.end()) continue;
        for (std::size_t b = 1; b < starts.size(); ++b) starts[b] += starts[b - 1];
        for (const auto& entry : entries) {
            buffer[starts[(OrderedBits(entry.first) >> shift) & 0xFF]++] = entry;
        }
        entries.swap(buffer);
    }
}

// The order of number keys: one sort of the values with their indexes, later rows first among
// equal values. Neighbours in value order that are equal within the tolerance form one group, a
// rank of equal keys. Where the tolerance keeps "equal" transitive, the groups compare exactly as
// the keys do with the tolerance; elsewhere they still form a strict order, so the sort stays
// sound. The groups come in the direction asked, each with its rows from the highest index down.
std::vector<std::size_t> NumberOrder(const std::vector<std::string_view>& keys, bool ascending) {
    using Entry = std::pair<double, std::size_t>;
    std::vector<Entry> byValue;
    byValue.reserve(keys.size());
    for (std::size_t r = 0; r < keys.size(); ++r) {
        // Lists hold runs of the same text (totals of 100); each is read once.
        const bool repeated = r > 0 && keys[r] == keys[r - 1];
        byValue.emplace_back(repeated ? byValue.back().first : ToNumber(keys[r]), r);
    }
    SortByValueLaterRowFirst(byValue);
    std::vector<std::pair<std::size_t, std::size_t>> groups;  // [first, end) of byValue
    for (std::size_t i = 0; i < byValue.size(); ++i) {
        // The difference of two equal infinities is NaN, which is no difference here either.
        if (i == 0 || byValue[i - 1].first - byValue[i].first < -kNumberTolerance) {
            groups.emplace_back(i, i);
        }
        groups.back().second = i + 1;
    }
    if (!ascending) std::reverse(groups.begin(), groups.end());
    std::vector<std::size_t> order;
    order.reserve(byValue.size());
    for (const auto& [first, end] : groups) {
        // A group of several values close together is not in index order yet.
        if (byValue[first].first != byValue[end - 1].first) {
            std::sort(byValue.begin() + first, byValue.begin() + end,
                      [](const Entry& a, const Entry& b) { return a.second > b.second; });
        }
        for (std::size_t i = first; i < end; ++i) order.push_back(byValue[i].second);
    }
    return order;
}

// The rows' indexes in their new order, from the keys of the rows in their old order.
std::vector<std::size_t> SortOrder(const std::vector<std::string_view>& keys, bool ascending,
                                   bool caseSensitive, int sortType) {
    const auto less = [](const auto& a, const auto& b) { return a < b; };
    if (sortType == kSortAsNumber || sortType == kSortAsNumberToo) {
        return NumberOrder(keys, ascending);
    }
    if (sortType == kSortAsDateTime) {
        std::vector<SortDateTime> times;
        times.reserve(keys.size());
        for (const std::string_view key : keys) times.push_back(ReadSortDateTime(key));
        return KeyOrder(times, ascending, less);
    }
    // Text: strings compare as unsigned bytes, a prefix first.
    if (caseSensitive) return KeyOrder(keys, ascending, less);
    std::vector<Text> upper;
    upper.reserve(keys.size());
    for (const std::string_view key : keys) upper.push_back(ToUpper(key));
    return KeyOrder(upper, ascending, less);
}

}  // namespace

SortDateTime ReadSortDateTime(std::string_view key) {
    const Text folded = FoldFullWidth(key);
    DateTimeScanner scan(folded);
    SortDateTime t;
    t.year = scan.Number(4);
    scan.Separator(kYearMark);
    t.month = scan.Number(2);
    scan.Separator(kMonthMark);
    t.day = scan.Number(2);
    scan.Separator(kDayMark);
    scan.Take(" ");
    t.hour = scan.Number(2);
    scan.Separator(kHourMark);
    t.minute = scan.Number(2);
    scan.Separator(kMinuteMark);
    t.second = scan.Number(2);
    scan.Take(kSecondMark);
    if (!scan.AtEnd() || !IsValid(t)) return kEarliestDateTime;
    return std::clamp(t, kEarliestDateTime, kLatestDateTime);
}

Text SortRows(std::vector<Row>& rows, int columnCount, int columnIndex, bool ascending,
              bool caseSensitive, int sortType) {
    Text fault = CheckArguments(columnCount, columnIndex, sortType);
    if (!fault.empty()) return fault;
    const auto column = static_cast<std::size_t>(columnIndex);
    std::vector<std::string_view> keys;
    keys.reserve(rows.size());
    for (const Row& row : rows) {
        keys.push_back(column < row.size() ? std::string_view(row[column]) : std::string_view());
    }
    const std::vector<std::size_t> order = SortOrder(keys, ascending, caseSensitive, sortType);
    std::vector<Row> sorted;
    sorted.reserve(rows.size());
    for (const std::size_t r : order) sorted.push_back(std::move(rows[r]));
    rows = std::move(sorted);
    return Text(kSortDone);
}

Text SortListView(ListView& list, int columnIndex, bool ascending, bool caseSensitive,
                  int sortType) {
    if (list.Mode() != ListView::ViewMode::Report) return Text(kSortNotReport);
    Text fault = CheckArguments(list.ColumnCount(), columnIndex, sortType);
    if (!fault.empty()) return fault;
    const auto columns = static_cast<std::size_t>(list.ColumnCount());
    const auto keyColumn = static_cast<std::size_t>(columnIndex);
    std::vector<Text> sorted;
    list.ReadCells([&](std::span<const Text> cells) {
        const std::size_t rows = cells.size() / columns;
        std::vector<std::string_view> keys(rows);
        for (std::size_t r = 0; r < rows; ++r) keys[r] = cells[r * columns + keyColumn];
        const std::vector<std::size_t> order = SortOrder(keys, ascending, caseSensitive, sortType);
        sorted.reserve(cells.size());
        for (std::size_t i = 0; i < rows; ++i) {
            // The rows are gathered in no order of memory: each is fetched ahead of its turn.
            if (i + kPrefetchAhead < rows) {
                __builtin_prefetch(&cells[order[i + kPrefetchAhead] * columns]);
            }
            const auto row = cells.subspan(order[i] * columns, columns);
            sorted.insert(sorted.end(), row.begin(), row.end());
        }
    });
    // An empty list has nothing to write back.
    if (!sorted.empty()) list.SetCells(std::move(sorted), static_cast<int>(columns));
    return Text(kSortDone);
}

}  // namespace roomdesk
