// What the page-reading fuzz targets check of every page.
#pragma once

#include <string_view>

#include "fuzz_check.h"
#include "pager/pager.h"
#include "ranking/profit_page.h"

namespace roomdesk::fuzz {

// A page count other than 0 comes from a pager: both its markers stand in the page.
inline void CheckPageCount(std::string_view page) {
    if (PageCountOf(page) == 0) return;
    FUZZ_CHECK(page.find(kPageCountStart) != std::string_view::npos &&
               page.find(kPageCountEnd) != std::string_view::npos);
}

}  // namespace roomdesk::fuzz
