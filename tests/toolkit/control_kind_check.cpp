// Compiled, not run: asks the window for controls by identity. With ROOMDESK_WRONG_KIND it asks
// for a list with a button's identity, which must not compile (see CMakeLists.txt).
#include "form/main_window_layout.h"
#include "toolkit/window.h"

namespace roomdesk {

int RowsOfTheRoster(Window& window) {
#ifdef ROOMDESK_WRONG_KIND
    return window.List(kLoginButton).RowCount();
#else
    return window.List(kRosterList).RowCount();
#endif
}

}  // namespace roomdesk
