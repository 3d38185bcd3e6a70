/*
 * Keeps one process-wide callback, replaced and read atomically.
 */
#include "platform/sheet/savedhook.h"

#include <atomic>

namespace sheet {

namespace {
std::atomic<SavedObserver> observer{nullptr};
}

void setSavedObserver(SavedObserver o) { observer.store(o); }

void notifySaved(const QString& path) {
    // Loaded once, so a concurrent reset cannot null it before the call.
    if (SavedObserver o = observer.load()) o(path);
}

} // namespace sheet
