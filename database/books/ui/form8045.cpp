/*
 * Chooses the account of the quantity-amount ledger and has the page build it. The list is filled
 * from the account set for the search text and starts without a selection. Clicks and
 * selection-moving keys both end in List1_Click, which passes the line's code to
 * BuildDbQuantityLedger, while the button and Enter go through Command1_Click, which also closes
 * the form.
 */
#include "database/books/ui/form8045.h"

#include "database/books/ledgerdb.h"
#include "database/books/ui/pageutil.h"
#include "database/books/ui/quantitypage.h"
#include "database/store/schema.h"
#include "platform/ui/core/dialogs.h"
#include "platform/ui/core/errortrap.h"
#include "platform/ui/flexgrid.h"

#include <QEvent>
#include <QLineEdit>
#include <QListWidget>
#include <QTimer>

namespace dbbooksui {

Form8045::Form8045()
    : PickerForm(QStringLiteral("Form8045"), QStringLiteral("请选择数量金额核算科目"), [this] { shuliangjinekemuliebiao(); }) {
    // a click, or a key that moves the selection; the list's own choice of a current line
    // when it takes the focus picks nothing
    connect(List1, &QListWidget::itemClicked, this, [this] { ui::runCommand([this] { List1_Click(); }); });
    List1->installEventFilter(this);
}

void Form8045::Form_Load() {
    placeOnScreen();
    shuliangjinekemuliebiao();
}

bool Form8045::eventFilter(QObject* watched, QEvent* event) {
    if (watched == List1 && event->type() == QEvent::KeyPress) {
        // The filter sees the key before the list does, so the row is noted now and compared in a
        // zero timer, after the list has moved. A key that leaves the row in place, such as Up on
        // the first line, builds nothing.
        const int before = List1->currentRow();
        QTimer::singleShot(0, this, [this, before] {
            if (List1->currentRow() >= 0 && List1->currentRow() != before) ui::runCommand([this] { List1_Click(); });
        });
    }
    return PickerForm::eventFilter(watched, event);
}

void Form8045::shuliangjinekemuliebiao() {
    const QString text = Text2->text();
    const QStringList lines = onAccountSet([&] {
        db::Connection c(mdbPath(), store::accountSetRequirements());
        return dbbooks::quantityAccountLines(c, text);
    });
    List1->clear();
    List1->addItems(lines);
}

QString Form8045::selectedCode() const {
    const QListWidgetItem* item = List1->currentItem();
    return item && List1->currentRow() >= 0 ? dbbooks::codeOfLine(item->text()) : QString();
}

void Form8045::List1_Click() {
    QuantityLedgerPage* page = quantityLedgerPage();
    if (List1->count() == 0 || !page) return;
    page->BuildDbQuantityLedger(selectedCode());
}

void Form8045::List1_DblClick() {
    List1_Click();
    Unload();
}

void Form8045::Command1_Click() {
    // An empty list makes the button do nothing; a filled list without a selection gets the
    // message, and the form stays open.
    if (List1->count() == 0) return;
    if (selectedCode().isEmpty()) {
        ui::MsgBox(kChooseAccountFirst, ui::vbOKOnly);
        return;
    }
    QuantityLedgerPage* page = quantityLedgerPage();
    if (page) page->BuildDbQuantityLedger(selectedCode());
    Unload();
    if (page) page->MSFlexGrid18->setFocus();
}

void Form8045::Text2_KeyDown(int keyCode) {
    if (keyCode != 13 || List1->count() == 0) return;
    // Selecting the line by code builds nothing here, since the form listens for clicks and key
    // presses in the list; the one build comes from Command1_Click.
    List1->setCurrentRow(0);
    Command1_Click();
}

} // namespace dbbooksui
