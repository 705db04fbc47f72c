// The test driver that every control of the test window has: the user's click.
#pragma once

#include <functional>
#include <optional>

namespace roomdesk {

// `Base`, one of the controls held in memory (ControlState), with a Click driver.
template <class Base>
class Clickable : public Base {
public:
    using Base::Base;

    // The user clicks the control. A hidden or disabled control cannot be clicked: nothing
    // happens and the result is false. Otherwise the control reacts (a check box toggles), the
    // click handler runs on the calling thread, and the result is true.
    bool Click() {
        const std::optional<std::function<void()>> handler = this->ReachableClickHandler();
        if (!handler) return false;
        OnUserClick();
        if (*handler) (*handler)();
        return true;
    }

protected:
    // What a click does to the control itself before the handler runs.
    virtual void OnUserClick() {}
};

}  // namespace roomdesk
