/*
 * Runs a window that creates a test database, copies data from the open workbook into it, shows a
 * table in two grids and writes cell edits back. The handlers share two values:
 * testBenchConnectionString, the path of the database file, and testBenchRecordset, the name of
 * the current table. create() sets both after a success, and copy() moves the table name on to the
 * table it reached. MSHFlexGrid1 gets a plain text picture of that table, while DataGrid1 works
 * through PendingTableModel, which keeps edits in memory until Command3_Click writes them. Viewing
 * must come before writing back, because Command3_Click refuses while the model is not attached to
 * the grid.
 */
#include "convert/ui/form8000.h"

#include "app/core/appstate.h"
#include "app/core/hooks.h"
#include "platform/sys/paths.h"
#include "platform/ui/core/dialogs.h"
#include "platform/ui/core/errortrap.h"
#include "platform/ui/flexgrid.h"
#include "platform/ui/twips.h"

#include <QAbstractTableModel>
#include <QLineEdit>
#include <QPushButton>
#include <QStyleOptionButton>
#include <QStylePainter>
#include <QTableView>
#include <algorithm>
#include <map>

namespace convertui {

namespace {

constexpr int kMessage = ui::vbOKOnly;
// QFileDialog asks before replacing a file unless told otherwise.
const QString kSaveFilter = QStringLiteral("MDB文件(*.mdb);;AllFiles(*.*)");
const QString kOpenFilter = QStringLiteral("All Files(*.*);;MDB文件(*.mdb);;Batch Files (*.bat)");

// Null is tested before the conversion and becomes empty text. settle() goes the other way and
// stores an edited empty text as null.
QString shown(const db::Variant& v) { return v.isNull() ? QString() : vb::CStr(v); }

// Several captions are longer than their buttons are wide: they wrap over the button's lines
// instead of being cut at both ends. The caption itself stays as it is.
class WrappingButton : public QPushButton {
public:
    using QPushButton::QPushButton;

protected:
    // The style draws the button without its caption, then the caption is drawn over it with word
    // wrap, which the ordinary button drawing does not do.
    void paintEvent(QPaintEvent*) override {
        QStylePainter p(this);
        QStyleOptionButton option;
        initStyleOption(&option);
        const QString caption = option.text;
        // The caption must be taken out of the option first, or the style would draw it on one
        // line underneath the wrapped text.
        option.text.clear();
        p.drawControl(QStyle::CE_PushButton, option);
        // Half the style's button margin plus one pixel is kept free at the left and right: a
        // margin of 6 gives 3 + 1 = 4 pixels a side. The full height stays available for the
        // wrapped lines.
        const int margin = style()->pixelMetric(QStyle::PM_ButtonMargin, &option, this) / 2 + 1;
        p.drawItemText(rect().adjusted(margin, 0, -margin, 0), Qt::AlignCenter | Qt::TextWordWrap, palette(), isEnabled(), caption,
                       QPalette::ButtonText);
    }
};

} // namespace

// The current table as DataGrid1 shows it: cell edits stay pending until they are written
// back in one transaction; no records are added or deleted.
class PendingTableModel : public QAbstractTableModel {
public:
    using QAbstractTableModel::QAbstractTableModel;

    // Replaces the whole table between the two reset calls, so that an attached view drops its old
    // indexes. The pending edits go too: their keys are positions in the old contents and would
    // land on unrelated cells of the new ones.
    void show(convert::TableContents contents) {
        beginResetModel();
        contents_ = std::move(contents);
        pending_.clear();
        endResetModel();
    }
    void clear() { show({}); }
    // Gives one entry per edited cell with its latest text, in row and then column order, as the
    // map is sorted: (0,3) comes before (2,1). The edits stay pending, since the write may still
    // fail.
    std::vector<convert::CellEdit> edits() const {
        std::vector<convert::CellEdit> out;
        for (const auto& [cell, text] : pending_) out.push_back({cell.first, cell.second, text});
        return out;
    }
    int pending() const { return int(pending_.size()); }
    // After a write-back: the edits become the shown values.
    void settle() {
        beginResetModel();
        // The keys fit the records because setData() took them from indexes of these same contents
        // and show() clears them with every new table.
        for (const auto& [cell, text] : pending_)
            contents_.records[std::size_t(cell.first)][std::size_t(cell.second)] = text.isEmpty() ? db::Variant::null() : db::Variant(text);
        pending_.clear();
        endResetModel();
    }

    // A table has no child items, so a valid parent has no rows; columnCount() follows the same
    // rule.
    int rowCount(const QModelIndex& parent = {}) const override { return parent.isValid() ? 0 : int(contents_.records.size()); }
    int columnCount(const QModelIndex& parent = {}) const override { return parent.isValid() ? 0 : int(contents_.fields.size()); }
    QVariant data(const QModelIndex& index, int role) const override {
        if (!index.isValid() || (role != Qt::DisplayRole && role != Qt::EditRole)) return {};
        // A pending edit hides the stored value, so the grid and its cell editor show what was
        // typed before it is written.
        const auto it = pending_.find({index.row(), index.column()});
        if (it != pending_.end()) return it->second;
        return shown(contents_.records[std::size_t(index.row())][std::size_t(index.column())]);
    }
    bool setData(const QModelIndex& index, const QVariant& value, int role) override {
        if (!index.isValid() || role != Qt::EditRole) return false;
        const QString text = value.toString();
        // Compares with the text now shown, so leaving an editor without a change adds no edit,
        // and a null cell left empty stays null. The comparison includes earlier edits: a stored 5
        // changed to 6 and back to 5 remains one pending edit with the text 5.
        if (text == data(index, Qt::EditRole).toString()) return false;
        pending_[{index.row(), index.column()}] = text;
        emit dataChanged(index, index);
        return true;
    }
    Qt::ItemFlags flags(const QModelIndex& index) const override {
        return QAbstractTableModel::flags(index) | (index.isValid() ? Qt::ItemIsEditable : Qt::NoItemFlags);
    }
    // Field names head the columns. Row headings and other roles fall to the base class, which
    // numbers the rows from 1.
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override {
        if (role == Qt::DisplayRole && orientation == Qt::Horizontal && section < contents_.fields.size()) return contents_.fields[section];
        return QAbstractTableModel::headerData(section, orientation, role);
    }

private:
    convert::TableContents contents_;
    // Keyed by zero-based row and column, the same positions that index contents_.records.
    std::map<std::pair<int, int>, QString> pending_;
};

Form8000::Form8000() : ui::Form(QStringLiteral("Form8000")) {
    setCaption(QStringLiteral("Form8000"));
    setStandsInForPanel(true);
    setTwipsSize(17250, 10740);
    // Must follow setTwipsSize(), as it freezes whatever size the form has at this moment.
    setFixedSize(size());
    auto button = [this](const char* name, const QString& caption, double left, double top, double width, double height) {
        QPushButton* b = new WrappingButton(caption, this);
        b->setObjectName(QString::fromLatin1(name));
        ui::placeTwips(b, left, top, width, height);
        return b;
    };
    auto flexGrid = [this](const char* name, double left, double top, double width, double height) {
        auto* g = new ui::FlexGrid(this);
        g->setObjectName(QString::fromLatin1(name));
        ui::placeTwips(g, left, top, width, height);
        return g;
    };
    // in tab order
    Text1 = new QLineEdit(QStringLiteral("Text1"), this);
    Text1->setObjectName(QStringLiteral("Text1"));
    ui::placeTwips(Text1, 1200, 600, 2295, 615);
    Command1 = button("Command1", QStringLiteral("创建数据库和表00（原始代码）"), 9840, 240, 2775, 495);
    Command2 = button("Command2", QStringLiteral("查看数据"), 4800, 2280, 1695, 615);
    Command3 = button("Command3", QStringLiteral("更新数据"), 6960, 2280, 1575, 615);
    DataGrid1 = new QTableView(this);
    DataGrid1->setObjectName(QStringLiteral("DataGrid1"));
    ui::placeTwips(DataGrid1, 1080, 3240, 10815, 2655);
    // DataGrid1 owns the model as its parent, but does not display it yet. Command2_Click attaches
    // it after a successful read.
    model_ = new PendingTableModel(DataGrid1);
    Command4 = button("Command4", QStringLiteral("测试(显示打印对话框）"), 6120, 480, 2295, 495);
    Command5 = button("Command5", QStringLiteral("显示打开文件对话框"), 6120, 1200, 2295, 495);
    Command6 = button("Command6", QStringLiteral("导入数据01"), 12960, 720, 1575, 615);
    Command7 = button("Command7", QStringLiteral("创建数据库和凭证表01（可用）"), 9840, 840, 2775, 495);
    Command8 = button("Command8", QStringLiteral("导入数据02（先存入数组再导入加快速度）"), 14880, 720, 1575, 615);
    MSHFlexGrid1 = flexGrid("MSHFlexGrid1", 1200, 6360, 15495, 2535);
    Command9 = button("Command9", QStringLiteral("测试可用（从记录集循环每行每列读取数据到数组）"), 13680, 1800, 2895, 615);
    Command10 = button("Command10", QStringLiteral("打开form8001"), 12720, 3000, 1695, 375);
    Command12 = button("Command12", QStringLiteral("打开form8003"), 12720, 4200, 1695, 375);
    Command13 = button("Command13", QStringLiteral("关闭form8003"), 14760, 4200, 1695, 375);
    Command14 = button("Command14", QStringLiteral("创建数据库和表03（增加年月凭证字号和主键列）"), 9840, 6000, 2535, 495);
    Command15 = button("Command15", QStringLiteral("导入数据03（适用增加列后） （待完善）"), 12840, 6000, 3495, 495);
    MSFlexGrid1 = flexGrid("MSFlexGrid1", 1320, 9120, 8775, 975);
    // the window they name does not exist in this system
    for (QPushButton* b : {Command12, Command13}) {
        b->setEnabled(false);
        b->setToolTip(app::kNotAvailableTip);
    }
    // In a dialog Qt makes push buttons auto-default, and Enter in the text box could then click
    // one of them.
    for (QPushButton* b : {Command1, Command2, Command3, Command4, Command5, Command6, Command7, Command8, Command9, Command10, Command14, Command15})
        b->setAutoDefault(false);
    // Each button is connected through this table, so a new button needs its entry here. The
    // lambda copies the member pointer, because the array is gone once the constructor returns.
    const std::pair<QPushButton*, void (Form8000::*)()> handlers[] = {
        {Command1, &Form8000::Command1_Click},   {Command2, &Form8000::Command2_Click},   {Command3, &Form8000::Command3_Click},
        {Command4, &Form8000::Command4_Click},   {Command5, &Form8000::Command5_Click},   {Command6, &Form8000::Command6_Click},   {Command7, &Form8000::Command7_Click},
        {Command8, &Form8000::Command8_Click},   {Command9, &Form8000::Command9_Click},   {Command10, &Form8000::Command10_Click}, {Command12, &Form8000::Command12_Click},
        {Command13, &Form8000::Command13_Click}, {Command14, &Form8000::Command14_Click}, {Command15, &Form8000::Command15_Click},
    };
    // a failure nobody foresaw ends the command with its message, never the program
    for (const auto& [b, handler] : handlers)
        connect(b, &QPushButton::clicked, this, [this, h = handler] { ui::runCommand([this, h] { (this->*h)(); }); });
}

Form8000::~Form8000() = default;

int Form8000::pendingEdits() const { return model_->pending(); }

void Form8000::create(convert::TestBench kind) {
    // Only the Current kind depends on the accounting system: 9 goes on, 10 and above are refused
    // before a file name is asked for.
    if (kind == convert::TestBench::Current && app::state().params.g_accountingSystem >= 10) {
        ui::MsgBox(convert::testBenchSystemRefusal(), kMessage);
        return;
    }
    const QString path = ui::GetSaveFileName(QString(), sys::programFolder(), kSaveFilter);
    if (path.isEmpty()) {
        ui::MsgBox(convert::testBenchNoNameMessage(), kMessage);
        return;
    }
    try {
        convert::createTestBench(path, kind);
    } catch (const db::Error& e) {
        ui::MsgBox(e.message(), kMessage);
        return;
    }
    // Reached only when the file was created, so a cancelled or failed attempt leaves the previous
    // database and table current. front() needs the kind to have at least one table.
    testBenchConnectionString = path;
    testBenchRecordset = convert::testBenchTables(kind).front().name;
    if (kind != convert::TestBench::Sample) ui::MsgBox(convert::testBenchCreatedMessage(), kMessage);
}

void Form8000::Command14_Click() { create(convert::TestBench::Current); }
void Form8000::Command7_Click() { create(convert::TestBench::Older); }
void Form8000::Command1_Click() { create(convert::TestBench::Sample); }

// Reads the current table afresh into MSHFlexGrid1. The read comes before any change to the grid,
// so a database error leaves the old picture standing.
void Form8000::fillFlexGrid() {
    convert::TableContents t;
    try {
        t = convert::readTestBenchTable(testBenchConnectionString, testBenchRecordset);
    } catch (const db::Error& e) {
        ui::MsgBox(e.message(), kMessage);
        return;
    }
    // an empty table shows its headings over one empty row, as a bound grid does
    MSHFlexGrid1->setRows(std::max(int(t.records.size()), 1) + 1);
    // One column more than the fields, for the fixed column at the left. Three records of five
    // fields make 4 rows by 6 columns; no records make 2 rows.
    MSHFlexGrid1->setCols(int(t.fields.size()) + 1);
    MSHFlexGrid1->setFixedRows(1);
    MSHFlexGrid1->setFixedCols(1);
    std::vector<QStringList> rows;
    rows.reserve(t.records.size() + 1);
    rows.push_back(t.fields);
    for (const std::vector<db::Variant>& record : t.records) {
        QStringList texts;
        for (const db::Variant& v : record) texts << shown(v);
        rows.push_back(std::move(texts));
    }
    // The block starts at row 0, column 1: the field names fall into the fixed heading row and the
    // fixed column receives no text.
    MSHFlexGrid1->setTextRows(0, 1, std::move(rows));
}

void Form8000::copy(convert::TestBenchCopy which) {
    const app::AppState& as = app::state();
    if (!as.link.g_workbook) {
        ui::MsgBox(QStringLiteral("没有打开的账套文件，请先打开账套。"), kMessage);
        return;
    }
    // Empties the editable grid before the copy starts, so its pending edits are dropped even when
    // the copy then fails.
    if (which == convert::TestBenchCopy::Vouchers) model_->clear();
    const convert::TestBenchOutcome o =
        convert::copyIntoTestBench(*as.link.g_workbook, as.params.g_accountingSystem, testBenchConnectionString, which);
    // The view ends on the table the copy reached (a refused one included); the grids show it
    // while the notices are read.
    if (!o.table.isEmpty()) {
        // Set before the refill, because fillFlexGrid() and Command2_Click() both read the table
        // by this name.
        testBenchRecordset = o.table;
        fillFlexGrid();
        if (o.ok && which == convert::TestBenchCopy::Vouchers) Command2_Click();
    }
    for (const QString& notice : o.notices) ui::MsgBox(notice, kMessage);
    if (!o.ok) ui::MsgBox(o.message, kMessage);
}

void Form8000::Command6_Click() { copy(convert::TestBenchCopy::Vouchers); }
void Form8000::Command8_Click() { copy(convert::TestBenchCopy::Older); }
void Form8000::Command15_Click() { copy(convert::TestBenchCopy::Current); }

void Form8000::Command2_Click() {
    if (testBenchConnectionString.isEmpty()) {
        ui::MsgBox(QStringLiteral("还没有打开测试数据库，请先创建数据库。"), kMessage);
        return;
    }
    try {
        // The read finishes before show() begins, so an error leaves the shown table and its
        // pending edits as they were.
        model_->show(convert::readTestBenchTable(testBenchConnectionString, testBenchRecordset));
    } catch (const db::Error& e) {
        ui::MsgBox(e.message(), kMessage);
        return;
    }
    DataGrid1->setModel(model_);
}

void Form8000::Command3_Click() {
    if (testBenchConnectionString.isEmpty() || DataGrid1->model() != model_) {
        ui::MsgBox(QStringLiteral("没有打开的数据表，请先点击“查看数据”。"), kMessage);
        return;
    }
    try {
        // A database error returns before settle(), so the edits stay pending and the command can
        // be tried again.
        convert::writeBackEdits(testBenchConnectionString, testBenchRecordset, model_->edits(), writeBackProbe);
    } catch (const db::Error& e) {
        ui::MsgBox(QStringLiteral("更新数据没有完成，文件没有改动，修改仍保留在表格中：%1").arg(e.message()), kMessage);
        return;
    }
    model_->settle();
}

// A trial of the print dialog: the choice is read and nothing is printed; Cancel is silent.
void Form8000::Command4_Click() {
    ui::PrintChoice choice;
    if (!ui::ShowPrinter(&choice)) return;
    for (int copy = 1; copy <= choice.copies; ++copy) {
    }
}

// Only shows the chosen path; the file is not opened.
void Form8000::Command5_Click() {
    const QString path = ui::GetOpenFileName(QString(), sys::programFolder(), kOpenFilter);
    ui::MsgBox(path, kMessage);
}

void Form8000::Command9_Click() {
    sheet::Workbook* workbook = app::state().link.g_workbook;
    if (!workbook) {
        ui::MsgBox(QStringLiteral("没有打开的账套文件，请先打开账套。"), kMessage);
        return;
    }
    const QString path = ui::GetOpenFileName(QString(), sys::programFolder(), kOpenFilter);
    for (const QString& notice : convert::getRowsTest(*workbook, path)) ui::MsgBox(notice, kMessage);
}

void Form8000::Command10_Click() {
    if (app::state().params.g_mdbPath.isEmpty()) {
        ui::MsgBox(QStringLiteral("程序中没有打开数据库账套，不能显示数据库主窗口。"), kMessage);
        return;
    }
    // The hook is tested first, as it may not be set.
    if (app::hooks().showDatabaseWindow) app::hooks().showDatabaseWindow();
}

void Form8000::Command12_Click() {}
void Form8000::Command13_Click() {}

// Detaches and empties the model, dropping edits not yet written. If the form is shown again, the
// grid starts blank and Command3_Click refuses until a table is viewed. cancel is left as it came,
// so this handler does not hold the window open.
void Form8000::Form_Unload(int& cancel) {
    Q_UNUSED(cancel);
    DataGrid1->setModel(nullptr);
    model_->clear();
    if (app::hooks().showMainWindow) app::hooks().showMainWindow();
}

// The window is modeless and may already be open behind others, so it is also raised and
// activated.
void showTestBench() {
    Form8000& f = ui::form<Form8000>();
    f.Show(ui::vbModeless);
    f.raise();
    f.activateWindow();
}

} // namespace convertui
