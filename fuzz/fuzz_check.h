// What the fuzz targets check beyond the sanitizers: an invariant that, when broken, ends the run
// with a message (libFuzzer then keeps the input as a crash artifact).
#pragma once

#include <cstdio>
#include <cstdlib>
#include <string_view>

#include "text/encoding.h"
#include "text/text_ops.h"

#define FUZZ_CHECK(condition)                                                     \
    do {                                                                          \
        if (!(condition)) roomdesk::fuzz::Broken(#condition, __FILE__, __LINE__); \
    } while (false)

namespace roomdesk::fuzz {

[[noreturn]] inline void Broken(const char* what, const char* file, int line) {
    std::fprintf(stderr, "broken invariant at %s:%d: %s\n", file, line, what);
    std::abort();
}

// True when `text` is well-formed in the system code page: it comes back byte for byte from its
// UTF-16 form.
inline bool IsWellFormedText(std::string_view text) {
    return Utf16ToMultiByte(AnsiToUtf16(text), CodePage::Ansi) == text;
}

// How many times `part` (not empty) stands in `text` on its character walk, without overlap.
inline int Occurrences(std::string_view text, std::string_view part, bool ignoreCase) {
    int count = 0;
    for (int at = FindText(text, part, 1, ignoreCase); at != -1;
         at = FindText(text, part, at + static_cast<int>(part.size()), ignoreCase)) {
        ++count;
    }
    return count;
}

}  // namespace roomdesk::fuzz
