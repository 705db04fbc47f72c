// The list store with the test drivers of a list view: the user's click and the view mode.
#pragma once

#include <mutex>

#include "liststore/list_store.h"
#include "testing/clickable.h"

namespace roomdesk {

class MemoryListView final : public Clickable<ListStore> {
public:
    explicit MemoryListView(int columnCount) : Clickable(columnCount) {}

    ViewMode Mode() const override {
        std::lock_guard lock(mutex_);
        return mode_;
    }

    // Test driver: the user switches the list to another view.
    void SetMode(ViewMode mode) {
        std::lock_guard lock(mutex_);
        mode_ = mode;
    }

private:
    ViewMode mode_ = ViewMode::Report;
};

}  // namespace roomdesk
