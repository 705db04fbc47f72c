/*
 * Gives each ControlKind's phrase for messages; a value outside the enumerators falls past the
 * switch to the generic "control".
 */
#include "toolkit/control_id.h"

namespace roomdesk {

std::string_view ControlKindName(ControlKind kind) {
    switch (kind) {
        case ControlKind::TabControl:
            return "tab control";
        case ControlKind::Label:
            return "label";
        case ControlKind::EditBox:
            return "edit box";
        case ControlKind::PictureBox:
            return "picture box";
        case ControlKind::Button:
            return "push button";
        case ControlKind::ComboBox:
            return "combo box";
        case ControlKind::CheckBox:
            return "check box";
        case ControlKind::ListView:
            return "list view";
        case ControlKind::StatusBar:
            return "status bar";
        case ControlKind::Timer:
            return "timer";
    }
    return "control";
}

}  // namespace roomdesk
