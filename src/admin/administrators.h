// The room's administrators as the window offers them: the grant item of each shown ranking's
// popup menu, and the roster menu kRosterMenu with its check and its removal.
#pragma once

#include <array>
#include <functional>

#include "admin/grant_admin.h"
#include "admin/roster_check.h"
#include "admin/row_choice.h"
#include "pager/pager.h"
#include "text/text_ops.h"
#include "toolkit/window.h"
#include "toolkit/worker.h"

namespace roomdesk {

// Told of how each roster check started from the window ended, on the window's thread, after the
// roster list and the status text: every end but a stop.
using RosterChecked = std::function<void(const RosterOutcome&)>;

class Administrators {
public:
    // `baseAddress` is the site's address, to which each request appends its path; a roster
    // check asks for up to `pagesInFlight` pages at once; every grant and removal goes to
    // `record`.
    Administrators(Window& window, Text baseAddress, int pagesInFlight = kDefaultPagesInFlight,
                   AdminRecorder record = {});

    // Sets the handlers of the four grant items (one in each period's menu, kRankPeriods) and of
    // kRosterCheckItem and kRosterRemoveItem, and the open handlers of those menus, which take the
    // row the owner right-clicked (RowChoice). The handlers hold this object: it must live as long
    // as the window may run them.
    void Install();

    // "检查后宫": starts a roster check (CheckRoster) on a worker of its own and keeps its handle.
    // Never do two checks fill the list: while the check started last is still running, it is
    // cancelled (its transfer aborted, nothing more written) and its worker waited for, the
    // window's events served meanwhile, before the new check starts afresh; a choice that comes
    // during that wait is ignored, since a fresh check follows anyway. Runs on the window's
    // thread.
    void StartRosterCheck();

    // Set before the first check starts.
    void SetRosterChecked(RosterChecked checked) { rosterChecked_ = std::move(checked); }

    // The handle of the roster check started last; empty before the first.
    WorkerHandle RosterWorker() const { return rosterWorkerSlot_; }

private:
    Window& window_;
    const Text baseAddress_;
    const int pagesInFlight_;
    const AdminRecorder record_;
    RosterChecked rosterChecked_;
    // Read and written on the window's thread only.
    WorkerHandle rosterWorkerSlot_;
    bool restartingRoster_ = false;
    std::array<RowChoice, kPeriodCount> grantChoices_;  // in the order of kRankPeriods
    RowChoice removalChoice_;
};

}  // namespace roomdesk
