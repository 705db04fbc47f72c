/*
 * Draws ProgressLine's text on one line, rewritten under a mutex so that calls from several
 * threads do not interleave.
 */
#include "cli/progress_bar.h"

#include <algorithm>

namespace roomdesk::cli {

namespace {

constexpr int kBarWidth = 30;
// Back to the start of the line, and the line cleared.
constexpr const char* kClearLine = "\r\x1b[K";

}  // namespace

std::string ProgressLine(int page, int count, int width) {
    // The page is clamped to 0..count, then scaled: page 5 of 10 at width 30 gives 15 '#' and 15
    // '-'. A count of 0 gives all '-'.
    const int done = count > 0 ? std::clamp(page, 0, count) * width / count : 0;
    return "[" + std::string(static_cast<std::size_t>(done), '#') +
           std::string(static_cast<std::size_t>(width - done), '-') + "] page " +
           std::to_string(page) + " of " + std::to_string(count);
}

ProgressBar::~ProgressBar() {
    if (shown_) out_ << kClearLine << std::flush;
}

void ProgressBar::Show(int page, int count) {
    std::lock_guard lock(mutex_);
    out_ << kClearLine << ProgressLine(page, count, kBarWidth) << std::flush;
    shown_ = true;
}

}  // namespace roomdesk::cli
