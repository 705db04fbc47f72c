/*
 * Does the text work of a request: it narrows the method number to a known verb and takes the user
 * agent from the caller's extra headers. It builds the header text that goes out, and packs a
 * proxy into the "http=" form and reads it back. ProxyForUrl undoes ProxyText for the same URL and
 * gives the proxy back as given.
 */
#include "web/request_headers.h"

#include "web/url_parts.h"

namespace roomdesk {

namespace {

constexpr std::string_view kCrLf = "\r\n";
constexpr std::string_view kHttpOnlyPrefix = "http=";

// Appends `line` to the header text unless the text already holds `name`.
void AddUnlessNamed(Text& headers, std::string_view name, std::string_view line) {
    // The name is looked for anywhere in the text, not only at line starts. The CR LF goes only
    // between lines, so the text never starts with one.
    if (FindText(headers, name) != -1) return;
    if (!headers.empty()) headers += kCrLf;
    headers += line;
}

}  // namespace

HttpMethod EffectiveMethod(int method) {
    switch (method) {
        case kPost:
            return kPost;
        case kHead:
            return kHead;
        // Any other number, 7 say, is sent as a GET.
        default:
            return kGet;
    }
}

std::string_view MethodVerb(HttpMethod method) {
    switch (method) {
        case kPost:
            return "POST";
        case kHead:
            return "HEAD";
        case kGet:
            break;
    }
    return "GET";
}

Text UserAgentFrom(std::string_view extraHeaders) {
    if (FindText(extraHeaders, "User-Agent:", std::nullopt, true) == -1) {
        return Text(kDefaultUserAgent);
    }
    Text agent = TrimText(TextBetween(extraHeaders, "User-Agent:", kCrLf));
    if (agent.empty()) agent = TextAfterColon(extraHeaders);
    return agent;
}

Text BuildHeaderText(std::string_view extraHeaders, std::string_view url,
                     const std::optional<Text>& cookies) {
    Text headers(extraHeaders);
    AddUnlessNamed(headers, "Accept:", "Accept: */*");
    AddUnlessNamed(headers, "Referer:", "Referer: " + UrlWithoutCredentials(url));
    AddUnlessNamed(headers, "Accept-Language:", "Accept-Language: zh-cn");
    AddUnlessNamed(headers, "Content-Type:", "Content-Type: application/x-www-form-urlencoded");
    // The text is never empty here, since it holds an Accept: name at least. This line is added
    // even when the caller's text already names a Cookie.
    if (cookies && !cookies->empty()) {
        headers += kCrLf;
        headers += "Cookie: ";
        headers += *cookies;
    }
    return headers;
}

Text ProxyText(std::string_view url, std::string_view proxy) {
    if (proxy.empty() || IsHttpsUrl(url)) return Text(proxy);
    return Text(kHttpOnlyPrefix) + Text(proxy);
}

Text ProxyForUrl(std::string_view proxyText, std::string_view url) {
    if (!proxyText.starts_with(kHttpOnlyPrefix)) return Text(proxyText);
    if (IsHttpsUrl(url)) return {};
    return Text(proxyText.substr(kHttpOnlyPrefix.size()));
}

}  // namespace roomdesk
