// A roster page read end to end, as a roster check reads it: the body as UTF-8 text, its page
// count and its administrator rows. Each row holds uid, nickname and date, well-formed.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "admin/roster_check.h"
#include "fuzz_check.h"
#include "page_check.h"
#include "text/encoding.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view body(reinterpret_cast<const char*>(data), size);
    const roomdesk::Text page = roomdesk::Utf8ToAnsi(roomdesk::BytesToText(body));
    FUZZ_CHECK(roomdesk::fuzz::IsWellFormedText(page));
    roomdesk::fuzz::CheckPageCount(page);
    const auto rows = roomdesk::AdminRowsOf(page);
    FUZZ_CHECK(static_cast<int>(rows.size()) <=
               roomdesk::fuzz::Occurrences(page, "<td><a href=\"/room/my/del_admin/", true));
    for (const auto& row : rows) {
        FUZZ_CHECK(row.size() == 3);
        for (const roomdesk::Text& cell : row) {
            FUZZ_CHECK(roomdesk::fuzz::IsWellFormedText(cell));
        }
    }
    return 0;
}
