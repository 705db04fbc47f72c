#include "ranking/list_sort.h"

#include <algorithm>
#include <cstddef>
#include <numeric>
#include <utility>

#include "text/text_ops.h"

namespace roomdesk {
namespace {

using Row = ListView::Row;

// Date-time marks (GB18030).
constexpr std::string_view kYearMark = "\xC4\xEA";    // 年
constexpr std::string_view kMonthMark = "\xD4\xC2";   // 月
constexpr std::string_view kDayMark = "\xC8\xD5";     // 日
constexpr std::string_view kHourMark = "\xCA\xB1";    // 时
constexpr std::string_view kMinuteMark = "\xB7\xD6";  // 分
constexpr std::string_view kSecondMark = "\xC3\xEB";  // 秒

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
    // ToNumber reads digits only, never "nan", so the values are ordered (infinities included).
    std::sort(byValue.begin(), byValue.end(), [](const Entry& a, const Entry& b) {
        return a.first < b.first || (a.first == b.first && a.second > b.second);
    });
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
    std::vector<std::vector<Text>> columns;
    columns.reserve(static_cast<std::size_t>(list.ColumnCount()));
    for (int c = 0; c < list.ColumnCount(); ++c) columns.push_back(list.Column(c));
    const std::vector<Text>& keyColumn = columns[static_cast<std::size_t>(columnIndex)];
    // An empty list has nothing to pick or to write back; the sort counts as done.
    if (keyColumn.empty()) return Text(kSortDone);
    const std::vector<std::size_t> order =
        SortOrder(std::vector<std::string_view>(keyColumn.begin(), keyColumn.end()), ascending,
                  caseSensitive, sortType);
    std::vector<Text> cells;
    cells.reserve(order.size() * columns.size());
    for (std::size_t i = 0; i < order.size(); ++i) {
        // The rows are gathered in no order of memory: each is fetched ahead of its turn.
        if (i + kPrefetchAhead < order.size()) {
            for (const std::vector<Text>& column : columns) {
                __builtin_prefetch(&column[order[i + kPrefetchAhead]]);
            }
        }
        for (std::vector<Text>& column : columns) cells.push_back(std::move(column[order[i]]));
    }
    list.SetCells(std::move(cells), static_cast<int>(columns.size()));
    return Text(kSortDone);
}

}  // namespace roomdesk
