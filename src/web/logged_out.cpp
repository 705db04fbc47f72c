#include "web/logged_out.h"

#include <algorithm>
#include <cctype>

#include "web/redirect_policy.h"

namespace roomdesk {

namespace {

// The value of the response's Location header (name in any letter case), empty when none.
std::string_view LocationOf(std::string_view rawHeaders) {
    constexpr std::string_view kName = "location:";
    std::size_t start = 0;
    while (start < rawHeaders.size()) {
        std::size_t end = rawHeaders.find("\r\n", start);
        if (end == std::string_view::npos) end = rawHeaders.size();
        const std::string_view line = rawHeaders.substr(start, end - start);
        start = end + 2;
        if (line.size() < kName.size()) continue;
        const bool named = std::equal(kName.begin(), kName.end(), line.begin(), [](char a, char b) {
            return a == std::tolower(static_cast<unsigned char>(b));
        });
        if (!named) continue;
        std::string_view value = line.substr(kName.size());
        while (!value.empty() && (value.front() == ' ' || value.front() == '\t')) {
            value.remove_prefix(1);
        }
        return value;
    }
    return {};
}

// Whether `location` leads to the login page: its path, after any scheme and host, is the login
// path itself, perhaps with a query or a fragment. A path that merely holds the login path (in
// its query, or as the start of a longer name) leads elsewhere.
bool LeadsToLoginPage(std::string_view location) {
    if (const std::size_t scheme = location.find("://"); scheme != std::string_view::npos) {
        const std::size_t path = location.find('/', scheme + 3);
        location = path == std::string_view::npos ? std::string_view() : location.substr(path);
    }
    if (!location.starts_with(kLoginPathMarker)) return false;
    const std::string_view rest = location.substr(kLoginPathMarker.size());
    return rest.empty() || rest.front() == '?' || rest.front() == '#';
}

bool IsLoginPage(std::string_view body) {
    return body.find(kLoginFormMarker) != std::string_view::npos &&
           body.find(kPasswordFieldMarker) != std::string_view::npos &&
           body.find(kTableCellMarker) == std::string_view::npos;
}

}  // namespace

bool LoggedOutAnswer(const WebResponse& response) {
    if (!response.Answered()) return false;
    const int status = *response.httpStatus;
    if (status == 401 || status == 403) return true;
    if (IsRedirectStatus(status)) {
        return LeadsToLoginPage(LocationOf(response.rawHeaders));
    }
    return status == 200 && IsLoginPage(response.body);
}

}  // namespace roomdesk
