// The settings file's reader and writer over any file text and any names and value: a value
// written reads back as written, and every other key keeps the value it had.
#include <fuzzer/FuzzedDataProvider.h>

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

#include "fuzz_check.h"
#include "settings/profile_text.h"
#include "text/text_ops.h"

namespace {

// The name as the reader compares it: blanks around it dropped, ASCII letters folded.
std::string Folded(const std::string& name) {
    std::string_view trimmed = roomdesk::SkipBlanks(name);
    while (!trimmed.empty() && static_cast<unsigned char>(trimmed.back()) <= 32) {
        trimmed.remove_suffix(1);
    }
    return roomdesk::ToLower(trimmed);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    FuzzedDataProvider input(data, size);
    const std::string section = input.ConsumeRandomLengthString(64);
    const std::string key = input.ConsumeRandomLengthString(64);
    const std::string value = input.ConsumeRandomLengthString(256);
    const std::string otherSection = input.ConsumeRandomLengthString(64);
    const std::string otherKey = input.ConsumeRandomLengthString(64);
    const std::string content = input.ConsumeRemainingBytesAsString();

    const std::optional<roomdesk::Text> before =
        roomdesk::FindProfileValue(content, otherSection, otherKey);
    const std::optional<roomdesk::Text> written =
        roomdesk::SetProfileValue(content, section, key, value);
    if (!written) return 0;  // a name or the value that cannot be stored
    FUZZ_CHECK(roomdesk::FindProfileValue(*written, section, key) == value);
    const bool sameKey = Folded(section) == Folded(otherSection) && Folded(key) == Folded(otherKey);
    if (!sameKey)
        FUZZ_CHECK(roomdesk::FindProfileValue(*written, otherSection, otherKey) == before);
    // Writing the value that is there already changes nothing.
    FUZZ_CHECK(roomdesk::SetProfileValue(*written, section, key, value) == written);
    return 0;
}
