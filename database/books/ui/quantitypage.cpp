/*
 * Lays out the quantity ledger's tab and fills its grid for one account. The constructor creates
 * the controls in provisional places; sljemingxizhangbq fits them to the tab, settles the years
 * and writes the heading. BuildDbQuantityLedger then takes the years from Label42 into AppState,
 * reads the ledger from the account set and keeps its rows in rows_, from which the grid is
 * written. The account code comes in through that method, directly or by way of rebuildLedger,
 * while clicks on Label43, Label42, Command101 and Command99 open another window or search the
 * grid.
 */
#include "database/books/ui/quantitypage.h"

#include "app/core/appstate.h"
#include "database/books/ledgerdb.h"
#include "database/books/ui/form8045.h"
#include "database/books/ui/pageutil.h"
#include "database/store/schema.h"
#include "database/store/ui/hooks.h"
#include "database/window/ledgeryears.h"
#include "database/window/pages.h"
#include "database/window/ui/controls.h"
#include "database/window/ui/form8001.h"
#include "database/window/ui/window.h"
#include "platform/ui/core/dialogs.h"
#include "platform/ui/core/errortrap.h"
#include "platform/ui/flexgrid.h"
#include "platform/ui/twips.h"
#include "platform/ui/window_helpers.h"

#include <QEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>

using namespace dbbooks;
using dbwindowui::heightOf;
using dbwindowui::leftOf;
using dbwindowui::topOf;
using dbwindowui::widthOf;

namespace dbbooksui {

namespace {

// One entry per column, 15 in all, with ^ for centred, < for left and > for right. The three
// columns of each side carry the same text here; kHeaders gives them their own headings
// afterwards.
const QString kFormat = QStringLiteral(
    "^ |^年 月|^日|^凭证号|<摘    要|^借  方|^借  方|>借  方|^贷  方|^贷  方|>贷  方|^方向|^余  额|^余  额|>余  额");
// Widths in the column order of kFormat, 18300 together; a column added to one has to be added to
// the other and to kHeaders.
const int kWidths[15] = {400, 900, 600, 900, 3500, 1000, 1000, 1800, 1000, 1000, 1800, 600, 1000, 1000, 1800};
const char* const kHeaders[15] = {" ",    "年 月", "日",   "凭证号",   "摘    要", "数量", "单价",    "借方金额",
                                  "数量", "单价",  "贷方金额", "方向", "数量",      "单价", "余    额"};

QPushButton* button(QWidget* parent, const char* name, const char* caption, const char* tip, double top) {
    auto* b = new QPushButton(QString::fromUtf8(caption), parent);
    b->setObjectName(QString::fromUtf8(name));
    // A null tip leaves the button without a tooltip.
    if (tip) b->setToolTip(QString::fromUtf8(tip));
    ui::placeTwips(b, 220, top, 800, 400);
    return b;
}

dbwindowui::EventLabel* label(QWidget* parent, const char* name, const char* caption, qint64 colour) {
    auto* l = new dbwindowui::EventLabel(parent);
    l->setObjectName(QString::fromUtf8(name));
    l->setText(QString::fromUtf8(caption));
    dbwindowui::setForeColor(l, colour);
    return l;
}

} // namespace

QuantityLedgerPage::QuantityLedgerPage(QWidget* tabPage) : tab(tabPage) {
    setObjectName(QStringLiteral("QuantityLedgerPage"));
    MSFlexGrid18 = new ui::FlexGrid(tab);
    MSFlexGrid18->setObjectName(QStringLiteral("MSFlexGrid18"));
    MSFlexGrid18->setRows(30);
    MSFlexGrid18->setCols(15);
    MSFlexGrid18->setFixedRows(1);
    MSFlexGrid18->setFixedCols(1);
    MSFlexGrid18->setWheelPaging(true);
    ui::placeTwips(MSFlexGrid18, 1120, 700, 9000, 6000);
    Command101 = button(tab, "Command101", "说明", nullptr, 1320);
    Command100 = button(tab, "Command100", "暂不用", "切换总账/明细账", 1920);
    Command99 = button(tab, "Command99", "查找", "定位到包含查找内容的行", 6435);
    Text22 = new QLineEdit(tab);
    Text22->setObjectName(QStringLiteral("Text22"));
    Text22->setReadOnly(true);
    ui::placeTwips(Text22, 190, 5835, 860, 360);
    Text21 = new QLineEdit(tab);
    Text21->setObjectName(QStringLiteral("Text21"));
    Text21->setFrame(false);
    ui::placeTwips(Text21, 215, 5920, 800, 260);
    // Both boxes stay hidden until sljemingxizhangbq has placed them beside the search button.
    Text22->hide();
    Text21->hide();
    // the frame passes a click on to its box; it stays out of the Tab order
    Text22->setFocusPolicy(Qt::ClickFocus);
    QWidget::setTabOrder(Text21, Command99);
    Label43 = label(tab, "Label43", "点击选择会计科目", 0xFF0000);
    Label43->setCursor(Qt::PointingHandCursor);
    Label42 = label(tab, "Label42", "年度： ", 0xFF0000);
    Label42->setToolTip(QStringLiteral("点击选择起止年度"));
    Label42->setCursor(Qt::PointingHandCursor);
    Label46 = label(tab, "Label46", "数量单位： ", 0x000000);
    Label46->setToolTip(QStringLiteral("点击选择起止年度"));
    ui::placeTwips(Label43, 1120, 420, 7000, 240);
    ui::placeTwips(Label42, 9000, 420, 2055, 240);
    ui::placeTwips(Label46, 16200, 420, 2055, 240);

    connect(Command101, &QPushButton::clicked, this, [this] { ui::runCommand([this] { Command101_Click(); }); });
    connect(Command99, &QPushButton::clicked, this, [this] { ui::runCommand([this] { Command99_Click(); }); });
    Text22->installEventFilter(this);
    Label43->onClick = [this] { ui::runCommand([this] { Label43_Click(); }); };
    Label42->onClick = [this] { ui::runCommand([this] { Label42_Click(); }); };
    MSFlexGrid18->onMouseMove = [](int, int, double, double) { dbwindowui::hideNavigationPages(); };
}

// The grid is a child of the tab, not of this page, and may live on after it, so its callback is
// taken off here. The grid must still exist at this point: the page has to go before the tab's
// children do.
QuantityLedgerPage::~QuantityLedgerPage() { MSFlexGrid18->onMouseMove = nullptr; }

bool QuantityLedgerPage::eventFilter(QObject* watched, QEvent* event) {
    // The focus is passed on after the FocusIn event has run its course, and Text21 as context
    // cancels the call if the box is destroyed first.
    if (watched == Text22 && event->type() == QEvent::FocusIn)
        QTimer::singleShot(0, Text21, [b = Text21] { b->setFocus(); });
    return QObject::eventFilter(watched, event);
}

ui::FlexGrid* QuantityLedgerPage::panelGrid() { return MSFlexGrid18; }
QWidget* QuantityLedgerPage::focusTarget() { return MSFlexGrid18; }
QLabel* QuantityLedgerPage::yearLabel() { return Label42; }
QString QuantityLedgerPage::accountCaption() const { return Label43->text(); }
ui::FlexGrid* QuantityLedgerPage::hintGrid() { return MSFlexGrid18; }

// This ledger is kept by account alone, so the item, category and other parts of the request are
// not used.
void QuantityLedgerPage::rebuildLedger(const dbwindow::LedgerRequest& request) { BuildDbQuantityLedger(request.account); }

void QuantityLedgerPage::sljemingxizhangbq() {
    ui::FlexGrid* g = MSFlexGrid18;
    const double left = widthOf(Command101) + 320;
    // With Command101 800 wide the grid starts at 1120, so a tab of 18000 leaves it 16880. The
    // lower bound of 0 keeps a tab that is still tiny from giving a negative size.
    ui::placeTwips(g, left, 700, std::max(0.0, widthOf(tab) - left), std::max(0.0, heightOf(tab) - 700));
    for (QPushButton* b : {Command101, Command100, Command99}) dbwindowui::setLeft(b, 220);
    // The boxes hang on the search button: its top of 6435 puts the frame at 5835 and the box at
    // 5920, so moving the button moves both.
    ui::placeTwips(Text22, leftOf(Command99) - 30, topOf(Command99) - 600, 860, 360);
    ui::placeTwips(Text21, leftOf(Text22) + 25, topOf(Text22) + 85, 800, 260);
    Text22->show();
    Text21->show();
    Text21->raise();
    dbwindowui::setLeft(Label43, left);
    dbstoreui::loadSettings();
    settleYearRange(Label42);
    g->setFormatString(kFormat);
    g->setRow(0);
    // CellAlignment works on the current cell, hence the walk along row 0; it centres the heading
    // even where the column itself is aligned left or right.
    for (int c = 0; c < 15; ++c) {
        g->setCol(c);
        g->setCellAlignment(ui::flexAlignCenterCenter);
    }
    // Runs after setFormatString, which writes its own texts into the heading. Column 11 and
    // columns 0 to 4 keep the text from kFormat.
    for (int c = 5; c <= 14; ++c)
        if (c != 11) g->setTextMatrix(0, c, QString::fromUtf8(kHeaders[c]));
    for (int c = 0; c < 15; ++c) g->setColWidth(c, kWidths[c]);
    g->setRowHeight(0, 350);
    for (int r = 1; r < g->Rows(); ++r) g->setRowHeight(r, 330);
    if (g->Rows() > 1) g->setRow(1);
    g->setCol(1);
    laidOut_ = true;
}

void QuantityLedgerPage::BuildDbQuantityLedger(const QString& code) {
    app::AppState& as = app::state();
    if (!MSFlexGrid18->ToolTipText().isEmpty() && ui::isLoaded<Form8001>()) ui::form<Form8001>().quxiaotishi();
    // The label decides the years, so a range shown there replaces the one in AppState; a text
    // that cannot be read as years leaves the stored range in force.
    if (const auto years = dbwindow::readYearLabel(Label42->text())) {
        as.ledger.g_ledgerStartYear = years->start;
        as.ledger.g_ledgerEndYear = years->end;
    }
    as.ledger.g_ledgerFormat = 2;
    const YearSpan years{as.ledger.g_ledgerStartYear, as.ledger.g_ledgerEndYear};
    // The connection lives only inside the lambda and is closed before the grid is written. A
    // database error leaves as CommandStop at this point, with rows_, grid and captions still
    // those of the ledger shown before.
    std::optional<QuantityLedger> built = onAccountSet([&] {
        db::Connection c(mdbPath(), store::accountSetRequirements());
        return buildQuantityLedger(c, code, years);
    });
    // nothing chosen, or no account code: the shown ledger stays
    if (!built) return;
    // The rows move into the page first and the grid is made from rows_, so both hold the same
    // ledger; built->account is not moved and still serves the captions.
    rows_ = std::move(built->rows);
    ui::FlexGrid* g = MSFlexGrid18;
    {
        // The pause ends with this block, so the captions below are set with the window repainting
        // again.
        const ui::UpdatesPaused pause(workingWindow());
        fillLedgerGrid(g, quantityGrid(rows_), 15, 3);
    }
    Label43->setText(QStringLiteral("科目名称： ") + built->account.title());
    Label46->setText(QStringLiteral("数量单位： ") + built->account.unit);
}

void QuantityLedgerPage::Label43_Click() {
    Form8045& f = ui::form<Form8045>();
    // Modeless, so the ledger stays usable while an account is picked; raising and activating
    // bring forward a picker that is already open.
    f.Show(ui::vbModeless);
    f.raise();
    f.activateWindow();
}

void QuantityLedgerPage::Label42_Click() {
    if (!MSFlexGrid18->ToolTipText().isEmpty() && ui::isLoaded<Form8001>()) ui::form<Form8001>().quxiaotishi();
    dbwindowui::showLedgerYearDialog();
}

void QuantityLedgerPage::Command101_Click() { ui::MsgBox(kQuantityHelp, ui::vbOKOnly | ui::vbSystemModal); }

void QuantityLedgerPage::Command99_Click() { findInGrid(MSFlexGrid18, Text21->text(), 14); }

QuantityLedgerPage* quantityLedgerPage() {
    if (!ui::isLoaded<Form8001>()) return nullptr;
    // The cast gives null when the page under that number is of another type, so callers have to
    // test the result.
    return dynamic_cast<QuantityLedgerPage*>(ui::form<Form8001>().page(dbwindow::kQuantityLedgerPage));
}

} // namespace dbbooksui
