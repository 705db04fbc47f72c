// The controls of a window by identity: the one table from a control's name to the control that
// every window keeps, with the lookup that checks the kind. A name the registry lacks, or one
// that names a control of another kind than asked for, aborts (AbortOnControlLookup).
#pragma once

#include <map>
#include <memory>
#include <string>
#include <string_view>

#include "toolkit/control_id.h"
#include "toolkit/controls.h"

namespace roomdesk {

// The interface through which a window hands out a control of kind K.
template <ControlKind K>
struct ControlInterface {
    using Type = Control;  // tab controls, labels and buttons
};
template <>
struct ControlInterface<ControlKind::EditBox> {
    using Type = EditBox;
};
template <>
struct ControlInterface<ControlKind::PictureBox> {
    using Type = PictureBox;
};
template <>
struct ControlInterface<ControlKind::ComboBox> {
    using Type = ComboBox;
};
template <>
struct ControlInterface<ControlKind::CheckBox> {
    using Type = CheckBox;
};
template <>
struct ControlInterface<ControlKind::ListView> {
    using Type = ListView;
};
template <>
struct ControlInterface<ControlKind::StatusBar> {
    using Type = StatusBar;
};
template <>
struct ControlInterface<ControlKind::Timer> {
    using Type = Timer;
};

class ControlRegistry {
public:
    // Adds a control of any kind but a timer, of the interface that its kind calls for. A name
    // that the registry already holds aborts.
    void Add(std::string_view name, ControlKind kind, std::unique_ptr<Control> control);
    void AddTimer(std::string_view name, std::unique_ptr<Timer> timer);

    template <ControlKind K>
    typename ControlInterface<K>::Type& Find(ControlId<K> id) const {
        const Entry& entry = Lookup(id.name, K);
        if constexpr (K == ControlKind::Timer) {
            return *entry.timer;
        } else {
            return static_cast<typename ControlInterface<K>::Type&>(*entry.control);
        }
    }

    // Any control but a timer, whatever its kind.
    Control& FindAny(std::string_view name) const;

    // Stops every timer.
    void StopTimers() const;

private:
    struct Entry {
        ControlKind kind;
        std::unique_ptr<Control> control;  // every kind but a timer
        std::unique_ptr<Timer> timer;
    };

    void Insert(std::string_view name, Entry entry);
    const Entry& Lookup(std::string_view name, ControlKind kind) const;

    std::map<std::string, Entry, std::less<>> entries_;
};

}  // namespace roomdesk
