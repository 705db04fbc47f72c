// Listeners of a published value, and the handle that keeps one subscribed: the handle's end is
// the listener's end.
#pragma once

#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <utility>
#include <vector>

namespace roomdesk {

// Keeps one listener subscribed while it lives; destroying it, or Reset, unsubscribes. It may
// outlive what it subscribed to. Movable, not copyable.
class Subscription {
public:
    Subscription() = default;
    explicit Subscription(std::function<void()> cancel) : cancel_(std::move(cancel)) {}
    Subscription(Subscription&& other) noexcept : cancel_(std::exchange(other.cancel_, {})) {}
    Subscription& operator=(Subscription&& other) noexcept;
    Subscription(const Subscription&) = delete;
    Subscription& operator=(const Subscription&) = delete;
    ~Subscription() { Reset(); }

    void Reset();

private:
    std::function<void()> cancel_;
};

// The listeners of values of one kind. Add and Notify may be called from any thread; a listener
// runs on the thread that notifies, without a lock held, so it may add or remove listeners
// (itself included): one added during a notification is first called for the next one, and one
// removed is not called again, unless from another thread while its call is already under way.
template <class Value>
class Listeners {
public:
    using Listener = std::function<void(const Value&)>;

    [[nodiscard]] Subscription Add(Listener listener) {
        auto entry = std::make_shared<Entry>(std::move(listener));
        {
            const std::lock_guard lock(shared_->mutex);
            shared_->entries.push_back(entry);
        }
        return Subscription([weakShared = std::weak_ptr<Shared>(shared_), entry] {
            entry->active = false;
            if (const std::shared_ptr<Shared> shared = weakShared.lock()) {
                const std::lock_guard lock(shared->mutex);
                std::erase(shared->entries, entry);
            }
        });
    }

    // Calls each listener subscribed now, in the order they subscribed.
    void Notify(const Value& value) const {
        std::vector<std::shared_ptr<Entry>> entries;
        {
            const std::lock_guard lock(shared_->mutex);
            entries = shared_->entries;
        }
        for (const std::shared_ptr<Entry>& entry : entries) {
            if (entry->active) entry->call(value);
        }
    }

private:
    struct Entry {
        explicit Entry(Listener listener) : call(std::move(listener)) {}
        const Listener call;
        std::atomic<bool> active = true;
    };
    struct Shared {
        std::mutex mutex;
        std::vector<std::shared_ptr<Entry>> entries;  // guarded by mutex
    };

    const std::shared_ptr<Shared> shared_ = std::make_shared<Shared>();
};

}  // namespace roomdesk
