/*
 * Builds the Qt main window from a layout and serves the toolkit's Window calls over it. The menus
 * are built first, since a list view's popup menu is found by name among them. Each control is
 * then made as a widget, wrapped in its adapter and registered under its name; a control on a tab
 * page needs its tab control to come earlier in the layout. Menu actions and popups fetch their
 * handlers from the menu registry when they fire, so a handler set after building still takes
 * effect. Close runs once, from the frame's close callback or from the destructor, and hands the
 * close steps to CloseWindow.
 */
#include "app/qt_window.h"

#include <QCoreApplication>
#include <QTimer>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <thread>
#include <vector>

#include "app/control_widgets.h"
#include "app/message_box.h"
#include "app/qt_controls.h"
#include "app/qt_text.h"
#include "liststore/list_store.h"
#include "web/web_session.h"

namespace roomdesk {

namespace {

[[noreturn]] void AbortOnLayout(std::string_view what, std::string_view name) {
    // The views are not null-terminated, so each is printed with an explicit length through %.*s.
    std::fprintf(stderr, "roomdesk: %.*s \"%.*s\"\n", static_cast<int>(what.size()), what.data(),
                 static_cast<int>(name.size()), name.data());
    std::abort();
}

}  // namespace

// The frame's close callback is Close, so the close box starts the close steps. BuildMenus must
// run before Build, whose list views look up their popup menus in menus_.
QtWindow::QtWindow(const WindowLayout& layout)
    : frame_(std::make_unique<MainFrame>(QSize(layout.width, layout.height),
                                         FromUtf8(layout.caption), [this] { Close(); })) {
    BuildMenus(layout);
    Build(layout);
}

QtWindow::~QtWindow() {
    // A no-op when the window has already been closed; closed_ guards it.
    Close();
    // Every worker call is refused by now, so no worker can be waiting for this thread.
    workers_.StopAll();
}

void QtWindow::BuildMenus(const WindowLayout& layout) {
    for (const MenuSpec& shape : layout.menus) {
        auto* menu = new QMenu(FromUtf8(shape.name), frame_.get());
        menu->setObjectName(FromUtf8(shape.name));
        // A second menu with the same name is a layout error and ends the process.
        if (!menus_.emplace(shape.name, menu).second)
            AbortOnLayout("two menus are named", shape.name);
        menuHandlers_.AddMenu(shape.name);
        for (std::string_view item : shape.items) {
            // Qt reads the '&' of an item as Win32 does: it marks the mnemonic letter.
            QAction* action = menu->addAction(FromUtf8(item));
            menuHandlers_.AddItem(shape.name, item);
            QObject::connect(action, &QAction::triggered, menu,
                             [this, menuName = std::string(shape.name), text = std::string(item)] {
                                 // The handler is looked up when the action fires, not when it is
                                 // connected. It is copied first, so a handler that replaces
                                 // itself still runs to its end.
                                 const std::function<void()> handler =
                                     menuHandlers_.ItemHandler(menuName, text);
                                 if (handler) handler();
                             });
        }
    }
}

void QtWindow::Build(const WindowLayout& layout) {
    // Filled as the tab controls are built, so only tab controls that come earlier in the layout
    // can host a control.
    std::map<std::string_view, TabControl*> tabs;
    for (const ControlSpec& shape : layout.controls) {
        QWidget* parent = frame_.get();
        if (!shape.parent.tab.empty()) {
            auto tab = tabs.find(shape.parent.tab);
            if (tab == tabs.end()) AbortOnControlLookup(shape.parent.tab, "tab control", {});
            parent = tab->second->PageHost(shape.parent.page);
            // PageHost gives null for a page the tab control does not have.
            if (!parent) AbortOnLayout("a control lies on a page that does not exist:", shape.name);
        }
        std::unique_ptr<Control> control;
        switch (shape.kind) {
            case ControlKind::TabControl: {
                // The window's own tab control places its pages' controls from its corner,
                // beside and under its tab strip, as a Win32 tab control places its children
                // (its pages' rows start at 20 and 32). A tab control on a page places them in
                // the page area under its strip (its lists at 0, 0 fill that area).
                const auto origin = parent == frame_.get() ? TabControl::Origin::Corner
                                                           : TabControl::Origin::PageArea;
                TabControl* tab = MakeTabControl(shape, parent, origin);
                tabs[shape.name] = tab;
                control = std::make_unique<QtControl>(thread_, tab);
                break;
            }
            case ControlKind::Label:
                control = std::make_unique<QtControl>(thread_, MakeLabel(shape, parent));
                break;
            case ControlKind::Button:
                control = std::make_unique<QtControl>(thread_, MakeButton(shape, parent));
                break;
            case ControlKind::EditBox:
                control = std::make_unique<QtEditBox>(thread_, MakeEditBox(shape, parent));
                break;
            case ControlKind::PictureBox:
                control = std::make_unique<QtPictureBox>(thread_, MakePictureBox(shape, parent));
                break;
            case ControlKind::ComboBox:
                control = std::make_unique<QtComboBox>(thread_, MakeComboBox(shape, parent));
                break;
            case ControlKind::CheckBox:
                control = std::make_unique<QtCheckBox>(thread_, MakeCheckBox(shape, parent));
                break;
            case ControlKind::StatusBar: {
                QLabel* part = nullptr;
                QStatusBar* bar = MakeStatusBar(shape, parent, &part);
                control = std::make_unique<QtStatusBar>(thread_, bar, part);
                break;
            }
            case ControlKind::ListView: {
                if (shape.offView) {
                    // A work list: the store of an update, which nobody sees.
                    control = std::make_unique<ListStore>(static_cast<int>(shape.columns.size()));
                    break;
                }
                QTreeWidget* list = MakeListView(shape, parent);
                control = std::make_unique<QtListView>(thread_, list);
                // Only a list with a popup menu gets the custom context-menu handling; an unknown
                // menu name ends the process.
                if (shape.popupMenu.empty()) break;
                auto menu = menus_.find(shape.popupMenu);
                if (menu == menus_.end()) AbortOnControlLookup(shape.popupMenu, "menu", {});
                list->setContextMenuPolicy(Qt::CustomContextMenu);
                QObject::connect(list, &QWidget::customContextMenuRequested, list,
                                 [this, list, name = menu->first](const QPoint& at) {
                                     OpenPopup(list, name, at);
                                 });
                break;
            }
            case ControlKind::Timer: {
                auto* timer = new QTimer(frame_.get());
                timer->setObjectName(FromUtf8(shape.name));
                // Timers go to their own registry entry. `control` stays null, so the Add at the
                // end of the loop skips them.
                controls_.AddTimer(shape.name,
                                   std::make_unique<QtTimer>(thread_, timer, shape.period));
                break;
            }
        }
        // Runs for every off-view control, including work lists, which have no widget and are
        // passed over inside.
        if (shape.offView) KeepOffTheKeyboard(shape.name);
        if (control) controls_.Add(shape.name, shape.kind, std::move(control));
    }
}

void QtWindow::KeepOffTheKeyboard(std::string_view name) {
    // Tab, a click or a mnemonic could otherwise give the focus to a control that nobody sees,
    // and a key press would then run its handler. Its parts (an editable combo box's field)
    // are kept off as well. The in-memory work lists have no widget.
    QWidget* widget = frame_->findChild<QWidget*>(FromUtf8(name));
    if (widget == nullptr) return;
    widget->setFocusPolicy(Qt::NoFocus);
    for (QWidget* part : widget->findChildren<QWidget*>()) part->setFocusPolicy(Qt::NoFocus);
}

void QtWindow::OpenPopup(QTreeWidget* list, const std::string& menu, const QPoint& at) {
    // The press has selected the row under the mouse; a press below the rows leaves the last
    // selection, which a report-mode list would have cleared.
    if (list->itemAt(at) == nullptr) {
        list->clearSelection();
        list->setCurrentItem(nullptr);
    }
    // The open handler runs before the popup, so it can enable or disable items according to the
    // selection.
    const std::function<void()> opener = menuHandlers_.OpenHandler(menu);
    if (opener) opener();
    const QPoint offset(kPopupMenuOffset, kPopupMenuOffset);
    // `at` is in viewport coordinates, so it is mapped from the viewport and not from the list.
    // The menu then opens shifted by the offset on both axes.
    menus_.at(menu)->popup(list->viewport()->mapToGlobal(at) + offset);
}

ListView& QtWindow::List(ListId id) { return controls_.Find(id); }

StatusBar& QtWindow::Status(StatusBarId id) { return controls_.Find(id); }

EditBox& QtWindow::Edit(EditBoxId id) { return controls_.Find(id); }

ComboBox& QtWindow::Combo(ComboBoxId id) { return controls_.Find(id); }

CheckBox& QtWindow::Check(CheckBoxId id) { return controls_.Find(id); }

PictureBox& QtWindow::Picture(PictureBoxId id) { return controls_.Find(id); }

Timer& QtWindow::Clock(TimerId id) { return controls_.Find(id); }

Control& QtWindow::Button(ButtonId id) { return controls_.Find(id); }

QMenu& QtWindow::Menu(MenuId menu) {
    auto it = menus_.find(menu.name);
    // Returns the QMenu itself, without going through the window's thread; an unknown name ends
    // the process.
    if (it == menus_.end()) AbortOnControlLookup(menu.name, "menu", {});
    return *it->second;
}

void QtWindow::SetMenuHandler(MenuItemId item, std::function<void()> handler) {
    // The registry is touched only on the window's thread. The handler is moved there while the
    // caller waits, because the lambda captures it by reference.
    thread_.Run([&] { menuHandlers_.SetItemHandler(item, std::move(handler)); });
}

void QtWindow::SetMenuOpenHandler(MenuId menu, std::function<void()> handler) {
    thread_.Run([&] { menuHandlers_.SetOpenHandler(menu, std::move(handler)); });
}

void QtWindow::ShowMessage(const Text& text) {
    thread_.Run([&] { ShowMessageBox(frame_.get(), ToQString(text)); });
}

// Yield processes pending events only when it is called on the window's thread.
void QtWindow::Yield() { thread_.Yield(); }

void QtWindow::Wait(int ms) { thread_.Wait(ms); }

bool QtWindow::OnWindowThread() const { return thread_.OnThread(); }

void QtWindow::RunOnWindowThread(const std::function<void()>& task) { thread_.Run(task); }

WorkerHandle QtWindow::StartThread(std::function<void()> routine) {
    return workers_.Start(std::move(routine));
}

void QtWindow::SetCloseHandler(std::function<void()> handler) {
    thread_.Run([&] { closeHandler_ = std::move(handler); });
}

void QtWindow::Show() {
    thread_.Run([&] { frame_->ShowCentred(); });
}

void QtWindow::Close() {
    // closed_ is set before anything else, so a second close request or the destructor returns at
    // once.
    if (closed_) return;
    closed_ = true;
    // The blocker is created before CloseWindow, so no click or key reaches a handler during the
    // close steps.
    inputBlocker_ = std::make_unique<InputBlocker>(frame_.get());
    CloseWindow(thread_, controls_, workers_, closeHandler_,
                {.abortTransfers = AbortAllTransfers, .serve = [](std::chrono::milliseconds poll) {
                     // Each poll lets the window paint and answer queued work without taking user
                     // input, then sleeps for the poll interval.
                     QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
                     std::this_thread::sleep_for(poll);
                 }});
}

}  // namespace roomdesk
