/*
 * Lets the user choose the item that narrows the open ledger. The list is read for the ledger
 * page's category and the search text, and a change of the current row goes through List1_Click to
 * the page's pickItem. The form keeps no pick of its own: the page holds it, so closing the form
 * loses nothing.
 */
#include "database/books/ui/form8044.h"

#include "database/books/ledgerdb.h"
#include "database/books/ui/ledgerpage.h"
#include "database/books/ui/pageutil.h"
#include "database/store/schema.h"
#include "platform/ui/core/errortrap.h"

#include <QLineEdit>
#include <QListWidget>

namespace dbbooksui {

Form8044::Form8044() : PickerForm(QStringLiteral("Form8044"), QStringLiteral("请选择辅助核算项目明细"), [this] { xiangmuliebiao02(); }) {
    connect(List1, &QListWidget::currentRowChanged, this, [this](int row) {
        // Clearing the list reports row -1, which is no selection and must not reach the pick.
        if (row >= 0) ui::runCommand([this] { List1_Click(); });
    });
}

void Form8044::Form_Load() {
    placeOnScreen();
    xiangmuliebiao02();
    List1->setFocus();
}

void Form8044::xiangmuliebiao02() {
    const LedgerPage* page = ledgerPage();
    const int category = page ? page->auxCategory() : 0;
    const QString text = Text2->text();
    const QStringList lines = onAccountSet([&] {
        db::Connection c(mdbPath(), store::accountSetRequirements());
        return dbbooks::itemPickerLines(c, category, text);
    });
    // Row changes made by the refill itself are ignored by List1_Click while this is set; it must
    // be false again before setCurrentRow below, or the first line would not be picked.
    filling_ = true;
    List1->clear();
    List1->addItems(lines);
    filling_ = false;
    // the first result is selected, which picks it
    if (List1->count() > 0) List1->setCurrentRow(0);
}

std::optional<dbbooks::LedgerItem> Form8044::selectedItem() const {
    const int row = List1->currentRow();
    if (row < 0 || row >= List1->count()) return std::nullopt;
    QStringList lines;
    for (int i = 0; i < List1->count(); ++i) lines << List1->item(i)->text();
    return dbbooks::itemOfLine(lines, row);
}

void Form8044::List1_Click() {
    if (filling_) return;
    const std::optional<dbbooks::LedgerItem> item = selectedItem();
    LedgerPage* page = ledgerPage();
    if (!item || !page) return;   // no line: the earlier pick stays
    page->pickItem(*item);
}

void Form8044::List1_DblClick() {
    const std::optional<dbbooks::LedgerItem> item = selectedItem();
    LedgerPage* page = ledgerPage();
    if (!item || !page) return;
    page->setItem(*item);
    Unload();
}

void Form8044::Text2_KeyDown(int keyCode) {
    if (keyCode != 13 || List1->count() == 0) return;
    // When row 0 is current its pick was made as it was selected, so only the close is left.
    if (List1->currentRow() != 0) List1->setCurrentRow(0);
    Unload();
}

} // namespace dbbooksui
