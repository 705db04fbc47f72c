// The response side of the web request that is plain text work: the header
// text handed back and the cookies read from it.
#pragma once

#include <string_view>

#include "text/text_ops.h"

namespace roomdesk {

// `rawHeaders` with "Set-Cookie" in any letter case spelled "Set-Cookie".
Text SpellSetCookie(std::string_view rawHeaders);

// The cookies that a header text (spelled by SpellSetCookie) sets: the
// name=value part of each line that holds "Set-Cookie", in the order of the
// lines, joined by "; "; empty when there is none. Lines end at each CR LF and
// a name=value part at the first ";", byte for byte: neither is ever a byte of
// a GB18030 character, and a header value may hold bytes that are no GB18030
// text (raw UTF-8), whose character walk would take the CR or the ";" after a
// lone lead byte as its trail and read on into the next line or the attributes.
Text CookiesSetBy(std::string_view rawHeaders);

// The charset that the last Content-Type line of a header text names ("text/html;
// charset=GBK" gives "gbk"), lower-cased and unquoted; empty when none names one.
Text ResponseCharset(std::string_view rawHeaders);

}  // namespace roomdesk
