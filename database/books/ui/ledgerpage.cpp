/*
 * Shows the three-column ledger of one account beside a tree or search list of accounts. The tree,
 * the search list, the balance table, the year dialog and the item picker all end in buildLedger,
 * each with a request and its source. That method takes the years from the caption Label49,
 * settles account, item and category, reads the rows and fills the grid and Label4. code_, item_
 * and category_ outlive a build, so a later pick can name just the item. slsmingxizhangbq places
 * the widgets and fills the tree.
 */
#include "database/books/ui/ledgerpage.h"

#include "app/core/appstate.h"
#include "database/books/ledgerdb.h"
#include "database/books/ui/form8044.h"
#include "database/books/ui/pageutil.h"
#include "database/books/ui/quantitypage.h"
#include "database/store/schema.h"
#include "database/store/ui/hooks.h"
#include "database/window/ledgeryears.h"
#include "database/window/pages.h"
#include "database/window/ui/controls.h"
#include "database/window/ui/form8001.h"
#include "database/window/ui/form8010.h"
#include "database/window/ui/window.h"
#include "platform/db/db.h"
#include "platform/ui/core/dialogs.h"
#include "platform/ui/core/errortrap.h"
#include "platform/ui/flexgrid.h"
#include "platform/ui/treeview.h"
#include "platform/ui/twips.h"
#include "platform/ui/window_helpers.h"
#include "platform/vb/vb.h"

#include <QCheckBox>
#include <QEvent>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTimer>

using namespace dbbooks;
using dbwindowui::heightOf;
using dbwindowui::leftOf;
using dbwindowui::topOf;
using dbwindowui::widthOf;

namespace dbbooksui {

// One set of hooks serves the whole program, made at the first call. A caller tests a hook before
// using it, as MSFlexGrid5_DblClick does.
Hooks& hooks() {
    static Hooks h;
    return h;
}

namespace {

const QString kFormat = QStringLiteral("^ |^年 月|^日|^凭证号|<摘    要|>借   方|>贷   方|^方向|>余   额");
// One width for each of the nine columns named in kFormat; the two lists and the column count
// given to the grid have to change together.
const int kWidths[9] = {400, 1000, 600, 1000, 5000, 2000, 2000, 500, 2000};
const QString kAccountPlaceholder = QStringLiteral("科目查找");
const QString kLedgerPlaceholder = QStringLiteral("账页查找");
constexpr double kTreeWidth = 3000;
constexpr double kButtonWidth = 780;
constexpr double kWiden = 1200;

QPushButton* button(QWidget* parent, const char* name, const char* caption, const char* tip, double top) {
    auto* b = new QPushButton(QString::fromUtf8(caption), parent);
    b->setObjectName(QString::fromUtf8(name));
    if (tip) b->setToolTip(QString::fromUtf8(tip));
    // With the tree at 120 and 3000 wide, 3220 leaves a gap of 100 between the tree and the
    // buttons, the same gap slsmingxizhangbq computes.
    ui::placeTwips(b, kTreeWidth + 220, top, kButtonWidth, 400);
    return b;
}

QLineEdit* box(QWidget* parent, const char* name, bool frame) {
    auto* e = new QLineEdit(parent);
    e->setObjectName(QString::fromUtf8(name));
    e->setFrame(frame);
    // A frameless box lies on top of its framed partner and would be hidden behind it if it were
    // not raised.
    if (!frame) e->raise();
    return e;
}

dbwindowui::EventLabel* label(QWidget* parent, const char* name, const char* caption) {
    auto* l = new dbwindowui::EventLabel(parent);
    l->setObjectName(QString::fromUtf8(name));
    l->setText(QString::fromUtf8(caption));
    return l;
}

void placeholder(QLineEdit* e, const QString& text) {
    // The hint is the box's real text and not Qt's placeholder, so the click handlers compare the
    // text with it and clear it, and code reading the box can meet the hint as content.
    e->setText(text);
    dbwindowui::setForeColor(e, 0x808080);
}

} // namespace

LedgerPage::LedgerPage(QWidget* tabPage) : tab(tabPage) {
    setObjectName(QStringLiteral("LedgerPage"));
    TreeView3 = new ui::TreeView(tab);
    TreeView3->setObjectName(QStringLiteral("TreeView3"));
    ui::placeTwips(TreeView3, 120, 400, kTreeWidth, 6000);
    List3 = new QListWidget(tab);
    List3->setObjectName(QStringLiteral("List3"));
    List3->hide();
    MSFlexGrid5 = new ui::FlexGrid(tab);
    MSFlexGrid5->setObjectName(QStringLiteral("MSFlexGrid5"));
    MSFlexGrid5->setRows(30);
    MSFlexGrid5->setCols(9);
    MSFlexGrid5->setFixedRows(1);
    MSFlexGrid5->setFixedCols(1);
    MSFlexGrid5->setWheelPaging(true);
    ui::placeTwips(MSFlexGrid5, 4200, 700, 9000, 6000);

    Command32 = button(tab, "Command32", "收 /展", nullptr, 500);
    Command34 = button(tab, "Command34", "明细账", "切换总账/明细账", 1000);
    Command30 = button(tab, "Command30", "////",
                       "使左侧树状结构，在【显示全部科目】和【只显示使用过的科目】间切换并刷新。", 1500);
    Command31 = button(tab, "Command31", "///", "明细账区域左移", 2900);
    Command98 = button(tab, "Command98", "查找", "定位到包含查找内容的行", 4400);
    Text24 = box(tab, "Text24", true);
    Text24->setReadOnly(true);
    Text23 = box(tab, "Text23", false);
    Text23->setToolTip(QStringLiteral("左侧会计科目查找"));
    Text20 = box(tab, "Text20", true);
    Text20->setReadOnly(true);
    Text19 = box(tab, "Text19", false);
    Text19->setToolTip(QStringLiteral("右侧明细账内容查找"));
    for (QLineEdit* e : {Text24, Text23, Text20, Text19}) e->hide();
    // the frames pass a click on to their boxes; in the Tab order they would hand the focus
    // straight back to the box Shift+Tab just left
    Text24->setFocusPolicy(Qt::ClickFocus);
    Text20->setFocusPolicy(Qt::ClickFocus);
    // Set before textChanged is connected further down, so writing the hint starts no account
    // search.
    placeholder(Text23, kAccountPlaceholder);
    placeholder(Text19, kLedgerPlaceholder);
    Label4 = label(tab, "Label4", "科目名称：");
    Label49 = label(tab, "Label49", "年度： ");
    Label49->setToolTip(QStringLiteral("点击选择起止年度"));
    dbwindowui::setForeColor(Label49, 0xFF0000);
    Label49->setCursor(Qt::PointingHandCursor);
    Check1 = new QCheckBox(QStringLiteral("项 目"), tab);
    Check1->setObjectName(QStringLiteral("Check1"));
    ui::placeTwips(Label4, 4200, 420, 9000, 240);
    ui::placeTwips(Check1, 13300, 400, 900, 270);
    ui::placeTwips(Label49, 14400, 420, 2055, 240);
    // Tab from the ledger goes down the column of buttons and boxes beside it, as they stand
    QWidget* order[] = {MSFlexGrid5, Command32, Command34, Command30, Text23, Command31, Text19, Command98, Check1};
    for (std::size_t i = 0; i + 1 < std::size(order); ++i) QWidget::setTabOrder(order[i], order[i + 1]);

    auto command = [this](QPushButton* b, void (LedgerPage::*handler)()) {
        // The handler is captured by value because the slot outlives this constructor's frame; the
        // inner lambda may refer to it, as it runs inside the slot.
        connect(b, &QPushButton::clicked, this, [this, handler] { ui::runCommand([&] { (this->*handler)(); }); });
    };
    command(Command30, &LedgerPage::Command30_Click);
    command(Command31, &LedgerPage::Command31_Click);
    command(Command32, &LedgerPage::Command32_Click);
    command(Command34, &LedgerPage::Command34_Click);
    command(Command98, &LedgerPage::Command98_Click);
    connect(Text23, &QLineEdit::textChanged, this, [this] { ui::runCommand([this] { Text23_Change(); }); });
    // a click picks; a key moving the selection picks too (in the event filter)
    connect(List3, &QListWidget::itemClicked, this, [this] { ui::runCommand([this] { List3_Click(); }); });
    List3->installEventFilter(this);
    for (QWidget* w : {static_cast<QWidget*>(Text24), static_cast<QWidget*>(Text23), static_cast<QWidget*>(Text20),
                       static_cast<QWidget*>(Text19)})
        w->installEventFilter(this);
    TreeView3->onClick = [this] { ui::runCommand([this] { TreeView3_Click(); }); };
    TreeView3->onMouseMove = [](int, int, double, double) { dbwindowui::hideNavigationPages(); };
    MSFlexGrid5->onMouseMove = [](int, int, double, double) { dbwindowui::hideNavigationPages(); };
    MSFlexGrid5->onDblClick = [this] { ui::runCommand([this] { MSFlexGrid5_DblClick(); }); };
    Label4->onMouseMove = [this] { Label4_MouseMove(); };
    Label49->onClick = [this] { ui::runCommand([this] { Label49_Click(); }); };
}

LedgerPage::~LedgerPage() {
    // The tree and the grid are children of the tab and not of the page, so they may still be
    // there when the page is gone; their click callbacks hold this and must not be called then.
    TreeView3->onClick = nullptr;
    TreeView3->onMouseMove = nullptr;
    MSFlexGrid5->onMouseMove = nullptr;
    MSFlexGrid5->onDblClick = nullptr;
}

bool LedgerPage::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::FocusIn) {
        // the frames pass the focus on to their search boxes
        if (watched == Text20) QTimer::singleShot(0, Text19, [b = Text19] { b->setFocus(); });
        if (watched == Text24) QTimer::singleShot(0, Text23, [b = Text23] { b->setFocus(); });
    } else if (watched == List3 && event->type() == QEvent::KeyPress) {
        // The list has not handled the key yet: the old row is kept and compared afterwards, so a
        // key that does not move the selection rebuilds nothing.
        const int before = List3->currentRow();
        QTimer::singleShot(0, this, [this, before] {
            if (List3->currentRow() >= 0 && List3->currentRow() != before) ui::runCommand([this] { List3_Click(); });
        });
    } else if (event->type() == QEvent::MouseButtonPress) {
        // The handler runs before the box itself gets the press, so the hint is already cleared
        // when the box places its cursor.
        if (watched == Text23) ui::runCommand([this] { Text23_Click(); });
        if (watched == Text19) Text19_Click();
    }
    return QObject::eventFilter(watched, event);
}

// A laid-out page has its ledger search box where the layout puts it.
bool LedgerPage::laidOut() const { return laidOut_; }
ui::FlexGrid* LedgerPage::panelGrid() { return MSFlexGrid5; }
QWidget* LedgerPage::focusTarget() { return MSFlexGrid5; }
QLabel* LedgerPage::yearLabel() { return Label49; }
QString LedgerPage::accountCaption() const { return Label4->text(); }
ui::FlexGrid* LedgerPage::hintGrid() { return MSFlexGrid5; }

void LedgerPage::rebuildLedger(const dbwindow::LedgerRequest& request) {
    dbwindow::LedgerRequest r = request;
    // the year dialog reads the caption, which has no leaf flag: the shown item keeps its own
    if (r.itemCode == item_.code) r.itemIsLeaf = item_.leaf;
    buildLedger(r, LedgerSource::YearDialog);
}

// ---- Layout -------------------------------------------------------------------------------------

void LedgerPage::slsmingxizhangbq() {
    // Positions follow from the tree's present width, so a layout after Command31 keeps the
    // narrowed tree. With the tree 3000 wide and buttons of 780, the buttons stand at 3220 and end
    // at 4000, and the grid starts at 4100.
    ui::FlexGrid* g = MSFlexGrid5;
    // The 400 is the tree's top offset; the lower bound of zero here and below keeps a very small
    // tab from giving negative sizes.
    const double height = std::max(0.0, heightOf(tab) - 400);
    ui::placeTwips(TreeView3, 120, 400, widthOf(TreeView3), height);
    const double buttons = widthOf(TreeView3) + 120 + 100;
    const double gridLeft = widthOf(TreeView3) + 120 + 200 + widthOf(Command32);
    ui::placeTwips(g, gridLeft, 700, std::max(0.0, widthOf(tab) - gridLeft), std::max(0.0, height - 300));
    for (QPushButton* b : {Command32, Command34, Command31, Command30, Command98}) dbwindowui::setLeft(b, buttons);
    Command30->setText(QStringLiteral("////"));
    // Each frame is 860 by 360 and its box 800 by 260, set 25 in and 85 down, so the box lies
    // wholly inside the frame.
    ui::placeTwips(Text20, leftOf(Command98) - 30, topOf(Command98) - 600, 860, 360);
    ui::placeTwips(Text19, leftOf(Text20) + 25, topOf(Text20) + 85, 800, 260);
    ui::placeTwips(Text24, leftOf(Command98) - 30, topOf(Command34) + 1200, 860, 360);
    ui::placeTwips(Text23, leftOf(Text24) + 25, topOf(Text24) + 85, 800, 260);
    for (QLineEdit* e : {Text20, Text19, Text24, Text23}) e->show();
    Text19->raise();
    Text23->raise();
    dbwindowui::setLeft(Label4, gridLeft);
    dbwindowui::setLeft(Check1, gridLeft + 9100);
    dbwindowui::setLeft(Label49, gridLeft + 10200);
    // Set once the widgets stand and before the tree is read, so laidOut() is true even if that
    // read throws.
    laidOut_ = true;
    shuzhuangjiegou();
    settleYearRange(Label49);
    layOutGrid();
}

void LedgerPage::layOutGrid() {
    ui::FlexGrid* g = MSFlexGrid5;
    g->setFormatString(kFormat);
    for (int c = 0; c < 9; ++c) g->setColWidth(c, kWidths[c]);
    g->setRowHeight(0, 350);
    // setCellAlignment works on the current cell, so row 0 is made current and the loop walks the
    // header cells. Their captions are centred while the cells below keep the alignment from
    // kFormat.
    g->setRow(0);
    for (int c = 4; c <= 8; ++c) {
        g->setCol(c);
        g->setCellAlignment(ui::flexAlignCenterCenter);
    }
    for (int r = 1; r < g->Rows(); ++r) g->setRowHeight(r, 330);
    // Puts the current cell back on the first data row after the walk along the header; a grid
    // with just the header has no such row.
    if (g->Rows() > 1) g->setRow(1);
    g->setCol(1);
}

void LedgerPage::fillTree(const std::vector<TreeEntry>& nodes) {
    TreeView3->clearNodes();
    for (const TreeEntry& n : nodes) TreeView3->addNode(n.parentKey, n.parentKey.isEmpty() ? ui::tvwLast : ui::tvwChild, n.key, n.text);
}

void LedgerPage::shuzhuangjiegou() {
    // The settings are loaded first because the tree's levels are cut by the code structure of the
    // account set, held in levelDigits.
    dbstoreui::loadSettings();
    const QMap<int, int> levels = dbstoreui::settingsRecord().codeTables.levelDigits;
    fillTree(onAccountSet([&] {
        db::Connection c(mdbPath(), store::accountSetRequirements());
        return accountTree(c, false, levels);
    }));
}

// ---- Tree mode, search, buttons -------------------------------------------------------------------

void LedgerPage::Command30_Click() {
    // The button's caption is the mode: "////" while the full tree is shown, "//" while it is
    // limited to used accounts. The click tests the old caption, then writes the new one together
    // with g_usedAccountsOnly, so the two stay in step.
    auto& used = app::state().ledger.g_usedAccountsOnly;
    if (Command30->text() != QStringLiteral("////")) {
        used = 0;
        Command30->setText(QStringLiteral("////"));
        // Once the search list has taken the tree's place it is the list that is refilled, by
        // running the search again.
        if (!List3->isVisible()) shuzhuangjiegou();
        else Text23_Change();
        return;
    }
    used = 1;
    Command30->setText(QStringLiteral("//"));
    dbstoreui::loadSettings();
    const QMap<int, int> levels = dbstoreui::settingsRecord().codeTables.levelDigits;
    const std::vector<TreeEntry> nodes = onAccountSet([&] {
        db::Connection c(mdbPath(), store::accountSetRequirements());
        return accountTree(c, true, levels);
    });
    if (!List3->isVisible()) {
        fillTree(nodes);
    } else {
        // The list takes all the used accounts here, whatever the search text says; the next
        // change of Text23 replaces them with a search result.
        List3->clear();
        for (const TreeEntry& n : nodes) List3->addItem(n.entry);
    }
}

void LedgerPage::Text23_Click() {
    // The change from tree to list is made once; later clicks in the box just place the cursor.
    if (List3->isVisible() || listShown_) return;
    dbwindowui::setForeColor(Text23, 0x000000);
    if (Text23->text() == kAccountPlaceholder) Text23->clear();   // runs the search through the change
    List3->setGeometry(TreeView3->geometry());
    List3->show();
    TreeView3->hide();
    listShown_ = true;
    // Needed when the box did not hold the hint: its text has not changed then, so no signal has
    // filled the list.
    Text23_Change();
}

void LedgerPage::Text23_Change() {
    // The list is emptied before the read, so if the read fails no lines of an older search text
    // remain to be picked.
    List3->clear();
    const QString t = Text23->text();
    List3->addItems(onAccountSet([&] {
        db::Connection c(mdbPath(), store::accountSetRequirements());
        return accountSearch(c, t);
    }));
}

// Both ways of choosing share one handler, which looks at what is visible to know where the code
// comes from.
void LedgerPage::List3_Click() { TreeView3_Click(); }

void LedgerPage::TreeView3_Click() {
    QString code;
    if (TreeView3->isVisible()) {
        const ui::TreeNode n = TreeView3->SelectedItem();
        // The first character of a node's key is not part of the account code and is cut off.
        if (!n.isNull()) code = n.Key().mid(1);
    } else if (List3->isVisible() && List3->currentItem()) {
        const QString e = List3->currentItem()->text();
        // The code stands before the tab: a line of "1002", a tab and a name gives 1002. A line
        // without a tab is taken whole.
        const qsizetype tab = e.indexOf(QLatin1Char('\t'));
        code = tab < 0 ? e : e.left(tab);
    }
    // With nothing selected the code stays empty, and buildLedger returns without touching the
    // shown ledger.
    dbwindow::LedgerRequest r;
    r.account = code;
    buildLedger(r, LedgerSource::Tree);
}

void LedgerPage::Command31_Click() {
    const bool narrow = Command31->text() == QStringLiteral("///");
    // The caption tells which way to go. From "///", d is -1200: a tree of 3000 shrinks to 1800,
    // the grid's left edge moves from 4100 to 2900 and its width grows by 1200, so its right edge
    // stays. The next click adds the same amounts back.
    const double d = narrow ? -kWiden : kWiden;
    dbwindowui::setWidth(TreeView3, widthOf(TreeView3) + d);
    dbwindowui::setWidth(List3, widthOf(TreeView3));
    dbwindowui::setLeft(Command34, leftOf(Command34) + d);
    // These four take the left edge Command34 has just been given, so the column of buttons stays
    // aligned.
    for (QPushButton* b : {Command30, Command31, Command32, Command98}) dbwindowui::setLeft(b, leftOf(Command34));
    dbwindowui::setLeft(MSFlexGrid5, leftOf(MSFlexGrid5) + d);
    dbwindowui::setWidth(MSFlexGrid5, widthOf(MSFlexGrid5) - d);
    for (QWidget* w : {static_cast<QWidget*>(Label4), static_cast<QWidget*>(Label49), static_cast<QWidget*>(Check1),
                       static_cast<QWidget*>(Text19), static_cast<QWidget*>(Text20), static_cast<QWidget*>(Text23),
                       static_cast<QWidget*>(Text24)})
        dbwindowui::setLeft(w, leftOf(w) + d);
    Command31->setText(narrow ? QStringLiteral("\\\\\\") : QStringLiteral("///"));
}

void LedgerPage::Command32_Click() {
    expanded_ = !expanded_;
    TreeView3->setAllExpanded(expanded_);
}

void LedgerPage::Command34_Click() {
    // The caption is the mode itself. The rows on show are not refilled here; buildLedger reads
    // the caption when it fills the grid and passes on whether it says 总账.
    Command34->setText(Command34->text() != QStringLiteral("明细账") ? QStringLiteral("明细账") : QStringLiteral("总账"));
}

void LedgerPage::Text19_Click() {
    dbwindowui::setForeColor(Text19, 0x000000);
    if (Text19->text() == kLedgerPlaceholder) Text19->clear();
}

// Taken afresh at each move, so the tip follows the caption of the latest build.
void LedgerPage::Label4_MouseMove() { Label4->setToolTip(Label4->text()); }

void LedgerPage::Label49_Click() {
    if (!MSFlexGrid5->ToolTipText().isEmpty() && ui::isLoaded<Form8001>()) ui::form<Form8001>().quxiaotishi();
    dbwindowui::showLedgerYearDialog();
}

void LedgerPage::Command98_Click() { findInGrid(MSFlexGrid5, Text19->text(), 6); }

// ---- Build ----------------------------------------------------------------------------------------

void LedgerPage::buildLedger(const dbwindow::LedgerRequest& request, LedgerSource source) {
    // The order matters: the years are read from the caption, the account is read, the source
    // decides item and category, the picker may then change the item, and the rows are built last.
    // A request without a buildable code returns early; the years, the ledger format and the
    // grid's hint have been dealt with by then, but code_, item_ and the rows are untouched.
    app::AppState& as = app::state();
    const bool handedOver = source == LedgerSource::BalanceTable || source == LedgerSource::YearDialog;
    // the page must be there to read its years: the balance table's request selects it first
    if (source == LedgerSource::BalanceTable && ui::isLoaded<Form8001>()) ui::form<Form8001>().openPage(dbwindow::kLedgerPage);
    // A caption that cannot be read as years leaves the span of the earlier build in force.
    if (const auto years = dbwindow::readYearLabel(Label49->text())) {
        as.ledger.g_ledgerStartYear = years->start;
        as.ledger.g_ledgerEndYear = years->end;
    }
    if (!MSFlexGrid5->ToolTipText().isEmpty() && ui::isLoaded<Form8001>()) ui::form<Form8001>().quxiaotishi();
    // Read once at the start: true means this build was started while the picker is open. Item and
    // category are then left to it, and no second picker is opened.
    const bool pickerOpen = ui::isLoaded<Form8044>();
    as.ledger.g_ledgerFormat = 1;
    // nothing chosen, or no account code: the shown ledger stays
    if (!buildableCode(request.account)) return;
    // Kept for pickItem, whose items arrive without an account.
    code_ = request.account;

    // one connection for the build, closed while the picker is open
    std::optional<db::Connection> c;
    const LedgerAccount account = onAccountSet([&] {
        c.emplace(mdbPath(), store::accountSetRequirements());
        return readLedgerAccount(*c, code_);
    });
    switch (source) {
    case LedgerSource::Picker:
        // pickItem has already set item_, and category_ still holds what the build that opened the
        // picker found, so nothing is to be settled.
        break;
    case LedgerSource::BalanceTable:
        item_ = {request.itemCode, request.itemText, request.itemIsLeaf};
        category_ = request.category;
        break;
    case LedgerSource::YearDialog:
    case LedgerSource::Tree:
        // an item is handed over only by the balance table, the year dialog and the picker: a
        // click on the tree starts without one
        if (source == LedgerSource::Tree && !pickerOpen) item_ = {};
        if (source == LedgerSource::YearDialog) item_ = {request.itemCode, request.itemText, request.itemIsLeaf};
        // Without the tick, or for an account that was not found, the category is 0; that skips
        // the picker and, further down, drops the item.
        if (!pickerOpen) category_ = Check1->isChecked() && account.found ? account.auxCategoryDigit() : 0;
        break;
    }
    if (source == LedgerSource::Tree && !pickerOpen && category_ > 0 && ui::isLoaded<Form8001>() &&
        ui::form<Form8001>().Tab() == dbwindow::kLedgerPage) {
        // every pick builds inside; the last one stands
        c.reset();
        // Show returns when the picker closes, and this outer build goes on with the item the
        // picks left in item_. That is how a double-click, which sets the item without building,
        // still gets its ledger. Closing without an item gives the ledger of the whole account.
        ui::form<Form8044>().Show(ui::vbModal);
    }
    // The balance table's request opened the page at the start; the other sources bring it to the
    // front here, after the picker has closed.
    if (source != LedgerSource::BalanceTable && ui::isLoaded<Form8001>() &&
        (ui::form<Form8001>().Tab() != dbwindow::kLedgerPage || ui::isLoaded<Form8010>()))
        ui::form<Form8001>().openPage(dbwindow::kLedgerPage);

    // The item counts just together with a category. One left in item_ while category_ is 0 is
    // ignored, and both the rows and the caption are made without it.
    const LedgerItem item = category_ > 0 && item_.any() ? item_ : LedgerItem();
    const YearSpan years{as.ledger.g_ledgerStartYear, as.ledger.g_ledgerEndYear};
    ThreeColumnLedger built = onAccountSet([&] {
        // Opened again if it was closed for the picker; otherwise the connection that read the
        // account serves the rows too.
        if (!c) c.emplace(mdbPath(), store::accountSetRequirements());
        return buildThreeColumnLedger(*c, account, years, item);
    });
    c.reset();
    rows_ = std::move(built.rows);
    {
        const ui::UpdatesPaused pause(workingWindow());
        fillLedgerGrid(MSFlexGrid5, threeColumnGrid(rows_, Command34->text() == QStringLiteral("总账")), 9, 1);
    }
    // After a tree click or a pick the focus stays where it is, so the user can go on choosing; a
    // ledger handed over by the balance table or the year dialog takes it.
    if (handedOver) MSFlexGrid5->setFocus();
    Label4->setText(ledgerCaption(built.account, item));
}

void LedgerPage::pickItem(const LedgerItem& item) {
    // Must come before the build, because the Picker branch of buildLedger takes item_ as it finds
    // it.
    item_ = item;
    dbwindow::LedgerRequest r;
    r.account = code_;
    buildLedger(r, LedgerSource::Picker);
}

void LedgerPage::MSFlexGrid5_DblClick() {
    ui::FlexGrid* g = MSFlexGrid5;
    const int r = g->Row();
    // Row 0 is the header; a double-click there, or with no valid current row, opens nothing.
    if (r < 1 || r >= g->Rows()) return;
    const std::optional<VoucherRequest> v = voucherOfRow(g->TextMatrix(r, 1), g->TextMatrix(r, 2), g->TextMatrix(r, 3));
    // A row whose year-month, day and voucher number cells name no voucher is passed over, and the
    // earlier view request stays as it was.
    if (!v) return;
    // The hook takes no arguments, so the voucher is handed over through this shared request and
    // has to be complete before the call.
    app::VoucherViewRequest& rq = app::state().viewer;
    rq.g_viewVoucherYearMonth = v->yearMonth;
    rq.g_viewVoucherDate = vb::DateSerial(v->year, v->month, v->day);
    rq.g_viewVoucherYear = std::int16_t(v->year);
    rq.g_viewVoucherMonth = std::int16_t(v->month);
    rq.g_viewVoucherNo = v->voucherNo;
    if (hooks().showVoucherView) hooks().showVoucherView();
}

// ---- Entry points -----------------------------------------------------------------------------------

LedgerPage* ledgerPage() {
    if (!ui::isLoaded<Form8001>()) return nullptr;
    // The result is null as well when the page is absent or of another type, since dynamic_cast
    // passes null through; callers have to test it.
    return dynamic_cast<LedgerPage*>(ui::form<Form8001>().page(dbwindow::kLedgerPage));
}

bool openLedger(const dbwindow::LedgerRequest& request) {
    // False tells the caller that there is no ledger page and nothing was built. True means the
    // request was passed on, even if its code was not buildable.
    LedgerPage* p = ledgerPage();
    if (!p) return false;
    p->buildLedger(request, LedgerSource::BalanceTable);
    return true;
}

void registerLedgerPages() {
    // Just the makers are registered here; a page comes into being when its maker is called with
    // the tab it is to fill.
    dbwindowui::registerPage(dbwindow::kLedgerPage, [](QWidget* tab) { return std::make_unique<LedgerPage>(tab); });
    dbwindowui::registerPage(dbwindow::kQuantityLedgerPage,
                             [](QWidget* tab) { return std::make_unique<QuantityLedgerPage>(tab); });
}

} // namespace dbbooksui
