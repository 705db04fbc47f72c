// The part of a control that needs no widget: visibility, enabled state, the click handler and
// the one mutex that guards the whole control. The controls held in memory (the list store and
// the headless window's controls) build on it.
#pragma once

#include <functional>
#include <mutex>
#include <optional>
#include <utility>

namespace roomdesk {

// Implements the Control operations of `Interface` (a class derived from Control). The derived
// control guards its own data with mutex_ and never calls out while holding it, so no two locks
// are ever held at once.
template <class Interface>
class ControlState : public Interface {
public:
    void SetVisible(bool visible) override {
        std::lock_guard lock(mutex_);
        visible_ = visible;
    }
    bool IsVisible() const override {
        std::lock_guard lock(mutex_);
        return visible_;
    }
    void SetEnabled(bool enabled) override {
        std::lock_guard lock(mutex_);
        enabled_ = enabled;
    }
    bool IsEnabled() const override {
        std::lock_guard lock(mutex_);
        return enabled_;
    }
    void SetClickHandler(std::function<void()> handler) override {
        std::lock_guard lock(mutex_);
        click_ = std::move(handler);
    }

protected:
    // The click handler (perhaps empty) when the user can click the control; nothing when the
    // control is hidden or disabled.
    std::optional<std::function<void()>> ReachableClickHandler() const {
        std::lock_guard lock(mutex_);
        if (!visible_ || !enabled_) return std::nullopt;
        return click_;
    }

    mutable std::mutex mutex_;

private:
    bool visible_ = true;
    bool enabled_ = true;
    std::function<void()> click_;
};

}  // namespace roomdesk
