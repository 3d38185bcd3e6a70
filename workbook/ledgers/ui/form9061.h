#pragma once
// Form9061: the notice the bulk ledger export shows while it builds, with the account being
// exported and the progress in blue under seven fixed lines.

#include "platform/ui/form.h"

class QLabel;

namespace ledgersui {

class Form9061 : public ui::Form {
    Q_OBJECT
public:
    Form9061();
    QLabel* Label1;
    QLabel* Label2;
    QLabel* Label3;
    QLabel* Label4;
    QLabel* Label5;
    QLabel* Label7;
    QLabel* Label8;
    QLabel* Label6;   // the account being exported
    QLabel* Label9;   // the progress
};

// The export's notice hooks: shown, updated (repainted with the user's input held back),
// hidden.
void installExportNotice();

} // namespace ledgersui
