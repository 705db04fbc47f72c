// The headless window's controls other than the list view (liststore/list_store.h). Each is
// guarded by its own mutex. None draws anything: each keeps what the logic sets in it.
#pragma once

#include <functional>
#include <mutex>
#include <vector>

#include "toolkit/control_state.h"
#include "toolkit/controls.h"

namespace roomdesk {

// A control with nothing beyond the common operations: a button, a label, a tab control.
class HeadlessControl : public ControlState<Control> {};

class HeadlessStatusBar : public ControlState<StatusBar> {
public:
    void SetText(const Text& text) override;
    Text GetText() const override;

private:
    Text text_;
};

class HeadlessEditBox : public ControlState<EditBox> {
public:
    explicit HeadlessEditBox(Text text = {});
    void SetText(const Text& text) override;
    Text GetText() const override;

private:
    Text text_;
};

struct ComboItem {
    Text text;
    int value = 0;
};

class HeadlessComboBox : public ControlState<ComboBox> {
public:
    explicit HeadlessComboBox(std::vector<ComboItem> items);

    void SetText(const Text& text) override;
    Text GetText() const override;
    bool SelectByText(const Text& prefix) override;
    int SelectedIndex() const override;
    int ItemCount() const override;
    Text ItemText(int index) const override;
    int ItemValue(int index) const override;

private:
    const std::vector<ComboItem> items_;
    Text text_;
    int selected_ = -1;
};

class HeadlessCheckBox : public ControlState<CheckBox> {
public:
    explicit HeadlessCheckBox(bool checked = false);
    void SetChecked(bool checked) override;
    bool IsChecked() const override;

private:
    bool checked_;
};

class HeadlessPictureBox : public ControlState<PictureBox> {
public:
    // Keeps the bytes; whether they would decode is not judged here.
    void SetPicture(const Bytes& image) override;
    // The bytes of the picture shown last; empty before any.
    Bytes PictureBytes() const;

private:
    Bytes image_;
};

// A timer that keeps its period and its handler; no clock runs it, so it never ticks by itself.
class HeadlessTimer : public Timer {
public:
    explicit HeadlessTimer(int period = 0);

    void SetPeriod(int ms) override;
    int Period() const override;
    void SetTickHandler(std::function<void()> handler) override;

protected:
    // The period that SetPeriod keeps for `ms`: 0 (stopped) for 0 or less.
    static int PeriodFor(int ms) { return ms > 0 ? ms : 0; }

    mutable std::mutex mutex_;  // guards what follows
    int period_;
    std::function<void()> tick_;
};

}  // namespace roomdesk
