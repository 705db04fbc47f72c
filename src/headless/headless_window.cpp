/*
 * Builds a window without a screen from a WindowLayout. Each spec becomes a control from a
 * ControlMaker, with timers taking a separate path, and each menu with its items is registered by
 * name. Typed accessors look a control up by its identity and cast it to the matching headless
 * type. Menu handlers, the message hook and the sleeper are swapped under mutex_, and the hook and
 * sleeper are called after the lock is released. Threads started through the window are stopped
 * when it is destroyed.
 */
#include "headless/headless_window.h"

#include <utility>

#include "text/encoding.h"

namespace roomdesk {

namespace {

std::unique_ptr<Control> MakeControl(const ControlSpec& shape,
                                     const HeadlessWindow::ControlMaker& make) {
    // Texts are converted from UTF-8 once here. A list gets only its column count, and tab
    // controls, labels and buttons become plain controls.
    switch (shape.kind) {
        case ControlKind::ListView:
            return make.List(static_cast<int>(shape.columns.size()));
        case ControlKind::StatusBar:
            return make.Status();
        case ControlKind::EditBox:
            return make.Edit(Utf8ToAnsi(shape.text));
        case ControlKind::ComboBox: {
            std::vector<ComboItem> items;
            items.reserve(shape.items.size());
            for (const ComboItemSpec& item : shape.items) {
                items.push_back({Utf8ToAnsi(item.text), item.value});
            }
            return make.Combo(std::move(items));
        }
        case ControlKind::CheckBox:
            return make.Check(shape.checked);
        case ControlKind::PictureBox:
            return make.Picture();
        case ControlKind::Timer:
            // nullptr marks a timer: the constructor then builds it with maker.Clock, passing the
            // spec's period.
            return nullptr;
        case ControlKind::TabControl:
        case ControlKind::Label:
        case ControlKind::Button:
            break;
    }
    return make.Plain();
}

}  // namespace

std::unique_ptr<ListStore> HeadlessWindow::ControlMaker::List(int columns) const {
    return std::make_unique<ListStore>(columns);
}

std::unique_ptr<HeadlessStatusBar> HeadlessWindow::ControlMaker::Status() const {
    return std::make_unique<HeadlessStatusBar>();
}

std::unique_ptr<HeadlessEditBox> HeadlessWindow::ControlMaker::Edit(Text text) const {
    return std::make_unique<HeadlessEditBox>(std::move(text));
}

std::unique_ptr<HeadlessComboBox> HeadlessWindow::ControlMaker::Combo(
    std::vector<ComboItem> items) const {
    return std::make_unique<HeadlessComboBox>(std::move(items));
}

std::unique_ptr<HeadlessCheckBox> HeadlessWindow::ControlMaker::Check(bool checked) const {
    return std::make_unique<HeadlessCheckBox>(checked);
}

std::unique_ptr<HeadlessPictureBox> HeadlessWindow::ControlMaker::Picture() const {
    return std::make_unique<HeadlessPictureBox>();
}

std::unique_ptr<HeadlessTimer> HeadlessWindow::ControlMaker::Clock(int period) const {
    return std::make_unique<HeadlessTimer>(period);
}

std::unique_ptr<HeadlessControl> HeadlessWindow::ControlMaker::Plain() const {
    return std::make_unique<HeadlessControl>();
}

HeadlessWindow::HeadlessWindow(const WindowLayout& layout)
    : HeadlessWindow(layout, ControlMaker()) {}

// The constructing thread becomes the window thread that OnWindowThread compares against. The
// default sleeper blocks the calling thread.
HeadlessWindow::HeadlessWindow(const WindowLayout& layout, const ControlMaker& maker)
    : windowThread_(std::this_thread::get_id()),
      sleeper_([](std::chrono::milliseconds ms) { std::this_thread::sleep_for(ms); }) {
    for (const ControlSpec& shape : layout.controls) {
        if (std::unique_ptr<Control> control = MakeControl(shape, maker)) {
            control->SetVisible(shape.visible);
            controls_.Add(shape.name, shape.kind, std::move(control));
        } else {
            controls_.AddTimer(shape.name, maker.Clock(shape.period));
        }
    }
    for (const MenuSpec& menu : layout.menus) {
        menus_.AddMenu(menu.name);
        for (std::string_view item : menu.items) menus_.AddItem(menu.name, item);
    }
}

// StopAll runs in the destructor body, before any member, the controls included, is destroyed.
HeadlessWindow::~HeadlessWindow() { workers_.StopAll(); }

// The cast holds only if the maker built, for a control of this kind, an object of the type named
// here (ListStore for a list view).
ListStore& HeadlessWindow::List(ListId id) { return static_cast<ListStore&>(controls_.Find(id)); }

HeadlessStatusBar& HeadlessWindow::Status(StatusBarId id) {
    return static_cast<HeadlessStatusBar&>(controls_.Find(id));
}

HeadlessEditBox& HeadlessWindow::Edit(EditBoxId id) {
    return static_cast<HeadlessEditBox&>(controls_.Find(id));
}

HeadlessComboBox& HeadlessWindow::Combo(ComboBoxId id) {
    return static_cast<HeadlessComboBox&>(controls_.Find(id));
}

HeadlessCheckBox& HeadlessWindow::Check(CheckBoxId id) {
    return static_cast<HeadlessCheckBox&>(controls_.Find(id));
}

HeadlessPictureBox& HeadlessWindow::Picture(PictureBoxId id) {
    return static_cast<HeadlessPictureBox&>(controls_.Find(id));
}

HeadlessTimer& HeadlessWindow::Clock(TimerId id) {
    return static_cast<HeadlessTimer&>(controls_.Find(id));
}

HeadlessControl& HeadlessWindow::Button(ButtonId id) {
    return static_cast<HeadlessControl&>(controls_.Find(id));
}

// Menu handlers are stored and read under mutex_; MenuItemHandler and MenuOpenHandler return what
// was registered under those names.
void HeadlessWindow::SetMenuHandler(MenuItemId item, std::function<void()> handler) {
    std::lock_guard lock(mutex_);
    menus_.SetItemHandler(item, std::move(handler));
}

void HeadlessWindow::SetMenuOpenHandler(MenuId menu, std::function<void()> handler) {
    std::lock_guard lock(mutex_);
    menus_.SetOpenHandler(menu, std::move(handler));
}

MenuRegistry::Handler HeadlessWindow::MenuItemHandler(std::string_view menu,
                                                      std::string_view item) const {
    std::lock_guard lock(mutex_);
    return menus_.ItemHandler(menu, item);
}

MenuRegistry::Handler HeadlessWindow::MenuOpenHandler(std::string_view menu) const {
    std::lock_guard lock(mutex_);
    return menus_.OpenHandler(menu);
}

void HeadlessWindow::ShowMessage(const Text& text) {
    std::function<void(const Text&)> hook;
    {
        std::lock_guard lock(mutex_);
        // The hook is copied and called outside the lock, so it may call back into the window, for
        // example SetMessageHook, without locking mutex_ twice. With no hook, the message is
        // dropped.
        hook = messageHook_;
    }
    if (hook) hook(text);
}

void HeadlessWindow::SetMessageHook(std::function<void(const Text&)> hook) {
    std::lock_guard lock(mutex_);
    messageHook_ = std::move(hook);
}

void HeadlessWindow::Wait(int ms) {
    // A zero or negative wait returns at once without calling the sleeper. The sleeper runs
    // unlocked, so other threads can keep using the window while it sleeps.
    if (ms <= 0) return;
    Sleeper sleeper;
    {
        std::lock_guard lock(mutex_);
        sleeper = sleeper_;
    }
    sleeper(std::chrono::milliseconds(ms));
}

void HeadlessWindow::SetSleeper(Sleeper sleeper) {
    std::lock_guard lock(mutex_);
    sleeper_ = std::move(sleeper);
}

bool HeadlessWindow::OnWindowThread() const { return std::this_thread::get_id() == windowThread_; }

void HeadlessWindow::RunOnWindowThread(const std::function<void()>& task) {
    // The task runs on the calling thread; taskMutex_ keeps tasks from different threads from
    // overlapping.
    const std::lock_guard lock(taskMutex_);
    task();
}

WorkerHandle HeadlessWindow::StartThread(std::function<void()> routine) {
    return workers_.Start(std::move(routine));
}

}  // namespace roomdesk
