// A progress bar on a terminal's standard error: "[#####-----] page k of N", redrawn in place.
#pragma once

#include <mutex>
#include <ostream>
#include <string>

namespace roomdesk::cli {

// The bar's text for page `page` of `count`, `width` marks wide, without a line end.
std::string ProgressLine(int page, int count, int width);

class ProgressBar {
public:
    explicit ProgressBar(std::ostream& out) : out_(out) {}
    // Ends with the line cleared.
    ~ProgressBar();
    ProgressBar(const ProgressBar&) = delete;
    ProgressBar& operator=(const ProgressBar&) = delete;

    // Redraws the line; any thread.
    void Show(int page, int count);

private:
    std::ostream& out_;
    std::mutex mutex_;
    bool shown_ = false;
};

}  // namespace roomdesk::cli
