/*
 * Parses the pager's page count and the pages-in-flight setting into bounded numbers, and writes
 * the status text that ends a paged reading.
 */
#include "pager/pager.h"

#include <algorithm>

#include "text/encoding.h"

namespace roomdesk {

namespace {

constexpr std::string_view kFailedWords = "页读取失败：";

}  // namespace

int PageCountOf(std::string_view pageText) {
    return ToInteger(TextBetween(pageText, kPageCountStart, kPageCountEnd));
}

int PagesInFlightOf(std::string_view settingText) {
    const int value = ToInteger(settingText);
    // "0", "-3" or a text without a number falls back to 4, while "20" is cut to 16.
    if (value <= 0) return kDefaultPagesInFlight;
    return std::min(value, kMaxPagesInFlight);
}

PagesRead PagesToRead(int claimed) {
    PagesRead pages;
    pages.claimed = claimed;
    // A negative count reads no page, and 99999999 reads 5000.
    pages.read = std::clamp(claimed, 0, kMaxPageCount);
    return pages;
}

Text PagesReadText(std::string_view doneUtf8, std::string_view leadUtf8, const PagesRead& pages) {
    const bool capped = pages.claimed > pages.read;
    if (pages.failed == 0 && !capped) return Utf8ToAnsi(doneUtf8);
    Text text = Utf8ToAnsi(leadUtf8);
    if (pages.failed > 0) {
        text += Utf8ToAnsi("，但有") + NumberToText(pages.failed) + Utf8ToAnsi(kFailedWords) +
                pages.firstFailure;
    }
    if (capped) {
        // With 2 failures and a claim of 6000 pages, the text goes on after the failure with
        // "；网站称有6000页，只读取了前5000页".
        text += Utf8ToAnsi(pages.failed > 0 ? "；网站称有" : "，但网站称有") +
                NumberToText(pages.claimed) + Utf8ToAnsi("页，只读取了前") +
                NumberToText(pages.read) + Utf8ToAnsi("页");
    }
    return text;
}

}  // namespace roomdesk
