#pragma once
// The live account hint of 凭证表: while a 科目代码 cell is edited, a list under the cell shows
// the accounts whose code or full name holds what was typed, best match first. Down enters
// the list, Up and Down choose, Enter (or Tab) writes the chosen code into the cell, Esc closes the
// list. Off when settings row 26 says so; the list can be dragged by its caption and its
// place is kept in rows 91 and 92.

#include "workbook/vouchers/accounts.h"

#include <QFrame>
#include <QPointer>
#include <memory>

class QLabel;
class QLineEdit;
class QListWidget;

namespace sheet {
class Workbook;
}
namespace sheetwindow {
class SheetWindow;
class WorkbookManager;
}

namespace vouchers::ui {

// Hangs the hint into every window of the manager (present and to come).
void installAccountHint(sheetwindow::WorkbookManager* manager);
// Hangs the hint into one window.
void attachAccountHint(sheetwindow::SheetWindow* window);

// The accounts of the workbook, read again when 科目设置表, kemushaixuan or 项目核算表 changed.
std::shared_ptr<const AccountList> accountsOf(sheet::Workbook& wb);

class AccountHint : public QFrame {
    Q_OBJECT
public:
    AccountHint(sheetwindow::SheetWindow* window, QLineEdit* editor, int row, int col);

    QListWidget* list() const { return list_; }
    // The codes listed, in order.
    QStringList codes() const;
    // Fills the list for the text; hidden when nothing matches.
    void update(const QString& typed);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void fitHeight();
    void place();
    void keepPlace();

    QPointer<sheetwindow::SheetWindow> window_;
    QPointer<QLineEdit> editor_;
    QLabel* caption_ = nullptr;
    QListWidget* list_ = nullptr;
    std::shared_ptr<const AccountList> accounts_;
    int threshold_ = 30;
    int row_ = 0, col_ = 0;
    bool inList_ = false;
    bool filtering_ = false;
    QPoint dragFrom_;
    bool dragged_ = false;
};

} // namespace vouchers::ui
