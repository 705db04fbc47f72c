// The pager of the paged lists: its count, the cut of an absurd count, and the end texts.
#include "pager/pager.h"

#include <gtest/gtest.h>

#include <climits>

#include "text/encoding.h"

namespace roomdesk {
namespace {

// Converts a UTF-8 literal into the Text encoding the pager works in, so the cases below can be
// written in UTF-8.
Text A(std::string_view utf8) { return Utf8ToAnsi(utf8); }

TEST(PagerTest, PageCountStandsBetweenThePagersMarkers) {
    struct Case {
        const char* pageUtf8;
        int count;
    };
    // The number counts only when one blank stands on each side of it between the markers, and
    // only the first pager on the page is read, so the second case gives 12 and not 5. A number
    // too large for int saturates at INT_MAX, and text that is no number, or a page with no
    // markers, gives 0.
    const Case cases[] = {
        {"<span>共 3 页</span>", 3},
        {"<span>共 12 页</span> ... <span>共 5 页</span>", 12},
        {"<span>共12页</span>", 0},
        {"<span>共 3页</span>", 0},
        {"<span>共 x 页</span>", 0},
        {"<span>共 99999999999 页</span>", INT_MAX},
        {"no pager", 0},
        {"", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pageUtf8);
        EXPECT_EQ(PageCountOf(A(c.pageUtf8)), c.count);
    }
}

TEST(PagerTest, AnAbsurdCountIsCutAndANegativeOneReadsNothing) {
    struct Case {
        int claimed;
        int read;
    };
    // The claimed count is kept as given while read is cut to kMaxPageCount, so a claim of INT_MAX
    // reads kMaxPageCount pages and can still be named in the end text. A negative claim reads 0.
    const Case cases[] = {{0, 0},
                          {3, 3},
                          {kMaxPageCount, kMaxPageCount},
                          {kMaxPageCount + 1, kMaxPageCount},
                          {INT_MAX, kMaxPageCount},
                          {-7, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.claimed);
        const PagesRead pages = PagesToRead(c.claimed);
        EXPECT_EQ(pages.claimed, c.claimed);
        EXPECT_EQ(pages.read, c.read);
        EXPECT_EQ(pages.failed, 0);
    }
}

TEST(PagerTest, PagesInFlightComeFromTheSettingWithinBounds) {
    struct Case {
        const char* setting;
        // An empty, zero, negative or non-numeric setting falls back to kDefaultPagesInFlight, and
        // one above the bound, such as 99, is lowered to kMaxPagesInFlight.
        int inFlight;
    } const cases[] = {{"", kDefaultPagesInFlight},
                       {"1", 1},
                       {"8", 8},
                       {"0", kDefaultPagesInFlight},
                       {"-3", kDefaultPagesInFlight},
                       {"abc", kDefaultPagesInFlight},
                       {"99", kMaxPagesInFlight}};
    for (const Case& c : cases) {
        EXPECT_EQ(PagesInFlightOf(c.setting), c.inFlight) << c.setting;
    }
}

TEST(PagerTest, TheEndTextSaysWhatIsMissing) {
    struct Case {
        const char* what;
        PagesRead pages;
        const char* textUtf8;
    };
    // With nothing failed and nothing cut, including an empty PagesRead, the whole first text
    // comes back. Otherwise the stem is followed by the failure clause, the cut clause, or both in
    // that order.
    const Case cases[] = {
        {"nothing missing",
         {.claimed = 3, .read = 3, .failed = 0, .firstFailure = {}},
         "更新完毕！"},
        {"no page at all", PagesRead{}, "更新完毕！"},
        {"a page failed",
         {.claimed = 3, .read = 3, .failed = 1, .firstFailure = A("网站出错（HTTP 500）")},
         "更新完毕，但有1页读取失败：网站出错（HTTP 500）"},
        {"the count was cut",
         {.claimed = 99999999, .read = 5000, .failed = 0, .firstFailure = {}},
         "更新完毕，但网站称有99999999页，只读取了前5000页"},
        {"both",
         {.claimed = 6000, .read = 5000, .failed = 2, .firstFailure = A("x")},
         "更新完毕，但有2页读取失败：x；网站称有6000页，只读取了前5000页"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The two texts are passed as UTF-8 literals, while the expected result is compared after
        // conversion.
        EXPECT_EQ(PagesReadText("更新完毕！", "更新完毕", c.pages), A(c.textUtf8));
    }
}

}  // namespace
}  // namespace roomdesk
