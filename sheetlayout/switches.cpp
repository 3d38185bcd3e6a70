/*
 * Scope guards that switch application flags off when built and restore them when destroyed.
 * SwitchesOff ends with all three on, even those its arguments left alone; EventsHeld puts back
 * the value it found.
 */
#include "sheetlayout/switches.h"

#include "platform/sheet/model.h"
#include "platform/ui/core/errortrap.h"

namespace layout {

SwitchesOff::SwitchesOff(sheet::Application* app, bool alerts, bool screen, bool events) : app_(app) {
    if (!app_) return;
    ui::tryStep([&] {
        if (alerts) app_->DisplayAlerts = false;
        if (screen) app_->ScreenUpdating = false;
        if (events) app_->EnableEvents = false;
    });
}

SwitchesOff::~SwitchesOff() {
    if (!app_) return;
    ui::tryStep([this] {
        app_->EnableEvents = true;
        app_->DisplayAlerts = true;
        app_->ScreenUpdating = true;
    });
}

// Saves the flag before the body clears it.
EventsHeld::EventsHeld(sheet::Application& app) : app_(app), was_(app.EnableEvents) { app_.EnableEvents = false; }

EventsHeld::~EventsHeld() { app_.EnableEvents = was_; }

} // namespace layout
