/*
 * Converts a gift-income response body to Text and reads its gift rows in one regular-expression
 * run. ForEachGiftRow walks the matches and hands each decoded nickname to a callback. GiftRowsOf
 * supplies a callback that turns each nickname into a work-list row.
 */
#include "ranking/profit_page.h"

#include <optional>
#include <utility>

#include "text/encoding.h"
#include "text/html_text.h"
#include "text/regex_object.h"

namespace roomdesk {

Text ConvertProfitBody(BodyConversion conversion, std::string_view body, std::string_view charset) {
    // A charset that CharsetBytesToAnsi accepts wins; an empty result falls through to the
    // period's UTF-8 way.
    if (std::optional<Text> text = CharsetBytesToAnsi(body, charset)) return *std::move(text);
    switch (conversion) {
        case BodyConversion::kUtf8Bytes:
            return Utf8BytesToAnsi(body);
        case BodyConversion::kTextThenUtf8:
            break;
    }
    return Utf8ToAnsi(BytesToText(body));
}

std::vector<ListView::Row> GiftRowsOf(std::string_view pageText) {
    std::vector<ListView::Row> rows;
    ForEachGiftRow(pageText, [&rows](Text nickname) {
        rows.push_back({Text(), std::move(nickname), Text(kGiftAmount)});
        return true;
    });
    return rows;
}

std::optional<int> ForEachGiftRow(std::string_view pageText,
                                  const std::function<bool(Text nickname)>& onGift) {
    RegexObject regex;
    // The pattern compiles, so a failure is a run that gave up, keeping no match.
    if (!regex.Create(kGiftRowPattern, pageText)) return std::nullopt;
    const int count = regex.MatchCount();
    // Matches are numbered from 1. A refusal at match i gives i, the refused one included.
    for (int i = 1; i <= count; ++i) {
        if (!onGift(DecodeHtmlText(regex.SubMatchText(i, 1)))) return i;
    }
    return count;
}

}  // namespace roomdesk
