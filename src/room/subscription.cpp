/*
 * Ends a subscription by clearing its cancel function before running it, so it runs at most once
 * and a moved-from handle does nothing.
 */
#include "room/subscription.h"

namespace roomdesk {

Subscription& Subscription::operator=(Subscription&& other) noexcept {
    if (this != &other) {
        Reset();
        cancel_ = std::exchange(other.cancel_, {});
    }
    return *this;
}

void Subscription::Reset() {
    if (cancel_) std::exchange(cancel_, {})();
}

}  // namespace roomdesk
