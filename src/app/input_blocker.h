// Keeps the user's input away from one top-level widget and everything in it, while it still
// paints: mouse, wheel, keyboard, shortcuts, context menus and touch are dropped before any
// widget or handler sees them; the same for its popup menus. Other windows (a message box) are
// left alone.
#pragma once

#include <QObject>

class QWidget;

namespace roomdesk {

class InputBlocker final : public QObject {
public:
    // Blocks the input of `frame` from now on, until the blocker is destroyed.
    explicit InputBlocker(QWidget* frame);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QWidget* const frame_;
};

}  // namespace roomdesk
