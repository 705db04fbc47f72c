// The headless window's controls other than the list view, with the test drivers through which
// a test plays the user (below each class) and sees what the user would see.
#pragma once

#include <functional>
#include <utility>
#include <vector>

#include "headless/headless_controls.h"
#include "testing/clickable.h"

namespace roomdesk {

// A button, a label, a tab control.
class MemoryControl final : public Clickable<HeadlessControl> {};

class MemoryStatusBar final : public Clickable<HeadlessStatusBar> {};

class MemoryEditBox final : public Clickable<HeadlessEditBox> {
public:
    explicit MemoryEditBox(Text text = {}) : Clickable(std::move(text)) {}
};

class MemoryComboBox final : public Clickable<HeadlessComboBox> {
public:
    explicit MemoryComboBox(std::vector<ComboItem> items) : Clickable(std::move(items)) {}

    // Test driver: the user types `text` into the field, which then holds it (the same rule as
    // SetText: an item whose text equals it is selected, else none).
    void Type(const Text& text) { SetText(text); }
};

class MemoryCheckBox final : public Clickable<HeadlessCheckBox> {
public:
    explicit MemoryCheckBox(bool checked = false) : Clickable(checked) {}

private:
    void OnUserClick() override { SetChecked(!IsChecked()); }  // the user's click toggles the box
};

class MemoryPictureBox final : public Clickable<HeadlessPictureBox> {
public:
    void SetPicture(const Bytes& image) override;

    // Test driver: how many times a picture has been set.
    int PictureCount() const;

private:
    int count_ = 0;
};

// A timer on a virtual clock that only the test drivers move.
class MemoryTimer final : public HeadlessTimer {
public:
    explicit MemoryTimer(int period = 0) : HeadlessTimer(period) {}

    // Every call restarts the count, as with a real timer.
    void SetPeriod(int ms) override;

    // Test drivers; the tick handler runs on the calling thread, without the timer's lock, and
    // may change the period.
    // Lets `ms` milliseconds pass and gives the number of ticks that fell due.
    int Advance(int ms);
    // Lets time pass up to the next tick: false, and no tick, when the timer is stopped.
    bool Fire();

private:
    int elapsed_ = 0;  // since the last tick or the last SetPeriod; guarded by mutex_
};

}  // namespace roomdesk
