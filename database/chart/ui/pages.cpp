/*
 * Builds the list pages of the working window for accounts and for items, on a base class that
 * owns the shared grid, search box and layout. A derived constructor adds its buttons and wires
 * them to handlers. Loading then goes through buildFrom, which places the widgets, reads the rows
 * inside an account-set call and only then fills the grid. Commands take their target from the
 * grid's current row, and a successful deletion reloads the list through refresh. The free
 * functions at the end reach the live page through Form8001 and register the page factories.
 */
#include "database/chart/ui/pages.h"

#include "database/chart/accounts.h"
#include "database/chart/items.h"
#include "database/chart/ui/forms.h"
#include "database/chart/ui/openingpages.h"
#include "database/store/ui/form8056.h"
#include "database/window/pages.h"
#include "database/window/ui/controls.h"
#include "database/window/ui/form8001.h"
#include "database/window/ui/window.h"
#include "platform/db/db.h"
#include "platform/ui/core/dialogs.h"
#include "platform/ui/core/errortrap.h"
#include "platform/ui/twips.h"

#include <QEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>

namespace dbchartui {

namespace {

constexpr int kOk = ui::vbOKOnly | ui::vbSystemModal;
// Layout is in twips. The buttons start at 120 and are 780 wide, so they end at 900 and leave a
// gap of 100 before the grid at 1000.
constexpr double kGridTop = 400;
constexpr double kGridLeft = 1000;
// Serves only the search box's initial position; place() later works from the real button, whose
// top is passed separately as 4770 in each constructor.
constexpr double kFindTop = 4770;

} // namespace

// The heading string and the width list must stay the same length, 12 columns here. Code must
// remain in column 1 and name in column 3, because currentCode and currentName read those
// positions.
const ListPageSpec& chartSpec() {
    static const ListPageSpec spec{
        QStringLiteral("^序号|<科目代码|^级次|<科目名称|^科目类别|^余额方向|^是否辅助核算科目|^辅助核算类别|^外币币种|>外币汇率|"
                       "^是否数量核算科目|^计量单位"),
        {600, 1700, 600, 4500, 1100, 1100, 1100, 1700, 1100, 1100, 1100, 1100},
        true, 1, 11, 1};
    return spec;
}

// Only four columns, so the name in column 3 is the last one and just meets the Cols() > 3 test in
// currentName.
const ListPageSpec& itemSpec() {
    static const ListPageSpec spec{QStringLiteral("^序号|<项目代码|^级次|<项目名称"), {600, 2600, 800, 8000}, true, 1, 3, 3};
    return spec;
}

// ---- The shared page ------------------------------------------------------------------------

ListPage::ListPage(QWidget* tabPage, const char* gridName, const ListPageSpec& spec) : tab(tabPage), spec_(spec) {
    grid_ = new ui::FlexGrid(tab);
    grid_->setObjectName(QString::fromLatin1(gridName));
    grid_->setFixedRows(1);
    grid_->setFixedCols(1);
    grid_->setWheelPaging(true);
    grid_->onMouseMove = [](int, int, double, double) { dbwindowui::hideNavigationPages(); };
    frame_ = new QLineEdit(tab);
    frame_->setReadOnly(true);
    ui::placeTwips(frame_, 80, kFindTop - 600, 860, 360);
    search_ = new QLineEdit(tab);
    search_->setFrame(false);
    ui::placeTwips(search_, 105, kFindTop - 515, 800, 260);
    // Both stay hidden until place() shows them. eventFilter tests the frame's visibility before
    // laying out, so a resize arriving before the first build cannot reach place() while
    // findButton_ is still unset.
    frame_->hide();
    search_->hide();
    frame_->installEventFilter(this);
    tab->installEventFilter(this);
}

QPushButton* ListPage::button(const char* caption, double top) {
    auto* b = new QPushButton(QString::fromUtf8(caption), tab);
    ui::placeTwips(b, 120, top, 780, 400);
    return b;
}

// Needs findButton_, which the derived constructor sets, because the search box is positioned from
// it. The grid takes whatever is right of and below its origin, clamped at zero so that a tiny tab
// never yields a negative size.
void ListPage::place() {
    const double height = ui::toTwips(tab->height()), width = ui::toTwips(tab->width());
    ui::placeTwips(grid_, kGridLeft, kGridTop, std::max(0.0, width - kGridLeft), std::max(0.0, height - kGridTop));
    // the search box just above 查找
    const double frameLeft = ui::toTwips(findButton_->x()) - 40, frameTop = ui::toTwips(findButton_->y()) - 600;
    // With the button at 120, 4770 the frame lands at 80, 4170 and the text field at 105, 4255,
    // the same places the constructor gave them.
    ui::placeTwips(frame_, frameLeft, frameTop, 860, 360);
    ui::placeTwips(search_, frameLeft + 25, frameTop + 85, 800, 260);
    frame_->show();
    search_->show();
    // The text field lies inside the frame's rectangle, so it has to be on top to be seen and
    // clicked.
    search_->raise();
}

// Does nothing at all when keepGrid accepts the present contents, so a call here is not by itself
// a reload; refresh() is the route for that.
void ListPage::buildFrom(const std::function<std::vector<dbchart::ListRow>(db::Connection&)>& read) {
    if (keepGrid(grid_)) return;
    place();
    std::vector<dbchart::ListRow> rows;
    // read everything before the grid changes, so a failure leaves the rows shown
    withAccountSet(QStringLiteral("读取列表"), [&](db::Connection& conn) { rows = read(conn); });
    fillListGrid(grid_, spec_, rows);
}

void ListPage::find() { findInListGrid(grid_, spec_, search_->text()); }

// Row 0 is the heading, so it and any row out of range give an empty string. Callers treat an
// empty or too short code as no selection.
QString ListPage::currentCode() const {
    const int r = grid_->Row();
    return r > 0 && r < grid_->Rows() ? grid_->TextMatrix(r, 1) : QString();
}

QString ListPage::currentName() const {
    const int r = grid_->Row();
    return r > 0 && r < grid_->Rows() && grid_->Cols() > 3 ? grid_->TextMatrix(r, 3) : QString();
}

// build() is virtual, so the callback runs the derived page's own reader.
void ListPage::refresh() {
    refreshListGrid(grid_, [this] { build(); });
}

// Watches without consuming: every event still goes on to its widget. The frame is only a border,
// so focus landing on it is handed to the text field.
bool ListPage::eventFilter(QObject* watched, QEvent* event) {
    if (watched == frame_ && event->type() == QEvent::FocusIn) {
        dbwindowui::passFocusOn(frame_, search_);
    } else if (watched == tab && event->type() == QEvent::Resize && frame_->isVisible()) {
        place();
    }
    return QObject::eventFilter(watched, event);
}

namespace {
// Page is deduced from both arguments, so the handler must be declared in the page's own class; an
// inherited ListPage method would not compile here. Passing page as context drops the connection
// when the page is destroyed.
template <class Page>
void connectCommand(Page* page, QPushButton* b, void (Page::*handler)()) {
    QObject::connect(b, &QPushButton::clicked, page, [page, handler] { ui::runCommand([&] { (page->*handler)(); }); });
}
} // namespace

// ---- 会计科目 ---------------------------------------------------------------------------------

ChartPage::ChartPage(QWidget* tabPage) : ListPage(tabPage, "MSFlexGrid3", chartSpec()) {
    setObjectName(QStringLiteral("ChartPage"));
    // These names are aliases of the base class's widgets, not a second set.
    MSFlexGrid3 = grid_;
    Text2 = frame_;
    Text1 = search_;
    Text2->setObjectName(QStringLiteral("Text2"));
    Text1->setObjectName(QStringLiteral("Text1"));
    Command23 = button("查找", 4770);
    Command22 = button("新增", 5370);
    Command21 = button("修改", 5970);
    Command9 = button("删除", 6570);
    Command2 = button("设置", 7170);
    findButton_ = Command23;
    connectCommand(this, Command23, &ChartPage::Command23_Click);
    connectCommand(this, Command22, &ChartPage::Command22_Click);
    connectCommand(this, Command21, &ChartPage::Command21_Click);
    connectCommand(this, Command9, &ChartPage::Command9_Click);
    connectCommand(this, Command2, &ChartPage::Command2_Click);
    // Enter in the search box finds, as the button does
    connect(Text1, &QLineEdit::returnPressed, this, [this] { ui::runCommand([this] { Command23_Click(); }); });
}

// The grid is a child of the tab, not of the page, so it must still exist when the page is
// destroyed; its callback is detached here.
ChartPage::~ChartPage() { MSFlexGrid3->onMouseMove = nullptr; }

void ChartPage::kuaijikemu() { buildFrom([](db::Connection& c) { return dbchart::chartRows(c); }); }

void ChartPage::Command23_Click() { find(); }

void ChartPage::Command22_Click() { ui::form<Form8007>().Show(ui::vbModal); }

// Codes under four characters, including the empty one from the heading row, are refused. The form
// is modeless, so it may already be open behind another window, hence the raise and activation.
void ChartPage::Command21_Click() {
    if (currentCode().size() < 4) {
        ui::MsgBox(QStringLiteral("请先选中要修改的科目行。"), kOk);
        return;
    }
    Form8008& f = ui::form<Form8008>();
    f.Show(ui::vbModeless);
    f.raise();
    f.activateWindow();
}

// Code and name are copied before the question, so the row confirmed is the row deleted. A refusal
// comes back in the outcome and leaves the grid as it was; on success the list is reloaded before
// the completion message appears.
void ChartPage::Command9_Click() {
    const QString code = currentCode(), name = currentName();
    if (code.size() < 4) {
        ui::MsgBox(QStringLiteral("请先选中要删除的科目行。"), kOk);
        return;
    }
    if (ui::MsgBox(QStringLiteral("确定要删除会计科目 ") + code + QStringLiteral("  ") + name + QStringLiteral(" ?"),
                   ui::vbYesNo | ui::vbQuestion, QStringLiteral("会计科目删除")) != ui::vbYes)
        return;
    dbchart::Outcome outcome;
    withAccountSet(QStringLiteral("删除会计科目（%1）").arg(code),
                   [&](db::Connection& conn) { outcome = dbchart::deleteAccount(conn, code); });
    if (!outcome.ok()) {
        ui::MsgBox(outcome.refusal, kOk);
        return;
    }
    refresh();
    ui::MsgBox(QStringLiteral("科目删除完成"), kOk);
}

void ChartPage::Command2_Click() { ui::form<Form8056>().Show(ui::vbModal); }

// ---- 项目核算 ---------------------------------------------------------------------------------

ItemPage::ItemPage(QWidget* tabPage) : ListPage(tabPage, "MSFlexGrid12", itemSpec()) {
    setObjectName(QStringLiteral("ItemPage"));
    MSFlexGrid12 = grid_;
    Text16 = frame_;
    Text15 = search_;
    Text16->setObjectName(QStringLiteral("Text16"));
    Text15->setObjectName(QStringLiteral("Text15"));
    Command64 = button("查找", 4770);
    Command65 = button("新增", 5370);
    Command66 = button("修改", 5970);
    Command67 = button("删除", 6570);
    Command68 = button("说明", 7170);
    findButton_ = Command64;
    connectCommand(this, Command64, &ItemPage::Command64_Click);
    connectCommand(this, Command65, &ItemPage::Command65_Click);
    connectCommand(this, Command66, &ItemPage::Command66_Click);
    connectCommand(this, Command67, &ItemPage::Command67_Click);
    connectCommand(this, Command68, &ItemPage::Command68_Click);
    connect(Text15, &QLineEdit::returnPressed, this, [this] { ui::runCommand([this] { Command64_Click(); }); });
}

ItemPage::~ItemPage() { MSFlexGrid12->onMouseMove = nullptr; }

// The grid takes the focus even when buildFrom kept the existing rows, but not if the read throws.
void ItemPage::xiangmuhesuanbq() {
    buildFrom([](db::Connection& c) { return dbchart::itemRows(c); });
    MSFlexGrid12->setFocus();
}

void ItemPage::Command64_Click() { find(); }

void ItemPage::Command65_Click() { ui::form<Form8032>().Show(ui::vbModal); }

// Any non-empty code can be modified, whereas deletion needs more than three characters: a code
// such as 001 can be opened here but is refused by Command67_Click.
void ItemPage::Command66_Click() {
    if (currentCode().isEmpty()) {
        ui::MsgBox(QStringLiteral("请先选中要修改的科目行。"), kOk);
        return;
    }
    ui::form<Form8034>().Show(ui::vbModal);
}

void ItemPage::Command67_Click() {
    const QString code = currentCode(), name = currentName();
    if (code.size() <= 3) {
        ui::MsgBox(QStringLiteral("请先选中要删除的项目明细行。"), kOk);
        return;
    }
    if (ui::MsgBox(QStringLiteral("确定要删除项目核算科目 ") + code + QStringLiteral("  ") + name + QStringLiteral(" ?"),
                   ui::vbYesNo | ui::vbQuestion, QStringLiteral("会计科目删除")) != ui::vbYes)
        return;
    dbchart::Outcome outcome;
    withAccountSet(QStringLiteral("删除核算项目（%1）").arg(code),
                   [&](db::Connection& conn) { outcome = dbchart::deleteItem(conn, code); });
    if (!outcome.ok()) {
        ui::MsgBox(outcome.refusal, kOk);
        return;
    }
    refresh();
    ui::MsgBox(QStringLiteral("科目删除完成"), kOk);
}

QString itemHelpText() {
    return QStringLiteral("如果有比较多的辅助核算数据，比如明细数据或期初余额数据，可以在新建账套时，直接新建excel格式账套，"
                          "在excel格式账套中把明细数据或期初余额数据按表格整理好了，") +
           QStringLiteral("再使用本软件的转换功能转换为当前数据库格式的账套数据文件。 具体转换方法在excel格式账套使用本软件"
                          "打开后的本软件界面中的【帮助】标签下第二个按钮。") +
           QStringLiteral("或将当前账套转换为exceL格式，整理好后再转换为数据库格式账套（转换功能在本软件左侧设置标签下）");
}

void ItemPage::Command68_Click() { ui::MsgBox(itemHelpText(), kOk); }

// ---- Registration -----------------------------------------------------------------------------

ChartPage* chartPage() {
    if (!ui::isLoaded<Form8001>()) return nullptr;
    return dynamic_cast<ChartPage*>(ui::form<Form8001>().page(dbwindow::kChartPage));
}

ItemPage* itemPage() {
    if (!ui::isLoaded<Form8001>()) return nullptr;
    return dynamic_cast<ItemPage*>(ui::form<Form8001>().page(dbwindow::kItemsPage));
}

// Does nothing when there is no live page, so it can be called after a change without checking
// first.
void refreshChartPage() {
    if (ChartPage* p = chartPage()) p->refresh();
}

void refreshItemPage() {
    if (ItemPage* p = itemPage()) p->refresh();
}

// Registers factories only; a page is constructed when its factory is called with a tab. The
// opening pages are registered from here too, so this one call covers both groups.
void registerChartPages() {
    dbwindowui::registerPage(dbwindow::kChartPage, [](QWidget* tab) { return std::make_unique<ChartPage>(tab); });
    dbwindowui::registerPage(dbwindow::kItemsPage, [](QWidget* tab) { return std::make_unique<ItemPage>(tab); });
    registerOpeningPages();
}

} // namespace dbchartui
