/*
 * Runs three pages of the working window: the opening balances of the accounts, the report lines
 * assigned to accounts, and the opening balances by item. On the first page the grid is the
 * working copy: rows are read from the account set into it, amounts typed in an overlay box go to
 * the current cell, and a save reads the whole grid back, rolls the parents up and stores the
 * result. The second page stores each choice from its list at once, and the third deletes rows
 * here but leaves adding them to Form8042. Database work goes through withAccountSet, whose
 * failures leave as exceptions, so the steps after a failed call do not run. The two edit modes
 * are kept in button captions only. The pages are made by the factories registered at the end and
 * found again by page number.
 */
#include "database/chart/ui/openingpages.h"

#include "database/chart/itemopenings.h"
#include "database/chart/reportlines.h"
#include "database/chart/ui/forms.h"
#include "database/window/pages.h"
#include "database/window/ui/controls.h"
#include "database/window/ui/form8001.h"
#include "database/window/ui/mdiform7000.h"
#include "database/window/ui/window.h"
#include "platform/db/db.h"
#include "platform/ui/core/dialogs.h"
#include "platform/ui/core/errortrap.h"
#include "platform/ui/textbox.h"
#include "platform/ui/twips.h"

#include <QEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTimer>

namespace dbchartui {

using namespace dbchart;

namespace {

constexpr int kOk = ui::vbOKOnly | ui::vbSystemModal;
constexpr double kGridTop = 400;
constexpr double kGridLeft = 1000;
constexpr qint64 kEditorColour = 0xE0E0E0;   // RGB(224, 224, 224)
constexpr qint64 kOfferedColour = 0x00FF00;  // RGB(0, 255, 0)
const QString kSideRule = QStringLiteral("录入期初余额时，请按科目的余额方向录入，余额方向为借的，只能在借方录入期初余额，如为贷方余额，请按借方负数录入。");

QPushButton* pageButton(QWidget* tab, const char* caption, double top) {
    auto* b = new QPushButton(QString::fromUtf8(caption), tab);
    ui::placeTwips(b, 120, top, 780, 400);
    return b;
}

// The grid takes what is left to the right of the buttons, which end at 120 + 780 = 900 twips,
// before the grid's left edge at 1000. The lower limit of 0 keeps a tab smaller than the margins
// from giving a negative size.
void placeGrid(QWidget* tab, ui::FlexGrid* grid) {
    const double height = ui::toTwips(tab->height()), width = ui::toTwips(tab->width());
    ui::placeTwips(grid, kGridLeft, kGridTop, std::max(0.0, width - kGridLeft), std::max(0.0, height - kGridTop));
}

ui::FlexGrid* pageGrid(QWidget* tab, const char* name) {
    auto* g = new ui::FlexGrid(tab);
    g->setObjectName(QString::fromLatin1(name));
    g->setFixedRows(1);
    g->setFixedCols(1);
    g->setWheelPaging(true);
    g->onMouseMove = [](int, int, double, double) { dbwindowui::hideNavigationPages(); };
    return g;
}

template <class Page>
void onClick(Page* page, QPushButton* b, void (Page::*handler)()) {
    // The page is the connection's context object, so Qt drops the connection when the page is
    // destroyed, even if the button, a child of the tab, is still there.
    QObject::connect(b, &QPushButton::clicked, page, [page, handler] { ui::runCommand([&] { (page->*handler)(); }); });
}

const ListPageSpec& openingSpec() {
    static const ListPageSpec spec{
        QStringLiteral("^序号|<科目代码|^级次|<科目名称|^科目类别|^余额方向|^外币币种|^计量单位|>年初余额本币借方|>年初余额本币贷方|"
                       ">年初余额外币借方|>年初余额外币贷方|>年初余额数量借方|>年初余额数量贷方"),
        {600, 1700, 600, 4500, 1100, 1100, 1100, 1100, 1600, 1600, 1200, 1200, 1200, 1200},
        true, 1, 1, 1};
    return spec;
}

// The cells must follow the column order of openingSpec from column 1 on, as column 0 is the
// running number. The name is indented two spaces for each level below the first, so level 3 gets
// four. Level 1 is tested before leaf: a first-level account without children still gets the
// first-level class.
ListRow listRowOf(const OpeningRow& r, bool leaf) {
    ListRow l;
    l.level = r.level;
    l.rowClass = r.level == 1 ? RowClass::Level1 : leaf ? RowClass::Leaf : RowClass::Parent;
    l.cells << r.code << QString::number(r.level) << QString(2 * std::max(0, r.level - 1), QLatin1Char(' ')) + r.name
            << r.category << r.side << r.currency << r.unit;
    for (const QString& a : r.amounts) l.cells << a;
    return l;
}

} // namespace

// Columns 6 to 9 hold the four report lines; List2_DblClick reads them by these numbers, so a
// column added before them must be counted there too.
const ListPageSpec& reportLineSpec() {
    static const ListPageSpec spec{
        QStringLiteral("^序号|<科目代码|^级次|<科目名称|^科目类别|^余额方向|^报表公式1|^报表公式2|^报表公式3|^报表公式4"),
        {600, 1700, 600, 4500, 1100, 1100, 1400, 1400, 1400, 1400},
        true, 1, 1, 1};
    return spec;
}

// Command71_Click takes the account code from column 1 and the item code from column 4. The find
// covers columns 2 to 7, so it does not look at the account code.
const ListPageSpec& itemOpeningSpec() {
    static const ListPageSpec spec{
        QStringLiteral("^序号|<科目代码|<科目名称|^余额方向|<项目核算代码|<项目核算名称|>期初余额借|>期初余额贷"),
        {600, 1700, 4000, 1000, 1700, 4000, 2200, 2200},
        false, 2, 7, 1};
    return spec;
}

// ---- 账套期初余额 -----------------------------------------------------------------------------

OpeningPage::OpeningPage(QWidget* tabPage) : tab(tabPage) {
    setObjectName(QStringLiteral("OpeningPage"));
    MSFlexGrid10 = pageGrid(tab, "MSFlexGrid10");
    Text14 = new ui::OverlayTextBox(tab);
    Text14->setObjectName(QStringLiteral("Text14"));
    Text14->setStyleSheet(QStringLiteral("background: rgb(224, 224, 224)"));
    Text14->hide();
    Command56 = pageButton(tab, "查找", 4770);
    Command57 = pageButton(tab, "录入", 5370);
    Command58 = pageButton(tab, "试算", 5970);
    Command56->setToolTip(QStringLiteral("定位到包含查找内容的行"));
    Command57->setToolTip(QStringLiteral("点击后可在期初余额列录入账套启用时的期初余额"));
    // the side rule stands above the grid from the start, not only in 录入's message
    creditRule = new QLabel(kSideRule, tab);
    creditRule->setObjectName(QStringLiteral("creditRule"));
    dbwindowui::setForeColor(creditRule, 0x0000C0);
    Text13 = new QLineEdit(tab);
    Text13->setReadOnly(true);
    Text7 = new QLineEdit(tab);
    Text7->setFrame(false);
    Text13->hide();
    Text7->hide();
    onClick(this, Command57, &OpeningPage::Command57_Click);
    onClick(this, Command58, &OpeningPage::Command58_Click);
    MSFlexGrid10->onClick = [this] { ui::runCommand([this] { MSFlexGrid10_Click(); }); };
    MSFlexGrid10->onKeyPress = [this](int& k) { ui::runCommand([&] { MSFlexGrid10_KeyPress(k); }); };
    // The editor is placed at fixed coordinates over a cell and would stay behind when the cells
    // scroll, so it is hidden.
    MSFlexGrid10->onScroll = [this] { hideEditor(); };
    Text14->onKeyPress = [this](int& k) { ui::runCommand([&] { Text14_KeyPress(k); }); };
    Text14->onChange = [this] { ui::runCommand([this] { Text14_Change(); }); };
    // Text13 hands the focus to the search box
    Text13->installEventFilter(this);
}

bool OpeningPage::eventFilter(QObject* watched, QEvent* event) {
    if (watched == Text13 && event->type() == QEvent::FocusIn)
        dbwindowui::passFocusOn(Text13, Text7);
    return QObject::eventFilter(watched, event);
}

// The grid and the editor are children of the tab, not of the page, and their callbacks hold this
// page's pointer. They are cleared so that none can run on a destroyed page.
OpeningPage::~OpeningPage() {
    MSFlexGrid10->onClick = nullptr;
    MSFlexGrid10->onKeyPress = nullptr;
    MSFlexGrid10->onScroll = nullptr;
    MSFlexGrid10->onMouseMove = nullptr;
    Text14->onKeyPress = nullptr;
    Text14->onChange = nullptr;
}

// The caption of Command57 is the mode itself: 保存 means amounts can be typed. A change of that
// caption must be made here and in Command57_Click together.
bool OpeningPage::entryMode() const { return Command57->text() == QStringLiteral("保存"); }

// Unlike the report-line page, this one has no keepGrid test: each call reads the file again and
// replaces what the grid shows, unsaved amounts included. The rows are read before the grid is
// touched, so a failed read leaves the old contents standing.
void OpeningPage::zhangtaoqichuyue() {
    placeGrid(tab, MSFlexGrid10);
    ui::placeTwips(creditRule, kGridLeft, 60, std::max(0.0, ui::toTwips(tab->width()) - kGridLeft), 300);
    const double top = 4770 - 600, left = 120 - 40;
    ui::placeTwips(Text13, left, top, 860, 360);
    ui::placeTwips(Text7, left + 25, top + 85, 800, 260);
    Text13->show();
    Text7->show();
    Text7->raise();
    std::vector<OpeningRow> rows;
    withAccountSet(QStringLiteral("读取期初余额"), [&](db::Connection& conn) { rows = readOpenings(conn); });
    std::vector<ListRow> list;
    list.reserve(rows.size());
    for (size_t i = 0; i < rows.size(); ++i) list.push_back(listRowOf(rows[i], isOpeningLeaf(rows, i)));
    hideEditor();
    fillListGrid(MSFlexGrid10, openingSpec(), list);
    // saved_ is the state of the file at this load, which yuegengxin hands to saveOpenings with
    // the grid's rows. staleParents_ keeps the codes of parents that already differed from their
    // children in the file, before anything was typed.
    saved_ = storedForms(rows);
    staleParents_.clear();
    for (const OpeningMismatch& m : parentMismatches(rows)) staleParents_ << m.code;
    dirty_ = false;
    MSFlexGrid10->setFocus();
}

// Grid row r becomes element r - 1, which yuehuizong relies on when it writes back. Name and
// category are left empty, so the result serves for amounts, not for filling the grid.
std::vector<OpeningRow> OpeningPage::gridRows() const {
    const ui::FlexGrid* g = MSFlexGrid10;
    std::vector<OpeningRow> rows;
    const int n = g->Rows() - 3;
    // An unfilled grid can have fewer than three rows, making n negative; cast to size_t without
    // the limit, it would ask for a huge reserve.
    rows.reserve(size_t(std::max(0, n)));
    for (int r = 1; r <= n; ++r) {
        OpeningRow o;
        o.code = g->TextMatrix(r, ocCode);
        o.level = int(vb::Val(g->TextMatrix(r, ocLevel)));
        o.side = g->TextMatrix(r, ocSide);
        o.currency = g->TextMatrix(r, ocCurrency);
        o.unit = g->TextMatrix(r, ocUnit);
        for (int c = ocDebit; c <= ocQuantityCredit; ++c) o.amount(c) = g->TextMatrix(r, c);
        rows.push_back(std::move(o));
    }
    return rows;
}

// Children stand directly below their parent, so a deeper level in the next row marks a parent:
// level 1 followed by level 2 is one, level 2 followed by level 2 is not. Below the last account
// comes a blank row whose level reads as 0, which makes that account a leaf.
bool OpeningPage::isParentRow(int row) const {
    const ui::FlexGrid* g = MSFlexGrid10;
    return row < g->Rows() - 1 && vb::Val(g->TextMatrix(row + 1, ocLevel)) > vb::Val(g->TextMatrix(row, ocLevel));
}

// The roll-up works on a copy, and only the debit and credit columns in local currency are written
// back, and of these only the cells that changed. Foreign-currency and quantity amounts of parents
// stay as they are in the grid.
void OpeningPage::yuehuizong() {
    std::vector<OpeningRow> rows = gridRows();
    rollUp(rows);
    for (size_t i = 0; i < rows.size(); ++i)
        for (int c : {ocDebit, ocCredit})
            if (MSFlexGrid10->TextMatrix(int(i) + 1, c) != rows[i].amount(c)) MSFlexGrid10->setTextMatrix(int(i) + 1, c, rows[i].amount(c));
}

void OpeningPage::yuegengxin() {
    const std::vector<OpeningRow> rows = gridRows();
    // a failure leaves the file and the grid as they were, the typed amounts still unsaved
    withAccountSet(QStringLiteral("保存期初余额"), [&](db::Connection& conn) { saveOpenings(conn, rows, saved_); });
    // Reached only when the save went through, as withAccountSet throws otherwise.
    dirty_ = false;
}

// Compares the grid as it stands now, but keeps only parents that were already off at the last
// load. A parent that differs merely because a child was typed since then is left out, so its
// roll-up needs no question.
std::vector<OpeningMismatch> OpeningPage::staleParents() const {
    std::vector<OpeningMismatch> out;
    if (staleParents_.isEmpty()) return out;
    for (OpeningMismatch& m : parentMismatches(gridRows()))
        if (staleParents_.contains(m.code)) out.push_back(std::move(m));
    return out;
}

// Returns false only when the user declines the roll-up; nothing is written then, and dirty_ stays
// as it was. A database failure leaves as an exception instead. The roll-up must come before
// yuegengxin, which reads the rows from the grid again.
bool OpeningPage::rollUpAndSave() {
    if (const std::vector<OpeningMismatch> stale = staleParents(); !stale.empty())
        if (ui::MsgBox(parentRollUpQuestion(stale), ui::vbYesNo | ui::vbQuestion, QStringLiteral("期初余额汇总")) != ui::vbYes)
            return false;
    yuehuizong();
    yuegengxin();
    // what the roll-up wrote is the parents' sum now
    staleParents_.clear();
    return true;
}

// With xieru at 0 while the box hides, a change raised by hiding is not taken for typing. The old
// value is put back, since callers may be in the middle of an entry.
void OpeningPage::hideEditor() {
    const int keep = xieru;
    xieru = 0;
    Text14->hide();
    xieru = keep;
}

void OpeningPage::MSFlexGrid10_Click() {
    xieru = 0;
    // In entry mode a click first stores what was typed in the cell being left. A refused roll-up
    // does not stop the click, but a failed save does, by its exception.
    if (entryMode()) rollUpAndSave();
    hideEditor();
    const int row = MSFlexGrid10->Row(), col = MSFlexGrid10->Col();
    if (col < ocDebit) return;
    if (!entryMode()) {
        ui::MsgBox(kEntryModeHint, kOk);
        return;
    }
    const ui::FlexGrid* g = MSFlexGrid10;
    if (!openingEditable(col, g->TextMatrix(row, ocSide), g->TextMatrix(row, ocCurrency), g->TextMatrix(row, ocUnit),
                         isParentRow(row)))
        return;
    openEditor();
}

// Fills the overlay box from the current cell and lays it over that cell. Callers check first that
// the cell may be edited.
void OpeningPage::openEditor() {
    ui::FlexGrid* g = MSFlexGrid10;
    Text14->setTextAlignment(Qt::AlignHCenter);
    // From here on setText raises changes that are not typing. With xieru at 0, Text14_Change
    // ignores them; otherwise emptying the box would wipe the cell before its text is read below.
    xieru = 0;
    Text14->setText(QString());
    g->setCellBackColor(kEditorColour);
    const double height = 210 + 60;   // one line of the editor's font with its frame
    // CellLeft and CellTop count from the grid, the box from the tab, hence the grid's offsets.
    // The box is centred in the cell and moved 20 twips down: in a cell 370 high it starts (370 -
    // 270) / 2 + 20 = 70 below the cell's top.
    ui::placeTwips(Text14, kGridLeft + g->CellLeft() + 5, kGridTop + g->CellTop() + (g->CellHeight() - height) / 2 + 20,
                   std::max(0, g->CellWidth() - 10), height);
    Text14->show();
    Text14->raise();
    Text14->setText(cleanOpeningText(g->TextMatrix(g->Row(), g->Col())));
    Text14->setSelStart(int(Text14->Text().size()));
    Text14->setFocus();
}

// A key other than Enter sets xieru to -1, which lets the change that follows reach the grid.
// Enter stores the amounts and opens the editor one row down in the same column, if that cell can
// be edited.
void OpeningPage::Text14_KeyPress(int& keyAscii) {
    if (keyAscii != 13) {
        xieru = -1;
        return;
    }
    keyAscii = 0;
    // Must be 0 before the box is emptied below, or Text14_Change would take the empty text as a
    // deleted amount and clear the cell just typed.
    xieru = 0;
    // the grid keeps the keyboard when the next cell opens no editor (a parent row): its key
    // hints answer what is typed there
    MSFlexGrid10->setFocus();
    Text14->hide();
    Text14->setText(QString());
    // each step runs even when the one before failed
    ui::runCommand([this] { rollUpAndSave(); });
    ui::FlexGrid* g = MSFlexGrid10;
    if (g->Row() >= g->Rows() - 1) return;
    g->setRow(g->Row() + 1);
    // the view moves only as far as the next row needs: a jump of many rows put the user's
    // next click on another account than the one aimed at
    showCurrentRow();
    MSFlexGrid10_Click();
}

void OpeningPage::showCurrentRow() {
    ui::FlexGrid* g = MSFlexGrid10;
    // QRect::bottom() is one pixel above the true lower edge, so 1 is added before the conversion
    // to twips, the unit of the cell positions.
    const double bottom = ui::toTwips(g->viewport()->geometry().bottom() + 1);
    // Scrolls one row at a time until the current row fits completely, and stops at the latest
    // when that row is the top one, which also ends the loop for a row taller than the view.
    while (g->TopRow() < g->Row() && g->CellTop() + g->CellHeight() > bottom) {
        const int top = g->TopRow();
        g->setTopRow(top + 1);
        if (g->TopRow() == top) break;   // the grid scrolls no further
    }
}

// Takes each typed change into the grid at once, so the grid is up to date before any save. Text
// that is not a number gives a message and leaves the cell with its last accepted value.
void OpeningPage::Text14_Change() {
    if (xieru != -1) return;
    ui::FlexGrid* g = MSFlexGrid10;
    const QString typed = Text14->Text();
    const QString t = cleanOpeningText(typed);
    const int row = g->Row(), col = g->Col();
    // a sign or point alone is a number being typed
    if (t == QLatin1String("-") || t == QLatin1String("+") || t == QLatin1String(".")) return;
    // An emptied box counts as 0 without going through typedOpening, so deleting an amount is
    // accepted; the cell then becomes empty, not 0.
    const std::optional<double> v = t.isEmpty() ? std::optional<double>(0) : typedOpening(t, col);
    if (!v) {
        ui::MsgBox(kOpeningNotANumber, kOk);
        return;
    }
    if (t != typed) {
        // Writing the cleaned text back raises this handler again; xieru at 0 makes that inner
        // call return at once, and -1 afterwards keeps the entry going.
        xieru = 0;
        Text14->setText(t);
        Text14->setSelStart(int(t.size()));
        xieru = -1;
    }
    if (col == ocDebit || col == ocCredit) {
        g->setTextMatrix(row, col, t.isEmpty() ? QString() : standardAmount(*v));
        // An account has its opening amount on one side only: a debit typed beside an existing
        // credit clears the credit, and the reverse. Emptying one side leaves the other alone.
        const int other = col == ocDebit ? ocCredit : ocDebit;
        if (!t.isEmpty() && !g->TextMatrix(row, other).isEmpty()) g->setTextMatrix(row, other, QString());
    } else {
        g->setTextMatrix(row, col, t);
    }
    // amounts in the blank rows below the accounts are never saved
    if (row <= g->Rows() - 3) dirty_ = true;
}

// Only gives hints; the amounts themselves are typed in Text14. The column is tested first, so a
// key in a name or code column gets the column hint in both modes.
void OpeningPage::MSFlexGrid10_KeyPress(int& keyAscii) {
    (void)keyAscii;
    const int row = MSFlexGrid10->Row(), col = MSFlexGrid10->Col();
    if (col < ocDebit) {
        ui::MsgBox(kOtherColumnsHint, kOk);
        return;
    }
    // typing into an amount before 录入 would be lost without a word
    if (!entryMode()) {
        ui::MsgBox(kEntryModeHint, kOk);
        return;
    }
    if (isParentRow(row)) ui::MsgBox(kParentRowHint, kOk);
}

void OpeningPage::Command57_Click() {
    if (!entryMode()) {
        ui::MsgBox(QStringLiteral("点击本按钮后，即可在本页最后六列账套启用时的期初余额列录入期初余额数据，录入后请再次点击本按钮保存录入的"
                                  "数据。如果需要录入外币或数量期初余额，") +
                       QStringLiteral("请先在 会计科目 表页设置对应科目为外币或数量核算科目。") + kSideRule,
                   kOk);
        // The first click only switches the mode and touches no data. The second saves, and the
        // caption goes back to 录入 only after success: a refusal or a failed save leaves entry mode
        // on.
        Command57->setText(QStringLiteral("保存"));
        return;
    }
    hideEditor();
    // parents are rolled up before the save, so the statements never see stale parents
    if (!rollUpAndSave()) return;
    Command57->setText(QStringLiteral("录入"));
}

// Works on the grid, not on the file, so amounts typed but not yet saved are counted. Parents that
// were already off at the last load are named below the result.
void OpeningPage::Command58_Click() {
    QString text = trialBalanceText(trialBalance(gridRows()));
    if (const QString stale = parentMismatchText(staleParents()); !stale.isEmpty()) text += QStringLiteral("\r\n\r\n") + stale;
    ui::MsgBox(text, kOk);
}

// Acts only when this page is the one being left and something was typed. It cannot hold the tab
// change back: after a refused roll-up the change goes on and dirty_ stays set.
void OpeningPage::tabChanging(int previousPage, int newPage) {
    (void)newPage;
    if (previousPage != dbwindow::kOpeningsPage) return;
    hideEditor();
    if (!dirty_) return;
    // typed amounts are saved as the next activation would have saved them
    ui::runCommand([this] { rollUpAndSave(); });
}

// True means the window may close. Cancel keeps it open, and a no lets it close without storing
// the typed amounts.
bool OpeningPage::askUnsavedWork() {
    if (!dirty_) return true;
    const int answer = ui::MsgBox(QStringLiteral("账套期初余额中录入的金额尚未保存，是否保存？"), ui::vbYesNoCancel | ui::vbQuestion,
                                  QStringLiteral("期初余额保存"));
    if (answer == ui::vbCancel) return false;
    if (answer == ui::vbNo) return true;
    // 否 to the roll-up keeps the window open with the typed amounts
    return rollUpAndSave();
}

// ---- 报表公式 ---------------------------------------------------------------------------------

ReportLinePage::ReportLinePage(QWidget* tabPage) : tab(tabPage) {
    setObjectName(QStringLiteral("ReportLinePage"));
    MSFlexGrid11 = pageGrid(tab, "MSFlexGrid11");
    Command61 = pageButton(tab, "编辑", 4770);
    Command63 = pageButton(tab, "说明", 5970);
    List2 = new QListWidget(tab);
    List2->setObjectName(QStringLiteral("List2"));
    List2->hide();
    onClick(this, Command61, &ReportLinePage::Command61_Click);
    onClick(this, Command63, &ReportLinePage::Command63_Click);
    MSFlexGrid11->onClick = [this] { ui::runCommand([this] { MSFlexGrid11_Click(); }); };
    // The list stands beside the clicked cell and would lose its place when the grid scrolls.
    MSFlexGrid11->onScroll = [this] { List2->hide(); };
    connect(List2, &QListWidget::itemDoubleClicked, this, [this] { ui::runCommand([this] { List2_DblClick(); }); });
}

ReportLinePage::~ReportLinePage() {
    MSFlexGrid11->onClick = nullptr;
    MSFlexGrid11->onScroll = nullptr;
    MSFlexGrid11->onMouseMove = nullptr;
}

bool ReportLinePage::editMode() const { return Command61->text() != QStringLiteral("编辑"); }

void ReportLinePage::baobiaogongshi() {
    // A filled grid is kept, so going back to the page does not read the file again unless a
    // refresh asks for it.
    if (keepGrid(MSFlexGrid11)) return;
    placeGrid(tab, MSFlexGrid11);
    std::vector<ListRow> rows;
    withAccountSet(QStringLiteral("读取报表公式"), [&](db::Connection& conn) { rows = reportLineRows(conn); });
    fillListGrid(MSFlexGrid11, reportLineSpec(), rows);
    MSFlexGrid11->setFocus();
}

void ReportLinePage::MSFlexGrid11_Click() {
    if (!editMode()) {
        ui::MsgBox(QStringLiteral("操作提示：如需要设置或修改报表公式，请先点击左侧 【编辑】 按钮，再选中对应科目的 报表公式列（表格中的"
                                  "最后四列的任一列），按显示的提示框选择科目归属的报表项目。"),
                   kOk);
        return;
    }
    ui::FlexGrid* g = MSFlexGrid11;
    const int row = g->Row(), col = g->Col();
    // A row without an account code offers nothing. For the others the category, the level and the
    // clicked column decide which list applies, if one does.
    const std::optional<LineList> list =
        g->TextMatrix(row, 1).isEmpty() ? std::nullopt
                                        : offeredList(g->TextMatrix(row, 4), int(vb::Val(g->TextMatrix(row, 2))), col);
    List2->clear();
    if (!list) {
        List2->hide();
        return;
    }
    // The prompt must stay entry 0: List2_DblClick skips that index and reads from its text which
    // list is shown.
    List2->addItem(linePrompt(*list));
    g->setCellBackColor(kOfferedColour);
    const double height = 6000, width = 7000;
    double top = kGridTop + g->CellTop();
    const double mainHeight = ui::isLoaded<MDIForm7000>() ? ui::form<MDIForm7000>().twipsHeight() : ui::toTwips(tab->height());
    // The list is moved up when it would reach past the main window, with 1100 twips to spare.
    // With a window height of 9000 and a cell at 3000, 3000 + 6000 + 1100 = 10100 is too much, so
    // the top becomes 9000 - 7100 = 1900.
    if (top + height + 1100 > mainHeight) top = mainHeight - height - 1100;
    ui::placeTwips(List2, kGridLeft + g->CellLeft() + g->CellWidth() + 30, top, width, height);
    List2->addItems(lineEntries(*list));
    List2->addItem(kClearEntry);
    List2->show();
    List2->raise();
}

void ReportLinePage::List2_DblClick() {
    const int index = List2->currentRow();
    // Index 0 is the prompt and -1 means no current entry; neither is a choice.
    if (index <= 0) return;
    const bool balanceSheet = List2->item(0)->text().contains(QStringLiteral("资产负债"));
    // No value means a heading, which cannot be chosen; 0 means the entry that clears the cell;
    // other values are the line number to store.
    const std::optional<int> line = entryLine(List2->item(index)->text(), balanceSheet);
    if (!line) {
        ui::MsgBox(kHeadingRefused, kOk);
        return;
    }
    ui::FlexGrid* g = MSFlexGrid11;
    const int row = g->Row();
    // The cell is set before the save because all four lines of the account are read back from the
    // grid and stored together.
    g->setTextMatrix(row, g->Col(), *line == 0 ? QString() : QString::number(*line));
    List2->hide();
    std::array<QString, 4> lines;
    for (int k = 0; k < 4; ++k) lines[size_t(k)] = g->TextMatrix(row, 6 + k);
    Outcome outcome;
    const QString code = g->TextMatrix(row, 1);
    withAccountSet(QStringLiteral("设置报表公式（%1）").arg(code),
                   [&](db::Connection& conn) { outcome = assignReportLines(conn, code, lines); });
    if (!outcome.ok()) ui::MsgBox(outcome.refusal, kOk);
}

void ReportLinePage::Command61_Click() {
    Command61->setText(editMode() ? QStringLiteral("编辑") : QStringLiteral("编辑中"));
}

void ReportLinePage::Command63_Click() {
    Form8030& f = ui::form<Form8030>();
    f.Show(ui::vbModeless);
    f.raise();
}

// ---- 项目核算期初余额录入 -----------------------------------------------------------------------

ItemOpeningPage::ItemOpeningPage(QWidget* tabPage) : ListPage(tabPage, "MSFlexGrid13", itemOpeningSpec()) {
    setObjectName(QStringLiteral("ItemOpeningPage"));
    // The grid and the search boxes are made by ListPage; these members are second names for the
    // same widgets, and findButton_ below hands the base its button.
    MSFlexGrid13 = grid_;
    Text18 = frame_;
    Text17 = search_;
    Text18->setObjectName(QStringLiteral("Text18"));
    Text17->setObjectName(QStringLiteral("Text17"));
    Command69 = button("查找", 4770);
    Command70 = button("新增", 5370);
    Command71 = button("删除", 5970);
    Command72 = button("说明", 6570);
    findButton_ = Command69;
    onClick(this, Command69, &ItemOpeningPage::Command69_Click);
    onClick(this, Command70, &ItemOpeningPage::Command70_Click);
    onClick(this, Command71, &ItemOpeningPage::Command71_Click);
    onClick(this, Command72, &ItemOpeningPage::Command72_Click);
}

ItemOpeningPage::~ItemOpeningPage() { MSFlexGrid13->onMouseMove = nullptr; }

void ItemOpeningPage::xiangmuhesuanqcbq() {
    buildFrom([](db::Connection& c) { return itemOpeningRows(c); });
    MSFlexGrid13->setFocus();
}

void ItemOpeningPage::Command69_Click() { find(); }

void ItemOpeningPage::Command70_Click() {
    Form8042& f = ui::form<Form8042>();
    f.Show(ui::vbModeless);
    f.raise();
    f.activateWindow();
}

void ItemOpeningPage::Command71_Click() {
    ui::FlexGrid* g = MSFlexGrid13;
    const int r = g->Row();
    // The header must be ruled out by its row number: its text 科目代码 has four characters and would
    // pass the length test below. Blank rows have an empty code and fail that test.
    const bool dataRow = r > 0 && r < g->Rows();
    const QString account = dataRow ? g->TextMatrix(r, 1) : QString(), name = dataRow ? g->TextMatrix(r, 2) : QString();
    const QString item = dataRow ? g->TextMatrix(r, 4) : QString(), itemName = dataRow ? g->TextMatrix(r, 5) : QString();
    if (account.size() < 4) {
        ui::MsgBox(kChooseItemOpeningRow, kOk);
        return;
    }
    // The row is coloured before the question so the user sees which one is meant; answering no
    // leaves the colour on. Setting ColSel back to 1 afterwards shrinks the selection to one cell.
    g->setRedraw(false);
    g->setCol(1);
    g->setRowSel(r);
    g->setColSel(g->Cols() - 1);
    g->setFillStyle(ui::flexFillRepeat);
    g->setCellBackColor(kFoundColour);
    g->setFillStyle(ui::flexFillSingle);
    g->setRedraw(true);
    g->setColSel(1);
    if (ui::MsgBox(QStringLiteral("确定要删除以下项目核算科目期初余额行： ") + account + QStringLiteral("  ") + name +
                       QStringLiteral(" / ") + item + itemName + QStringLiteral(" ?"),
                   ui::vbYesNo | ui::vbQuestion, QStringLiteral("项目核算明细期初余额行删除")) != ui::vbYes)
        return;
    withAccountSet(QStringLiteral("删除项目核算期初余额（%1 / %2）").arg(account, item),
                   [&](db::Connection& conn) { deleteItemOpening(conn, account, item); });
    // Not reached when the deletion fails, so the completion message appears only after a real
    // deletion.
    refresh();
    ui::MsgBox(QStringLiteral("删除完成"), kOk);
}

void ItemOpeningPage::Command72_Click() { ui::MsgBox(itemHelpText(), kOk); }

// ---- Registration -----------------------------------------------------------------------------

namespace {
// Null when the working window is not loaded or the page under that number has another type, so
// callers must test the result, as refreshItemOpeningPage does.
template <class Page>
Page* loadedPage(int number) {
    if (!ui::isLoaded<Form8001>()) return nullptr;
    return dynamic_cast<Page*>(ui::form<Form8001>().page(number));
}
} // namespace

OpeningPage* openingPage() { return loadedPage<OpeningPage>(dbwindow::kOpeningsPage); }
ReportLinePage* reportLinePage() { return loadedPage<ReportLinePage>(dbwindow::kReportFormulaPage); }
ItemOpeningPage* itemOpeningPage() { return loadedPage<ItemOpeningPage>(dbwindow::kItemOpeningsPage); }

void refreshItemOpeningPage() {
    if (ItemOpeningPage* p = itemOpeningPage()) p->refresh();
}

// Each number must go with the same page type as in the lookups above; with another type there,
// the dynamic_cast would give null and the refresh would silently do nothing.
void registerOpeningPages() {
    dbwindowui::registerPage(dbwindow::kOpeningsPage, [](QWidget* tab) { return std::make_unique<OpeningPage>(tab); });
    dbwindowui::registerPage(dbwindow::kReportFormulaPage, [](QWidget* tab) { return std::make_unique<ReportLinePage>(tab); });
    dbwindowui::registerPage(dbwindow::kItemOpeningsPage, [](QWidget* tab) { return std::make_unique<ItemOpeningPage>(tab); });
}

} // namespace dbchartui
