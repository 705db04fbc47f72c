/*
 * Keeps each control in one map entry by name with its kind, and checks that kind on every lookup
 * before Find casts the control to its interface.
 */
#include "toolkit/control_registry.h"

#include <cstdio>
#include <cstdlib>
#include <utility>

#include "toolkit/window.h"

namespace roomdesk {

void ControlRegistry::Add(std::string_view name, ControlKind kind,
                          std::unique_ptr<Control> control) {
    Insert(name, {kind, std::move(control), nullptr});
}

void ControlRegistry::AddTimer(std::string_view name, std::unique_ptr<Timer> timer) {
    Insert(name, {ControlKind::Timer, nullptr, std::move(timer)});
}

// emplace keeps the first entry on a duplicate name, so the duplicate aborts instead of being
// dropped unnoticed.
void ControlRegistry::Insert(std::string_view name, Entry entry) {
    if (!entries_.emplace(name, std::move(entry)).second) {
        std::fprintf(stderr, "roomdesk: two controls are named \"%.*s\"\n",
                     static_cast<int>(name.size()), name.data());
        std::abort();
    }
}

// The found kind goes empty when the name is missing, so the message tells a missing name from a
// wrong kind.
const ControlRegistry::Entry& ControlRegistry::Lookup(std::string_view name,
                                                      ControlKind kind) const {
    auto it = entries_.find(name);
    if (it == entries_.end()) AbortOnControlLookup(name, ControlKindName(kind), {});
    if (it->second.kind != kind) {
        AbortOnControlLookup(name, ControlKindName(kind), ControlKindName(it->second.kind));
    }
    return it->second;
}

Control& ControlRegistry::FindAny(std::string_view name) const {
    auto it = entries_.find(name);
    if (it == entries_.end()) AbortOnControlLookup(name, "control", {});
    // A timer entry holds no Control, so naming a timer here aborts with its kind.
    if (!it->second.control) {
        AbortOnControlLookup(name, "control", ControlKindName(it->second.kind));
    }
    return *it->second.control;
}

void ControlRegistry::StopTimers() const {
    for (const auto& [name, entry] : entries_) {
        // By Timer's contract, a period of 0 stops the timer.
        if (entry.timer) entry.timer->SetPeriod(0);
    }
}

}  // namespace roomdesk
