/*
 * Runs the timed refresh: a click on the refresh switch starts or stops kRefreshTimer at the
 * interval chosen in the interval box, and each tick starts an update of the period chosen in the
 * period box.
 */
#include "ranking/timed_refresh.h"

#include "text/encoding.h"

namespace roomdesk {

namespace {

int SelectedValue(ComboBox& box) { return box.ItemValue(box.SelectedIndex()); }

void EnableChoices(Window& window, bool enabled) {
    window.Combo(kIntervalBox).SetEnabled(enabled);
    window.Combo(kPeriodBox).SetEnabled(enabled);
}

}  // namespace

void OnTimedRefreshSwitch(Window& window) {
    StatusBar& status = window.Status(kRankStatusBar);
    Timer& timer = window.Clock(kRefreshTimer);
    CheckBox& refreshSwitch = window.Check(kRefreshSwitch);
    if (!refreshSwitch.IsChecked()) {
        // A period of 0 stops the timer.
        timer.SetPeriod(0);
        status.SetText(Utf8ToAnsi(kRefreshOffText));
        EnableChoices(window, true);
        return;
    }
    const int minutes = SelectedValue(window.Combo(kIntervalBox));
    // With no usable interval, the check is undone so the switch never shows on while the timer is
    // stopped.
    if (minutes <= 0) {
        refreshSwitch.SetChecked(false);
        status.SetText(Utf8ToAnsi(kNoIntervalText));
        return;
    }
    status.SetText(Utf8ToAnsi(kRefreshOnText));
    // For example, 5 minutes gives 300000 ms, and the first tick comes one interval after the
    // click.
    timer.SetPeriod(minutes * kMsPerMinute);
    // Both boxes are locked so the interval and the period cannot change under a running timer.
    EnableChoices(window, false);
}

void OnRefreshTimer(Window& window, RankUpdates& updates) {
    // A value that names no period gives null, and the tick then does nothing.
    if (const RankPeriod* period = PeriodOfSeltype(SelectedValue(window.Combo(kPeriodBox)))) {
        updates.StartRankUpdate(*period, RankStart::kTimer);
    }
}

}  // namespace roomdesk
