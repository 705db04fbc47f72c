/*
 * Turns a YYYY-MM-DD text and a period's span into the first and last day the period covers. It
 * computes with std::chrono calendar types and writes the days back as zero-padded texts.
 */
#include "period/period_days.h"

#include <chrono>
#include <cstdio>

namespace roomdesk {

namespace {

using namespace std::chrono;

std::optional<year_month_day> ParseDate(std::string_view text) {
    if (text.size() != 10 || text[4] != '-' || text[7] != '-') return std::nullopt;
    int digits[10] = {};
    // Positions 4 and 7 are the dashes checked above, and the other eight characters must be
    // digits.
    for (const std::size_t i : {0U, 1U, 2U, 3U, 5U, 6U, 8U, 9U}) {
        if (text[i] < '0' || text[i] > '9') return std::nullopt;
        digits[i] = text[i] - '0';
    }
    const year_month_day date{year{digits[0] * 1000 + digits[1] * 100 + digits[2] * 10 + digits[3]},
                              month{static_cast<unsigned>(digits[5] * 10 + digits[6])},
                              day{static_cast<unsigned>(digits[8] * 10 + digits[9])}};
    // Years whose weeks and quarters stay within four-digit years, so that the days compare as
    // texts.
    if (!date.ok() || date.year() < year{1000} || date.year() > year{9998}) return std::nullopt;
    return date;
}

// Zero padding keeps every result ten characters long, so the ranges still compare as texts.
Text DateText(const year_month_day& date) {
    char text[16];
    const int length =
        std::snprintf(text, sizeof text, "%04d-%02u-%02u", static_cast<int>(date.year()),
                      static_cast<unsigned>(date.month()), static_cast<unsigned>(date.day()));
    return Text(text, static_cast<std::size_t>(length));
}

}  // namespace

std::optional<DateRange> PeriodDays(const RankPeriod& period, std::string_view date) {
    const std::optional<year_month_day> day = ParseDate(date);
    if (!day) return std::nullopt;
    switch (period.span) {
        case PeriodSpan::kDay:
            // A day covers only itself, and the input is already validated, so it is returned
            // unchanged.
            return DateRange{Text(date), Text(date)};
        case PeriodSpan::kWeek: {
            const sys_days asked{*day};
            // iso_encoding counts Monday as 1 and Sunday as 7, so a Sunday steps back 6 days and a
            // Monday steps back none.
            const sys_days monday = asked - days{weekday{asked}.iso_encoding() - 1};
            return DateRange{DateText(monday), DateText(monday + days{6})};
        }
        case PeriodSpan::kMonth:
            // The last day follows the month's length, leap years included.
            return DateRange{DateText(day->year() / day->month() / 1),
                             DateText(day->year() / day->month() / last)};
        case PeriodSpan::kQuarter: {
            // Rounds the month down to the first month of its quarter: month 8 gives 7, so the
            // range runs from July 1 to September 30.
            const unsigned first = (static_cast<unsigned>(day->month()) - 1) / 3 * 3 + 1;
            return DateRange{
                DateText(day->year() / month{first} / 1),
                DateText(year_month_day_last{day->year(), month_day_last{month{first + 2}}})};
        }
    }
    return std::nullopt;
}

}  // namespace roomdesk
