// RegexObject with the two patterns that read the site's pages, the gift row and the roster row,
// over any page: every match and group read in range lies where its first index says, and reads
// out of range give nothing.
#include "text/regex_object.h"

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "admin/roster_check.h"
#include "fuzz_check.h"
#include "ranking/rank_period.h"
#include "text/encoding.h"

namespace {

using roomdesk::Text;

// True when `part` can have been read at byte offset `at` of the page: the offset lies in the
// page, and on a well-formed page the bytes there are those of `part` (on a malformed one, a
// malformed byte reads back as U+FFFD, so the texts differ).
bool StandsAt(std::string_view page, int at, const Text& part, bool wellFormed) {
    if (at < 0 || static_cast<std::size_t>(at) > page.size()) return false;
    return !wellFormed || page.substr(static_cast<std::size_t>(at), part.size()) == part;
}

void Check(std::string_view pattern, int groups, std::string_view page, bool wellFormed) {
    roomdesk::RegexObject regex;
    FUZZ_CHECK(regex.Create(pattern, page));
    const int matches = regex.MatchCount();
    FUZZ_CHECK(matches >= 0);
    FUZZ_CHECK(regex.SubMatchCount() == (matches > 0 ? groups : 0));
    int previous = -1;
    for (int match = 1; match <= matches; ++match) {
        int first = -2;
        const Text text = regex.MatchText(match, &first);
        // Matches never overlap, and none of these patterns matches the empty text.
        FUZZ_CHECK(first > previous && !text.empty());
        FUZZ_CHECK(StandsAt(page, first, text, wellFormed));
        previous = first;
        for (int group = 1; group <= groups; ++group) {
            int at = -2;
            const Text part = regex.SubMatchText(match, group, &at);
            FUZZ_CHECK(at >= first && StandsAt(page, at, part, wellFormed));
        }
        int outside = 0;
        FUZZ_CHECK(regex.SubMatchText(match, groups + 1, &outside).empty() && outside == -1);
    }
    for (const int match : {0, matches + 1}) {
        int outside = 0;
        FUZZ_CHECK(regex.MatchText(match, &outside).empty() && outside == -1);
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view page(reinterpret_cast<const char*>(data), size);
    if (page.find('\0') != std::string_view::npos) return 0;  // a Text holds none
    // Texts are read back with Utf16ToAnsi, which composes a letter and its combining mark.
    const bool wellFormed = roomdesk::fuzz::IsWellFormedText(page) &&
                            roomdesk::Utf16ToAnsi(roomdesk::AnsiToUtf16(page)) == page;
    Check(roomdesk::kGiftRowPattern, 1, page, wellFormed);
    Check(roomdesk::kAdminRowPattern, 3, page, wellFormed);
    return 0;
}
