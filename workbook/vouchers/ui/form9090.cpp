/*
 * Lists the vouchers of the account set in a grid beside a tree of their months, and finds,
 * filters and exports them. Loading reads lines and tree together and hands the lines to the grid
 * as a row source; later searches and filters read the sheet again through readTable. fullList_
 * ties the handlers together: only while it is true does sheet row s stand at grid row s - 2, so
 * tree clicks and searches restore the full list first, and filters clear the flag. A load the
 * user stopped is remembered in loadStopped_ and closes without keeping widths.
 */
#include "workbook/vouchers/ui/form9090.h"

#include "app/core/appstate.h"
#include "app/core/attach.h"
#include "app/core/hooks.h"
#include "platform/sheet/model.h"
#include "platform/ui/core/dialogs.h"
#include "platform/ui/core/errortrap.h"
#include "platform/ui/form9800.h"
#include "platform/ui/twips.h"
#include "platform/ui/window_helpers.h"
#include "platform/vb/vb.h"
#include "sheetlayout/layout.h"
#include "sheetlayout/settingsrows.h"
#include "workbook/vouchers/voucherlist.h"

#include <QApplication>
#include <QDate>
#include <QLabel>
#include <QTimer>
#include <algorithm>
#include <functional>
#include <memory>
#ifdef __GLIBC__
#include <malloc.h>
#endif

namespace vouchers::ui {

namespace {

constexpr int kFirstWidthRow = 80;   // C82: the width of grid column 1 (日期)

void say(const QString& text) { ::ui::MsgBox(text, ::ui::vbOKOnly | ::ui::vbSystemModal); }

} // namespace

// Seven widths are kept, for columns 1 to 7 in settings rows 80 to 86; column 0 is fitted to its
// numbers by fitSerialColumn.
Form9090::Form9090() : SplitPaneWindow(QStringLiteral("Form9090"), kFirstWidthRow, 7) {
    setCaption(QStringLiteral("凭证列表"));
    place(TreeView1, 195, 195, 2800, 8055);
    place(MSFlexGrid1, 4080, 195, 15255, 9495);
    setLeft(Command1, 3170);
    setLeft(Command2, 3170);
    setLeft(Command4, 3170);
    setLeft(Command5, 3170);
    place(Command9, 3170, 3600, 780, 400);
    Command1->setText(QStringLiteral("缩 /放"));
    Command1->setEnabled(false);
    Command2->setEnabled(false);
    Command5->setText(QStringLiteral("///"));
    Command5->hide();
    Text9 = new QLineEdit(this);
    Text9->setObjectName(QStringLiteral("Text9"));
    Text9->setReadOnly(true);
    place(Text9, 3130, 5160, 860, 360);
    Text6 = new QLineEdit(this);
    Text6->setObjectName(QStringLiteral("Text6"));
    Text6->setFrame(false);
    place(Text6, 3155, 5205, 800, 260);
    Command7 = button(QStringLiteral("Command7"), QStringLiteral("查找"), 3120, 5760, 780, 400);
    Command7->setToolTip(QStringLiteral("定位到包含查找内容的行"));
    Command6 = button(QStringLiteral("Command6"), QStringLiteral("筛选1"), 3170, 6360, 780, 400);
    Command6->setToolTip(QStringLiteral("仅显示所有包含查找内容的行"));
    Command8 = button(QStringLiteral("Command8"), QStringLiteral("筛选2"), 3170, 6960, 780, 400);
    Command8->setToolTip(QStringLiteral("显示所有包含查看内容的凭证"));
    Command10 = button(QStringLiteral("Command10"), QStringLiteral("全显"), 3170, 7560, 780, 400);
    Command10->setToolTip(QStringLiteral("显示所有凭证"));
    Command11 = button(QStringLiteral("Command11"), QStringLiteral("导出"), 3170, 8160, 780, 400);
    Command11->setToolTip(QStringLiteral("导出显示数据表Excel文件"));
    for (QPushButton* b : {Command1, Command2, Command4, Command5, Command9}) place(b, 3170, topOf(b), 780, 400);
    connect(Command6, &QPushButton::clicked, this, [this] { Command6_Click(); });
    connect(Command7, &QPushButton::clicked, this, [this] { Command7_Click(); });
    connect(Command8, &QPushButton::clicked, this, [this] { Command8_Click(); });
    connect(Command10, &QPushButton::clicked, this, [this] { Command10_Click(); });
    connect(Command11, &QPushButton::clicked, this, [this] { Command11_Click(); });
    // A click on the frame puts the focus in the search box.
    Text9->setFocusProxy(Text6);
    TreeView1->onClick = [this] { TreeView1_Click(); };
    MSFlexGrid1->onDblClick = [this] { MSFlexGrid1_DblClick(); };
}

QList<QWidget*> Form9090::buttonColumn() const {
    return SplitPaneWindow::buttonColumn() << Command6 << Command7 << Command8 << Command10 << Command11;
}

namespace {
// Reads from the account set, telling the user why when it cannot.
bool readBook(const std::function<void(sheet::Workbook&)>& read) {
    sheet::Workbook* wb = app::state().link.g_workbook;
    if (!wb) {
        say(QStringLiteral("    提示：还没有打开账套文件，无法列出凭证。"));
        return false;
    }
    // Both kinds of failure are shown here, so a caller that gets false simply returns without a
    // message of its own.
    try {
        read(*wb);
        return true;
    } catch (const VoucherListError& e) {
        say(e.message());
    } catch (const std::exception& e) {
        say(::ui::failureMessage(e));
    }
    return false;
}
} // namespace

bool Form9090::readTable(readers::SheetColumns* out) {
    return readBook([out](sheet::Workbook& wb) {
        std::vector<int> columns = listColumns();
        columns.pop_back();
        // the commands only read, and a filter's changes go to a copy of the columns it changes
        *out = readVoucherTable(wb, columns, readers::SheetColumns::Reading::InPlace);
    });
}

bool Form9090::loadTable(LoadedLines* out, const std::function<void(double)>& progress) {
    return readBook([&](sheet::Workbook& wb) { *out = loadLines(wb, progress); });
}

namespace {

// The full list as the grid shows it: grid row r is line r - 1 (sheet row r + 2); the banded
// rows shaded from column 1 to 7.
class LinesSource : public ::ui::FlexRowSource {
public:
    LinesSource(ListLines lines, std::vector<int> bands) : lines_(std::move(lines)), bands_(std::move(bands)) {
        // back() looks a row up by binary search, which needs the bands in ascending order.
        std::sort(bands_.begin(), bands_.end());
    }
    QString text(int row, int col) const override { return lines_.cell(row - 1, col); }
    QColor back(int row, int col) const override {
        static const QColor band = ::ui::vbColor(kBandColor);
        return col >= 1 && col <= 7 && std::binary_search(bands_.begin(), bands_.end(), row) ? band : QColor();
    }

private:
    ListLines lines_;
    std::vector<int> bands_;
};

} // namespace

void Form9090::showLines(ListLines lines, std::vector<int> bands, int rowCount) {
    ::ui::FlexGrid* g = MSFlexGrid1;
    g->setRedraw(false);
    // texts and colours go
    g->setRows(g->FixedRows());
    g->setCols(8);
    rebuildHeader();
    // rowCount includes the header, so with one fixed row 101 gives 100 lines; at least one row is
    // asked for even when the list is empty. The source owns the lines and bands, which have to
    // live as long as the grid shows them.
    g->setRowSource(g->FixedRows(), std::max(rowCount - g->FixedRows(), 1),
                    std::make_shared<LinesSource>(std::move(lines), std::move(bands)));
    g->setRedraw(true);
    if (g->Rows() > 1) g->setColSel(1);
    fitSerialColumn();
}

// The bar runs from 20 to 5820: the reading takes the first 70 percent (to 4080), the tree the
// next 25 (to 5530), the grid the rest. A stop or a failed reading closes the progress window
// before returning.
void Form9090::Form_Load() {
    Form9800& progress = ::ui::form<Form9800>();
    progress.setStoppable(true);
    progress.Show(::ui::vbModeless);
    progress.Label1->setText(QStringLiteral("  正在调入数据..."));
    progress.setCaption(QStringLiteral("  正在读入凭证数据......"));
    // its close box stops the load where it takes the events in: before and after the reading
    // (whose threads read what the events could reach) and while the tree is built
    auto stopped = [&] {
        // loadStopped_ is set before the early return, because showVoucherList and Form_Unload
        // both test it later.
        if (!progress.stopAsked()) return false;
        loadStopped_ = true;
        progress.Unload();
        return true;
    };
    // drawn before the reading, and its bar moving while other threads read with it
    progress.setBar(20, 460);
    if (stopped()) return;
    constexpr double kBar = 5800;
    LoadedLines list;
    if (!loadTable(&list, [&progress](double done) { progress.drawBar(20 + kBar * 0.7 * done, 460); })) {
        progress.Unload();
        return;
    }
    progress.setBar(20 + kBar * 0.7, 460);
    if (stopped()) return;
    ::ui::SetTopmost(this, -1);

    const TreeResult& tree = list.tree;
    TreeView1->setUpdatesEnabled(false);
    const std::size_t nodes = tree.nodes.size();
    for (std::size_t i = 0; i < nodes; ++i) {
        const TreeNode& n = tree.nodes[i];
        // a voucher's node is made when its month is opened: a year holds a hundred thousand
        if (n.key.size() > 7) TreeView1->addChildLater(n.parentKey, n.key, n.text);
        else TreeView1->addNode(n.parentKey, ::ui::tvwChild, n.key, n.text);
        // Progress and the stop are looked at once in 16384 nodes, at i = 16383, 32767 and so on.
        // With 100000 nodes the first look puts the bar at about 4318.
        if ((i & 0x3FFF) != 0x3FFF) continue;
        progress.setBar(20 + kBar * (0.7 + 0.25 * double(i) / double(nodes)), 460);
        if (stopped()) {
            // A stop in mid-loop has to undo the two settings made above it: the suspended tree
            // painting and the topmost place.
            TreeView1->setUpdatesEnabled(true);
            ::ui::SetTopmost(this, 0);
            return;
        }
    }
    TreeView1->setUpdatesEnabled(true);
    // the tree holds them now
    list.tree.nodes = {};
    // tree refers to list.tree, of which only the nodes were emptied, so the failed row, the
    // message and the undated rows can still be read. A failed row of 0 means there was none.
    if (tree.failedRow) {
        loadFailedRow_ = tree.failedRow;
        progress.Unload();
        // The user has to correct the sheet: leave it reachable.
        ::ui::SetTopmost(this, 0);
        say(QString::number(tree.failedRow));
        say(tree.message);
        return;
    }
    progress.setBar(20 + kBar * 0.95, 460);

    ::ui::FlexGrid* g = MSFlexGrid1;
    g->setFormatString(kListFormat);
    for (int c = 0; c < 8; ++c) g->setColWidth(c, kListWidths[c]);
    if (sheet::Workbook* wb = app::state().link.g_workbook) {
        ::ui::tryStep([&] {
            for (int i = 1; i <= 7; ++i)
                g->setColWidth(i, savedWidth(layout::settings::setting(*wb, kFirstWidthRow + i - 1), kListWidths[i]));
        });
    }
    g->setRowHeight(0, 350);
    rebuildHeader();

    // The main window gives way to the list; closing the list shows it again.
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w->objectName() == QLatin1String("Form9000") && w != this) w->hide();
    setVbWindowState(2);
    sizeMaximised([this] {
        setHeight(TreeView1, ::ui::screenHeightTwips() - 1200);
        setHeight(MSFlexGrid1, ::ui::screenHeightTwips() - 1200);
        setWidth(MSFlexGrid1, ::ui::screenWidthTwips() - 4200);
    });
    ::ui::SetTopmost(this, 0);

    const int rowCount = list.rowCount;
    showLines(std::move(list.lines), std::move(list.bands), rowCount);
    // the band pass selected every row from 2 to the fourth last in turn: the last one stays
    if (rowCount - 3 >= 2) {
        g->setRow(rowCount - 3);
        g->setCol(1);
    }
    progress.setBar(kBar + 20, 460);
    // Opens near the end of the list: with 500 rows the top row becomes 470.
    if (g->Rows() > 30) g->setTopRow(g->Rows() - 30);
    fullList_ = true;
    place(Text9, 3130, 5160, 860, 360);
    place(Text6, 3155, 5245, 800, 260);
    progress.Unload();
    if (!tree.undatedRows.empty()) say(undatedMessage(tree.undatedRows));
}

void Form9090::Form_Unload(int& cancel) {
    // a stopped load showed nothing: the widths it never set are not kept
    if (!loadStopped_) SplitPaneWindow::Form_Unload(cancel);
    else if (app::hooks().showMainWindow) app::hooks().showMainWindow();
    // A refused close keeps the window, so its lines and tree must stay.
    if (cancel) return;
    // the lines and the tree go now, and the heaps their threads left free go back to the
    // system: a million lines are hundreds of megabytes the program would keep otherwise
    MSFlexGrid1->setRows(MSFlexGrid1->FixedRows());
    TreeView1->clearNodes();
#ifdef __GLIBC__
    ::malloc_trim(0);
    // and again once the window itself has gone
    QTimer::singleShot(200, qApp, [] { ::malloc_trim(0); });
#endif
}

void Form9090::paintRows(const std::vector<int>& rows, int colour) {
    ::ui::FlexGrid* g = MSFlexGrid1;
    g->setRedraw(false);
    // Fill style 1 makes the one colour call below apply to the whole selection, columns 1 to 7 of
    // the row. It goes back to 0 afterwards, because later cell settings such as the header's
    // alignment are meant for one cell.
    g->setFillStyle(1);
    for (int r : rows) {
        // Row 0 is the header; rows past the end can come from a sheet that has grown since the
        // grid was filled.
        if (r < 1 || r >= g->Rows()) continue;
        // Setting row and column first collapses the selection to one cell, which RowSel and
        // ColSel then stretch; the other order would lose it.
        g->setRow(r);
        g->setCol(1);
        g->setRowSel(r);
        g->setColSel(7);
        g->setCellBackColor(colour);
    }
    g->setFillStyle(0);
    g->setRedraw(true);
    if (g->Rows() > 1) g->setColSel(1);
}

// Writes and centres the titles of columns 1 to 7 and leaves the current cell at row 0, column 7;
// code that needs another position sets it afterwards.
void Form9090::rebuildHeader() {
    ::ui::FlexGrid* g = MSFlexGrid1;
    const QStringList header = {QString(), QStringLiteral("日期"), QStringLiteral("凭证号"), QStringLiteral("摘    要"),
                                QStringLiteral("科目代码"), QStringLiteral("科目名称"), QStringLiteral("借   方"), QStringLiteral("贷   方")};
    for (int c = 1; c <= 7; ++c) {
        g->setTextMatrix(0, c, header[c]);
        g->setRow(0);
        g->setCol(c);
        g->setCellAlignment(::ui::flexAlignCenterCenter);
    }
}

void Form9090::fillRows(const std::vector<QStringList>& rows) {
    ::ui::FlexGrid* g = MSFlexGrid1;
    g->setRedraw(false);
    // Texts and colours go; the row count stays, or grows for a list that has grown.
    const int count = std::max(g->Rows(), int(rows.size()) + 1);
    // count is the larger of the old and the needed number: with 500 rows and 20 matches it stays
    // 500, and rows 21 to 499 come back blank.
    g->setRows(g->FixedRows());
    g->setRows(count);
    rebuildHeader();
    for (std::size_t i = 0; i < rows.size(); ++i)
        for (int c = 0; c < 8; ++c) g->setTextMatrix(int(i) + 1, c, rows[i].value(c));
    g->setRedraw(true);
    fitSerialColumn();
}

void Form9090::fitSerialColumn() {
    ::ui::FlexGrid* g = MSFlexGrid1;
    if (g->Cols() < 1) return;
    // the designed width, or the header's, or the last number's: the numbers grow down the list
    g->setColWidth(0, kListWidths[0]);
    g->widenToShow(0, QStringLiteral("序号"));
    // Searches upward because a filtered list can end in blank rows; the first number met is the
    // last in the list, and only it is measured.
    for (int r = g->Rows() - 1; r >= g->FixedRows(); --r) {
        const QString n = g->TextMatrix(r, 0);
        if (n.isEmpty()) continue;
        g->widenToShow(0, n);
        break;
    }
}

// s is a sheet row and t the table it was found in. The grid must hold the full list, where sheet
// row 3 is grid row 1.
void Form9090::highlight(const readers::SheetColumns& t, int s) {
    ::ui::FlexGrid* g = MSFlexGrid1;
    const Highlight h = voucherHighlight(t, s);
    // The sheet may have gained rows since the list was loaded; a row the grid does not hold is
    // not selected.
    if (s - 2 >= g->Rows()) return;
    g->setRow(s - 2);
    g->setCol(3);
    g->setTopRow(std::min(h.topRow, g->Rows() - 1));
    paintRows(h.gridRows, kHighlightColor);
    // paintRows moves the current cell, so the found row is selected again; the next search starts
    // from it.
    g->setRow(s - 2);
    g->setCol(3);
}

void Form9090::TreeView1_Click() {
    // A filtered grid breaks the s - 2 rule that highlight uses, so the full list comes back
    // first.
    if (!fullList_) Command10_Click();
    const ::ui::TreeNode node = TreeView1->SelectedItem();
    if (node.isNull()) return;
    readers::SheetColumns t;
    if (!readTable(&t)) return;
    // The row is looked up in the sheet as it is now, not in the lines read at load; 0 means the
    // key was not found.
    const int s = findNodeRow(t, node.Key());
    if (s) highlight(t, s);
}

void Form9090::MSFlexGrid1_DblClick() {
    ::ui::FlexGrid* g = MSFlexGrid1;
    const int r = g->Row();
    if (r < 1 || r >= g->Rows()) return;
    const QString dateText = g->TextMatrix(r, 1);
    const QDate d = QDate::fromString(dateText, QStringLiteral("yyyy-MM-dd"));
    // Blank rows, lines without a summary and texts that are no yyyy-MM-dd date open nothing.
    if (g->TextMatrix(r, 3).isEmpty() || !d.isValid()) return;
    app::VoucherViewRequest& v = app::state().viewer;
    v.g_viewVoucherDate = vb::fromQDate(d);
    // A date text of 2024-03-15 gives year-month 2024-03, year 2024 and month 3.
    v.g_viewVoucherYearMonth = dateText.left(7);
    v.g_viewVoucherYear = std::int16_t(dateText.left(4).toInt());
    v.g_viewVoucherMonth = std::int16_t(dateText.mid(5, 2).toInt());
    v.g_viewVoucherNo = g->TextMatrix(r, 2);
    app::runHook(::ui::facadeTalk(), app::hooks().showVoucherViewer, QStringLiteral("查看凭证"));
}

void Form9090::Text9_Click() { Text6->setFocus(); }

void Form9090::Command7_Click() {
    const QString text = Text6->text();
    if (text.isEmpty()) return;
    readers::SheetColumns work;
    if (!readTable(&work)) return;
    if (!fullList_) Command10_Click();
    MSFlexGrid1->setFocus();
    // The search starts from the current grid row, and highlight leaves the found row current, so
    // pressing again goes on from the last match.
    const FindResult r = findLine(work, text, MSFlexGrid1->Row());
    if (!r.row) {
        say(QStringLiteral("未找到内容"));
        return;
    }
    highlight(work, r.row);
}

void Form9090::Command6_Click() {
    const QString text = Text6->text();
    if (text.isEmpty()) {
        say(QStringLiteral("提示，如需要筛选，请先在上方文本框内输入要筛选的内容再使用此功能。"));
        return;
    }
    readers::SheetColumns work;
    if (!readTable(&work)) return;
    // Filters the lines just read from the sheet, not the rows on show, so a second filter does
    // not narrow the first.
    fillRows(filterLines(work, text));
    MSFlexGrid1->setTopRow(1);
    fullList_ = false;
}

void Form9090::Command8_Click() {
    const QString text = Text6->text();
    if (text.isEmpty()) {
        say(QStringLiteral("提示，如需要筛选，请先在上方文本框内输入要筛选的内容再使用此功能。"));
        return;
    }
    readers::SheetColumns work;
    if (!readTable(&work)) return;
    const auto rows = filterVouchers(work, text);
    fillRows(rows);
    MSFlexGrid1->setTopRow(1);
    // fillRows wipes the colours, so the bands are painted after it, from the rows just filtered.
    paintRows(filterBands(rows, MSFlexGrid1->Rows()), kFilterBandColor);
    fullList_ = false;
}

void Form9090::Command10_Click() {
    if (fullList_) return;
    readers::SheetColumns t;
    if (!readTable(&t)) return;
    ListLines lines = listLines(t);
    // the row count stays, or grows for a list that has grown
    const int rowCount = std::max(MSFlexGrid1->Rows(), lines.size() + 1);
    // The bands are worked out from the fresh table and not from the grid, whose rows are still a
    // filter's result until showLines replaces them.
    showLines(std::move(lines), showAllBands(t, rowCount), rowCount);
    fullList_ = true;
}

void Form9090::Command11_Click() {
    sheet::Workbook* wb = app::state().link.g_workbook;
    if (!wb) return;
    const ::ui::FlexGrid* g = MSFlexGrid1;
    QString error;
    // Takes the cells from the grid, so a filtered list is exported as filtered.
    if (!exportRows(*wb, g->Rows(), [g](int r, int c) { return g->TextMatrix(r, c); }, &error)) {
        say(error);
        return;
    }
    setVbWindowState(1);
    say(QStringLiteral("导出excel文件完成,存放在账套数据表最后的工作中。"));
    app::bringSpreadsheetToFront();
}

void showVoucherList() {
    sheet::Workbook* wb = app::state().link.g_workbook;
    if (!wb || !wb->findSheet(::layout::kVoucherSheet)) {
        say(wb ? QStringLiteral("提示：账套中没有“凭证表”工作表，无法打开凭证列表。")
               : QStringLiteral("    提示：还没有打开账套文件，无法列出凭证。"));
        if (app::hooks().showMainWindow) app::hooks().showMainWindow();
        return;
    }
    Form9090& f = ::ui::form<Form9090>();
    // A stopped load left the window without its list, so it is unloaded instead of shown.
    if (f.loadStopped()) {
        f.Unload();
        return;
    }
    f.Show(::ui::vbModeless);
    f.raise();
}

} // namespace vouchers::ui

namespace vouchers::ui {

void searchVoucherTable(const QString& key, bool numberRule) {
    if (key.isEmpty()) return;
    sheet::Workbook* wb = app::state().link.g_workbook;
    if (!wb) {
        say(QStringLiteral("    提示：还没有打开账套文件，无法搜索凭证表。"));
        return;
    }
    QString message;
    // A failed search returns here, so the spreadsheet comes to the front only after one that ran;
    // an empty message means there is nothing to tell.
    if (!::ui::runCommand([&] { message = searchVoucherSheet(*wb, key, numberRule); })) return;
    if (!message.isEmpty()) say(message);
    app::bringSpreadsheetToFront();
}

} // namespace vouchers::ui
