// Cookie merging over any cookie texts: the merged text holds each item once, none deleted, every
// cookie the response set and the old ones it did not set; names hold no "=".
#include "web/cookie_merge.h"

#include <fuzzer/FuzzedDataProvider.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "fuzz_check.h"
#include "text/text_ops.h"

namespace {

using roomdesk::Text;

bool Holds(const std::vector<Text>& items, const Text& item) {
    return std::find(items.begin(), items.end(), item) != items.end();
}

// A name holds no "=" and starts with no blank (a blank before a cut-short last byte may stay,
// as TrimText keeps it).
void CheckName(const Text& item) {
    const Text name = roomdesk::CookieName(item);
    FUZZ_CHECK(roomdesk::FindText(name, "=") == -1);
    FUZZ_CHECK(!name.starts_with(' ') && !name.starts_with("\xA1\xA1"));
}

void CheckUniqueJoin(const Text& text, const Text& separator) {
    const Text joined = roomdesk::UniqueJoin(text, separator);
    if (separator.empty()) return;
    const std::vector<Text> items = roomdesk::SplitText(text, separator);
    const std::vector<Text> kept = roomdesk::SplitText(joined, separator);
    for (std::size_t k = 0; k < kept.size(); ++k) {
        FUZZ_CHECK(Holds(items, kept[k]));
        FUZZ_CHECK(std::find(kept.begin(), kept.begin() + static_cast<long>(k), kept[k]) ==
                   kept.begin() + static_cast<long>(k));
    }
    for (const Text& item : items) FUZZ_CHECK(item.empty() || Holds(kept, item));
}

void CheckMerge(Text sent, Text received) {
    const Text oldSent = sent;
    const Text merged = roomdesk::MergeCookies(sent, received);
    FUZZ_CHECK(merged == sent);
    FUZZ_CHECK(received == roomdesk::RemoveSpaces(received));
    const std::vector<Text> items = roomdesk::SplitText(merged, "; ");
    const std::vector<Text> set = roomdesk::SplitText(received, ";");
    const std::vector<Text> old = roomdesk::SplitText(roomdesk::RemoveSpaces(oldSent), ";");
    for (const Text& item : items) {
        FUZZ_CHECK(!item.ends_with("=deleted"));
        FUZZ_CHECK(Holds(set, item) || Holds(old, item));
        CheckName(item);
    }
    for (const Text& cookie : set) {
        if (!cookie.empty() && !cookie.ends_with("=deleted")) FUZZ_CHECK(Holds(items, cookie));
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    FuzzedDataProvider input(data, size);
    const Text sent = input.ConsumeRandomLengthString();
    const Text received = input.ConsumeRandomLengthString();
    const Text separator = input.ConsumeRandomLengthString(4);
    CheckName(sent);
    CheckUniqueJoin(received, separator);
    CheckMerge(sent, received);
    return 0;
}
