// Texts at the Win32 boundary: the window's controls take and give UTF-16, everything else of the
// program holds Text in the system code page (toolkit/controls.h). These are the only places
// where the two meet.
#pragma once

#include <string>
#include <string_view>

#include "text/text_ops.h"

namespace roomdesk {

std::wstring ToWide(const Text& text);
Text FromWide(std::wstring_view wide);
// The layout's UTF-8 texts (names, captions, headers).
std::wstring Utf8ToWide(std::string_view utf8);
std::string WideToUtf8(std::wstring_view wide);

}  // namespace roomdesk
