/*
 * Provides two helpers shared by windows: stopping one worker while the window serves events, and
 * the abort for a failed control lookup.
 */
#include "toolkit/window.h"

#include <cstdio>
#include <cstdlib>
#include <string>

namespace roomdesk {

void StopAndJoin(Window& window, const WorkerHandle& worker) {
    worker.RequestStop();
    while (worker.Running()) window.Wait(static_cast<int>(kWorkerPoll.count()));
    worker.Join();
}

void AbortOnControlLookup(std::string_view name, std::string_view wanted, std::string_view found) {
    const std::string quoted = "\"" + std::string(name) + "\"";
    const std::string message =
        found.empty() ? "roomdesk: the window has no " + std::string(wanted) + " named " + quoted
                      : "roomdesk: wrong kind of control " + quoted + ": asked for " +
                            std::string(wanted) + ", found " + std::string(found);
    std::fputs((message + "\n").c_str(), stderr);
    std::abort();
}

}  // namespace roomdesk
