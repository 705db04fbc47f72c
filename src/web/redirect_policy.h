// Which redirects a request may follow: a form never leaves the site it was meant for, and no
// request steps down from an encrypted connection to a plain one.
#pragma once

#include <string_view>

#include "text/text_ops.h"
#include "web/request_headers.h"

namespace roomdesk {

// Whether an answer of `status` sends the request on to its Location: 301, 302, 303, 307 and 308.
// Any other status, a 304 or a 300 among them, is the answer itself, whatever it names.
bool IsRedirectStatus(int status);

enum class RedirectVerdict {
    kFollow,
    kOtherOrigin,  // a request with a body sent to another scheme, host or port
    kDownToHttp,   // from an https URL to an http one
};

// The verdict on following a redirect from `from` to `to` (both absolute URLs) with a request
// of `method`. A GET may go to another origin as long as it keeps https; a POST or a HEAD with a
// body stays on its origin. A URL that cannot be read is another origin.
RedirectVerdict JudgeRedirect(std::string_view from, std::string_view to, HttpMethod method,
                              bool hasBody);

// `location`, as a redirect gives it (absolute, or relative to `base`), as an absolute URL;
// empty when it cannot be read.
Text ResolveLocation(std::string_view base, std::string_view location);

}  // namespace roomdesk
