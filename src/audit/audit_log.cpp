/*
 * Writes and reads the audit trail of administrator attempts. Append builds one compact JSON line
 * per attempt, stamped with the local time, and writes it through AppendLineDurably under the
 * log's mutex; only the first failure is reported. Reading opens the file as a regular file within
 * kMaxAuditFileBytes and takes it in 64 KiB pieces. It gathers each line up to kMaxAuditLineBytes,
 * passes parsed objects to the caller and counts the rest. The overload that returns a vector
 * collects its entries through the callback overload.
 */
#include "audit/audit_log.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <iostream>
#include <utility>

#include "settings/atomic_file.h"
#include "settings/program_files.h"
#include "text/encoding.h"

namespace roomdesk {

namespace {

// The UTF-8 text cut to at most `limit` bytes, on a character boundary.
std::string CutUtf8(std::string text, std::size_t limit) {
    if (text.size() <= limit) return text;
    std::size_t end = limit;
    while (end > 0 && (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80) --end;
    text.resize(end);
    return text;
}

nlohmann::ordered_json OptionalText(const std::optional<Text>& text, std::size_t limit) {
    // A missing reply becomes JSON null. A present one is converted to UTF-8 before the cut, so
    // the limit counts UTF-8 bytes.
    if (!text) return nullptr;
    return CutUtf8(AnsiToUtf8(*text), limit);
}

// The longest line read as an entry: far more than any entry takes (its reply is cut to
// kMaxVerdictBytes), so that a file of garbage without line breaks is not held whole.
constexpr std::size_t kMaxAuditLineBytes = 1 << 20;

// How many numbers of unreadable lines a read keeps.
constexpr std::size_t kListedUnreadableLines = 10;

}  // namespace

std::string LocalTimeText(std::time_t when) {
    std::tm local{};
    localtime_r(&when, &local);
    char text[40];
#ifdef _WIN32
    // Windows' strftime gives the zone's name for %z, so the offset is reckoned here.
    std::tm copy = local;
    // _mkgmtime reads the local fields as if they were UTC, so the difference is the zone's
    // offset. At UTC+8 it is 28800 seconds, 480 minutes, which is written "+0800".
    const long long minutes = static_cast<long long>(_mkgmtime(&copy) - when) / 60;
    std::size_t length = std::strftime(text, sizeof text, "%Y-%m-%dT%H:%M:%S", &local);
    length += static_cast<std::size_t>(
        std::snprintf(text + length, sizeof text - length, "%c%02lld%02lld",
                      minutes < 0 ? '-' : '+', std::llabs(minutes) / 60, std::llabs(minutes) % 60));
#else
    const std::size_t length = std::strftime(text, sizeof text, "%Y-%m-%dT%H:%M:%S%z", &local);
#endif
    std::string result(text, length);
    // "+0800" becomes "+08:00".
    if (result.size() >= 5) result.insert(result.size() - 2, ":");
    return result;
}

nlohmann::ordered_json AuditEntry(const AdminAttempt& attempt, std::string_view time) {
    const bool grant = attempt.action == AdminAction::kGrant;
    const std::string subject = AnsiToUtf8(attempt.subject);
    // ordered_json keeps keys in insertion order, so the assignments below fix the order of
    // kAuditKeys.
    nlohmann::ordered_json entry;
    entry["time"] = time;
    entry["action"] = grant ? "grant" : "remove";
    // A grant fills nickname and leaves uid null, and a removal does the reverse, so both keys are
    // present in every entry.
    entry["nickname"] = grant ? nlohmann::ordered_json(subject) : nullptr;
    entry["uid"] = grant ? nullptr : nlohmann::ordered_json(subject);
    entry["from"] = attempt.from;
    entry["failed"] = attempt.failed;
    entry["verdict"] = OptionalText(attempt.verdict, kMaxVerdictBytes);
    entry["message"] = AnsiToUtf8(attempt.message);
    return entry;
}

AuditLog::AuditLog(std::filesystem::path path, Reporter report)
    : path_(std::move(path)), report_(std::move(report)) {}

bool AuditLog::Append(const AdminAttempt& attempt) {
    // Indent -1 gives a single line with no inner line breaks, which the line-by-line reader
    // depends on. The replace handler turns invalid UTF-8 into U+FFFD instead of throwing. The
    // line is built before the lock, so only the write itself is serialised.
    const std::string line =
        AuditEntry(attempt, LocalTimeText(std::time(nullptr)))
            .dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace) +
        "\n";
    std::lock_guard lock(mutex_);
    const int error = AppendLineDurably(path_, line);
    if (error == 0) return true;
    // Checked and set under the same lock, so when several threads fail only one of them reports.
    if (!reported_) {
        reported_ = true;
        const std::string why = "roomdesk: cannot write the audit trail " + PathText(path_) + ": " +
                                std::strerror(error) + "; grants and removals go on without it";
        if (report_) {
            report_(why);
        } else {
            std::cerr << why << std::endl;
        }
    }
    return false;
}

AdminRecorder AuditLog::Recorder() {
    // The lambda holds `this` and drops Append's result, so a failed write does not stop the
    // recorded action.
    return [this](const AdminAttempt& attempt) { Append(attempt); };
}

AuditReading ReadAuditFile(const std::filesystem::path& path,
                           const std::function<void(nlohmann::ordered_json&&)>& each) {
    AuditReading reading;
    // OpenRegularFile sets `why` when it fails. A missing file is an empty read that has not
    // failed; a refused file is both failed and refused.
    FileReadResult why = FileReadResult::kFailed;
    const int fd = OpenRegularFile(path, {.limit = kMaxAuditFileBytes}, why);
    if (fd < 0) {
        reading.failed = why != FileReadResult::kMissing;
        reading.refused = why == FileReadResult::kRefused;
        return reading;
    }
    std::string line;
    bool tooLong = false;
    // Counts every line, empty ones too, so the numbers in firstUnreadable match the file's own
    // lines.
    std::size_t number = 0;
    const auto finishLine = [&] {
        ++number;
        // A lone "\r" is what is left of an empty line ended by CRLF, so it counts as empty.
        // Parsing without exceptions yields a discarded value on bad JSON, which is_object
        // rejects, just as it rejects valid JSON that is not an object.
        if (!tooLong && !line.empty() && line != "\r") {
            auto entry = nlohmann::ordered_json::parse(line, nullptr, false);
            if (entry.is_object()) {
                each(std::move(entry));
                line.clear();
                return;
            }
        }
        // Empty lines are neither entries nor unreadable. A line over the limit counts as
        // unreadable even though its text was already dropped.
        if (tooLong || (!line.empty() && line != "\r")) {
            ++reading.unreadableLines;
            if (reading.firstUnreadable.size() < kListedUnreadableLines) {
                reading.firstUnreadable.push_back(number);
            }
        }
        line.clear();
        tooLong = false;
    };
    std::vector<char> buffer(std::size_t{64} << 10);
    std::size_t total = 0;
    while (true) {
        const long got = ReadFromFile(fd, buffer.data(), buffer.size());
        if (got <= 0) {
            reading.failed = got < 0;
            break;
        }
        total += static_cast<std::size_t>(got);
        // A file that grew past the limit while it was read: what was read stands.
        if (total > kMaxAuditFileBytes) {
            // The piece that crossed the limit is not split into lines, but a line gathered before
            // it is still finished after the loop.
            reading.failed = reading.refused = true;
            break;
        }
        const std::string_view piece(buffer.data(), static_cast<std::size_t>(got));
        std::size_t start = 0;
        while (start < piece.size()) {
            const std::size_t end = piece.find('\n', start);
            const std::string_view part = piece.substr(
                start, end == std::string_view::npos ? piece.size() - start : end - start);
            if (!tooLong) {
                // Checked before appending, so `line` never grows past kMaxAuditLineBytes. Once
                // the limit is passed, the rest of that line up to its newline is skipped and only
                // its count remains.
                if (line.size() + part.size() > kMaxAuditLineBytes) {
                    tooLong = true;
                    line.clear();
                } else {
                    line += part;
                }
            }
            // A piece may end inside a line. Its tail stays in `line`, and the next piece
            // continues it.
            if (end == std::string_view::npos) break;
            finishLine();
            start = end + 1;
        }
    }
    CloseRegularFile(fd);
    // The last line may lack a newline, for example after a cut-short write. It is finished here,
    // after the file is closed, even after a read error.
    if (!line.empty() || tooLong) finishLine();
    return reading;
}

std::optional<std::vector<nlohmann::ordered_json>> ReadAuditFile(
    const std::filesystem::path& path) {
    std::vector<nlohmann::ordered_json> entries;
    const AuditReading reading = ReadAuditFile(
        path, [&](nlohmann::ordered_json&& entry) { entries.push_back(std::move(entry)); });
    // A failed read discards the entries already collected. Unreadable lines on their own do not
    // make the read fail.
    if (reading.failed) return std::nullopt;
    return entries;
}

}  // namespace roomdesk
