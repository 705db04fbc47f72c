// Text from the site (a viewer's nickname, a reply quoted in a message) shown on a terminal:
// a control character in it would drive the terminal (colours, the window title, the cursor, a
// bell) instead of being seen, so each is shown as an escape.
#pragma once

#include <string>
#include <string_view>

namespace roomdesk::cli {

// `utf8` with every control character escaped: ESC as "\e", any other C0 character and DEL as
// "\x" and two hex digits ("\x07" for BEL, "\x08" for backspace), a C1 character (U+0080 to
// U+009F) as "\u" and four hex digits ("\u009b"), and so a direction embedding, override or
// isolate (U+202A to U+202E, U+2066 to U+2069), which would reorder the rest of the line. The
// characters in `keep` (for example a line break) stay as they are. Everything else, bytes that are
// not UTF-8 included, is kept.
std::string EscapeControls(std::string_view utf8, std::string_view keep = {});

}  // namespace roomdesk::cli
