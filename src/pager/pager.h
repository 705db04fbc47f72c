// The pager of the site's paged lists (gift income, administrators): the page count it claims,
// the most pages a reading takes, and the status text of a reading that missed pages.
#pragma once

#include <string_view>

#include "text/encoding.h"
#include "text/text_ops.h"

namespace roomdesk {

// The pager's markers, "共 " and " 页", in the system code page.
inline const Text kPageCountStart = Utf8ToAnsi("共 ");
inline const Text kPageCountEnd = Utf8ToAnsi(" 页");

// The number between the pager's markers; 0 when either is missing or no number stands there.
int PageCountOf(std::string_view pageText);

// The most pages an update or a roster check reads. A pager may claim any number (a broken page
// says "共 99999999 页"); at 20 rows a page this still allows 100,000 rows, far beyond any real
// room, while an absurd count ends in minutes rather than days.
inline constexpr int kMaxPageCount = 5000;

// How many numbered pages of one reading are asked for at once: the settings file may name
// another number (1 reads them one after another), at most kMaxPagesInFlight.
inline constexpr int kDefaultPagesInFlight = 4;
inline constexpr int kMaxPagesInFlight = 16;

// A number of pages in flight as the settings file gives it: its value when from 1 to
// kMaxPagesInFlight, kMaxPagesInFlight when above, kDefaultPagesInFlight for anything else.
int PagesInFlightOf(std::string_view settingText);

// How the numbered pages of one reading went.
struct PagesRead {
    int claimed = 0;    // the pager's count
    int read = 0;       // the pages asked for: the count, cut to kMaxPageCount
    int failed = 0;     // pages that did not come
    Text firstFailure;  // the failure message of the first page that did not come
};

// The numbered pages a pager's count leads to read.
PagesRead PagesToRead(int claimed);

// The status text that ends a reading: `doneUtf8` ("更新完毕！") when no page is missing;
// otherwise `leadUtf8` ("更新完毕") followed by "，但有N页读取失败：" and the first failure, and,
// when the count was cut, by "，但网站称有N页，只读取了前M页" (after a failure "；网站称有…").
Text PagesReadText(std::string_view doneUtf8, std::string_view leadUtf8, const PagesRead& pages);

}  // namespace roomdesk
