// The identity of a control: its name in the window's layout, typed by its kind, so that a window
// hands out a control only for an identity of the kind asked for and a wrong kind does not
// compile. The identities of the main window are declared once, beside its layout table
// (form/main_window_layout.h); names are UTF-8.
#pragma once

#include <string_view>

namespace roomdesk {

enum class ControlKind {
    TabControl,
    Label,
    EditBox,
    PictureBox,
    Button,
    ComboBox,
    CheckBox,
    ListView,
    StatusBar,
    Timer,
};

// The kind as a phrase for messages: "list view", "combo box", ...
std::string_view ControlKindName(ControlKind kind);

template <ControlKind Kind>
struct ControlId {
    static constexpr ControlKind kKind = Kind;

    constexpr explicit ControlId(std::string_view controlName) : name(controlName) {}

    std::string_view name;
};

using TabControlId = ControlId<ControlKind::TabControl>;
using LabelId = ControlId<ControlKind::Label>;
using EditBoxId = ControlId<ControlKind::EditBox>;
using PictureBoxId = ControlId<ControlKind::PictureBox>;
using ButtonId = ControlId<ControlKind::Button>;
using ComboBoxId = ControlId<ControlKind::ComboBox>;
using CheckBoxId = ControlId<ControlKind::CheckBox>;
using ListId = ControlId<ControlKind::ListView>;
using StatusBarId = ControlId<ControlKind::StatusBar>;
using TimerId = ControlId<ControlKind::Timer>;

// A popup menu.
struct MenuId {
    constexpr explicit MenuId(std::string_view menuName) : name(menuName) {}

    std::string_view name;
};

// An item of a popup menu, its text spelled as the layout spells it ('&' included).
struct MenuItemId {
    MenuId menu;
    std::string_view text;
};

}  // namespace roomdesk
