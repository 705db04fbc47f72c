#include "audit/audit_log.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <iostream>
#include <utility>

#include "settings/atomic_file.h"
#include "settings/settings_path.h"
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
    if (!text) return nullptr;
    return CutUtf8(AnsiToUtf8(*text), limit);
}

}  // namespace

std::filesystem::path AuditPathBeside(const std::filesystem::path& settingsPath) {
    return settingsPath.parent_path() / kAuditFileName;
}

std::string LocalTimeText(std::time_t when) {
    std::tm local{};
    localtime_r(&when, &local);
    char text[40];
#ifdef _WIN32
    // Windows' strftime gives the zone's name for %z, so the offset is reckoned here.
    std::tm copy = local;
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
    nlohmann::ordered_json entry;
    entry["time"] = time;
    entry["action"] = grant ? "grant" : "remove";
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
    const std::string line =
        AuditEntry(attempt, LocalTimeText(std::time(nullptr)))
            .dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace) +
        "\n";
    std::lock_guard lock(mutex_);
    const int error = AppendDurably(path_, line);
    if (error == 0) return true;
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
    return [this](const AdminAttempt& attempt) { Append(attempt); };
}

std::optional<std::vector<nlohmann::ordered_json>> ReadAuditFile(
    const std::filesystem::path& path) {
    Bytes contents;
    switch (ReadWholeFile(path, contents)) {
        case FileReadResult::kMissing:
            return std::vector<nlohmann::ordered_json>();
        case FileReadResult::kFailed:
            return std::nullopt;
        case FileReadResult::kRead:
            break;
    }
    std::vector<nlohmann::ordered_json> entries;
    std::size_t start = 0;
    while (start < contents.size()) {
        std::size_t end = contents.find('\n', start);
        if (end == Bytes::npos) end = contents.size();
        auto entry = nlohmann::ordered_json::parse(contents.begin() + start, contents.begin() + end,
                                                   nullptr, false);
        if (entry.is_object()) entries.push_back(std::move(entry));
        start = end + 1;
    }
    return entries;
}

}  // namespace roomdesk
