// Reading one gift-income page: its body as Text and its gift rows (its pager: pager/pager.h).
#pragma once

#include <functional>
#include <optional>
#include <string_view>
#include <vector>

#include "ranking/rank_period.h"
#include "toolkit/controls.h"

namespace roomdesk {

// The body of a response as the period's Text: in the charset its Content-Type names, when that
// is another than UTF-8; otherwise as UTF-8, in the period's way.
Text ConvertProfitBody(BodyConversion conversion, std::string_view body,
                       std::string_view charset = {});

// One work-list row (empty label, nickname, kGiftAmount) per match of kGiftRowPattern in the
// page, in page order; no row when they could not all be read (ForEachGiftRow). The pattern is
// applied without regard to case, multi-line and global.
std::vector<ListView::Row> GiftRowsOf(std::string_view pageText);

// What the owner is told of a page whose gift rows could not all be read, UTF-8: the matching of
// its rows gave up at the regular-expression engine's limits, as on a row far longer than any the
// site writes.
inline constexpr std::string_view kUnreadableRowsText = "网页中的礼物记录无法完整读取";

// The nickname of each of those rows handed to `onGift` in page order, as it is read, until
// `onGift` gives false; gives how many were handed over. Nothing, and no row handed over, when
// the rows could not all be read (kUnreadableRowsText): such a page is no page of the site.
std::optional<int> ForEachGiftRow(std::string_view pageText,
                                  const std::function<bool(Text nickname)>& onGift);

}  // namespace roomdesk
