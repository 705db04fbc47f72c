// Telling the site's answer to a client that is not logged in from the pages it answers a
// logged-in owner with, the pages without a row above all.
#include "web/logged_out.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "site/site_pages.h"

namespace roomdesk {
namespace {

// Builds a response whose raw head is "HTTP/1.1 <status> X", then the given header lines, then the
// blank line. For example, Answer(302, {}, "Location: /a\r\n") gives "HTTP/1.1 302 X\r\nLocation:
// /a\r\n\r\n". Each header line passed in must end in CR LF itself.
WebResponse Answer(int status, std::string body, const std::string& headers = {}) {
    WebResponse response;
    response.httpStatus = status;
    response.body = std::move(body);
    response.rawHeaders = "HTTP/1.1 " + std::to_string(status) + " X\r\n" + headers + "\r\n";
    return response;
}

// Only three forms count as logged out: the login page under 200 or 403, a bare 401, and a 3xx
// whose Location path is exactly /member/login. A query or fragment on that Location is allowed,
// and the header name may be in any letter case. Look-alike paths, the login path inside a query,
// a 500, and pages whose rows also link the login form do not count.
TEST(LoggedOutAnswerTest, KnowsTheThreeFormsAndNothingElse) {
    const std::string loginPage = site::LoginPage();
    // The profit page for a single day with no rows. Like the empty roster, it must not be
    // mistaken for the login page just because it has no data.
    const std::string emptyWeek =
        site::ProfitPage({}, 0, {.time1 = "2024-05-15", .time2 = "2024-05-15", .seltype = 2});
    const std::string emptyRoster = site::RosterPage({}, 1);
    // With no status at all, a dropped exchange is no answer, so it cannot count as logged out.
    WebResponse dropped;
    dropped.failureKind = WebFailure::kDropped;
    // The 401 head arrived but the exchange was then cut off. Unlike the complete 401 case, this
    // one must not count as logged out.
    WebResponse droppedAfterHead = Answer(401, {});
    droppedAfterHead.failureKind = WebFailure::kDropped;

    struct Case {
        const char* what;
        WebResponse response;
        bool loggedOut;
    } const cases[] = {
        {"the login page", Answer(200, loginPage), true},
        {"401", Answer(401, "denied"), true},
        {"403 with the login page", Answer(403, loginPage), true},
        {"a redirect to the login page", Answer(302, {}, "Location: /member/login\r\n"), true},
        {"a redirect to it, absolute, header in other letters",
         Answer(303, {}, "LOCATION: http://example.com/member/login?from=x\r\n"), true},
        {"a redirect elsewhere", Answer(302, {}, "Location: /room/my/\r\n"), false},
        {"a redirect elsewhere naming the login path in its query",
         Answer(302, {}, "Location: /room/my/?back=/member/login\r\n"), false},
        {"a redirect to a look-alike path", Answer(302, {}, "Location: /member/loginhelp\r\n"),
         false},
        {"a redirect to the login page with a fragment",
         Answer(307, {}, "Location: https://example.com/member/login#top\r\n"), true},
        {"a redirect without a Location", Answer(302, {}), false},
        {"an empty week", Answer(200, emptyWeek), false},
        {"a roster without an administrator", Answer(200, emptyRoster), false},
        {"an empty body (a grant's yes)", Answer(200, {}), false},
        {"a page with rows that also links the login form",
         Answer(200, emptyRoster + loginPage + "<td>x</td>"), false},
        {"the login form without a password field",
         Answer(200, "<form action=\"/member/login/ajax\"></form>"), false},
        {"a server error", Answer(500, loginPage), false},
        {"no answer", dropped, false},
        {"an answer cut off", droppedAfterHead, false},
    };
    // SCOPED_TRACE adds the case's description to any failure, because the responses themselves
    // are too long to read in the output.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(LoggedOutAnswer(c.response), c.loggedOut);
    }
}

}  // namespace
}  // namespace roomdesk
