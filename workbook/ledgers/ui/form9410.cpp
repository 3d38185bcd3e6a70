/*
 * Offers the auxiliary items of the current category in a modal list and writes the confirmed one
 * into the shared ledger request. The way in is pickItem, which needs g_auxCategory set
 * beforehand, refills the list and waits for the window to close. Each refill, at opening or on a
 * changed search text, zeroes g_auxItemCode, so the caller can read that field afterwards to learn
 * whether a line was confirmed.
 */
#include "workbook/ledgers/ui/form9410.h"

#include "app/core/appstate.h"
#include "app/core/attach.h"
#include "platform/sheet/model.h"
#include "platform/ui/core/dialogs.h"
#include "platform/ui/core/errortrap.h"
#include "platform/ui/twips.h"
#include "platform/vb/vb.h"
#include "sheetlayout/layout.h"
#include "workbook/ledgers/lines.h"
#include "sheetlayout/readers/cells.h"
#include "sheetlayout/readers/chart.h"
#include "sheetlayout/readers/sheets.h"

#include <QEvent>
#include <QGuiApplication>
#include <QScreen>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>

namespace ledgersui {

namespace L = ::layout;

QStringList pickerLines(int category, const QString& search) {
    QStringList lines;
    sheet::Workbook* wb = app::state().link.g_workbook;
    if (!wb) return lines;
    ui::tryStep([&] {
        sheet::Worksheet* ws = wb->findSheet(L::kItemSheet);
        if (!ws) return;
        // one block read at every opening and every change of the search text
        const readers::SheetColumns items(*ws, {readers::icCode, readers::icName, readers::icTaken});
        for (int r = L::kFirstDataRow; r <= items.rows(); ++r) {
            const QString code = readers::codeText(items.at(r, readers::icCode));
            // The first row without a code ends the list, so items below a gap are not offered.
            if (code.isEmpty()) break;
            const QString name = readers::codeText(items.at(r, readers::icName));
            const bool both = readers::codeText(items.at(r, readers::icTaken)) == QStringLiteral("是");
            // The first digit of the code is its category: with category 2, "2003" stays and
            // "1005" goes, unless its row carries 是, which lets it into every category.
            if (int(ledgers::codeValue(code.left(1))) != category && !both) continue;
            if (!search.isEmpty() && !code.contains(search) && !name.contains(search)) continue;
            // Command1_Click splits the line at these four blanks, so the separator must change in
            // both places.
            lines << code + QStringLiteral("    ") + name;
        }
    });
    return lines;
}

Form9410::Form9410() : ui::Form(QStringLiteral("Form9410")) {
    setCaption(QStringLiteral("请选择辅助核算项目明细"));
    setTwipsSize(6600, 5200);
    List1 = new QListWidget(this);
    List1->setObjectName(QStringLiteral("List1"));
    ui::placeTwips(List1, 120, 120, 4400, 4600);
    Command1 = new QPushButton(QStringLiteral("确  定"), this);
    Command1->setObjectName(QStringLiteral("Command1"));
    ui::placeTwips(Command1, 4700, 120, 1600, 495);
    Label1 = new QLabel(QStringLiteral("   查  找"), this);
    ui::placeTwips(Label1, 4700, 800, 1600, 300);
    Text1 = new QLineEdit(this);
    Text1->setObjectName(QStringLiteral("Text1"));
    Text1->setReadOnly(true);
    ui::placeTwips(Text1, 4700, 1150, 1600, 360);
    // Text2 is a child of Text1, so its position counts from the corner of Text1, not of the form.
    // Text1 is read-only and only passes the focus on.
    Text2 = new QLineEdit(Text1);
    Text2->setObjectName(QStringLiteral("Text2"));
    Text2->setFrame(false);
    ui::placeTwips(Text2, 60, 40, 1480, 280);
    Label2 = new QLabel(QStringLiteral("     ≡≡≡"), this);
    ui::placeTwips(Label2, 4700, 1600, 1600, 300);
    connect(Command1, &QPushButton::clicked, this, [this] { Command1_Click(); });
    connect(List1, &QListWidget::itemDoubleClicked, this, [this] { List1_DblClick(); });
    connect(Text2, &QLineEdit::textChanged, this, [this] { Text2_Change(); });
    Text2->installEventFilter(this);
    Text1->installEventFilter(this);
}

bool Form9410::eventFilter(QObject* o, QEvent* e) {
    if (o == Text2 && e->type() == QEvent::KeyPress) {
        const auto* k = static_cast<QKeyEvent*>(e);
        if (k->key() == Qt::Key_Return || k->key() == Qt::Key_Enter) {
            Text2_KeyDown(13);
            // The key is used up here, as the confirmation may already have unloaded the form. The
            // mouse press below is passed on, so Text1 still handles it itself.
            return true;
        }
    }
    if (o == Text1 && e->type() == QEvent::MouseButtonPress) Text1_Click();
    return ui::Form::eventFilter(o, e);
}

void Form9410::fill(const QString& search) {
    List1->clear();
    List1->addItems(pickerLines(app::state().ledger.g_auxCategory, search));
    // A choice made from the earlier list no longer counts. Only the code is cleared; the name
    // keeps its old text, so test the code.
    app::state().ledger.g_auxItemCode = 0;
}

void Form9410::open() { fill(QString()); }

void Form9410::Text2_Change() { fill(Text2->text()); }

void Form9410::Text2_KeyDown(int keyCode) {
    if (keyCode != 13 || List1->count() == 0) return;
    // Return takes the first match, even when another row was highlighted.
    List1->setCurrentRow(0);
    Command1_Click();
}

void Form9410::Command1_Click() {
    QListWidgetItem* it = List1->currentItem();
    // nothing chosen: no code to read, the picker stays open
    if (!it || !it->isSelected()) return;
    const QString s = it->text();
    const int p = int(s.indexOf(QStringLiteral("    ")));
    if (p < 0) return;
    app::LedgerRequest& o = app::state().ledger;
    o.g_auxItemCode = vb::Val(s.left(p));
    // Subtracting 3 instead of 4 keeps one blank: "1005    ABC" has p = 4 and size 11, so the last
    // 4 characters, " ABC", follow the number and give "1005 ABC". The code passes through a
    // number, so leading zeros are lost.
    o.g_auxItemName = vb::numberToString(o.g_auxItemCode) + s.right(s.size() - p - 3);
    Unload();
}

void Form9410::List1_DblClick() { Command1_Click(); }

void Form9410::Text1_Click() { Text2->setFocus(); }

void pickItem() {
    sheet::Workbook* wb = app::state().link.g_workbook;
    if (!wb || !wb->findSheet(L::kItemSheet)) {
        // nothing to pick from: the ledger covers the whole account
        ui::MsgBox(QStringLiteral("    提示：当前账套文件中找不到工作表【%1】，无法选择辅助核算项目，将生成整个科目的明细账。").arg(L::kItemSheet),
                   ui::vbOKOnly);
        // No refill has run on this way out, so g_auxItemCode keeps the value the caller left in
        // it.
        return;
    }
    Form9410& f = ui::form<Form9410>();
    f.open();
    // in front of the sheet window, where the click came from, in the middle of the screen
    if (const QScreen* screen = QGuiApplication::primaryScreen()) {
        const QRect area = screen->availableGeometry();
        f.move(area.center() - QPoint(f.width() / 2, f.height() / 2));
    }
    f.raise();
    f.Show(ui::vbModal);
}

} // namespace ledgersui
