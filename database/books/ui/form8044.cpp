#include "database/books/ui/form8044.h"

#include "database/books/ledgerdb.h"
#include "database/books/ui/ledgerpage.h"
#include "database/books/ui/pageutil.h"
#include "database/store/schema.h"
#include "platform/ui/controls.h"
#include "platform/ui/core/errortrap.h"
#include "platform/ui/twips.h"
#include "platform/ui/window_helpers.h"

#include <QApplication>
#include <QEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTimer>

namespace dbbooksui {

Form8044::Form8044() : ui::Form(QStringLiteral("Form8044")) {
    setCaption(QStringLiteral("请选择辅助核算项目明细"));
    const PickerControls p = layOutPicker(this);
    List1 = p.list;
    Command1 = p.ok;
    Label1 = p.label;
    Text1 = p.frame;
    Text2 = p.box;

    connect(Command1, &QPushButton::clicked, this, [this] { ui::runCommand([this] { Command1_Click(); }); });
    connect(List1, &QListWidget::currentRowChanged, this, [this](int row) {
        if (row >= 0) ui::runCommand([this] { List1_Click(); });
    });
    connect(List1, &QListWidget::itemDoubleClicked, this, [this] { ui::runCommand([this] { List1_DblClick(); }); });
    connect(Text2, &QLineEdit::textChanged, this, [this] { ui::runCommand([this] { xiangmuliebiao02(); }); });
    Text1->installEventFilter(this);
    Text2->installEventFilter(this);
}

void Form8044::Form_Load() {
    placePicker(this);
    xiangmuliebiao02();
    List1->setFocus();
}

bool Form8044::eventFilter(QObject* watched, QEvent* event) {
    if (watched == Text1 && event->type() == QEvent::MouseButtonPress) {
        QTimer::singleShot(0, Text2, [b = Text2] { b->setFocus(); });
    } else if (watched == Text2 && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            ui::runCommand([this] { Text2_KeyDown(13); });
            return true;
        }
    }
    return ui::Form::eventFilter(watched, event);
}

void Form8044::xiangmuliebiao02() {
    const LedgerPage* page = ledgerPage();
    const int category = page ? page->auxCategory() : 0;
    const QString text = Text2->text();
    const QStringList lines = onAccountSet([&] {
        db::Connection c(mdbPath(), store::accountSetRequirements());
        return dbbooks::itemPickerLines(c, category, text);
    });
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
    if (List1->currentRow() != 0) List1->setCurrentRow(0);
    Unload();
}

} // namespace dbbooksui
