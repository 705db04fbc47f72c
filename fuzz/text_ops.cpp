// The Text operations that take markers and positions, with texts, markers and positions from the
// input. A found position lies on a character of the walk from the start position, the pattern
// stands there, and no character before it starts the pattern; what a cut gives is a part of the
// text where the operation says (AddressSanitizer sees any read past the end).
#include "text/text_ops.h"

#include <fuzzer/FuzzedDataProvider.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "fuzz_check.h"

namespace {

using roomdesk::Text;

bool SameFolded(std::string_view a, std::string_view b, bool ignoreCase) {
    if (a.size() != b.size()) return false;
    for (std::size_t k = 0; k < a.size(); ++k) {
        char x = a[k], y = b[k];
        if (ignoreCase) {
            if (x >= 'A' && x <= 'Z') x = static_cast<char>(x | 0x20);
            if (y >= 'A' && y <= 'Z') y = static_cast<char>(y | 0x20);
        }
        if (x != y) return false;
    }
    return true;
}

// The offsets of the characters of a walk that starts at `from`: a byte of 0x80 or above starts
// a two-byte character.
std::vector<std::size_t> Walk(std::string_view text, std::size_t from) {
    std::vector<std::size_t> starts;
    for (std::size_t i = from; i < text.size();
         i += static_cast<unsigned char>(text[i]) >= 0x80 ? 2 : 1) {
        starts.push_back(i);
    }
    return starts;
}

// The position (from 1) of the first character of the walk from `from` that starts `pattern`
// ending at or before `end`, or of the last one when `last`; -1 when there is none.
int Expected(std::string_view text, std::string_view pattern, std::size_t from, std::size_t end,
             bool ignoreCase, bool last) {
    int found = -1;
    for (const std::size_t i : Walk(text, from)) {
        if (i + pattern.size() > end) break;
        if (SameFolded(text.substr(i, pattern.size()), pattern, ignoreCase)) {
            found = static_cast<int>(i) + 1;
            if (!last) break;
        }
    }
    return found;
}

std::optional<int> MaybeStart(FuzzedDataProvider& input, std::size_t textSize) {
    if (!input.ConsumeBool()) return std::nullopt;
    return input.ConsumeIntegralInRange<int>(-2, static_cast<int>(textSize) + 2);
}

bool Contains(std::string_view text, std::string_view part) {
    return text.find(part) != std::string_view::npos;
}

void CheckSearches(std::string_view text, std::string_view pattern, std::optional<int> start,
                   bool ignoreCase) {
    const std::size_t n = text.size();
    if (pattern.empty()) return;  // the empty pattern has fixed answers, which the unit tests show
    const std::size_t from = start && *start > 1 ? static_cast<std::size_t>(*start) - 1 : 0;
    FUZZ_CHECK(roomdesk::FindText(text, pattern, start, ignoreCase) ==
               (from < n ? Expected(text, pattern, from, n, ignoreCase, false) : -1));

    std::size_t limit = n;
    if (start) limit = *start < 1 ? 0 : std::min(n, static_cast<std::size_t>(*start) - 1);
    FUZZ_CHECK(roomdesk::FindTextReverse(text, pattern, start, ignoreCase) ==
               Expected(text, pattern, 0, limit, ignoreCase, true));
}

void CheckCuts(std::string_view text, std::string_view marker, std::string_view endMarker,
               std::optional<int> start, bool ignoreCase, int count) {
    const Text between = roomdesk::TextBetween(text, marker, endMarker, start, ignoreCase);
    FUZZ_CHECK(Contains(text, between));
    const bool plainMarkers = !marker.empty() && !endMarker.empty() &&
                              !Contains(marker, roomdesk::kQuoteToken) &&
                              !Contains(endMarker, roomdesk::kQuoteToken);
    if (plainMarkers && !ignoreCase && !between.empty()) {
        FUZZ_CHECK(Contains(text, Text(marker) + between + Text(endMarker)));
    }
    const Text left = roomdesk::TextLeftOf(text, marker, start, ignoreCase);
    FUZZ_CHECK(text.starts_with(left));
    const Text right = roomdesk::TextRightOfLast(text, marker, start, ignoreCase);
    FUZZ_CHECK(text.ends_with(right));
    const int position = start.value_or(1);
    const Text mid = roomdesk::MidText(text, position, count);
    if (position >= 1 && static_cast<std::size_t>(position) <= text.size() && count > 0) {
        FUZZ_CHECK(mid == text.substr(static_cast<std::size_t>(position) - 1,
                                      static_cast<std::size_t>(count)));
    } else {
        FUZZ_CHECK(mid.empty());
    }
}

// How many replacements ReplaceText makes: matches of the walk from the start, each search
// going on right after the match before.
long long ExpectedReplacements(std::string_view text, std::string_view old, std::size_t from,
                               bool ignoreCase, std::optional<int> count) {
    long long made = 0;
    while (!count || *count < 0 || made < *count) {
        const int found = Expected(text, old, from, text.size(), ignoreCase, false);
        if (found < 0) break;
        ++made;
        from = static_cast<std::size_t>(found) - 1 + old.size();
    }
    return made;
}

void CheckReplace(std::string_view text, std::string_view old, std::string_view replacement,
                  std::optional<int> start, std::optional<int> count, bool caseSensitive) {
    const roomdesk::ReplaceLimits limits{start, count};
    const Text replaced = roomdesk::ReplaceText(text, old, replacement, caseSensitive, limits);
    // Replacing a pattern by itself changes nothing.
    FUZZ_CHECK(roomdesk::ReplaceText(text, old, old, true, limits) == text);
    if (old.empty() || old.size() == replacement.size()) return;
    // The number of replacements follows from the length.
    const std::size_t from = start && *start > 1 ? static_cast<std::size_t>(*start) - 1 : 0;
    const long long made = ExpectedReplacements(text, old, from, !caseSensitive, count);
    const long long step =
        static_cast<long long>(replacement.size()) - static_cast<long long>(old.size());
    FUZZ_CHECK(static_cast<long long>(replaced.size()) ==
               static_cast<long long>(text.size()) + made * step);
    if (made == 0) FUZZ_CHECK(replaced == text);
}

void CheckSplit(std::string_view text, std::string_view delimiter, std::optional<int> maxCount) {
    const std::vector<Text> parts = roomdesk::SplitText(text, delimiter, maxCount);
    if (maxCount) FUZZ_CHECK(static_cast<int>(parts.size()) <= std::max(*maxCount, 0));
    if (delimiter.empty()) return;
    Text joined;
    for (std::size_t k = 0; k < parts.size(); ++k) {
        if (k > 0) joined += delimiter;
        joined += parts[k];
        // Each part starts on a character of the text's walk, so it walks alike.
        FUZZ_CHECK(roomdesk::FindText(parts[k], delimiter) == -1);
    }
    FUZZ_CHECK(text.starts_with(joined));
    if (!maxCount) {
        // Only a delimiter at the very end is lost: it ends the last part and starts none.
        FUZZ_CHECK(joined == text || joined + Text(delimiter) == text);
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    FuzzedDataProvider input(data, size);
    const std::string text = input.ConsumeRandomLengthString();
    const std::string pattern = input.ConsumeRandomLengthString();
    const std::string other = input.ConsumeRandomLengthString();
    const bool ignoreCase = input.ConsumeBool();
    const std::optional<int> start = MaybeStart(input, text.size());
    const int count = input.ConsumeIntegralInRange<int>(-2, static_cast<int>(text.size()) + 2);
    const std::optional<int> limit = input.ConsumeBool() ? std::optional<int>(count) : std::nullopt;

    CheckSearches(text, pattern, start, ignoreCase);
    CheckCuts(text, pattern, other, start, ignoreCase, count);
    CheckReplace(text, pattern, other, start, limit, !ignoreCase);
    CheckSplit(text, pattern, limit);
    return 0;
}
