/*
 * Lists the auxiliary items of one category, narrowed as the search text changes, and writes the
 * chosen one into the current row of the voucher grid. Each change in Text6 rebuilds the list
 * through xiangmuliebiao, while Enter, a double click and the button all end in List1_DblClick.
 * That method fills the entry page's grid, unloads this window and only then places the page's
 * cell editor on the next column. The category is read from the shared window state, so it has to
 * be set before the window loads.
 */
#include "database/vouchers/ui/form8005.h"

#include "app/core/appstate.h"
#include "database/vouchers/accountlist.h"
#include "database/vouchers/entrycells.h"
#include "database/vouchers/ui/dberror.h"
#include "database/vouchers/ui/entrypage.h"
#include "database/window/ui/state.h"
#include "platform/ui/controls.h"
#include "platform/ui/core/dialogs.h"
#include "platform/ui/core/errortrap.h"
#include "platform/ui/flexgrid.h"
#include "platform/ui/twips.h"
#include "platform/ui/window_helpers.h"

#include <QEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTimer>

using namespace dbvouchers;

namespace dbvouchersui {

namespace {

constexpr qint64 kGrayText = 0x80000011;

QLabel* hint(QWidget* parent, const char* name, const char* caption, double top, double width) {
    QLabel* l = ui::makeLabel(parent, QString::fromUtf8(name), QString::fromUtf8(caption), 5920, top, width, 255);
    ui::setForeColor(l, kGrayText);
    return l;
}

} // namespace

Form8005::Form8005() : ui::Form(QStringLiteral("Form8005")) {
    setCaption(QStringLiteral("选择核算项目明细 "));
    setTwipsSize(7515, 9150);
    Text1 = new QLineEdit(this);
    Text1->setObjectName(QStringLiteral("Text1"));
    Text1->setReadOnly(true);
    ui::placeTwips(Text1, 5920, 2160, 1335, 400);
    List1 = new QListWidget(this);
    List1->setObjectName(QStringLiteral("List1"));
    ui::placeTwips(List1, 240, 320, 5415, 8520);
    Command1 = ui::makeButton(this, QStringLiteral("Command1"), QStringLiteral("确 定"), 5920, 1080, 1335, 400);
    Text6 = new QLineEdit(this);
    Text6->setObjectName(QStringLiteral("Text6"));
    Text6->setFrame(false);
    Label1 = hint(this, "Label1", "搜索框内回车，", 3000, 1455);
    Label2 = hint(this, "Label2", "可选定搜索结果", 3360, 1455);
    Label4 = hint(this, "Label4", "第一项。", 3720, 1455);
    Label3 = hint(this, "Label3", "上下方向键选择", 6000, 1575);
    Label3->setFont(QFont(QStringLiteral("新宋体"), 9));
    Label5 = hint(this, "Label5", "回车键选定。", 6480, 1575);
    Label6 = hint(this, "Label6", "或鼠标选择，", 6960, 1575);
    Label7 = hint(this, "Label7", "双击选定。", 7440, 1575);
    // the frame first, the list, the button, the search box
    QWidget::setTabOrder(Text1, List1);
    QWidget::setTabOrder(List1, Command1);
    QWidget::setTabOrder(Command1, Text6);

    connect(Command1, &QPushButton::clicked, this, [this] { ui::runCommand([this] { Command1_Click(); }); });
    connect(List1, &QListWidget::itemDoubleClicked, this, [this] { ui::runCommand([this] { List1_DblClick(); }); });
    connect(Text6, &QLineEdit::textChanged, this, [this] { ui::runCommand([this] { xiangmuliebiao(); }); });
    Text1->installEventFilter(this);
    Text6->installEventFilter(this);
    List1->installEventFilter(this);
}

void Form8005::Form_Load() {
    // at the right edge of the screen, halfway down
    const double w = twipsWidth(), h = twipsHeight();
    move(ui::twips(ui::screenWidthTwips() - w), ui::twips((ui::screenHeightTwips() - h) / 2));
    // its frame too
    ui::keepOnScreen(this);
    const double frameLeft = 5920, frameTop = 2160, frameWidth = 1335, frameHeight = 400, boxHeight = 270;
    // Text6 has no frame of its own and sits inside Text1, which serves as its border: top 2160 +
    // (400 - 270) / 2 + 5 = 2230, width 1335 - 120 = 1215. The two are siblings, so the raise
    // keeps the search box in front.
    ui::placeTwips(Text6, frameLeft + 60, frameTop + (frameHeight - boxHeight) / 2 + 5, frameWidth - 120, boxHeight);
    Text6->raise();
    xiangmuliebiao();
    Text6->setFocus();
}

bool Form8005::eventFilter(QObject* watched, QEvent* event) {
    if (watched == Text1 && event->type() == QEvent::FocusIn) {
        // Put off to the event loop, so the focus moves on only after the current focus event has
        // been dealt with.
        QTimer::singleShot(0, Text6, [box = Text6] { box->setFocus(); });
    } else if (event->type() == QEvent::KeyPress && (watched == Text6 || watched == List1)) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        // Maps Qt keys to the codes the handlers compare with: 13 Enter, 38 Up, 40 Down. Any other
        // key gives 0 and goes on to the base class.
        const int code = key == Qt::Key_Return || key == Qt::Key_Enter ? 13 : key == Qt::Key_Up ? 38 : key == Qt::Key_Down ? 40 : 0;
        if (watched == Text6 && code != 0) {
            // Up has no branch in Text6_KeyDown, yet it is consumed here like the other two.
            ui::runCommand([&] { Text6_KeyDown(code); });
            return true;
        }
        if (watched == List1 && code == 13) {
            ui::runCommand([this] { List1_DblClick(); });
            return true;
        }
        // When List1_KeyDown returns false the key passes on, and the list widget moves the
        // selection itself.
        if (watched == List1 && code != 0 && List1_KeyDown(code)) return true;
    }
    return ui::Form::eventFilter(watched, event);
}

void Form8005::xiangmuliebiao() {
    List1->clear();
    const int category = dbwindow::state().g_voucherAuxCategory;
    List1->addItems(stopOnDatabaseError(
        [&] { return itemListEntries(app::state().params.g_mdbPath, category, Text6->text()); }));
    // Selecting the first line lets Enter in the search box take it at once. With no match the
    // current row stays -1, which List1_DblClick treats as nothing to write.
    if (List1->count() > 0) List1->setCurrentRow(0);
}

bool Form8005::List1_DblClick() {
    QStringList entries;
    for (int i = 0; i < List1->count(); ++i) entries << List1->item(i)->text();
    const int selected = List1->currentRow();
    if (entries.isEmpty() || selected < 0) return false;   // nothing to write
    // The whole list is handed over, not just the chosen line, because the refusal depends on the
    // entries that follow it.
    if (followedBySubEntry(entries, selected)) {
        ui::MsgBox(kNotLeafMessage, ui::vbOKOnly | ui::vbSystemModal);
        return false;
    }
    VoucherEntryPage* page = voucherEntryPage();
    if (!page) return false;
    // Started before the grid is touched, so that what is written below is not taken as typed.
    page->startQuietPeriod();
    page->Timer1->start();
    ui::FlexGrid* g = page->MSFlexGrid4;
    const int r = g->Row();
    g->setTextMatrix(r, ecItem, entryCode(entries[selected]));
    g->setTextMatrix(r, ecName, nameWithItem(g->TextMatrix(r, ecName), entryFullName(entries[selected])));
    // The target column is worked out before Unload, and after it only locals are used. The column
    // is set before MSFlexGrid4_Click because that call places the editor over the grid's current
    // cell.
    const int target = columnAfterItem(page->columnWidths());
    Unload();
    g->setCol(target);
    page->MSFlexGrid4_Click();
    return true;
}

void Form8005::Command1_Click() {
    // closes whatever the choice came to; an empty list writes nothing
    if (!List1_DblClick() && loaded()) Unload();
}

void Form8005::Text6_KeyDown(int keyCode) {
    if (keyCode == 13) {
        if (List1->count() > 0) List1_DblClick();
    } else if (keyCode == 40) {
        List1->setFocus();
        // From three lines up, Down goes straight to the second line; with one or two the
        // selection stays where it was.
        if (List1->count() >= 3) List1->setCurrentRow(1);
    }
}

bool Form8005::List1_KeyDown(int keyCode) {
    const int n = List1->count();
    if (n == 0) return false;
    // With five lines, Up on row 0 goes to row 4 and Down on row 4 goes to row 0. A single line is
    // both first and last, so either key is consumed and the selection stays.
    if (keyCode == 38 && List1->currentRow() == 0) {
        List1->setCurrentRow(n - 1);
        return true;
    }
    if (keyCode == 40 && List1->currentRow() == n - 1) {
        List1->setCurrentRow(0);
        return true;
    }
    return false;
}

} // namespace dbvouchersui
