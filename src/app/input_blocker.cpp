#include "app/input_blocker.h"

#include <QApplication>
#include <QEvent>
#include <QWidget>

namespace roomdesk {

namespace {

bool IsUserInput(QEvent::Type type) {
    switch (type) {
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonRelease:
        case QEvent::MouseButtonDblClick:
        case QEvent::MouseMove:
        case QEvent::Wheel:
        case QEvent::KeyPress:
        case QEvent::KeyRelease:
        case QEvent::ShortcutOverride:
        case QEvent::Shortcut:
        case QEvent::ContextMenu:
        case QEvent::TouchBegin:
        case QEvent::TouchUpdate:
        case QEvent::TouchEnd:
        case QEvent::InputMethod:
            return true;
        default:
            return false;
    }
}

}  // namespace

InputBlocker::InputBlocker(QWidget* frame) : frame_(frame) {
    QApplication::instance()->installEventFilter(this);
}

bool InputBlocker::eventFilter(QObject* watched, QEvent* event) {
    if (!IsUserInput(event->type()) || !watched->isWidgetType()) return false;
    const QWidget* window = static_cast<QWidget*>(watched)->window();
    if (window == frame_) return true;
    // A popup menu of the frame is a window of its own, parented to the frame; a message box is
    // a window too, and keeps its input.
    const QWidget* owner = window->parentWidget();
    return window->windowType() == Qt::Popup && owner != nullptr && owner->window() == frame_;
}

}  // namespace roomdesk
