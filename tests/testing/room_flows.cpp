/*
 * Drives a window through the room flows and turns what happened into a single transcript. Flows
 * runs its steps in a fixed order onto one ostringstream: each step acts on the window, waits up
 * to kStepMs for a sign that it ended, then Step writes the title, the message boxes collected and
 * the site's request log, which it fetches and then clears over HTTP. RequestLines turns that log
 * into sorted lines with the captcha and the per-session field values masked, so that two runs
 * against the same site give equal text.
 */
#include "testing/room_flows.h"

#include <algorithm>
#include <cctype>
#include <iterator>
#include <nlohmann/json.hpp>
#include <sstream>

#include "admin/roster_check.h"
#include "form/main_window_layout.h"
#include "ranking/rank_period.h"
#include "web/web_request.h"

namespace roomdesk {
namespace {

std::string BodyOf(const WebResponse& response) {
    return std::string(response.body.begin(), response.body.end());
}

// The percent-encoded value decoded; as it is when it holds a bad escape.
std::string Decoded(std::string_view value) {
    std::string out;
    for (std::size_t i = 0; i < value.size(); ++i) {
        if (value[i] == '%') {
            // Two hex digits must follow the '%': for "%4" at the end, i + 2 equals the size, so
            // the whole value comes back undecoded.
            if (i + 2 >= value.size() || !std::isxdigit(static_cast<unsigned char>(value[i + 1])) ||
                !std::isxdigit(static_cast<unsigned char>(value[i + 2]))) {
                return std::string(value);
            }
            // Example: "%41" appends 'A' and skips both digits.
            out += static_cast<char>(std::stoi(std::string(value.substr(i + 1, 2)), nullptr, 16));
            i += 2;
        } else {
            out += value[i];
        }
    }
    return out;
}

// The fields whose values differ from one session to the next: the captcha picture's cache
// breaker and the form's token that the site hands out.
constexpr std::string_view kVolatileFields[] = {"_t", "ctn"};

// The fields of a query or form, "&" between them as in the original, with the captcha's digits
// and the volatile fields' values hidden (an empty one stays empty).
std::string Fields(std::string_view fields, std::string_view captcha) {
    std::string out;
    std::size_t at = 0;
    // The loop runs while at <= size, so empty input gives one empty field and a trailing "&"
    // yields an empty last field.
    while (at <= fields.size()) {
        std::size_t end = fields.find('&', at);
        if (end == std::string_view::npos) end = fields.size();
        std::string_view field = fields.substr(at, end - at);
        const std::size_t equals = field.find('=');
        // The separator goes before every field but the first; the at > 0 test also covers an
        // empty first field, so "&x" stays "&x".
        if (!out.empty() || at > 0) out += '&';
        const std::string_view name = field.substr(0, equals);
        const std::string_view value =
            equals == std::string_view::npos ? std::string_view() : field.substr(equals + 1);
        // The captcha is compared with the decoded value, so a percent-encoded copy is masked as
        // well; this check wins over the volatile-field one.
        if (!captcha.empty() && Decoded(value) == captcha) {
            out += std::string(name) + "={captcha}";
        } else if (!value.empty() &&
                   std::find(std::begin(kVolatileFields), std::end(kVolatileFields), name) !=
                       std::end(kVolatileFields)) {
            // Example: "ctn=ab12" becomes "ctn={ctn}".
            out += std::string(name) + "={" + std::string(name) + "}";
        } else {
            out += field;
        }
        at = end + 1;
    }
    return out;
}

class Flows {
public:
    Flows(WindowHands& hands, std::string_view site) : hands_(hands), site_(site) {}

    std::string Run() {
        LogIn();
        for (int index = 0; index < 4; ++index) Update(index);
        Grant("granting the second viewer of the week");
        CheckRoster("the roster checked", kRosterCheckedText);
        Remove();
        CheckRoster("the roster checked again", kRosterCheckedText);
        // From here on the site's sessions are ended, so the last grant and check record the
        // logged-out behaviour, and that check waits for kRosterLoggedOutText.
        WebRequest(site_ + "/__test/sessions/end", kPost);
        Grant("logged out: granting");
        CheckRoster("logged out: the roster checked", kRosterLoggedOutText);
        return out_.str();
    }

private:
    static constexpr int kStepMs = 30000;

    // Ends a step: its title, then the message boxes it showed and what the site received
    // meanwhile.
    void Step(std::string_view title, bool ended) {
        // Messages that MessageShown has already taken sit in pending_ and are printed together
        // with those taken now.
        out_ << "== " << title << (ended ? "" : " (did not end in time)") << "\n";
        for (const std::string& message : hands_.TakeMessages()) pending_.push_back(message);
        for (const std::string& message : pending_) out_ << "message: " << message << "\n";
        pending_.clear();
        // The log is cleared right after it is read, so each step reports only the requests made
        // since the previous step.
        const std::string log = BodyOf(WebRequest(site_ + "/__test/requests"));
        WebRequest(site_ + "/__test/requests/clear", kPost);
        for (const std::string& line : RequestLines(log, captcha_))
            out_ << "site: " << line << "\n";
    }

    void Shown(std::string_view list) {
        for (const auto& row : hands_.Rows(list)) {
            out_ << list << ":";
            for (const std::string& cell : row) out_ << " [" << cell << "]";
            out_ << "\n";
        }
    }

    void Status(std::string_view bar) { out_ << bar << ": " << hands_.StatusText(bar) << "\n"; }

    bool MessageShown() {
        // Each poll overwrites pending_, but polling goes on only while the take is empty, so the
        // messages of the poll that ends the wait stay for Step.
        return hands_.WaitFor([&] { return !(pending_ = hands_.TakeMessages()).empty(); }, kStepMs);
    }

    void LogIn() {
        // If the captcha never shows, && skips MessageShown and the step is marked as not ended;
        // Step still takes any messages itself.
        bool ended = hands_.WaitFor([&] { return hands_.CaptchaShown(); }, kStepMs);
        // The captcha text is read from the site so that it can be typed in and later masked in
        // the request lines.
        captcha_ = BodyOf(WebRequest(site_ + "/__test/captcha"));
        hands_.Type(kAccountBox.name, "demo");
        hands_.Type(kPasswordBox.name, "demo123");
        hands_.Type(kCaptchaTextBox.name, captcha_);
        hands_.Click(kLoginButton.name);
        ended = ended && MessageShown();
        Step("logging in", ended);
    }

    void Update(int index) {
        const RankPeriod& period = kRankPeriods[index];
        hands_.ShowPage(kMainTabs.name, 1);
        hands_.ShowPage(kPeriodTabs.name, index);
        // The status bar is emptied first, so an end status left by an earlier update cannot
        // satisfy the wait at once.
        hands_.Toolkit().Status(kRankStatusBar).SetText(Text());
        hands_.Choose(period.page.shownList.name, period.page.updateItem.text);
        const bool ended = hands_.WaitFor(
            [&] { return hands_.StatusText(kRankStatusBar.name) == period.endStatus; }, kStepMs);
        Step("updating " + std::string(period.page.shownList.name), ended);
        Status(kRankStatusBar.name);
        Shown(period.page.shownList.name);
    }

    void Grant(std::string_view title) {
        hands_.ShowPage(kMainTabs.name, 1);
        hands_.ShowPage(kPeriodTabs.name, 1);
        hands_.SelectRow(kWeekPeriod.page.shownList.name, 1);
        hands_.Choose(kWeekPeriod.page.shownList.name, kWeekPeriod.page.grantItem.text);
        Step(title, MessageShown());
    }

    // A check of the roster, until its status bar says `until`.
    void CheckRoster(std::string_view title, std::string_view until) {
        hands_.ShowPage(kMainTabs.name, 2);
        hands_.Toolkit().Status(kRosterStatus).SetText(Text());
        hands_.Choose(kRosterList.name, kRosterCheckItem.text);
        const bool ended =
            hands_.WaitFor([&] { return hands_.StatusText(kRosterStatus.name) == until; }, kStepMs);
        Step(title, ended);
        Status(kRosterStatus.name);
        Shown(kRosterList.name);
    }

    void Remove() {
        hands_.ShowPage(kMainTabs.name, 2);
        const auto rows = hands_.Rows(kRosterList.name);
        for (std::size_t row = 0; row < rows.size(); ++row) {
            // Each row whose second cell matches is selected in turn, from top to bottom; rows
            // with fewer than two cells are skipped.
            if (rows[row].size() > 1 && rows[row][1] == "观众2") {
                hands_.SelectRow(kRosterList.name, static_cast<int>(row));
            }
        }
        // The remove item is chosen even when no row matched.
        hands_.Choose(kRosterList.name, kRosterRemoveItem.text);
        Step("removing the granted viewer", MessageShown());
    }

    WindowHands& hands_;
    const std::string site_;
    std::string captcha_;
    std::vector<std::string> pending_;
    std::ostringstream out_;
};

}  // namespace

std::vector<std::string> RequestLines(std::string_view requestLog, std::string_view captcha) {
    std::vector<std::string> lines;
    // Parsing throws nothing; a log that is not a JSON array gives one line that quotes the raw
    // text.
    const auto log = nlohmann::json::parse(requestLog, nullptr, false);
    if (!log.is_array()) return {"(no request log: " + std::string(requestLog) + ")"};
    for (const auto& request : log) {
        // A missing target, body or method reads as an empty string.
        const std::string target = request.value("target", "");
        const std::string body = request.value("body", "");
        const std::size_t query = target.find('?');
        // When there is no query, find gives npos and substr keeps the whole target.
        std::string line = request.value("method", "") + " " + target.substr(0, query);
        if (query != std::string::npos) line += "?" + Fields(target.substr(query + 1), captcha);
        if (!body.empty()) line += " form " + Fields(body, captcha);
        lines.push_back(line);
    }
    // Duplicate requests are kept and end up side by side.
    std::sort(lines.begin(), lines.end());
    return lines;
}

std::string RunRoomFlows(WindowHands& hands, std::string_view site) {
    return Flows(hands, site).Run();
}

}  // namespace roomdesk
