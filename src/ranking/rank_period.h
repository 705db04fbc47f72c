// What the rankings add to the table of periods (period/period_table.h): the page every update
// reads, the gift rows it lists, and the date it asks for.
#pragma once

#include <functional>
#include <string_view>

#include "form/main_window_layout.h"
#include "period/period_table.h"
#include "text/text_ops.h"

namespace roomdesk {

// The undated gift-income page, which the site shows for today: only the day's plan reads it.
inline constexpr std::string_view kPlainProfitPage = "/room/my/profit";

// A gift row of amount 100: the amount cell, CR LF, 16 spaces, the nickname cell (the one group),
// CR LF, 14 spaces and the end of the row.
inline constexpr std::string_view kGiftRowPattern =
    "<td class=\"org\">100</td>\r\n                <td>(.*?)</td>\r\n              </tr>";
static_assert(kGiftRowPattern.size() == 77);
// The amount of every listed row.
inline constexpr std::string_view kGiftAmount = "100";

// Gives the date that an update asks for, YYYY-MM-DD.
using TodayFunction = std::function<Text()>;
// Today's local date, YYYY-MM-DD.
Text TodayLocalDate();

}  // namespace roomdesk
