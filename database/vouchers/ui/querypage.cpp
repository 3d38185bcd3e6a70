/*
 * Lists the vouchers of a range in a grid with a tree beside it, and starts the operations on the
 * chosen one: modify, copy, print, delete, store as template. pingzhengchaxun begins each list: it
 * opens a connection and cursor in reading_, reads a first step and leaves the rest to nextStep,
 * which a zero-interval timer repeats while the user works. The lines gather in rows_, which the
 * grid shares as its row source, so a rebuild makes a new Rows object. An open reading can keep
 * writers waiting, so it is ended before a delete or template save and when the page is left. The
 * free functions at the end put a stored voucher into the entry page and serve the viewer too.
 */
#include "database/vouchers/ui/querypage.h"

#include "app/core/appstate.h"
#include "app/core/attach.h"
#include "app/core/hooks.h"
#include "database/store/schema.h"
#include "database/store/ui/hooks.h"
#include "database/vouchers/print.h"
#include "database/vouchers/save.h"
#include "database/vouchers/ui/dberror.h"
#include "database/vouchers/ui/entrypage.h"
#include "database/vouchers/ui/hooks.h"
#include "database/window/pages.h"
#include "database/window/ui/state.h"
#include "database/window/ui/controls.h"
#include "database/window/ui/form8001.h"
#include "database/window/ui/window.h"
#include "platform/db/db.h"
#include "platform/ui/core/dialogs.h"
#include "platform/ui/core/errortrap.h"
#include "platform/ui/flexgrid.h"
#include "platform/ui/treeview.h"
#include "platform/ui/twips.h"
#include "platform/ui/window_helpers.h"

#include <QComboBox>
#include <QElapsedTimer>
#include <QEvent>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTimer>

using namespace dbvouchers;
using dbwindowui::heightOf;
using dbwindowui::leftOf;
using dbwindowui::topOf;
using dbwindowui::widthOf;

namespace dbvouchersui {

// One instance for the whole program, made on first use; its members are empty until the wiring
// fills them, so callers test a hook before calling it.
Hooks& hooks() {
    static Hooks h;
    return h;
}

namespace {

constexpr int kOk = ui::vbOKOnly | ui::vbSystemModal;
// Widths of the eight list columns in twips. laidOut recognises a prepared grid by the 1300 of
// column 1, so a change there must stay within its 1200 to 1400.
const int kWidths[8] = {600, 1300, 1000, 4000, 1600, 4000, 2000, 2000};

QString mdbPath() { return app::state().params.g_mdbPath; }

QPushButton* button(QWidget* parent, const char* name, const char* caption, const char* tip, double top) {
    auto* b = new QPushButton(QString::fromUtf8(caption), parent);
    b->setObjectName(QString::fromUtf8(name));
    if (tip) b->setToolTip(QString::fromUtf8(tip));
    ui::placeTwips(b, 3030, top, 780, 400);
    return b;
}

QRadioButton* option(QWidget* parent, const char* name, const char* caption, double top, double height) {
    auto* o = new QRadioButton(QString::fromUtf8(caption), parent);
    o->setObjectName(QString::fromUtf8(name));
    ui::placeTwips(o, 110, top, 735, height);
    return o;
}

// The window whose drawing pauses while the list is rebuilt.
QWidget* workingWindow() { return ui::isLoaded<Form8001>() ? &ui::form<Form8001>() : nullptr; }

} // namespace

// The list the grid shows, kept as the list's rows: the grid makes a cell's text when it shows it.
class VoucherQueryPage::Rows : public ui::FlexRowSource {
public:
    ListBuilder built;
    QString text(int row, int col) const override { return built.list().cell(row, col); }
    // every second voucher shaded, columns 1 to 7
    QColor back(int row, int col) const override {
        static const QColor band = ui::vbColor(vouchers::kBandColor);
        // Column 0 holds the running number and stays out of the band; an invalid QColor means the
        // cell has no colour from here.
        return col >= 1 && col <= 7 && isShadedRow(built.list(), row) ? band : QColor();
    }
};

// A range being read: its own connection, held between the steps.
struct VoucherQueryPage::Reading {
    // Declared before the cursor on purpose: members are destroyed in reverse order, so the cursor
    // goes while the connection it reads from still exists.
    std::unique_ptr<db::Connection> connection;
    std::unique_ptr<LineCursor> cursor;
    qint64 total = 0;   // the range's lines, counted when the first step does not read them all
};

VoucherQueryPage::VoucherQueryPage(QWidget* tabPage) : tab(tabPage) {
    setObjectName(QStringLiteral("VoucherQueryPage"));
    TreeView1 = new ui::TreeView(tab);
    TreeView1->setObjectName(QStringLiteral("TreeView1"));
    ui::placeTwips(TreeView1, 120, 400, 2805, 6000);
    MSFlexGrid1 = new ui::FlexGrid(tab);
    MSFlexGrid1->setObjectName(QStringLiteral("MSFlexGrid1"));
    MSFlexGrid1->setRows(2);
    MSFlexGrid1->setCols(2);
    MSFlexGrid1->setFixedRows(1);
    MSFlexGrid1->setFixedCols(1);
    MSFlexGrid1->setWheelPaging(true);
    ui::placeTwips(MSFlexGrid1, 3960, 400, 9000, 6000);

    Command12 = button(tab, "Command12", "收 /展", nullptr, 905);
    Frame1 = new QGroupBox(QStringLiteral("范 围"), tab);
    Frame1->setObjectName(QStringLiteral("Frame1"));
    ui::placeTwips(Frame1, 2980, 1700, 880, 1600);
    Option1 = option(Frame1, "Option1", "本月", 360, 180);
    Option2 = option(Frame1, "Option2", "本年", 760, 255);
    Option3 = option(Frame1, "Option3", "全部", 1160, 255);
    // the designed height of 本月 is less than a radio button needs
    Option1->setMinimumHeight(Option2->height());
    Combo1 = new QComboBox(tab);
    Combo1->setObjectName(QStringLiteral("Combo1"));
    Combo1->setPlaceholderText(QStringLiteral("按年"));
    ui::placeTwips(Combo1, 2980, 3500, 900, 300);
    Combo1->hide();
    Text9 = new QLineEdit(tab);
    Text9->setObjectName(QStringLiteral("Text9"));
    Text9->setReadOnly(true);
    ui::placeTwips(Text9, 3000, 4600, 860, 360);
    Text6 = new QLineEdit(tab);
    Text6->setObjectName(QStringLiteral("Text6"));
    Text6->setFrame(false);
    ui::placeTwips(Text6, 3025, 4685, 800, 260);
    Text6->raise();
    Command7 = button(tab, "Command7", "查找", "定位到包含查找内容的行", 5200);
    Command1 = button(tab, "Command1", "筛选1", "仅显示所有包含查找内容的行", 5700);
    Command8 = button(tab, "Command8", "筛选2", "显示所有包含查看内容的凭证", 6200);
    Command10 = button(tab, "Command10", "全显", "显示所有凭证", 6700);
    Command11 = button(tab, "Command11", "修改", "修改选中凭证", 7450);
    Command51 = button(tab, "Command51", "打印", "打印选中凭证", 7950);
    Command55 = button(tab, "Command55", "删除", "删除选中凭证", 8450);
    Command76 = button(tab, "Command76", "复制", "复制选中凭证到凭证录入页面", 8950);
    Command77 = button(tab, "Command77", "存模板", "将当前选中凭证保存为凭证模板", 9450);
    LoadLabel = new QLabel(tab);
    LoadLabel->setObjectName(QStringLiteral("LoadLabel"));
    ui::placeTwips(LoadLabel, 3960, 60, 6000, 300);
    LoadLabel->hide();
    LoadStop = new QPushButton(QStringLiteral("停止"), tab);
    LoadStop->setObjectName(QStringLiteral("LoadStop"));
    LoadStop->setToolTip(QStringLiteral("停止读入，列表保留已读入的凭证行"));
    ui::placeTwips(LoadStop, 10000, 20, 780, 360);
    LoadStop->hide();
    // Single shot with no delay: a step runs when the event loop next comes round, and starts the
    // timer again itself if lines remain. Between two steps the window handles clicks and
    // painting.
    stepTimer_ = new QTimer(this);
    stepTimer_->setSingleShot(true);
    stepTimer_->setInterval(0);
    connect(stepTimer_, &QTimer::timeout, this, [this] { nextStep(); });
    // rows_ is filled from here on and replaced, not cleared, later; list() dereferences it
    // without a test.
    rows_ = std::make_shared<Rows>();

    // Handlers run inside runCommand because code below them, such as keyOf and pingzhengchaxun,
    // ends a command by throwing ui::CommandStop.
    auto command = [this](QPushButton* b, void (VoucherQueryPage::*handler)()) {
        connect(b, &QPushButton::clicked, this, [this, handler] { ui::runCommand([&] { (this->*handler)(); }); });
    };
    command(Command12, &VoucherQueryPage::Command12_Click);
    command(Command7, &VoucherQueryPage::Command7_Click);
    command(Command1, &VoucherQueryPage::Command1_Click);
    command(Command8, &VoucherQueryPage::Command8_Click);
    command(Command10, &VoucherQueryPage::Command10_Click);
    command(Command11, &VoucherQueryPage::Command11_Click);
    command(Command51, &VoucherQueryPage::Command51_Click);
    command(Command55, &VoucherQueryPage::Command55_Click);
    command(Command76, &VoucherQueryPage::Command76_Click);
    command(Command77, &VoucherQueryPage::Command77_Click);
    command(LoadStop, &VoucherQueryPage::LoadStop_Click);
    // every click on an option builds its range, the chosen one too
    auto choose = [this](QRadioButton* o, void (VoucherQueryPage::*handler)()) {
        // clicked, not toggled: Qt does not emit clicked for setChecked, so the setChecked calls
        // in build and chooseOption do not start a second build.
        connect(o, &QRadioButton::clicked, this, [this, handler] { ui::runCommand([&] { (this->*handler)(); }); });
    };
    choose(Option1, &VoucherQueryPage::Option1_Click);
    choose(Option2, &VoucherQueryPage::Option2_Click);
    choose(Option3, &VoucherQueryPage::Option3_Click);
    connect(Combo1, &QComboBox::activated, this, [this] { ui::runCommand([this] { Combo1_Click(); }); });
    // Text9 is just the drawn frame around Text6; the filter passes focus on to the box that takes
    // the text.
    Text9->installEventFilter(this);
    TreeView1->onClick = [this] { ui::runCommand([this] { TreeView1_Click(); }); };
    TreeView1->onMouseMove = [](int, int, double, double) { dbwindowui::hideNavigationPages(); };
    MSFlexGrid1->onMouseMove = [](int, int, double, double) { dbwindowui::hideNavigationPages(); };
}

// The widgets are children of the tab, not of this object, so they may outlive it. The tree's
// click callback captures this and has to be taken off.
VoucherQueryPage::~VoucherQueryPage() {
    reading_.reset();
    TreeView1->onClick = nullptr;
    TreeView1->onMouseMove = nullptr;
    MSFlexGrid1->onMouseMove = nullptr;
}

bool VoucherQueryPage::eventFilter(QObject* watched, QEvent* event) {
    if (watched == Text9 && event->type() == QEvent::FocusIn)
        dbwindowui::passFocusOn(Text9, Text6);
    return QObject::eventFilter(watched, event);
}

// True once resetGrid has given column 1 its list width; a grid of one column counts as width 0
// and so as not laid out.
bool VoucherQueryPage::laidOut() const {
    const int w = MSFlexGrid1->Cols() > 1 ? MSFlexGrid1->ColWidth(1) : 0;
    return w >= 1200 && w <= 1400;
}

ui::FlexGrid* VoucherQueryPage::panelGrid() { return MSFlexGrid1; }
QWidget* VoucherQueryPage::focusTarget() { return MSFlexGrid1; }

void VoucherQueryPage::build() {
    Option1->setChecked(true);
    fanwei = kRangeMonth;
    pingzhengchaxun();
    // Read after the list is built, since pingzhengchaxun calls loadSettings. The year box appears
    // just when the vouchers span more than one year: 2015 to 2017 gives three entries, with none
    // chosen so that the placeholder 按年 shows.
    const app::SpreadsheetLink& span = app::state().link;
    if (span.g_lastVoucherYear != span.g_firstVoucherYear) {
        Combo1->clear();
        for (int y = span.g_firstVoucherYear; y <= span.g_lastVoucherYear; ++y) Combo1->addItem(QString::number(y));
        Combo1->setCurrentIndex(-1);
        Combo1->show();
    }
}

// ---- Building ---------------------------------------------------------------------------

void VoucherQueryPage::placeControls() {
    // Tree and grid start 400 twips down and reach the bottom of the tab; the floor of 0 covers a
    // tab smaller than that.
    const double height = std::max(0.0, heightOf(tab) - 400);
    ui::placeTwips(TreeView1, 120, 400, widthOf(TreeView1), height);
    ui::placeTwips(MSFlexGrid1, 3960, 400, std::max(0.0, widthOf(tab) - 3960), height);
    const double findTop = 5200;
    ui::placeTwips(Command7, 3030, findTop, 780, 400);
    // The order counts: the frame is placed from Command12, then the text box from the frame's new
    // position.
    ui::placeTwips(Text9, leftOf(Command12) - 30, findTop - 600, 860, 360);
    ui::placeTwips(Text6, leftOf(Text9) + 25, topOf(Text9) + 85, 800, 260);
    const std::pair<QPushButton*, double> below[] = {{Command1, 500},   {Command8, 1000},  {Command10, 1500},
                                                     {Command11, 2250}, {Command51, 2750}, {Command55, 3250},
                                                     {Command76, 3750}, {Command77, 4250}};
    for (const auto& [b, offset] : below) ui::placeTwips(b, 3030, findTop + offset, 780, 400);
    Text9->show();
    Text6->show();
}

void VoucherQueryPage::resetGrid() {
    ui::FlexGrid* g = MSFlexGrid1;
    // Cut to the header first, so that the old rows go, then enlarged to 19 empty rows.
    // Command7_Click and TreeView1_Click recognise this unfilled state by a blank column 4.
    g->setRows(1);
    g->setRows(20);
    g->setFormatString(vouchers::kListFormat);
    for (int c = 0; c < 8; ++c) g->setColWidth(c, kWidths[c]);
    g->setRowHeight(0, 350);
    g->setRow(0);
    for (int c = 3; c <= 7; ++c) {
        g->setCol(c);
        g->setCellAlignment(ui::flexAlignCenterCenter);
    }
    g->setRow(1);
    g->setCol(1);
}

// Colours columns 1 to 7 of rows first to last. The colour covers the whole selection only under
// flexFillRepeat, which the callers set before and undo after. Row and column come before RowSel
// and ColSel, because setting the current cell collapses the selection.
void VoucherQueryPage::shade(int first, int last, qint64 colour) {
    ui::FlexGrid* g = MSFlexGrid1;
    g->setRow(first);
    g->setCol(1);
    g->setRowSel(last);
    g->setColSel(7);
    g->setCellBackColor(colour);
}

const VoucherList& VoucherQueryPage::list() const { return rows_->built.list(); }

bool VoucherQueryPage::loading() const { return reading_ != nullptr; }

// Builds the list of the range in fanwei from the beginning. It returns either with the list
// complete or with reading_ open and the timer running; on a database error it throws with an
// empty list, and for a range without vouchers it gives a message and sets g_stepFailed.
void VoucherQueryPage::pingzhengchaxun() {
    // a range still being read gives way to the new one
    reading_.reset();
    stepTimer_->stop();
    interrupted_ = false;
    LoadLabel->hide();
    LoadStop->hide();
    placeControls();
    dbstoreui::loadSettings();
    const app::SpreadsheetLink& span = app::state().link;
    // once refused, 全部 stays refused while the window lives
    if (span.g_lastVoucherRow > kAllRangeLimit) Option3->setEnabled(false);
    resetGrid();
    // A new object instead of a cleared one, since the grid may still share the old one.
    // Command7_Click also compares this pointer to notice that the list was replaced.
    rows_ = std::make_shared<Rows>();
    shownNodes_ = 0;
    bool done = false;
    try {
        reading_ = std::make_unique<Reading>();
        reading_->connection = std::make_unique<db::Connection>(mdbPath(), store::accountSetRequirements());
        reading_->cursor = std::make_unique<LineCursor>(
            rangeCursor(*reading_->connection, fanwei, span.g_lastVoucherYear, span.g_lastVoucherMonth));
        done = readStep(firstStep);
        if (!done) {
            // Counted only when the first step left lines over, so a short range is spared the
            // extra query. The count feeds the progress text and the reserve.
            reading_->total = rangeLineCount(*reading_->connection, fanwei, span.g_lastVoucherYear, span.g_lastVoucherMonth);
            rows_->built.reserve(reading_->total);
        }
    } catch (const db::Error& e) {
        // The connection is given up before the stop, so a failed build does not keep the file
        // open, and the rows read so far are dropped.
        reading_.reset();
        rows_ = std::make_shared<Rows>();
        throw ui::CommandStop(e.message());
    }
    if (done) {
        reading_.reset();
        rows_->built.finish();
    }
    if (list().rows.size() < 2) {
        rows_ = std::make_shared<Rows>();
        ui::MsgBox(kNoVouchersInRange, kOk);
        app::state().flags.g_stepFailed = 1;
        return;
    }
    // Cleared here and not at the start: a range without vouchers returns above and leaves the
    // earlier tree standing, which is why TreeView1_Click tests for an empty list.
    TreeView1->clearNodes();
    showRead();
    ui::FlexGrid* g = MSFlexGrid1;
    g->setRow(g->Rows() - 2);
    g->setCol(1);
    // a list read in full shows its newest lines; one still being read its first lines
    if (done && g->Rows() > 30) g->setTopRow(g->Rows() - 30);
    else g->setTopRow(1);
    g->setFocus();
    // Remembered so that nextStep can tell whether the user has moved since; a changed row or top
    // row means the view is left alone.
    placedRow_ = g->Row();
    placedTop_ = g->TopRow();
    if (!done) {
        showProgress();
        stepTimer_->start();
    }
}

// Adds up to the given number of lines to the list and returns true once the cursor has run out.
// If the range ends exactly with the last line of a step, the result is still false, and the next
// step finds the end without adding anything.
bool VoucherQueryPage::readStep(int lines) {
    // the steps after the first give the window back after a few hundredths of a second
    QElapsedTimer clock;
    clock.start();
    const bool first = list().rows.empty();
    LineCursor& cursor = *reading_->cursor;
    ListBuilder& built = rows_->built;
    StoredLine l;
    for (int k = 1; k <= lines; ++k) {
        if (!cursor.next(&l)) return true;
        built.add(l);
        // The clock is looked at every 1024 lines, so a step may run somewhat past 40 ms. The
        // first step ignores it and reads its full number of lines.
        if (!first && (k & 1023) == 0 && clock.elapsed() >= 40) break;
    }
    return false;
}

// Brings tree and grid up to the lines read so far. shownNodes_ carries over between calls, so
// each call adds just the new nodes; it has to be reset together with the tree, as pingzhengchaxun
// does.
void VoucherQueryPage::showRead() {
    const VoucherList& l = list();
    for (; shownNodes_ < int(l.nodes.size()); ++shownNodes_) {
        const ListNode& n = l.nodes[std::size_t(shownNodes_)];
        // a voucher's node is made when its month is opened: a year holds a hundred thousand
        if (n.key.size() > 7) TreeView1->addChildLater(n.parentKey, n.key, n.text);
        else TreeView1->addNode(n.parentKey, n.parentKey.isEmpty() ? ui::tvwLast : ui::tvwChild, n.key, n.text);
    }
    // the lines, and two empty rows below them
    const int n = int(l.rows.size());
    ui::FlexGrid* g = MSFlexGrid1;
    g->setCols(8);
    // Rows 1 to n draw their text from rows_; no cell text is copied in, so the cost of a step
    // does not grow with the cells.
    g->setRowSource(1, n, rows_);
    g->setRows(n + 3);
    // 序号 runs to five digits in a month and seven in a long year: the column widens to show
    // the last one whole, never narrows below what it has
    g->widenToShow(0, QString::number(n));
}

void VoucherQueryPage::showProgress() {
    LoadLabel->setText(QStringLiteral("正在读入凭证：已列出 %1 行，共 %2 行。").arg(list().rows.size()).arg(reading_->total));
    LoadLabel->show();
    LoadStop->show();
}

void VoucherQueryPage::nextStep() {
    // A timer shot can still be pending after finishLoading or a find has read the range to its
    // end; it stops here.
    if (!reading_) return;
    ui::runCommand([this] {
        ui::FlexGrid* g = MSFlexGrid1;
        // the user's place is kept; untouched, the current row stays the empty row below the list
        const bool untouched = g->Row() == placedRow_ && g->TopRow() == placedTop_;
        bool done = false;
        try {
            done = readStep(laterStep);
        } catch (const db::Error& e) {
            // a line the list cannot take ends it as a first step's failure would: empty
            reading_.reset();
            LoadLabel->hide();
            LoadStop->hide();
            resetGrid();
            rows_ = std::make_shared<Rows>();
            throw ui::CommandStop(e.message());
        }
        showRead();
        if (untouched) {
            g->setRow(g->Rows() - 2);
            g->setCol(1);
            placedRow_ = g->Row();
            placedTop_ = g->TopRow();
        }
        if (!done) {
            showProgress();
            stepTimer_->start();
            return;
        }
        // The connection is closed before the list is finished, and a cleared reading_ is what
        // makes loading() false and ends the loops that wait for it.
        reading_.reset();
        rows_->built.finish();
        LoadLabel->hide();
        LoadStop->hide();
        // Jumps to the newest lines only for a user who has not moved during the reading, as a
        // list read in one step does.
        if (untouched && g->Rows() > 30) g->setTopRow(g->Rows() - 30);
    });
}

// Reads the rest without the event loop. It ends on failure too, because nextStep clears reading_
// before it throws inside its runCommand.
void VoucherQueryPage::finishLoading() {
    while (reading_) nextStep();
}

// Ends the reading and keeps the lines listed so far; with nothing being read it does nothing, so
// the delete and the template save call it freely to release the file.
void VoucherQueryPage::LoadStop_Click() {
    if (!reading_) return;
    // Taken out first, since the count goes with reading_.
    const qint64 total = reading_->total;
    reading_.reset();
    stepTimer_->stop();
    rows_->built.finish();
    LoadStop->hide();
    LoadLabel->setText(QStringLiteral("已停止读入：列出了 %1 行，共 %2 行；点“全显”重新列出。").arg(list().rows.size()).arg(total));
}

void VoucherQueryPage::tabChanging(int previousPage, int newPage) {
    (void)previousPage;
    if (newPage != dbwindow::kVoucherQueryPage) {
        // Another page may write the file, which a read held open would keep waiting: the
        // reading ends, and starts again when the page is visited again.
        if (reading_) {
            reading_.reset();
            stepTimer_->stop();
            // Marks a reading cut off by leaving the page, so that coming back starts the list
            // again; a list that was complete or stopped by the user is not rebuilt.
            interrupted_ = true;
        }
        return;
    }
    if (!interrupted_) return;
    interrupted_ = false;
    // after a save the working window builds the page anew (本月) itself
    if (dbwindow::state().g_voucherSaved != -1) pingzhengchaxun();
}

void VoucherQueryPage::rebuildLocked() {
    const ui::UpdatesPaused pause(workingWindow());
    pingzhengchaxun();
}

// ---- Range, find, tree ------------------------------------------------------------------

void VoucherQueryPage::chooseOption(QRadioButton* o, int range, bool focusGrid) {
    o->setChecked(true);
    fanwei = range;
    rebuildLocked();
    if (focusGrid) MSFlexGrid1->setFocus();
}

void VoucherQueryPage::Option1_Click() { chooseOption(Option1, kRangeMonth, false); }
void VoucherQueryPage::Option2_Click() { chooseOption(Option2, kRangeYear, true); }
void VoucherQueryPage::Option3_Click() { chooseOption(Option3, kRangeAll, true); }

void VoucherQueryPage::Combo1_Click() {
    if (Combo1->currentText().isEmpty()) return;
    // fanwei holds either one of the range constants or a year itself: choosing 2016 makes it
    // 2016, and rangeCursor receives it as it is.
    fanwei = int(vb::Round(vb::Val(Combo1->currentText()), 0));
    rebuildLocked();
    MSFlexGrid1->setFocus();
}

void VoucherQueryPage::Command10_Click() { rebuildLocked(); }

void VoucherQueryPage::Command1_Click() { ui::MsgBox(QStringLiteral("功能暂未启用"), kOk); }
void VoucherQueryPage::Command8_Click() { ui::MsgBox(QStringLiteral("功能暂未启用"), kOk); }

void VoucherQueryPage::Command12_Click() {
    int& ex = dbwindow::state().ex;
    // The state is -1 for expanded and 0 for collapsed; from a value other than -1 the click
    // expands.
    ex = ex == -1 ? 0 : -1;
    TreeView1->setAllExpanded(ex == -1);
}

// Searches from the current row to the end, then from the top down to it, and highlights the
// voucher found. A reading still open is carried on step by step until a match turns up or the
// range is read.
void VoucherQueryPage::Command7_Click() {
    const QString text = Text6->text();
    if (text.isEmpty()) return;
    ui::FlexGrid* g = MSFlexGrid1;
    // A list laid out but not filled (after a range without vouchers) is built first; a list
    // of two lines has no probe row.
    const int probe = g->Rows() - 6;
    // In a filled list of 100 lines the probe is row 97, in the unfilled 20-row grid it is row 14.
    // A blank summary cell there means nothing is listed, so the range is built before the search.
    if (probe >= 1 && g->Cols() > 4 && g->TextMatrix(probe, 4).isEmpty()) pingzhengchaxun();
    g->setFocus();
    const int current = g->Row();
    // A range still being read is searched to its end before the search comes round to the
    // rows above the current one: the reading goes on, its progress on the line above the
    // grid, until a later row matches or the range is read.
    const bool wasReading = reading_ != nullptr;
    const int read = int(list().rows.size());
    // a current row below the rows read so far (the first empty one) searches them from the top
    const bool within = current >= 0 && current <= read;
    FindHit hit = wasReading && within ? findAfter(list(), text, current, read) : findInList(list(), text, current);
    // Holding the old object keeps its address from being used again, so the comparison after the
    // loop reliably shows whether a failed step replaced the list.
    const std::shared_ptr<Rows> searching = rows_;
    for (int searched = read; !hit.row && reading_;) {
        nextStep();
        LoadLabel->repaint();
        hit = findAfter(list(), text, searched, int(list().rows.size()));
        // Moves the start on to the last row read, so each round searches just the lines its step
        // added.
        searched = int(list().rows.size());
    }
    if (rows_ != searching) return;   // a line the list could not take ended it, and said so
    // then round to the rows above the current one
    if (!hit.row && wasReading && within) hit = findAfter(list(), text, 0, current);
    if (!hit.row) {
        ui::MsgBox(QStringLiteral("未找到内容"), kOk);
        return;
    }
    g->setRow(hit.row);
    g->setCol(3);
    g->setTopRow(findTopRow(hit.row));
    // Redraw is held back while the selection is stretched and coloured, so the user does not see
    // it flicker, and the fill style goes back to single so that later settings touch one cell.
    g->setRedraw(false);
    g->setFillStyle(ui::flexFillRepeat);
    shade(hit.row, hit.last, vouchers::kHighlightColor);
    g->setFillStyle(ui::flexFillSingle);
    g->setRedraw(true);
    // the next find goes on after this voucher
    g->setRow(hit.last);
    g->setCol(1);
}

// Shows and highlights the rows belonging to the clicked node. The key is copied first because the
// rebuild below clears the nodes.
void VoucherQueryPage::TreeView1_Click() {
    const ui::TreeNode node = TreeView1->SelectedItem();
    if (node.isNull()) return;
    // read before a rebuild replaces the tree
    const QString key = node.Key();
    ui::FlexGrid* g = MSFlexGrid1;
    // Rows - 3 is the last line of a filled list, row 100 of 103; in the unfilled 20-row grid it
    // is row 17 and blank, which calls for a build.
    if (g->Rows() >= 4 && g->Cols() > 4 && g->TextMatrix(g->Rows() - 3, 4).isEmpty()) pingzhengchaxun();
    if (list().rows.size() < 2) {
        ui::MsgBox(kNoVouchersForTree, kOk);
        app::state().flags.g_stepFailed = 1;
        return;
    }
    const NodeRun run = locateNode(list(), key);
    // A first row of 0 means that the list has no lines for this node; row 0 is the header, so it
    // cannot be a hit.
    if (!run.first) return;
    g->setTopRow(nodeTopRow(run.first));
    g->setRedraw(false);
    g->setFillStyle(ui::flexFillRepeat);
    shade(run.first, run.first + run.count - 1, vouchers::kHighlightColor);
    g->setFillStyle(ui::flexFillSingle);
    g->setRedraw(true);
    g->setRow(run.first);
    g->setCol(1);
}

// ---- Operations -------------------------------------------------------------------------

bool VoucherQueryPage::chosenVoucher(const QString& message, QString* dateText, QString* voucherNo) const {
    const ui::FlexGrid* g = MSFlexGrid1;
    const int r = g->Row();
    if (r < 1 || g->Cols() < 4 || g->TextMatrix(r, 3).isEmpty()) {
        ui::MsgBox(message, kOk);
        return false;
    }
    *dateText = g->TextMatrix(r, 1);
    *voucherNo = g->TextMatrix(r, 2);
    return true;
}

namespace {

// Turns the row's texts into the key; a date that cannot be read throws, so no operation goes on
// with a half-filled key.
VoucherKey keyOf(const QString& dateText, const QString& voucherNo) {
    VoucherKey key;
    if (!voucherOfRow(dateText, voucherNo, &key))
        throw ui::CommandStop(QStringLiteral("异常提示：当前行的日期“%1”不是有效日期，无法确定要操作的凭证。").arg(dateText));
    return key;
}

} // namespace

void VoucherQueryPage::Command11_Click() {
    QString d, no;
    if (!chosenVoucher(QStringLiteral("请先选中要修改的凭证"), &d, &no)) return;
    loadStoredVoucher(keyOf(d, no), d, true);
}

void VoucherQueryPage::Command76_Click() {
    QString d, no;
    if (!chosenVoucher(QStringLiteral("请先选中要复制的凭证"), &d, &no)) return;
    loadStoredVoucher(keyOf(d, no), d, false);
}

void VoucherQueryPage::Command77_Click() {
    QString d, no;
    if (!chosenVoucher(QStringLiteral("请先选中要修改的凭证"), &d, &no)) return;
    const TemplateRequest request{dbwindow::kVoucherQueryPage, d, no};
    // the save writes the file, which the list's read held open would keep waiting
    LoadStop_Click();
    app::runHook(ui::facadeTalk(), hooks().saveAsTemplate ? std::function<void()>([&] { hooks().saveAsTemplate(request); }) : std::function<void()>(),
                 QStringLiteral("存模板"));
}

void VoucherQueryPage::Command51_Click() {
    app::AppState& as = app::state();
    as.link.g_selFirstRow = as.link.g_selLastRow = 0;
    const ui::FlexGrid* g = MSFlexGrid1;
    // Both ends of the selection are passed, so the rows between Row and RowSel can bring in
    // several vouchers; a non-empty refusal is shown and ends the command.
    const PrintSelection selection = printSelection(list(), g->Row(), g->RowSel());
    if (!selection.refusal.isEmpty()) {
        ui::MsgBox(selection.refusal, kOk);
        return;
    }
    const PrintOutcome printed = stopOnDatabaseError([&] { return printVouchers(app::spreadsheetApplication(), mdbPath(), selection.keys, ui::facadeTalk()); });
    // the print workbook in its sheet window, in front once 凭证打印 is in it
    ui::tryStep([&] {
        if (printed.opened && app::hooks().showWorkbookWindow) app::hooks().showWorkbookWindow(printed.opened);
        if (printed.made && app::hooks().raiseWorkbookWindow) app::hooks().raiseWorkbookWindow(printed.opened);
    });
}

// Deletes the voucher of the current row after asking. The checks run before anything changes: a
// voucher row, a valid date, no unsaved changes on the entry page, then the user's yes.
void VoucherQueryPage::Command55_Click() {
    ui::FlexGrid* g = MSFlexGrid1;
    const int r = g->Row();
    const QString d = r >= 1 && g->Cols() > 2 ? g->TextMatrix(r, 1) : QString();
    const QString no = r >= 1 && g->Cols() > 2 ? g->TextMatrix(r, 2) : QString();
    // Eight characters is the shortest full date, as in 2017-1-5; an empty row gives an empty text
    // and is refused here.
    if (d.size() < 8) {
        ui::MsgBox(QStringLiteral("请先选中要删除的科目行。"), kOk);
        return;
    }
    const VoucherKey key = keyOf(d, no);
    // page 1's save would write back a voucher deleted under it: changes there keep it, an
    // untouched load is cleared with it
    VoucherEntryPage* entry = voucherEntryPage();
    const bool underModification = entry && entry->voucherUnderModification() == key;
    if (underModification && entry->hasUnsavedVoucher()) {
        ui::MsgBox(voucherUnderModificationMessage(key), kOk);
        return;
    }
    if (ui::MsgBox(deleteQuestion(key), ui::vbYesNo | ui::vbQuestion, QStringLiteral("凭证删除")) != ui::vbYes) return;
    // the list's read, held open, would keep the delete waiting; the list is read again after it
    LoadStop_Click();
    // Declared outside the block so that the count survives it, while the paused drawing resumes
    // at its end, before the message boxes appear.
    int removed = 0;
    {
        const ui::UpdatesPaused pause(workingWindow());
        // a refused delete (a locked file) keeps the list as it is
        removed = stopOnDatabaseError([&] { return deleteVoucher(mdbPath(), key); });
        // The rebuild moves the top row, so the old one is put back if it still lies well within
        // the list: with 103 rows a top row below 87 is restored, a later one is left to the
        // rebuild.
        const int top = g->TopRow();
        pingzhengchaxun();
        if (top < g->Rows() - 16) g->setTopRow(top);
    }
    if (removed == 0)
        ui::MsgBox(QStringLiteral("异常提示：%1年%2月份%3 号凭证已不存在（可能已被删除），没有删除任何凭证行，凭证列表已重新显示。")
                       .arg(key.year)
                       .arg(key.month)
                       .arg(key.voucherNo),
                   kOk);
    else if (underModification) {
        // The entry page is cleared only after lines were really deleted; a count of 0 or a
        // refused delete leaves it as it was.
        entry->Command53_Click();
        ui::MsgBox(QStringLiteral("凭证删除完成，凭证录入页中修改的该凭证已清空，转为新增凭证。"), kOk);
    } else
        ui::MsgBox(QStringLiteral("凭证删除完成"), kOk);
}

// ---- Loading into page 1 ----------------------------------------------------------------

namespace {

// Uses a connection of its own that closes on return, so the file is not held while the entry page
// is filled or saved.
std::vector<StoredLine> storedLines(const VoucherKey& key) {
    return stopOnDatabaseError([&] {
        db::Connection c(mdbPath(), store::accountSetRequirements());
        return readVoucher(c, key);
    });
}

// Replaces the contents of the entry page with the stored lines. Clearing comes first and the mode
// last, so that filling the grid neither mixes with old rows nor undoes the state set at the end.
// The caller settles beforehand whether unsaved work may go.
void putStoredVoucher(VoucherEntryPage* p, const VoucherKey& key, const QString& dateText, const std::vector<StoredLine>& lines,
                      bool modify) {
    p->Command53_Click();
    p->startQuietPeriod();
    const EntryLoad load = entryLoad(lines);
    ui::FlexGrid* g = p->MSFlexGrid4;
    g->setRows(load.gridRows);
    p->putRows(load.rows);
    p->numberRows();
    // columns the voucher uses are opened; one already open is not narrowed
    auto open = [g](int first, int last) {
        // Raises a narrow or hidden column to 1600 and leaves a wider one: 0 becomes 1600, 2400
        // stays.
        for (int c = first; c <= last; ++c) g->setColWidth(c, std::max(g->ColWidth(c), 1600));
    };
    if (load.openItem) open(ecItem, ecItem);
    if (load.openForeign) open(ecForeignDebit, ecRate);
    if (load.openQuantity) open(ecQuantityDebit, ecUnitPrice);
    // Modification hands over date text and number as the key the save replaces; a copy gets no
    // key and is marked clean instead, so its loaded rows do not count as unsaved changes.
    if (modify) p->enterModifyMode(dateText, key.voucherNo);
    else p->markVoucherClean();
}

} // namespace

// Opens the entry page with the voucher, for modification or as a copy, and returns true only when
// it was put in. The lines are read before the page opens, so a voucher that no longer exists
// leaves the user where they were.
bool loadStoredVoucher(const VoucherKey& key, const QString& dateText, bool modify) {
    if (!ui::isLoaded<Form8001>()) return false;
    const std::vector<StoredLine> lines = storedLines(key);
    if (lines.empty()) {
        ui::MsgBox(QStringLiteral("异常提示：%1年%2月份%3 号凭证没有凭证行（可能已被删除），无法%4。")
                       .arg(key.year)
                       .arg(key.month)
                       .arg(key.voucherNo, modify ? QStringLiteral("修改") : QStringLiteral("复制")),
                   kOk);
        return false;
    }
    ui::form<Form8001>().openPage(dbwindow::kVoucherEntryPage);
    VoucherEntryPage* p = voucherEntryPage();
    // Asked once the entry page is in front, so the user sees the work in question; a refusal
    // leaves its contents alone but the page stays open.
    if (!p || !p->confirmDiscardVoucher()) return false;
    putStoredVoucher(p, key, dateText, lines, modify);
    return true;
}

// Puts the voucher into a page the caller already has. Unlike loadStoredVoucher it opens no page,
// asks nothing about unsaved work and shows no message for a missing voucher, just returning
// false.
bool reloadStoredVoucher(VoucherEntryPage& page, const VoucherKey& key, const QString& dateText, bool modify) {
    const std::vector<StoredLine> lines = storedLines(key);
    if (lines.empty()) return false;
    putStoredVoucher(&page, key, dateText, lines, modify);
    return true;
}

// Null while the main window is not loaded, and also when the page there is missing or of another
// type, so callers must test the result.
VoucherQueryPage* voucherQueryPage() {
    if (!ui::isLoaded<Form8001>()) return nullptr;
    return dynamic_cast<VoucherQueryPage*>(ui::form<Form8001>().page(dbwindow::kVoucherQueryPage));
}

} // namespace dbvouchersui
