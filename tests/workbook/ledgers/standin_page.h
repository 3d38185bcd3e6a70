#pragma once
// A stand-in for the panel's 账簿 page: it keeps what the ledger code writes to it and counts
// the window effects it asks for.

#include "app/core/ledgerpage.h"

#include <QList>
#include <QMap>
#include <QPoint>
#include <QStringList>

namespace ledgertest {

class StandInPage : public app::LedgerPage {
public:
    QStringList list;
    QMap<OptionLabel, QString> captions;
    QList<bool> topmost;
    QString selected;
    int shown = 0, hints = 0, minimised = 0, raised = 0, hidden = 0, shownAgain = 0;

    void fillList(const QStringList& l) override { list << l; }
    void clearList() override { list.clear(); }
    QString selectedLine() const override { return selected; }
    void setOptionCaption(OptionLabel which, const QString& text) override { captions[which] = text; }
    void showPageControls() override { ++shown; }
    void showHint() override { ++hints; }
    void minimisePanel() override { ++minimised; }
    void raiseSheetWindow() override { ++raised; }
    QStringList listLines() const override { return list; }
    void setPanelTopmost(bool on) override { topmost << on; }
    void showPanel() override { ++shownAgain; }
    void hidePanel() override { ++hidden; }
};

} // namespace ledgertest
