// The audit trail of the room's administrator changes: every grant and removal attempted, from
// the window or from the command line, as one line of JSON appended to "audit.jsonl" (its place:
// ProgramFiles::audit). The file is owner-only (0600), never written or read through a link, and
// each line reaches the disk before the owner sees the outcome.
#pragma once

#include <filesystem>
#include <functional>
#include <mutex>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "admin/admin_attempt.h"

namespace roomdesk {

// The largest audit file read: at a few hundred bytes an entry, some two hundred thousand
// grants and removals, centuries of a room's changes. A file beyond it (or no regular file: a
// link, a FIFO, a device) is not read.
inline constexpr std::size_t kMaxAuditFileBytes = std::size_t{64} << 20;

// The keys of every line, in the order they are written: the local time (ISO 8601 with its
// offset), "grant" or "remove", the nickname (null for a removal), the uid (null for a grant),
// where the owner chose it, whether the exchange failed, the site's reply (null when none came)
// and the message shown (empty when none was). Every text is UTF-8; a reply is cut to
// kMaxVerdictBytes.
inline constexpr std::string_view kAuditKeys[] = {"time", "action", "nickname", "uid",
                                                  "from", "failed", "verdict",  "message"};
inline constexpr std::size_t kMaxVerdictBytes = 1000;

// `when` as local time, e.g. "2026-05-03T14:22:01+08:00".
std::string LocalTimeText(std::time_t when);

// The entry of one attempt, at local time `time`, with the keys of kAuditKeys in their order.
nlohmann::ordered_json AuditEntry(const AdminAttempt& attempt, std::string_view time);

class AuditLog {
public:
    // Receives, in UTF-8, why a line could not be written.
    using Reporter = std::function<void(const std::string&)>;

    // Appends to the file at `path`, creating it and its folders when missing. The first failed
    // write goes to `report` (standard error unless told otherwise); later ones are not reported
    // again.
    explicit AuditLog(std::filesystem::path path, Reporter report = {});

    // Appends the attempt's line at the current local time and flushes it to disk. Gives false
    // when that failed; the caller's action goes on all the same. Any thread.
    bool Append(const AdminAttempt& attempt);

    // A recorder that appends to this log, which must outlive it.
    AdminRecorder Recorder();

    const std::filesystem::path& Path() const { return path_; }

private:
    const std::filesystem::path path_;
    const Reporter report_;
    std::mutex mutex_;
    bool reported_ = false;
};

// What a read of the audit file met besides its entries.
struct AuditReading {
    bool failed = false;   // the file exists but could not be read (or not to its end)
    bool refused = false;  // ... because it is no regular file or larger than kMaxAuditFileBytes
    std::size_t unreadableLines = 0;           // lines that hold no JSON object (empty lines aside)
    std::vector<std::size_t> firstUnreadable;  // the numbers (from 1) of the first few of them
};

// Reads the audit file at `path` a piece at a time, however long it is, and hands each entry to
// `each`, oldest first. A line that holds no JSON object (a line cut short by a crash, garbage)
// is counted and skipped; so is a line too long for any entry. A missing file has no entries.
// Only a regular file of at most kMaxAuditFileBytes is read, never through a link.
AuditReading ReadAuditFile(const std::filesystem::path& path,
                           const std::function<void(nlohmann::ordered_json&&)>& each);

// The entries of the audit file at `path`, oldest first, unreadable lines skipped. Nothing when
// the file is missing; nullopt when it exists but cannot be read.
std::optional<std::vector<nlohmann::ordered_json>> ReadAuditFile(const std::filesystem::path& path);

}  // namespace roomdesk
