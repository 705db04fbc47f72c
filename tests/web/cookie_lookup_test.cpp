// Finding one cookie among the cookie store's lines, as the store would send it.
#include "web/cookie_lookup.h"

#include <gtest/gtest.h>

#include <string>

namespace roomdesk {
namespace {

// One line of the store's export; `expires` in seconds since 1970, 0 for the session's end.
std::string Line(const std::string& domain, const char* tail, const std::string& path,
                 const char* secure, const std::string& name, const std::string& value,
                 const char* expires = "0") {
    // Fields go in the order domain, tail, path, secure, expiry, name, value, each followed by a
    // tab; the expiry comes fifth although it is the last parameter.
    return domain + "\t" + tail + "\t" + path + "\t" + secure + "\t" + expires + "\t" + name +
           "\t" + value + "\n";
}

// A leading dot with TRUE in the tail column matches the host. A host that only ends alike does
// not match, and neither does a parent domain marked FALSE. A #HttpOnly_ prefix on the domain is
// read past.
TEST(CookieLookupTest, FindsTheCookieOfThatExactNameTheStoreWouldSend) {
    // Plain http, so secure-only cookies are withheld. The path /room/my/add_admin is matched by
    // /room/my but not by /room/m or /member.
    const std::string url = "http://site.test:8080/room/my/add_admin";
    const struct {
        const char* what;
        std::string lines;
        const char* value;
    } cases[] = {
        {"the cookie alone", Line("site.test", "FALSE", "/", "FALSE", "ccn", "abc"), "abc"},
        {"among look-alikes",
         Line("site.test", "FALSE", "/", "FALSE", "xccn", "zzz") +
             Line("site.test", "FALSE", "/", "FALSE", "CCN", "up") +
             Line("site.test", "FALSE", "/", "FALSE", "ccn", "abc") +
             Line("site.test", "FALSE", "/", "FALSE", "ccnx", "x"),
         "abc"},
        {"an http-only cookie", Line("#HttpOnly_site.test", "FALSE", "/", "FALSE", "ccn", "h"),
         "h"},
        {"a domain cookie", Line(".site.test", "TRUE", "/", "FALSE", "ccn", "d"), "d"},
        {"another host's", Line("other.test", "FALSE", "/", "FALSE", "ccn", "o"), ""},
        {"a host that only ends alike", Line("ite.test", "TRUE", "/", "FALSE", "ccn", "o"), ""},
        {"a parent domain without the tail match", Line("test", "FALSE", "/", "FALSE", "ccn", "o"),
         ""},
        {"another path", Line("site.test", "FALSE", "/member", "FALSE", "ccn", "p"), ""},
        {"a path that only starts alike",
         Line("site.test", "FALSE", "/room/m", "FALSE", "ccn", "p"), ""},
        {"the longest path wins",
         Line("site.test", "FALSE", "/room/my", "FALSE", "ccn", "deep") +
             Line("site.test", "FALSE", "/", "FALSE", "ccn", "root"),
         "deep"},
        {"secure only, over http", Line("site.test", "FALSE", "/", "TRUE", "ccn", "s"), ""},
        {"an empty value", Line("site.test", "FALSE", "/", "FALSE", "ccn", ""), ""},
        {"a value with an equals sign", Line("site.test", "FALSE", "/", "FALSE", "ccn", "a=b"),
         "a=b"},
        // The store lists a cookie past its expiry until something clears it out, yet never
        // sends it.
        {"an expired cookie", Line("site.test", "FALSE", "/", "FALSE", "ccn", "old", "1"), ""},
        {"an expired deeper cookie gives way",
         Line("site.test", "FALSE", "/room/my", "FALSE", "ccn", "old", "1") +
             Line("site.test", "FALSE", "/", "FALSE", "ccn", "root"),
         "root"},
        {"a cookie that expires in 2100",
         Line("site.test", "FALSE", "/", "FALSE", "ccn", "new", "4102444800"), "new"},
        {"a torn line", "site.test\tFALSE\t/\tFALSE\t0\tccn\n", ""},
        {"an empty store", "", ""},
    };
    for (const auto& c : cases) {
        // CookieIn returns the value of the cookie whose name matches exactly, case included, and
        // that would be sent to the URL. Among unexpired matches the deepest path wins. No match,
        // a torn line or an empty store gives an empty text.
        EXPECT_EQ(CookieIn(c.lines, url, "ccn"), c.value) << c.what;
    }
}

}  // namespace
}  // namespace roomdesk
