/*
 * Grants the administrator role by nickname in two exchanges. First comes a GET of the room page,
 * then a POST of a form carrying the token from the stored cookie and the nickname. The reply body
 * is trimmed and converted, then read by the reply rules. The empty reply means granted, a known
 * marker picks its end and message, and anything else ends kUnknownReply with no message.
 * GrantAdmin checks the chosen row again before anything is sent.
 */
#include "admin/grant_admin.h"

#include "text/encoding.h"
#include "web/cookie_lookup.h"
#include "web/failure_message.h"
#include "web/logged_out.h"
#include "web/web_request.h"

namespace roomdesk {

namespace {

constexpr std::string_view kRoomPath = "/room/my/";
constexpr std::string_view kGrantPath = "/room/my/add_admin";
constexpr std::string_view kTokenCookie = "ccn";

// The reply rules in the order they are tried; texts in UTF-8.
struct ReplyRule {
    std::string_view marker;
    AdminEnd end;
    std::string_view message;
};
// Tried in order, and the first rule whose marker appears anywhere in the reply wins.
constexpr ReplyRule kReplyRules[] = {
    {"已经是您房间", AdminEnd::kAlreadyAdmin, "尼妹！我已经是房管好不咯"},
    {"没有找到该会员", AdminEnd::kUnknownMember, "赐予失败！此人名字可能有特殊符号！"},
    {"账号不能为空", AdminEnd::kEmptyAccount, "你要赐予谁房管？选一个撒！"},
};
constexpr std::string_view kGranted = "谢主隆恩！！！";

// The rule that decides `reply`; none for the empty reply and for a reply no rule knows.
const ReplyRule* RuleOf(std::string_view reply) {
    for (const ReplyRule& rule : kReplyRules) {
        // Each marker is converted to the system code page before the search, because the reply
        // has already been converted.
        if (FindText(reply, Utf8ToAnsi(rule.marker)) != -1) return &rule;
    }
    return nullptr;
}
constexpr std::string_view kRankingChanged = "排名已经更新，请重新选择要赐予房管的人";

}  // namespace

Text GrantToken(std::string_view baseAddress) {
    return StoreCookie(Text(baseAddress) + Text(kGrantPath), kTokenCookie);
}

Text GrantReplyText(std::string_view body) {
    constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";
    constexpr std::string_view kWhiteSpace = " \t\r\n";
    if (body.starts_with(kByteOrderMark)) body.remove_prefix(kByteOrderMark.size());
    // A body of only white space, after an optional UTF-8 byte order mark, is the empty reply,
    // which GrantEndOf reads as granted.
    const std::size_t first = body.find_first_not_of(kWhiteSpace);
    if (first == std::string_view::npos) return {};
    // first is not npos here, so a last non-blank byte exists. For "  ok\r\n", first is 2 and the
    // last is 3, giving length 2, "ok".
    body = body.substr(first, body.find_last_not_of(kWhiteSpace) - first + 1);
    return Utf8ToAnsi(body);
}

AdminEnd GrantEndOf(std::string_view reply) {
    // GrantReplyMessage tests in the same order (empty, then rules, then unknown), so the end and
    // the message of a reply always agree.
    if (reply.empty()) return AdminEnd::kGranted;
    const ReplyRule* rule = RuleOf(reply);
    return rule != nullptr ? rule->end : AdminEnd::kUnknownReply;
}

Text GrantReplyMessage(std::string_view reply) {
    if (reply.empty()) return Utf8ToAnsi(kGranted);
    const ReplyRule* rule = RuleOf(reply);
    // An unknown reply gives an empty message, so ShowOutcome shows nothing.
    return rule != nullptr ? Utf8ToAnsi(rule->message) : Text();
}

AdminAttempt GrantAdminTo(std::string_view baseAddress, std::string_view source,
                          const Text& nickname, const AdminRecorder& record) {
    const AdminAttempt attempt(AdminAction::kGrant, source, nickname);
    const Text base(baseAddress);
    // Only whether this exchange succeeds matters; the token is then taken from the cookie store,
    // not from this page's body.
    const WebResponse room = ReadPage(base + Text(kRoomPath));
    if (LoggedOutAnswer(room)) return Recorded(record, attempt.LoggedOut());
    if (ExchangeFailed(room)) return Recorded(record, attempt.Failed(room));
    const Text token = GrantToken(base);

    const Text form = "ctn=" + token + "&nickname=" + UrlEncode(nickname, false, true);
    const WebResponse reply = WebRequest(base + Text(kGrantPath), kPost, form);
    if (LoggedOutAnswer(reply)) return Recorded(record, attempt.LoggedOut());
    if (ExchangeFailed(reply)) return Recorded(record, attempt.Failed(reply));
    // The trimmed text, not the raw body, goes to both the end and the message, so a body of only
    // white space counts as granted.
    const Text replyText = GrantReplyText(reply.body);
    return Recorded(record, attempt.Answered(replyText, GrantReplyMessage(replyText)));
}

void GrantAdmin(Window& window, std::string_view baseAddress, const RankPeriod& period,
                const RowChoice& choice, const AdminRecorder& record) {
    // The shown list, for every period: it is what the owner selected in.
    if (!StillHolds(window.List(period.page.shownList), kNicknameColumn, choice)) {
        // Reached when the row no longer holds the chosen nickname; nothing is sent.
        window.ShowMessage(Utf8ToAnsi(kRankingChanged));
        return;
    }
    // period.name becomes the attempt's from, so the record tells which ranking the grant came
    // from.
    ShowOutcome(window, GrantAdminTo(baseAddress, period.name, choice.key, record));
}

}  // namespace roomdesk
