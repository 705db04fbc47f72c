/*
 * Reads the cookies and the charset out of a raw response header text. SpellSetCookie puts the
 * header name into one letter case first, so that CookiesSetBy, which looks for that exact
 * spelling, finds every Set-Cookie line. ResponseCharset lower-cases each line itself and needs no
 * such step.
 */
#include "web/response_headers.h"

namespace roomdesk {

namespace {

constexpr std::string_view kSetCookie = "Set-Cookie";
constexpr std::string_view kSetCookieName = "Set-Cookie:";
constexpr std::string_view kLineBreak = "\r\n";

// The name=value part of a line that holds "Set-Cookie", untrimmed: from the header name to the
// first ";" after it, or the line without the header name when the line holds no ";".
Text CookieItem(std::string_view line) {
    // A line without attributes is taken whole, less the header name.
    if (line.find(';') == std::string_view::npos) {
        return ReplaceText(line, kSetCookieName, "", false);
    }
    const int name = FindText(line, kSetCookieName);
    if (name == -1) return {};
    // The value starts just past "Set-Cookie:", and its end is the first ";" from there.
    const std::size_t value = static_cast<std::size_t>(name) - 1 + kSetCookieName.size();
    const std::size_t semicolon = line.find(';', value);
    if (semicolon == std::string_view::npos) return {};
    return Text(line.substr(value, semicolon - value));
}

}  // namespace

Text SpellSetCookie(std::string_view rawHeaders) {
    return ReplaceText(rawHeaders, kSetCookie, kSetCookie, false);
}

Text CookiesSetBy(std::string_view rawHeaders) {
    Text cookies;
    for (std::string_view rest = rawHeaders; !rest.empty();) {
        const std::size_t end = rest.find(kLineBreak);
        const std::string_view line = rest.substr(0, end);
        rest = end == std::string_view::npos ? std::string_view()
                                             : rest.substr(end + kLineBreak.size());
        if (FindText(line, kSetCookie) == -1) continue;
        cookies += TrimText(CookieItem(line));
        cookies += "; ";
    }
    // Every item is followed by "; ", and the last two bytes are cut. "Set-Cookie: a=1; Path=/"
    // and "Set-Cookie: b=2" build "a=1; b=2; ", which becomes "a=1; b=2".
    return LeftText(cookies, TextLength(cookies) - 2);
}

Text ResponseCharset(std::string_view rawHeaders) {
    Text charset;
    for (const Text& line : SplitText(rawHeaders, "\r\n")) {
        const Text lowered = ToLower(line);
        if (!lowered.starts_with("content-type:")) continue;
        // Each Content-Type line starts over, so a later one without a charset clears one named
        // earlier.
        charset.clear();
        const std::size_t at = lowered.find("charset=");
        if (at == Text::npos) continue;
        // 8 is the length of "charset=". 'charset="GBK"; x' gives '"gbk"; x', which is cut at ';',
        // then trimmed and unquoted to 'gbk'.
        Text value = lowered.substr(at + 8);
        value = TrimText(value.substr(0, value.find(';')));
        if (value.size() >= 2 && value.front() == '"' && value.back() == '"') {
            value = value.substr(1, value.size() - 2);
        }
        charset = value;
    }
    return charset;
}

}  // namespace roomdesk
