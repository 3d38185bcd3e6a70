/*
 * Builds and runs the page on which a voucher is typed: date, number and a grid of lines with one
 * editor box laid over it. The constructor makes and wires the widgets, and build() sizes the grid
 * and, the first time, fills the header. Saving gathers the grid through draft() and hands it to
 * saveVoucher(). Whether that adds or replaces a voucher hangs on g_voucherModifyMode in the
 * shared window state, where -1 means a loaded voucher is being modified. A snapshot in clean_
 * tells unsaved work from untouched content, and a short quiet period lets the code fill boxes
 * without its own changes being taken for typing. The end registers the page makers and the hooks
 * that open the neighbouring windows.
 */
#include "database/vouchers/ui/entrypage.h"
#include "database/vouchers/ui/form8015.h"
#include "database/vouchers/ui/form8048.h"
#include "database/vouchers/ui/form8052.h"

#include "app/core/appstate.h"
#include "app/core/hooks.h"
#include "common/accountingsystem.h"
#include "database/store/schema.h"
#include "database/vouchers/lines.h"
#include "database/vouchers/numbering.h"
#include "database/vouchers/save.h"
#include "database/vouchers/unitprice.h"
#include "database/vouchers/ui/dberror.h"
#include "database/vouchers/ui/hooks.h"
#include "database/vouchers/ui/querypage.h"
#include "database/window/pages.h"
#include "database/window/ui/state.h"
#include "database/window/ui/controls.h"
#include "database/window/ui/form8001.h"
#include "database/window/ui/window.h"
#include "platform/db/db.h"
#include "platform/ui/core/dialogs.h"
#include "platform/ui/core/errortrap.h"
#include "platform/ui/flexgrid.h"
#include "platform/ui/textbox.h"
#include "platform/ui/twips.h"

#include <QCalendarWidget>
#include <QEvent>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTimer>

using namespace dbvouchers;
using dbwindowui::heightOf;
using dbwindowui::leftOf;
using dbwindowui::setLeft;
using dbwindowui::setTop;
using dbwindowui::setWidth;
using dbwindowui::topOf;
using dbwindowui::widthOf;

namespace dbvouchersui {

namespace {

constexpr int kOk = ui::vbOKOnly | ui::vbSystemModal;
constexpr double kGridTop = 1400;
constexpr double kGridLeft = 1000;
// Timer2 is single-shot and start() restarts it, so the quiet period ends 80 ms after the latest
// startQuietPeriod(), not after the first.
constexpr int kQuietMs = 80;

const QString kSaveNew = QStringLiteral("保存并新增");
const QString kSaveModified = QStringLiteral("保存修改");
// The bar parts the columns, and a leading sign gives the alignment: < left, ^ centre, > right.
// The thirteen captions must stay in step with the ec column numbers and with kWidths.
const QString kFormat = QStringLiteral("^序号|<摘     要|<科目代码|<科目名称|^辅助核算代码|^外币借方|外币贷方|^汇率|^数量借方|^数量贷方|^单价|>借方金额|>贷方金额");
// Widths in twips. A width of 0 hides a column but its cells still hold text, which draft() reads
// and the clearing loops empty; writeClosingLines() opens the ecItem column when a line needs it.
constexpr int kWidths[ecColumnCount] = {600, 4200, 2200, 4000, 0, 0, 0, 0, 0, 0, 0, 2200, 2200};

QString mdbPath() { return app::state().params.g_mdbPath; }

// Pads month and day, so 5 March 2024 becomes 2024-03-05, the same form the calendar click writes.
QString dateText(vb::DateValue d) { return vb::Format(vb::Variant::date(d), QStringLiteral("yyyy-mm-dd")); }

QPushButton* button(QWidget* parent, const char* caption, double left, double top, double width) {
    auto* b = new QPushButton(QString::fromUtf8(caption), parent);
    ui::placeTwips(b, left, top, width, 400);
    return b;
}

// Placed at top 0 for now; layoutHeader() gives labels and boxes their height on the page once the
// grid has its place.
QLabel* label(QWidget* parent, const char* caption, double left, double width, double height) {
    auto* l = new QLabel(QString::fromUtf8(caption), parent);
    ui::placeTwips(l, left, 0, width, height);
    return l;
}

QLineEdit* box(QWidget* parent, double left, double width, double height, bool frame) {
    auto* t = new QLineEdit(parent);
    t->setFrame(frame);
    ui::placeTwips(t, left, 0, width, height);
    return t;
}

// The colour goes into the palette for drawing and into the vbBackColor property as a plain
// number.
void setWhite(QLineEdit* t) {
    QPalette p = t->palette();
    p.setColor(QPalette::Base, ui::vbColor(0xFFFFFF));
    t->setPalette(p);
    t->setProperty("vbBackColor", qint64(0xFFFFFF));
}

} // namespace

// The widgets are children of the tab while the timers are children of the page, so the two groups
// do not end together; the destructor deals with the gap.
VoucherEntryPage::VoucherEntryPage(QWidget* tabPage) : tab(tabPage) {
    setObjectName(QStringLiteral("VoucherEntryPage"));
    Label3 = label(tab, "记  账  凭  证", 7000, 4815, 495);
    Label3->setFont(QFont(QStringLiteral("宋体"), 18, QFont::Bold));
    Label3->setAlignment(Qt::AlignCenter);
    Label1 = label(tab, "日期：", 1200, 735, 255);
    // Text5 is a read-only frame behind the borderless date box Text4. Text8 frames Text10, Text11
    // and Text12 (word, dash, number) in the same way.
    Text5 = box(tab, 1920, 1695, 360, true);
    Text5->setReadOnly(true);
    Text4 = box(tab, 1940, 1655, 260, false);
    Label2 = label(tab, "凭证号：", 12780, 735, 255);
    Text8 = box(tab, 13760, 1575, 360, true);
    Text8->setReadOnly(true);
    Text8->setFocusPolicy(Qt::NoFocus);
    Text10 = box(tab, 13790, 600, 230, false);
    Text11 = box(tab, 14447, 200, 230, false);
    Text12 = box(tab, 14677, 600, 230, false);
    Text10->setText(kVoucherWord);
    Text11->setText(QStringLiteral("-"));
    // The inner boxes must lie above their frames, or the frames would cover them and take their
    // clicks.
    for (QLineEdit* t : {Text4, Text10, Text11, Text12}) t->raise();
    Command28 = button(tab, "保存并新增", 0, 0, 1100);
    Command48 = button(tab, "损益结转", 0, 0, 960);
    Command48->setToolTip(QStringLiteral("生成损益结转凭证"));
    Command74 = button(tab, "模板", 0, 0, 780);

    MSFlexGrid4 = new ui::FlexGrid(tab);
    MSFlexGrid4->setObjectName(QStringLiteral("MSFlexGrid4"));
    // One header row and ten voucher lines.
    MSFlexGrid4->setRows(11);
    MSFlexGrid4->setFixedRows(1);
    MSFlexGrid4->setFixedCols(1);
    MSFlexGrid4->setRowHeightMin(700);
    MSFlexGrid4->setWordWrap(true);
    MSFlexGrid4->setFontName(QStringLiteral("宋体"));
    MSFlexGrid4->setFontSize(11.25);

    Command49 = button(tab, "行高+", 120, 2600, 780);
    Command50 = button(tab, "行高-", 120, 3200, 780);
    Command25 = button(tab, "插 行", 120, 3800, 780);
    Command26 = button(tab, "删 行", 120, 4400, 780);
    Command53 = button(tab, "清 空", 120, 5040, 780);
    Command27 = button(tab, "增 行", 120, 8100, 780);

    Text3 = new ui::OverlayTextBox(tab);
    Text3->setObjectName(QStringLiteral("Text3"));
    Text3->setFont(QFont(QStringLiteral("宋体"), 11.25));
    dbwindowui::setBackColor(Text3, 0xE0E0E0);
    {
        QPalette p = Text3->palette();
        p.setColor(QPalette::Base, ui::vbColor(0xE0E0E0));
        Text3->setPalette(p);
    }
    Text3->hide();
    List1 = new QListWidget(tab);
    List1->setObjectName(QStringLiteral("List1"));
    // the designed height, which the first opening's lift reckons with
    ui::placeTwips(List1, 0, 0, kListWidth, kListDesignedHeight);
    List1->hide();
    MonthView1 = new QCalendarWidget(tab);
    MonthView1->setObjectName(QStringLiteral("MonthView1"));
    // the calendar's range as the month view had it, which holds the date value 0
    MonthView1->setDateRange(QDate(1753, 1, 1), QDate(9999, 12, 31));
    // Chinese month and day names, one character a day, so that the designed size holds them
    MonthView1->setLocale(QLocale(QLocale::Chinese, QLocale::China));
    MonthView1->setHorizontalHeaderFormat(QCalendarWidget::SingleLetterDayNames);
    MonthView1->setVerticalHeaderFormat(QCalendarWidget::NoVerticalHeader);
    ui::placeTwips(MonthView1, 1920, 0, 2745, 2160);
    // the designed size, or what this calendar needs to show a whole month
    MonthView1->resize(MonthView1->size().expandedTo(MonthView1->sizeHint()));
    MonthView1->hide();

    // Set up but not started here.
    Timer1 = new QTimer(this);
    Timer1->setInterval(30);
    connect(Timer1, &QTimer::timeout, this, [this] { ui::runCommand([this] { Timer1_Timer(); }); });
    Timer2 = new QTimer(this);
    Timer2->setSingleShot(true);
    Timer2->setInterval(kQuietMs);
    connect(Timer2, &QTimer::timeout, this, [this] { ui::runCommand([this] { Timer2_Timer(); }); });

    // Takes the handler by value into the connection, because the parameter is gone by the time a
    // button is clicked. Clicks run inside ui::runCommand().
    auto command = [this](QPushButton* b, void (VoucherEntryPage::*handler)()) {
        connect(b, &QPushButton::clicked, this, [this, handler] { ui::runCommand([&] { (this->*handler)(); }); });
    };
    command(Command25, &VoucherEntryPage::Command25_Click);
    command(Command26, &VoucherEntryPage::Command26_Click);
    command(Command27, &VoucherEntryPage::Command27_Click);
    command(Command49, &VoucherEntryPage::Command49_Click);
    command(Command50, &VoucherEntryPage::Command50_Click);
    command(Command53, &VoucherEntryPage::Command53_Click);
    command(Command28, &VoucherEntryPage::Command28_Click);
    // The hook is looked up at the click, not here, so it may be registered after the page is
    // made.
    connect(Command48, &QPushButton::clicked, this,
            [] { app::runHook(ui::facadeTalk(), dbwindowui::hooks().showPeriodEndClosing, QStringLiteral("损益结转")); });
    connect(Command74, &QPushButton::clicked, this, [] { app::runHook(ui::facadeTalk(), hooks().toggleTemplates, QStringLiteral("模板")); });
    // Connected after the word and the dash were put in above, so those first texts raise no
    // message and move no focus.
    connect(Text10, &QLineEdit::textChanged, this, [this] { ui::runCommand([this] { Text10_Change(); }); });
    connect(Text11, &QLineEdit::textChanged, this, [this] { Text11_Change(); });
    connect(MonthView1, &QCalendarWidget::clicked, this, [this] { ui::runCommand([this] { MonthView1_DateClick(); }); });
    // QLineEdit has no signal for a click or for gaining focus, so eventFilter() watches these
    // three boxes.
    for (QWidget* w : {static_cast<QWidget*>(Text4), static_cast<QWidget*>(Text5), static_cast<QWidget*>(Text8)})
        w->installEventFilter(this);

    MSFlexGrid4->onMouseMove = [](int, int, double, double) { dbwindowui::hideNavigationPages(); };
    wireEditor();

    // the window has just loaded
    startQuietPeriod();
}

// Qt cuts the signal connections made with the page as context, but the grid's callbacks are plain
// function members that nothing clears by itself. A callback left set could call into a page that
// is gone, so one newly set on the grid needs its line here too.
VoucherEntryPage::~VoucherEntryPage() {
    // the widgets outlive the page by a moment while the working window goes
    MSFlexGrid4->onKeyUp = nullptr;
    MSFlexGrid4->onMouseDown = nullptr;
    MSFlexGrid4->onScroll = nullptr;
    MSFlexGrid4->onMouseMove = nullptr;
    MSFlexGrid4->onClick = nullptr;
    MSFlexGrid4->onKeyPress = nullptr;
    MSFlexGrid4->onGotFocus = nullptr;
}

ui::FlexGrid* VoucherEntryPage::panelGrid() { return MSFlexGrid4; }

void VoucherEntryPage::build() {
    hideEditor();
    // A tab narrower than the grid's offset would give a negative size: a width of 900 less 1000
    // is -100, which max() turns into 0.
    ui::placeTwips(MSFlexGrid4, kGridLeft, kGridTop, std::max(0.0, widthOf(tab) - kGridLeft),
                   std::max(0.0, heightOf(tab) - kGridTop));
    pingzhengluru();
    kemuzidian();
}

void VoucherEntryPage::tabChanging(int, int) {
    MonthView1->hide();
    // emptying the editor is no typing: the cell being typed keeps its text
    xieru = 0;
    // Forgotten before the new quiet period starts, since the end of that period calls
    // takeKeysTypedInQuiet().
    typedInQuiet_ = false;
    startQuietPeriod();
    Text3->clear();
}

// ---- Building ---------------------------------------------------------------------------

void VoucherEntryPage::pingzhengluru() {
    // Started on later visits too, before the check that skips the rest.
    startQuietPeriod();
    // Built once: a later visit keeps the date, the number, the widths and the mode of the
    // voucher on the page.
    if (built_) return;
    ui::placeTwips(MSFlexGrid4, kGridLeft, kGridTop, std::max(0.0, widthOf(tab) - kGridLeft),
                   std::max(0.0, heightOf(tab) - kGridTop));
    hideEditor();
    Text3->clear();
    // The date must come before xinpingzhenghao(), which takes the year and month of the number
    // from Text4.
    zuidariqi();
    // Measures from the top of the grid, so the grid has to be placed first.
    layoutHeader();
    xinpingzhenghao();
    setUpGrid();
    numberRows();
    tab->update();
    // Set near the end, so that a first build left early by an exception is run again on the next
    // visit.
    built_ = true;
    markVoucherClean();
}

// Works down from the grid, so the order of lines counts: each position uses ones already set.
// With the grid at 1400, Label1 comes to 1080, Text5 to 990 and Label3 to 760; Text4, 260 high in
// a frame of 360, lands at 990 + 50 + 30 = 1070.
void VoucherEntryPage::layoutHeader() {
    setTop(Label1, topOf(MSFlexGrid4) - 320);
    setTop(Text5, topOf(Label1) - 90);
    setTop(Label3, topOf(Label1) - 320);
    setTop(Label2, topOf(Label1));
    setTop(Text8, topOf(Text5));
    setWidth(Text4, widthOf(Text5) - 40);
    setLeft(Text4, leftOf(Text5) + (widthOf(Text5) - widthOf(Text4)) / 2);
    setTop(Text4, topOf(Text5) + (heightOf(Text5) - heightOf(Text4)) / 2 + 30);
    setTop(Text10, topOf(Text8) + (heightOf(Text8) - heightOf(Text10)) / 2 + 20);
    setTop(Text11, topOf(Text10) - 15);
    setTop(Text12, topOf(Text10) - 15);
    setLeft(Text11, leftOf(Text8) + (widthOf(Text8) - widthOf(Text11)) / 2);
    setLeft(Text10, leftOf(Text8) + 30);
    // The word and number boxes share what the dash and the margins leave: (1575 - 200 - 120) / 2
    // = 627.5 twips. Text12's position and width below depend on this being set first.
    setWidth(Text10, (widthOf(Text8) - widthOf(Text11) - 120) / 2);
    setLeft(Text12, leftOf(Text8) + widthOf(Text10) + widthOf(Text11) + 90);
    setWidth(Text12, widthOf(Text10));
    Text10->setAlignment(Qt::AlignRight);
    Text12->setAlignment(Qt::AlignLeft);
    for (QLineEdit* t : {Text10, Text11, Text12}) setWhite(t);
    setTop(Command28, topOf(Text8) - 40);
    setLeft(Command28, leftOf(Text8) + 2000);
    setTop(Command48, topOf(Text8) - 40);
    setLeft(Command48, leftOf(Command28) + widthOf(Command28) + 200);
    setTop(Command74, topOf(Command48));
    setLeft(Command74, leftOf(Command48) + widthOf(Command48) + 200);
}

// The widths are set after the format string so that kWidths has the last word.
void VoucherEntryPage::setUpGrid() {
    ui::FlexGrid* g = MSFlexGrid4;
    g->setFormatString(kFormat);
    for (int c = 0; c < ecColumnCount; ++c) g->setColWidth(c, kWidths[c]);
    g->setRowHeight(0, 560);
    // setCellAlignment() acts on the current cell, so the current cell is walked along the header.
    // It ends in row 0, which the insert and delete commands read as no line chosen.
    g->setRow(0);
    for (int c = 1; c < ecColumnCount; ++c) {
        g->setCol(c);
        g->setCellAlignment(ui::flexAlignCenterCenter);
    }
}

// Column 0 is a position, not an identity: it is written anew after rows are added, inserted or
// removed, and no saved value comes from it.
void VoucherEntryPage::numberRows() {
    ui::FlexGrid* g = MSFlexGrid4;
    for (int r = 1; r < g->Rows(); ++r) g->setTextMatrix(r, 0, QString::number(r));
    fitNumberColumn();
}

// With 11 rows the widest number is 10; max() keeps a grid with only its header at 1.
void VoucherEntryPage::fitNumberColumn() {
    ui::FlexGrid* g = MSFlexGrid4;
    // the designed width holds four digits; a longer number widens the column to show it whole
    g->widenToShow(0, QString::number(std::max(1, g->Rows() - 1)));
}

// The placement is forgotten before the box is hidden, because hiding a focused widget moves the
// focus, and whatever that sets off should find no cell in editing.
void VoucherEntryPage::hideEditor() {
    placed_ = Placed{};
    Text3->hide();
}

// Row numbers, row count, date and voucher number stay. The closing basis goes because it belongs
// to lines that are no longer there.
void VoucherEntryPage::clearCells() {
    closingBasis_.reset();
    ui::FlexGrid* g = MSFlexGrid4;
    for (int r = 1; r < g->Rows(); ++r)
        for (int c = 1; c < g->Cols(); ++c) g->setTextMatrix(r, c, QString());
}

// ---- Row commands -----------------------------------------------------------------------

void VoucherEntryPage::Command25_Click() {
    hideEditor();
    if (MSFlexGrid4->Row() == 0) {
        ui::MsgBox(QStringLiteral("请先选中要插入行的位置，选中位置后会在选中行的上方插入行。"), kOk);
        return;
    }
    // Read before the insertion, which shifts rows. With row 4 current, the blank row becomes 4
    // and the old one 5.
    const int at = MSFlexGrid4->Row();
    MSFlexGrid4->AddItem(QString(), at);
    // the current row is the new one, as its number says; the view's marking moved with the old
    MSFlexGrid4->setRow(at);
    numberRows();
}

void VoucherEntryPage::Command26_Click() {
    hideEditor();
    ui::FlexGrid* g = MSFlexGrid4;
    // Keeps the header and at least two lines; the button does nothing below that.
    if (g->Rows() <= 3) return;
    if (g->Row() == 0) {
        ui::MsgBox(QStringLiteral("请先选中要删除的行。"), kOk);
        return;
    }
    g->RemoveItem(g->Row());
    numberRows();
    // One filled cell, hidden columns included, ends the command here with date, number and mode
    // untouched.
    for (int r = 1; r < g->Rows(); ++r)
        for (int c = 1; c < ecColumnCount; ++c)
            if (!g->TextMatrix(r, c).isEmpty()) return;
    // nothing left: a fresh voucher
    returnToNewMode();
    zuidariqi();
    xinpingzhenghao();
}

void VoucherEntryPage::Command27_Click() {
    hideEditor();
    MSFlexGrid4->AddItem(QString());
    numberRows();
    // Brings the new line into view: with 15 rows the last one is 14, and row 13 is asked for at
    // the top.
    if (MSFlexGrid4->Rows() > 14) MSFlexGrid4->setTopRow(MSFlexGrid4->Rows() - 2);
}

// From the starting 700 the steps are 740, 780, 820, 860 and 900, where the test stops further
// growth.
void VoucherEntryPage::Command49_Click() {
    if (MSFlexGrid4->RowHeightMin() < 900) {
        hideEditor();
        MSFlexGrid4->setRowHeightMin(MSFlexGrid4->RowHeightMin() + 40);
    }
}

// From 700 the steps are 640, 580, 520, 460 and 400. The larger step than for growing means that
// mixed clicks reach other heights, but a height of 400 or less is not reduced.
void VoucherEntryPage::Command50_Click() {
    if (MSFlexGrid4->RowHeightMin() > 400) {
        hideEditor();
        MSFlexGrid4->setRowHeightMin(MSFlexGrid4->RowHeightMin() - 60);
    }
}

void VoucherEntryPage::Text10_Change() {
    if (inQuietPeriod() || Text10->text() == kVoucherWord) return;
    ui::MsgBox(QStringLiteral("凭证字暂不可修改。"), kOk);
    // Putting the word back fires textChanged once more; that second call finds the right word and
    // returns at the top.
    Text10->setText(kVoucherWord);
}

void VoucherEntryPage::Text11_Change() {
    Text12->setFocus();
    // the save joins word and number with "-" whatever this box shows; it keeps showing it
    if (Text11->text() != QLatin1String("-")) {
        // Without the blocker, setText() would call this handler again from within itself.
        const QSignalBlocker quiet(Text11);
        Text11->setText(QStringLiteral("-"));
    }
}

// ---- Date, calendar, number -------------------------------------------------------------

void VoucherEntryPage::Text4_LostFocus() {
    // The check yields either a date or a refusal, and dateMessage() words the refusal. Today's
    // date then replaces the refused text, so the box holds a date again for the code that parses
    // it.
    const DateCheck c = checkVoucherDate(Text4->text());
    if (!c.ok()) {
        ui::MsgBox(dateMessage(c.refusal), kOk);
        Text4->setText(dateText(vb::Today()));
        return;
    }
    renumberForDate();
}

void VoucherEntryPage::Text4_Click() {
    MonthView1->show();
    MonthView1->raise();
    const QString text = Text4->text();
    // Val reads the leading number: 2024-13-01 gives 2024 and passes, while an empty box or plain
    // words give 0.
    if (vb::Val(text) == 0) {
        ui::MsgBox(QStringLiteral("无效的日期格式"), kOk);
        // This day is date value 0 in Visual Basic's counting.
        MonthView1->setSelectedDate(QDate(1899, 12, 30));
    } else {
        vb::DateValue d = 0;
        // a number that is no date (a month 13) opens the calendar at today
        MonthView1->setSelectedDate(vb::parseDate(text.trimmed(), &d) ? vb::toQDate(d) : QDate::currentDate());
    }
    setTop(MonthView1, topOf(Text5));
    setLeft(MonthView1, leftOf(Text5) + widthOf(Text5) + 20);
    startQuietPeriod();
}

// The box is filled first, since renumberForDate() reads the date from it.
void VoucherEntryPage::MonthView1_DateClick() {
    Text4->setText(MonthView1->selectedDate().toString(QStringLiteral("yyyy-MM-dd")));
    renumberForDate();
    startQuietPeriod();
}

void VoucherEntryPage::Text5_GotFocus() { Text4->setFocus(); }

// Tab out of the date box lands on the first cell that is not fixed, row 1 and column 1 here,
// scrolls back up if the grid stands further down, and then goes on as a click on that cell would.
void VoucherEntryPage::enterGridByKey() {
    ui::FlexGrid* g = MSFlexGrid4;
    // A grid of nothing but fixed rows or columns has no cell to enter.
    if (g->Rows() <= g->FixedRows() || g->Cols() <= g->FixedCols()) return;
    g->setRow(g->FixedRows());
    g->setCol(g->FixedCols());
    if (g->TopRow() > g->Row()) g->setTopRow(g->Row());
    MSFlexGrid4_Click();
}

void VoucherEntryPage::Text8_Click() { Text12->setFocus(); }

// A voucher loaded with 2024-03-05 keeps its number when redated to 2024-03-20, but takes a new
// one for April when redated to 2024-04-01. A new voucher is numbered afresh whatever the month.
void VoucherEntryPage::renumberForDate() {
    auto& st = dbwindow::state();
    if (st.g_voucherModifyMode == -1) {
        // the voucher under modification keeps its number within its own month
        const DateCheck now = checkVoucherDate(Text4->text()), old = checkVoucherDate(st.g_modifyVoucherDate);
        if (now.ok() && old.ok() && vb::Year(now.date) == vb::Year(old.date) && vb::Month(now.date) == vb::Month(old.date))
            return;
    }
    xinpingzhenghao();
}

// Changes the date without touching the number, so the callers follow it with xinpingzhenghao().
// Setting the text does not run Text4_LostFocus(), which hangs on the focus and not on the text.
void VoucherEntryPage::zuidariqi() {
    zdriqi = stopOnDatabaseError([] { return defaultVoucherDate(mdbPath(), vb::Today()); });
    Text4->setText(dateText(zdriqi));
}

void VoucherEntryPage::xinpingzhenghao() {
    vb::DateValue d = 0;
    // the date box check keeps Text4 a date; a text that is none leaves the number as it is
    if (!vb::parseDate(Text4->text().trimmed(), &d)) return;
    const QString word = Text10->text();
    // Numbers are asked for by year, month and word, so a change of month needs a new call.
    zenghao = stopOnDatabaseError([&] { return nextVoucherNumber(mdbPath(), vb::Year(d), vb::Month(d), word); });
    Text12->setText(QString::number(zenghao));
}

// Input and result are both members: xzdaima must hold the account before the call, and the price
// is left in ckdj.
void VoucherEntryPage::chukudanjia() {
    ckdj = stopOnDatabaseError([this] { return outgoingUnitPrice(mdbPath(), xzdaima); });
}

// ---- Saving and clearing ----------------------------------------------------------------

void VoucherEntryPage::xzpingzheng() {
    // The result for the caller: 0 means saved, -1 means refused with the message already shown.
    bubaocun = 0;
    auto& st = dbwindow::state();
    // An unknown store code falls back to the small enterprise system instead of stopping the
    // save.
    const common::AccountingSystem system =
        common::systemOfStoreCode(app::state().params.g_accountingSystem).value_or(common::AccountingSystem::SmallEnterprise);
    VoucherKey old;
    // Null makes the save add a voucher; otherwise it points at old, which is declared outside the
    // block so that it lives until saveVoucher() returns.
    const VoucherKey* replacing = nullptr;
    if (st.g_voucherModifyMode == -1) {
        // The key comes from the date the voucher was loaded with, not from the date box. A March
        // voucher redated to April must still be found under March.
        const DateCheck oldDate = checkVoucherDate(st.g_modifyVoucherDate);
        if (!oldDate.ok()) {
            ui::MsgBox(QStringLiteral("异常提示：修改中的凭证的日期“%1”无效，请重新载入要修改的凭证。").arg(st.g_modifyVoucherDate), kOk);
            bubaocun = -1;
            return;
        }
        old = {vb::Year(oldDate.date), vb::Month(oldDate.date), st.g_modifyVoucherNo};
        replacing = &old;
    }
    const SaveOutcome o = saveVoucher(mdbPath(), draft(), system, replacing);
    // Written when the outcome names a rule; otherwise the earlier result stays.
    if (o.rule) st.g_voucherCheckResult = int(*o.rule);
    if (o.refusal == Refusal::Gone) {
        // the page holds a new voucher from now on: a later save adds it under a new number
        // instead of bringing the deleted one back
        returnToNewMode();
        st.g_modifyVoucherDate.clear();
        st.g_modifyVoucherNo.clear();
        xinpingzhenghao();
        ui::MsgBox(o.message + QStringLiteral("凭证录入页已转为新增凭证，当前内容可以作为新凭证保存，不需要时请点击 清 空。"), kOk);
        bubaocun = -1;
        return;
    }
    // Other refusals leave the lines, the number and the mode as they are, so the user can correct
    // and save again.
    if (!o.saved()) {
        ui::MsgBox(o.message, kOk);
        bubaocun = -1;
    }
}

void VoucherEntryPage::Command28_Click() {
    auto& st = dbwindow::state();
    // The mode is read before saving, because xzpingzheng() can itself turn the page back to a new
    // voucher when the stored one is gone.
    if (st.g_voucherModifyMode != -1) {
        xzpingzheng();
        if (bubaocun == 0) {
            // Keeps the date and moves the number on by one, ready for the next voucher of a
            // series.
            qingkongpingzheng();
            toFirstSummary();
        }
        st.g_voucherSaved = -1;
        return;
    }
    xzpingzheng();
    if (bubaocun != 0) return;
    // The number raised by this call is only passing: xinpingzhenghao() below replaces it with the
    // store's next number for the default date.
    qingkongpingzheng();
    returnToNewMode();
    st.g_modifyVoucherDate.clear();
    st.g_modifyVoucherNo.clear();
    zuidariqi();
    xinpingzhenghao();
    ui::MsgBox(QStringLiteral("保存完成"), kOk);
    st.g_voucherSaved = -1;
    toFirstSummary();
}

void VoucherEntryPage::toFirstSummary() {
    // the next voucher starts on its first line, not on the row the saved one ended at, where
    // typing opened the wrong cell
    ui::FlexGrid* g = MSFlexGrid4;
    g->setTopRow(1);
    g->setRow(1);
    g->setCol(ecSummary);
    g->setFocus();
}

void VoucherEntryPage::qingkongpingzheng() {
    clearCells();
    Text3->clear();
    hideEditor();
    // Counts on from the box without asking the store: 12 becomes 13, and a text that is no number
    // becomes 1.
    Text12->setText(QString::number(qint64(vb::Val(Text12->text())) + 1));
    // Comes after the clearing, so that the empty grid is the state later changes are compared
    // with.
    markVoucherClean();
}

// Clears without asking and leaves modification mode. Unlike the clearing after a save, it takes
// date and number from the store again.
void VoucherEntryPage::Command53_Click() {
    clearCells();
    hideEditor();
    returnToNewMode();
    zuidariqi();
    xinpingzhenghao();
    markVoucherClean();
}

// ---- Quiet period, modes, unsaved voucher -----------------------------------------------

void VoucherEntryPage::startQuietPeriod() { Timer2->start(); }
bool VoucherEntryPage::inQuietPeriod() const { return Timer2->isActive(); }
void VoucherEntryPage::Timer2_Timer() {
    // Stopped first, so that inQuietPeriod() is already false while the held keys are taken.
    Timer2->stop();
    takeKeysTypedInQuiet();
}

// The lines must be in the grid before this call, because markVoucherClean() at its end takes them
// as the untouched state.
void VoucherEntryPage::enterModifyMode(const QString& date, const QString& voucherNo) {
    auto& st = dbwindow::state();
    startQuietPeriod();
    Text4->setText(date);
    // the number part of 凭证号: the text after the word and "-"
    Text12->setText(QString::number(qint64(vb::Val(voucherNo.mid(2)))));
    st.g_modifyVoucherDate = date;
    st.g_modifyVoucherNo = voucherNo;
    Command28->setText(kSaveModified);
    st.g_voucherModifyMode = -1;
    markVoucherClean();
}

// Identifies the voucher as it was loaded, whatever the date box says by now. Empty for a new
// voucher, and also when the remembered date does not pass the check.
std::optional<VoucherKey> VoucherEntryPage::voucherUnderModification() const {
    const auto& st = dbwindow::state();
    if (st.g_voucherModifyMode != -1) return std::nullopt;
    const DateCheck d = checkVoucherDate(st.g_modifyVoucherDate);
    if (!d.ok()) return std::nullopt;
    return VoucherKey{vb::Year(d.date), vb::Month(d.date), st.g_modifyVoucherNo};
}

void VoucherEntryPage::returnToNewMode() {
    Command28->setText(kSaveNew);
    dbwindow::state().g_voucherModifyMode = 0;
}

// Looks in the grid first and opens the database only if that finds nothing. With stored set, an
// account counts even when its line was edited away on the page, since the stored voucher still
// has it.
bool VoucherEntryPage::usesAccount(const QString& account, bool stored) const {
    for (int r = 1; r < MSFlexGrid4->Rows(); ++r)
        if (MSFlexGrid4->TextMatrix(r, ecCode).trimmed() == account) return true;
    const std::optional<VoucherKey> key = voucherUnderModification();
    if (!stored || !key) return false;
    const std::vector<StoredLine> lines = stopOnDatabaseError([&] {
        db::Connection c(mdbPath(), store::accountSetRequirements());
        return readVoucher(c, *key);
    });
    for (const StoredLine& l : lines)
        if (l.code.trimmed() == account) return true;
    return false;
}

// An empty string means no objection. A refusal needs a voucher under modification, unsaved
// changes and use of the account, in the grid or in the store.
QString VoucherEntryPage::accountLinesMoveRefusal(const QString& account) {
    const std::optional<VoucherKey> key = voucherUnderModification();
    if (!key || !hasUnsavedVoucher() || !usesAccount(account, true)) return QString();
    return QStringLiteral("提示：%1年%2月份%3 号凭证正在凭证录入页中修改，尚未保存，其凭证行使用了科目 %4。"
                          "新增下级科目会把该科目的凭证行转入新科目，请先在凭证录入页保存修改或点击 清 空 放弃修改后再新增下级科目。")
        .arg(key->year)
        .arg(key->month)
        .arg(key->voucherNo, account);
}

// The counterpart after the move: returns the message to show, or an empty string when the page
// was not concerned. Only the grid is searched, as it still shows the lines from before the move.
QString VoucherEntryPage::accountLinesMoved(const QString& from, const QString& to) {
    const std::optional<VoucherKey> key = voucherUnderModification();
    // the moved lines were refused while the page held changes: an untouched load shows them
    if (!key || hasUnsavedVoucher() || !usesAccount(from, false)) return QString();
    // A copy, so that it stays valid whatever the reload does to the shared state.
    const QString date = dbwindow::state().g_modifyVoucherDate;
    if (reloadStoredVoucher(*this, *key, date, true))
        return QStringLiteral("凭证录入页中正在修改的%1年%2月份%3 号凭证已重新读入，其凭证行已转入新科目 %4。")
            .arg(key->year)
            .arg(key->month)
            .arg(key->voucherNo, to);
    // The old lines cannot be refreshed, so the page is emptied and turned to a new voucher rather
    // than left showing the former account.
    Command53_Click();
    return QStringLiteral("凭证录入页中正在修改的%1年%2月份%3 号凭证已无法读入，凭证录入页已清空，转为新增凭证。")
        .arg(key->year)
        .arg(key->month)
        .arg(key->voucherNo);
}

std::vector<QStringList> VoucherEntryPage::gridContent() const {
    std::vector<QStringList> rows;
    for (int r = 1; r < MSFlexGrid4->Rows(); ++r) {
        QStringList cells;
        for (int c = 1; c < ecColumnCount && c < MSFlexGrid4->Cols(); ++c) cells << MSFlexGrid4->TextMatrix(r, c);
        rows.push_back(cells);
    }
    while (!rows.empty() && rows.back().join(QString()).isEmpty()) rows.pop_back();
    return rows;
}

// An empty grid counts as nothing to lose, even if lines were loaded and then removed. Date and
// number are not part of the comparison.
bool VoucherEntryPage::hasUnsavedVoucher() const {
    const std::vector<QStringList> now = gridContent();
    return !now.empty() && now != clean_;
}

// True means the caller may go on, either because nothing would be lost or because the user
// agreed.
bool VoucherEntryPage::confirmDiscardVoucher() {
    if (!hasUnsavedVoucher()) return true;
    return ui::MsgBox(kDiscardVoucherQuestion, ui::vbYesNo | ui::vbQuestion, QStringLiteral("提示")) == ui::vbYes;
}

void VoucherEntryPage::markVoucherClean() { clean_ = gridContent(); }

// Stricter than confirmDiscardVoucher(): it also asks when a loaded voucher is still untouched,
// because replacing it ends the modification.
bool VoucherEntryPage::confirmReplacingVoucher() {
    if (!hasUnsavedVoucher() && dbwindow::state().g_voucherModifyMode != -1) return true;
    return ui::MsgBox(kDiscardVoucherQuestion, ui::vbYesNo | ui::vbQuestion, QStringLiteral("提示")) == ui::vbYes;
}

// Replaces the page's lines with closing lines. They are not marked clean, so they count as
// unsaved until they are stored or cleared.
void VoucherEntryPage::writeClosingLines(const std::vector<ClosingLine>& lines, const QHash<QString, QString>& fullNames,
                                         const ClosingBasis& basis) {
    ui::FlexGrid* g = MSFlexGrid4;
    startQuietPeriod();
    hideEditor();
    clearCells();
    // Header, lines and two spare rows: five lines give eight rows.
    g->setRows(int(lines.size()) + 3);
    numberRows();
    const std::vector<DraftRow> rows = closingRows(lines, fullNames);
    for (int r = 1; r <= int(rows.size()); ++r) {
        const DraftRow& l = rows[std::size_t(r - 1)];
        for (int c : {ecSummary, ecCode, ecDebit, ecCredit}) g->setTextMatrix(r, c, l.cell(c));
        if (!l.cell(ecItem).isEmpty()) {
            // The column starts at width 0; it is opened only when a line carries an item, so the
            // user can see it.
            if (g->ColWidth(ecItem) < 1500) g->setColWidth(ecItem, 1600);
            g->setTextMatrix(r, ecItem, l.cell(ecItem));
        }
    }
    for (int r = 1; r <= int(rows.size()) && r < g->Rows(); ++r) {
        // Names are written up to the first row without an account code.
        if (rows[std::size_t(r - 1)].cell(ecCode).isEmpty()) break;
        g->setTextMatrix(r, 0, QString::number(r));
        g->setTextMatrix(r, ecName, rows[std::size_t(r - 1)].cell(ecName));
    }
    // Must come after clearCells(), which resets the basis. draft() passes it on to the save.
    closingBasis_ = basis;
}

// Puts a template's lines into the grid as a new voucher, leaving date and number alone.
void VoucherEntryPage::writeTemplateRows(const std::vector<DraftRow>& rows) {
    ui::FlexGrid* g = MSFlexGrid4;
    startQuietPeriod();
    clearCells();
    // Up to six lines use the grid as it stands; seven give exactly eight rows, header included,
    // even if there were more before.
    if (rows.size() > 6) {
        g->setRows(int(rows.size()) + 1);
        numberRows();
    }
    for (int r = 1; r <= int(rows.size()) && r < g->Rows(); ++r) {
        const DraftRow& row = rows[std::size_t(r - 1)];
        g->setTextMatrix(r, 0, QString::number(r));
        for (int c : {ecSummary, ecCode, ecName, ecDebit, ecCredit}) g->setTextMatrix(r, c, row.cell(c));
    }
    hideEditor();
    returnToNewMode();
    // Untouched template lines count as nothing to lose, so they can be replaced without a
    // question.
    markVoucherClean();
}

// Blank rows are kept, so entry r - 1 of the draft is grid row r.
VoucherDraft VoucherEntryPage::draft() const {
    VoucherDraft d;
    d.date = Text4->text();
    d.number = Text12->text();
    d.closingBasis = closingBasis_;
    for (int r = 1; r < MSFlexGrid4->Rows(); ++r) {
        DraftRow row;
        for (int c = 1; c < ecColumnCount && c < MSFlexGrid4->Cols(); ++c) row.cell(c) = MSFlexGrid4->TextMatrix(r, c);
        d.rows.push_back(row);
    }
    return d;
}

// Grows the grid when needed but does not shrink it: twelve lines need 13 rows, while three lines
// in an 11-row grid leave rows 4 to 10 emptied.
void VoucherEntryPage::putRows(const std::vector<DraftRow>& rows) {
    closingBasis_.reset();
    ui::FlexGrid* g = MSFlexGrid4;
    if (int(rows.size()) + 1 > g->Rows()) {
        g->setRows(int(rows.size()) + 1);
        numberRows();
    }
    for (int r = 1; r < g->Rows(); ++r)
        for (int c = 1; c < ecColumnCount; ++c)
            g->setTextMatrix(r, c, r <= int(rows.size()) ? rows[std::size_t(r - 1)].cell(c) : QString());
}

// ---- Events -----------------------------------------------------------------------------

bool VoucherEntryPage::eventFilter(QObject* watched, QEvent* event) {
    if (watched == Text4) {
        if (event->type() == QEvent::FocusOut) {
            // a message box or another window taking the focus is no leaving of the box
            const Qt::FocusReason why = static_cast<QFocusEvent*>(event)->reason();
            if (why != Qt::ActiveWindowFocusReason && why != Qt::PopupFocusReason)
                ui::runCommand([this] { Text4_LostFocus(); });
        } else if (event->type() == QEvent::MouseButtonRelease) {
            ui::runCommand([this] { Text4_Click(); });
        } else if (event->type() == QEvent::KeyPress) {
            const auto* key = static_cast<QKeyEvent*>(event);
            // Only a plain Tab enters the grid; with Shift, Ctrl or Alt the key keeps its usual
            // meaning.
            if (key->key() == Qt::Key_Tab && !(key->modifiers() & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier))) {
                ui::runCommand([this] { enterGridByKey(); });
                // Swallows the key, or Qt would also move the focus to the next widget in its own
                // order.
                return true;
            }
        }
    } else if (watched == Text5 && event->type() == QEvent::FocusIn) {
        dbwindowui::passFocusOn(Text5, Text4);
    } else if (watched == Text8 && event->type() == QEvent::MouseButtonRelease) {
        Text8_Click();
    }
    // Apart from that Tab, the filter only looks on and the boxes still get their events.
    return QObject::eventFilter(watched, event);
}

// ---- Registration -----------------------------------------------------------------------

VoucherEntryPage* voucherEntryPage() {
    // Asked first, so that a mere lookup does not go to the form while the window is not loaded.
    // The cast below gives null if the page is absent or of another type, so callers must check.
    if (!ui::isLoaded<Form8001>()) return nullptr;
    return dynamic_cast<VoucherEntryPage*>(ui::form<Form8001>().page(dbwindow::kVoucherEntryPage));
}

// Has to run before the pages are opened or the hooks called. The window gets makers rather than
// pages, and the buttons reach the template and closing windows through the hooks set here.
void registerVoucherPages() {
    dbwindowui::registerPage(dbwindow::kVoucherEntryPage,
                             [](QWidget* tab) { return std::make_unique<VoucherEntryPage>(tab); });
    dbwindowui::registerPage(dbwindow::kVoucherQueryPage,
                             [](QWidget* tab) { return std::make_unique<VoucherQueryPage>(tab); });
    hooks().toggleTemplates = [] { toggleTemplateWindow(); };
    dbwindowui::hooks().showPeriodEndClosing = [] { showClosingWindow(); };
    hooks().saveAsTemplate = [](const TemplateRequest& r) { showSaveAsTemplate(r); };
}

} // namespace dbvouchersui
