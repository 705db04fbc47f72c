/*
 * Builds the site's HTML as plain strings with CRLF line ends, joining shared head, navigation and
 * footer pieces around each page's own table or form. ProfitPage and RosterPage take the rows of
 * one page, worked out by PageCount and PageSlice, and end with a pager. GiftRowsPage writes a
 * large synthetic table into one pre-sized string. Viewer and administrator fields and the echoed
 * query dates go through EscapeHtml before they enter the markup.
 */
#include "site/site_pages.h"

#include <algorithm>
#include <cstdio>
#include <string_view>

#include "site/site_codec.h"

namespace roomdesk::site {

namespace {

const char* const kCrLf = "\r\n";

std::string Head(const std::string& title) {
    return std::string("<!DOCTYPE html>\r\n<html>\r\n<head>\r\n<meta charset=\"utf-8\">\r\n") +
           "<title>" + title + "</title>\r\n" +
           "<link rel=\"stylesheet\" href=\"/static/css/room.css\">\r\n</head>\r\n<body>\r\n";
}

std::string Navigation() {
    return "<div class=\"nav\">\r\n"
           "  <a href=\"/room/my/\">我的房间</a>\r\n"
           "  <a href=\"/room/my/profit\">收益明细</a>\r\n"
           "  <a href=\"/room/my/room_admin?page=1\">房管管理</a>\r\n"
           "</div>\r\n";
}

const char* const kTail =
    "<div class=\"footer\">Copyright &copy; 直播站</div>\r\n</body>\r\n</html>\r\n";

// Maps a gift's amount to its display name; any amount not listed gets the generic name of the
// default branch.
const char* GiftName(int amount) {
    switch (amount) {
        case 1:
            return "荧光棒";
        case 10:
            return "鲜花";
        case 50:
            return "掌声";
        case 100:
            return "游艇";
        case 200:
            return "跑车";
        case 1000:
            return "火箭";
        default:
            return "礼物";
    }
}

// "共 N 页" with links to the first, previous, next and last page.
std::string Pager(int page, int pages, const std::string& linkPrefix) {
    // First and last links always appear, even on a single page. Previous shows only when page > 1
    // and next only when page < pages, so page 1 of 1 gives 首页, <em>1</em>, 尾页.
    std::string html =
        "<div class=\"pager\">\r\n  <span>共 " + std::to_string(pages) + " 页</span>\r\n";
    html += "  <a href=\"" + linkPrefix + "1\">首页</a>\r\n";
    if (page > 1)
        html += "  <a href=\"" + linkPrefix + std::to_string(page - 1) + "\">上一页</a>\r\n";
    html += "  <em>" + std::to_string(page) + "</em>\r\n";
    if (page < pages) {
        html += "  <a href=\"" + linkPrefix + std::to_string(page + 1) + "\">下一页</a>\r\n";
    }
    html += "  <a href=\"" + linkPrefix + std::to_string(pages) + "\">尾页</a>\r\n</div>\r\n";
    return html;
}

}  // namespace

// Rounds up: 0 rows give 1 page, 20 give 1, 21 give 2.
int PageCount(std::size_t rows) {
    return std::max<int>(1, static_cast<int>((rows + kRowsPerPage - 1) / kRowsPerPage));
}

// Expects page to be 1 or more, which PageNumber supplies. With 45 rows, page 3 gives [40, 45) and
// page 5 gives an empty [45, 45), because both ends are clamped to rows.
std::pair<std::size_t, std::size_t> PageSlice(std::size_t rows, int page) {
    const std::size_t first = std::min(rows, static_cast<std::size_t>(page - 1) * kRowsPerPage);
    return {first, std::min(rows, first + kRowsPerPage)};
}

std::string ProfitPage(const std::vector<Gift>& shown, std::size_t periodGifts,
                       const ProfitQuery& query) {
    std::string html = Head("收益明细 - 我的房间") + Navigation();
    html += "<form class=\"filter\" method=\"get\" action=\"/room/my/profit\">\r\n";
    html += "  <input type=\"text\" name=\"time1\" value=\"" + EscapeHtml(query.time1) + "\">\r\n";
    html += "  <input type=\"text\" name=\"time2\" value=\"" + EscapeHtml(query.time2) + "\">\r\n";
    html += "  <select name=\"seltype\">\r\n";
    // Option values 1 to 4 index this list, and the one equal to query.seltype is marked selected.
    const char* const kKinds[] = {"按日", "按周", "按月", "按季"};
    for (int kind = 1; kind <= 4; ++kind) {
        html += "    <option value=\"" + std::to_string(kind) + "\"" +
                (kind == query.seltype ? " selected" : "") + ">" + kKinds[kind - 1] +
                "</option>\r\n";
    }
    html += "  </select>\r\n  <button type=\"submit\">查询</button>\r\n</form>\r\n";

    html += "<table class=\"list\">\r\n";
    html +=
        "              <tr>\r\n                <th>时间</th>\r\n                <th>礼物</th>\r\n"
        "                <th>金额</th>\r\n                <th>赠送人</th>\r\n"
        "              </tr>\r\n";
    // Dates and times go in as stored; the amount appears both as a gift name and as a number.
    for (const Gift& g : shown) {
        html += "              <tr>\r\n";
        html += "                <td>" + g.date + " " + g.time + "</td>" + kCrLf;
        html += std::string("                <td>") + GiftName(g.amount) + "</td>" + kCrLf;
        html += "                <td class=\"org\">" + std::to_string(g.amount) + "</td>" + kCrLf;
        html += "                <td>" + EscapeHtml(g.viewer) + "</td>" + kCrLf;
        html += std::string("              </tr>") + kCrLf;
    }
    // The empty-row note depends on the whole period, not this page: a page past the end of a
    // non-empty period shows a bare table.
    if (periodGifts == 0) {
        html += "              <tr><td colspan=\"4\">暂无记录</td></tr>\r\n";
    }
    html += "</table>\r\n";
    // Uses &amp; because the prefix is written inside an href attribute; Pager appends the page
    // number.
    const std::string linkPrefix = "/room/my/profit?time1=" + EscapeHtml(query.time1) +
                                   "&amp;time2=" + EscapeHtml(query.time2) +
                                   "&amp;seltype=" + std::to_string(query.seltype) + "&amp;page=";
    html += Pager(query.page, PageCount(periodGifts), linkPrefix);
    return html + kTail;
}

std::string GiftRowsPage(std::size_t rows, std::size_t firstRow, std::size_t viewers, int pages) {
    constexpr std::string_view kRowStart =
        "<tr><td class=\"org\">100</td>\r\n                <td>v";
    constexpr std::string_view kRowEnd = "</td>\r\n              </tr>\r\n";
    constexpr std::size_t kDigits = 9;
    std::string html = "<html><body><table>\r\n";
    // Every row has the same length (start, nine digits, end), so the whole table is reserved once
    // before appending.
    html.reserve(html.size() + rows * (kRowStart.size() + kDigits + kRowEnd.size()) + 64);
    char number[kDigits + 1];
    for (std::size_t i = 0; i < rows; ++i) {
        const std::size_t row = firstRow + i;
        // Zero padding to width 9, together with the modulo, always gives exactly nine digits. The
        // buffer has room for the terminator, which is not appended. With viewers 3 and row 5 the
        // name is v000000002; with viewers 0 and row 1234567890123 it is v567890123.
        std::snprintf(number, sizeof number, "%09zu",
                      (viewers > 0 ? row % viewers : row) % 1'000'000'000);
        html.append(kRowStart).append(number, kDigits).append(kRowEnd);
    }
    return html + "</table><span>共 " + std::to_string(pages) + " 页</span></body></html>\r\n";
}

std::string RosterPage(const std::vector<Administrator>& admins, int page) {
    std::string html = Head("房管管理 - 我的房间") + Navigation();
    html +=
        "<table class=\"list admin\">\r\n  <tr>\r\n    <th>昵称</th>\r\n    <th>任命时间</th>\r\n"
        "     <th>操作</th>\r\n  </tr>\r\n";
    // Only this page's slice of the roster is listed, while the pager counts all administrators.
    const auto [first, end] = PageSlice(admins.size(), page);
    for (std::size_t i = first; i < end; ++i) {
        const Administrator& a = admins[i];
        html += "  <tr>\r\n";
        html += "    <td >" + EscapeHtml(a.nickname) + "</td>" + kCrLf;
        html += "    <td >" + EscapeHtml(a.appointed) + "</td>" + kCrLf;
        // Each row links to a removal path carrying the administrator's uid.
        html += "     <td><a href=\"/room/my/del_admin/" + EscapeHtml(a.uid) +
                "\" class=\"del\">解除房管</a></td>" + kCrLf;
        html += std::string("  </tr>") + kCrLf;
    }
    html += "</table>\r\n";
    html += Pager(page, PageCount(admins.size()), "/room/my/room_admin?page=");
    return html + kTail;
}

std::string RoomPage(const std::string& owner) {
    return Head("我的房间") + Navigation() + "<div class=\"room\">\r\n  <h2>" + EscapeHtml(owner) +
           " 的房间</h2>\r\n  <p>欢迎回来！</p>\r\n</div>\r\n" + kTail;
}

std::string LoginPage() {
    return Head("登录") +
           "<div class=\"login\">\r\n  <p>请先登录</p>\r\n"
           "  <form method=\"post\" action=\"/member/login/ajax\">\r\n"
           "    <input type=\"hidden\" name=\"login_type\" value=\"nickname\">\r\n"
           "    <input type=\"text\" name=\"username\">\r\n"
           "    <input type=\"password\" name=\"password\">\r\n"
           "    <input type=\"text\" name=\"captcha_word\">\r\n"
           "    <img src=\"/member/login/captcha?_t=0.1\">\r\n"
           "    <button type=\"submit\">登录</button>\r\n  </form>\r\n</div>\r\n" +
           kTail;
}

// Uses the status number for both title and heading.
std::string ErrorPage(int status) {
    return "<!DOCTYPE html>\r\n<html><head><title>" + std::to_string(status) +
           "</title></head><body><h1>" + std::to_string(status) +
           " 服务器错误</h1></body></html>\r\n";
}

}  // namespace roomdesk::site
