#pragma once
// How a command stopped, as a value: what a result carries when its run ended early, and what
// ui::CommandStop throws. The handler shows the message as the error trap does.

#include <QString>

namespace ui {

struct Stop {
    QString message;   // as shown; empty: the command stops silently
    int flags = 0;     // the message box's flags (its modality)
    bool silent() const { return message.isEmpty(); }
    bool operator==(const Stop&) const = default;
};

} // namespace ui
