/*
 * Adds test-only state to two controls under the mutex_ each inherits: the picture box counts
 * SetPicture calls after the base has stored the image, and the timer runs a virtual clock that
 * only Advance and Fire move; both copy the tick handler under the lock and call it after
 * releasing it.
 */
#include "testing/memory_controls.h"

#include <mutex>

namespace roomdesk {

void MemoryPictureBox::SetPicture(const Bytes& image) {
    HeadlessPictureBox::SetPicture(image);
    std::lock_guard lock(mutex_);
    ++count_;
}

int MemoryPictureBox::PictureCount() const {
    std::lock_guard lock(mutex_);
    return count_;
}

void MemoryTimer::SetPeriod(int ms) {
    std::lock_guard lock(mutex_);
    period_ = PeriodFor(ms);
    elapsed_ = 0;
}

int MemoryTimer::Advance(int ms) {
    int ticks = 0;
    while (true) {
        std::function<void()> handler;
        {
            std::lock_guard lock(mutex_);
            if (period_ == 0) return ticks;
            // Example: period 100, elapsed 30, Advance(250) ticks at 70 and at 170, returns 2 and
            // leaves elapsed at 80.
            const int untilTick = period_ - elapsed_;
            if (ms < untilTick) {
                elapsed_ += ms > 0 ? ms : 0;
                return ticks;
            }
            ms -= untilTick;
            elapsed_ = 0;
            handler = tick_;
        }
        ++ticks;
        if (handler) handler();
    }
}

bool MemoryTimer::Fire() {
    std::function<void()> handler;
    {
        std::lock_guard lock(mutex_);
        if (period_ == 0) return false;
        elapsed_ = 0;
        handler = tick_;
    }
    if (handler) handler();
    return true;
}

}  // namespace roomdesk
