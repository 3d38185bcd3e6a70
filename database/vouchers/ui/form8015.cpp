/*
 * Asks for a year and month, computes that month's profit and loss closing, and puts the resulting
 * lines into the voucher entry page for the user to save. Choices in the boxes go into the shared
 * report period, and handOver carries them on to the page's date box. Command4_Click does the run:
 * it checks the period, refuses if later closings stand in the way, reads the closing basis, runs
 * the balance engine through a hook, and gives the built lines to the page. showClosingWindow is
 * the way in, and clears the page first when it holds unsaved or modified work.
 */
#include "database/vouchers/ui/form8015.h"

#include "app/core/appstate.h"
#include "app/core/hooks.h"
#include "database/store/settings.h"
#include "database/store/ui/hooks.h"
#include "database/vouchers/closing.h"
#include "database/vouchers/ui/dberror.h"
#include "database/vouchers/ui/entrypage.h"
#include "database/vouchers/ui/hooks.h"
#include "database/window/ui/state.h"
#include "platform/ui/controls.h"
#include "platform/ui/core/dialogs.h"
#include "platform/ui/core/errortrap.h"
#include "platform/ui/twips.h"
#include "platform/vb/vb.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QEvent>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>

using namespace dbvouchers;

namespace dbvouchersui {

namespace {

constexpr double kWidth = 8010, kHeight = 7065, kRunWidth = 7380, kRunHeight = 4380;
constexpr double kLine3Left = 555, kLine3Top = 3120;
constexpr int kOk = ui::vbOKOnly | ui::vbSystemModal;

QFrame* line(QWidget* parent, const QString& name, double l, double t, double w) {
    auto* f = new QFrame(parent);
    f->setObjectName(name);
    f->setFrameShape(QFrame::HLine);
    f->setFrameShadow(QFrame::Plain);
    ui::placeTwips(f, l, t, w, 30);
    return f;
}

// Editable, so the text can be a value that is not in the list. Command4_Click therefore reads
// both boxes afresh instead of relying on the last choice.
QComboBox* combo(QWidget* parent, const char* name, double l, double t, double w) {
    auto* c = new QComboBox(parent);
    c->setObjectName(QString::fromUtf8(name));
    c->setEditable(true);
    ui::placeTwips(c, l, t, w, 300);
    return c;
}

// The range of stored vouchers as the settings record holds it; a line count of 0 means no voucher
// has been entered.
VoucherSpan span() {
    const store::AccountSetSettings& s = dbstoreui::settingsRecord();
    return {s.lastVoucherRow, s.firstVoucherYear, s.lastVoucherYear, s.firstVoucherMonth, s.lastVoucherMonth};
}

} // namespace

Form8015::Form8015() : ui::Form(QStringLiteral("Form8015")) {
    setCaption(QStringLiteral("期末损益结转"));
    setTwipsSize(kWidth, kHeight);
    // The gaps in the caption leave room for Combo1 and Combo2, which are placed over the same
    // line.
    Label10 = ui::makeLabel(this, QStringLiteral("Label10"), QStringLiteral("  请选择要结转损益的会计期间：   年：              月："), 480, 480, 5535, 255);
    Combo1 = combo(this, "Combo1", 3770, 440, 1100);
    Combo2 = combo(this, "Combo2", 5390, 435, 1095);
    ui::keepPeriodPromptBeforeBoxes(Label10, Combo1, Combo2);
    Label6 = ui::makeLabel(this, QStringLiteral("Label6"), QStringLiteral("  请选择结转凭证使用的凭证字："), 480, 960, 2895, 255);
    // Both radio buttons share this window as parent, so Qt makes them exclude each other without
    // a button group.
    Option1 = new QRadioButton(QStringLiteral(" 记 - XX"), this);
    Option1->setObjectName(QStringLiteral("Option1"));
    ui::placeTwips(Option1, 3430, 960, 1140, 255);
    Option2 = new QRadioButton(QStringLiteral(" 转 - XX"), this);
    Option2->setObjectName(QStringLiteral("Option2"));
    ui::placeTwips(Option2, 5050, 960, 1455, 255);
    Line1 = line(this, QStringLiteral("Line1"), 480, 1320, 6015);
    Command3 = ui::makeButton(this, QStringLiteral("Command3"), QStringLiteral("2、生成结转凭证（只按明细科目结转不区分辅助核算项目）"), 720, 1560, 5775, 375);
    Command4 = ui::makeButton(this, QStringLiteral("Command4"), QStringLiteral("1、生成结转凭证（损益科目结转时按辅助核算项目明细分行结转）"), 720, 2160, 5775, 375);
    // The progress line of the run. Its full width is 6480 - 555 = 5925, and it stays hidden until
    // Command4_Click shows it.
    Line3 = line(this, QStringLiteral("Line3"), kLine3Left, kLine3Top, 6480 - kLine3Left);
    Line3->setLineWidth(2);
    Line3->hide();
    Label7 = ui::makeLabel(this, QStringLiteral("Label7"), QStringLiteral("使用1生成结转凭证即可（2未启用），设置了辅助核算的损益科目按辅助核算项目明细分行结转"), 720, 3360, 6495, 600);
    Label7->setWordWrap(true);   // the note runs to a second line
    Label7->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    Label11 = ui::makeLabel(this, QStringLiteral("Label11"), QStringLiteral("提  示："), 600, 4560, 5055, 255);
    Label15 = ui::makeLabel(this, QStringLiteral("Label15"), QStringLiteral("1、如果选择的期间已经结转过损益，请在重新结转前，删除所有原结转凭证整行。"), 600, 4950, 7200, 255);
    Label9 = ui::makeLabel(this, QStringLiteral("Label9"), QStringLiteral("2、生成的凭证会写入到凭证录入界面，请手动保存。"), 600, 5355, 7200, 255);
    Label14 = ui::makeLabel(this, QStringLiteral("Label14"), QStringLiteral("3、如果选择的损益结转期间的以后期间也已经结转过损益，请将所有以后期间的"), 600, 5760, 7200, 255);
    Label16 = ui::makeLabel(this, QStringLiteral("Label16"), QStringLiteral("   损益结转凭证删除后重新结转。因为结转的是累计的余额不是当月的余额。"), 600, 6150, 7200, 255);

    connect(Command3, &QPushButton::clicked, this, [this] { ui::runCommand([this] { Command3_Click(); }); });
    connect(Command4, &QPushButton::clicked, this, [this] { ui::runCommand([this] { Command4_Click(); }); });
    connect(Option1, &QRadioButton::clicked, this, [this] { Option1_Click(); });
    connect(Option2, &QRadioButton::clicked, this, [this] { Option2_Click(); });
    // activated comes only from a user's choice, so filling the boxes or setting their text from
    // code does not run these handlers.
    connect(Combo1, &QComboBox::activated, this, [this] { ui::runCommand([this] { Combo1_Click(); }); });
    connect(Combo2, &QComboBox::activated, this, [this] { ui::runCommand([this] { Combo2_Click(); }); });
}

void Form8015::fillMonths(int first, int last) {
    Combo2->clear();
    for (int m = first; m <= last; ++m) Combo2->addItem(QString::number(m));
}

void Form8015::Form_Load() {
    setTwipsSize(kWidth, kHeight);
    centreOnScreen();
    stopOnDatabaseError([] { dbstoreui::loadSettings(); return 0; });
    Option1->setChecked(true);
    // setChecked does not emit clicked, so the handler is called by hand to put the voucher word
    // into the shared parameters. Each load thus starts again with 记-.
    Option1_Click();
    const VoucherSpan s = span();
    app::ReportPeriod& period = app::state().period;
    Combo1->clear();
    for (int y = s.firstYear; y <= s.lastYear; ++y) Combo1->addItem(QString::number(y));
    // Adding the first item to an empty box also puts that item into its edit line, so the last
    // year, and below it the last month, is written after the list is filled.
    Combo1->setEditText(QString::number(s.lastYear));
    period.g_reportYear = s.lastYear;
    const MonthRange months = openingMonths(s);
    fillMonths(months.first, months.last);
    Combo2->setEditText(QString::number(s.lastMonth));
    period.g_reportEndMonth = s.lastMonth;
    handOver(false);
}

void Form8015::changeEvent(QEvent* e) {
    ui::Form::changeEvent(e);
    // ActivationChange arrives both when the window gains and when it loses activation;
    // isActiveWindow keeps only the gain. The focus therefore goes to the month box each time the
    // window becomes active, not just at opening.
    if (e->type() == QEvent::ActivationChange && isActiveWindow()) Form_Activate();
}

void Form8015::Form_Activate() {
    Combo2->setFocus();
    update();
}

void Form8015::Form_Unload(int& cancel) {
    Q_UNUSED(cancel);
    app::state().flags.g_batchCheck = 0;
}

// The month's last day into the entry page's date box, which gives it the next number.
void Form8015::handOver(bool twoDigits) {
    const app::ReportPeriod& period = app::state().period;
    VoucherEntryPage* page = voucherEntryPage();
    // Without a loaded entry page, or with a month outside 1 to 12, the date box is left as it is.
    if (!page || period.g_reportYear < 1 || period.g_reportEndMonth < 1 || period.g_reportEndMonth > 12) return;
    page->Text4->setText(closingDateText(period.g_reportYear, period.g_reportEndMonth, twoDigits));
    // Setting the text from code does not move the focus, so the page's own handler is called to
    // take the date as if the user had left the box.
    page->Text4_LostFocus();
}

void Form8015::Combo1_Click() {
    const VoucherSpan s = span();
    if (s.lines == 0) {
        ui::MsgBox(QStringLiteral("当前账套尚未录入凭证，请先录入凭证后再选择凭证年度月份。"), kOk);
        return;
    }
    app::ReportPeriod& period = app::state().period;
    period.g_reportYear = int(vb::Val(Combo1->currentText()));
    const MonthRange months = monthsOfYear(s, period.g_reportYear);
    fillMonths(months.first, months.last);
    // fillMonths has replaced the edit line, so the month in force is written back and then read
    // again as the chosen one. Changing the year thus keeps the month.
    Combo2->setEditText(QString::number(period.g_reportEndMonth));
    period.g_reportEndMonth = int(vb::Val(Combo2->currentText()));
    if (period.g_reportYear == 0) period.g_reportYear = s.lastYear;
    if (period.g_reportEndMonth == 0) period.g_reportEndMonth = s.lastMonth;
    handOver(true);
}

void Form8015::Combo2_Click() {
    const VoucherSpan s = span();
    app::ReportPeriod& period = app::state().period;
    // Val gives 0 for text without a leading number; a year or month of 0 falls back to that of
    // the last voucher.
    period.g_reportEndMonth = int(vb::Val(Combo2->currentText()));
    if (period.g_reportYear == 0) period.g_reportYear = s.lastYear;
    if (period.g_reportEndMonth == 0) period.g_reportEndMonth = s.lastMonth;
    handOver(false);
}

// The choice is kept only in the shared parameters; the window has no field for it.
void Form8015::Option1_Click() { app::state().params.g_voucherWord = QStringLiteral("记-"); }
void Form8015::Option2_Click() { app::state().params.g_voucherWord = QStringLiteral("转-"); }

// Names the button to use by its caption, as the note below does: "the second one" was read
// as button 2 itself.
void Form8015::Command3_Click() { ui::MsgBox(QStringLiteral("按钮2未启用，请使用下面的按钮“1、生成结转凭证”。"), kOk); }

void Form8015::setLine3End(double x2) {
    // An end left of the line's start gives width 0 instead of a negative one; an end of 1200
    // gives 1200 - 555 = 645.
    ui::placeTwips(Line3, kLine3Left, kLine3Top, std::max(0.0, x2 - kLine3Left), 30);
    Line3->repaint();
    // The run blocks the event loop, so pending events are handled here to let the window show its
    // progress. User input is held back, which keeps a second click on a button from starting
    // another run inside this one.
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}

double Form8015::line3End() const { return kLine3Left + ui::toTwips(Line3->width()); }

// Runs the closing. Up to the check for later closings a refusal leaves the window and the shared
// period as they were; after that the window takes its run shape. The entry page is touched only
// near the end, once the lines are built and no stop was reported.
void Form8015::Command4_Click() {
    const ClosingPeriod p = readClosingPeriod(Combo1->currentText(), Combo2->currentText());
    if (!p.ok()) {
        const QString box = p.wrong == ClosingPeriod::Wrong::Year ? QStringLiteral("年") : QStringLiteral("月");
        ui::MsgBox(QStringLiteral("结转期间“%1：”框中的%2，请重新选择或输入后再生成结转凭证。").arg(box, p.problem), kOk);
        return;
    }
    const int year = p.year, month = p.month;
    const QString later = stopOnDatabaseError([&] { return laterClosingRefusal(app::state().params.g_mdbPath, year, month); });
    if (!later.isEmpty()) {
        ui::MsgBox(later, kOk);
        return;
    }
    // the run's shape: near the right edge, the notes below out of view
    const double sw = ui::screenWidthTwips(), sh = ui::screenHeightTwips();
    // On a screen 28800 twips wide the left edge is (28800 - 7380) * 0.97 = 20777.4. The height of
    // 4380 ends above the notes, which begin at 4560.
    setTwipsGeometry((sw - kRunWidth) * 0.97, (sh - kRunHeight) * 0.16, kRunWidth, kRunHeight);
    Label7->setText(QStringLiteral("  开始进行损益结转计算..."));
    app::ReportPeriod& period = app::state().period;
    // runBalances takes no arguments, so the period, and the flag for auxiliary detail below, are
    // put into the shared state before it is called.
    period.g_reportYear = year;
    period.g_reportEndMonth = month;
    Line3->show();
    setLine3End(1200);
    const QHash<QString, QString> names = stopOnDatabaseError([] { return accountFullNames(app::state().params.g_mdbPath); });
    // the closings stored before the balances are read: the save refuses once another follows
    const ClosingBasis basis = stopOnDatabaseError([&] { return readClosingBasis(app::state().params.g_mdbPath, year, month); });
    app::AppState& as = app::state();
    as.flags.g_showAuxDetail = 1;
    // the engine shows its own messages
    if (!hooks().runBalances) {
        // Without an installed balance engine there is nothing to close: the run ends here, the
        // window stays open and the entry page is unchanged.
        app::runHook(ui::facadeTalk(), std::function<void()>(), QStringLiteral("余额计算"));
        return;
    }
    const balances::BalanceReport report = hooks().runBalances();
    if (!report.ok()) return;   // the window stays open in its run shape
    setLine3End(2650);
    const ClosingBuild build = closeMonth(report, as.params.g_accountingSystem, year, month);
    setLine3End(4950);
    setLine3End(5250);
    // A warning is shown and the run goes on. A stop is shown as well but keeps the lines out of
    // the grid; in both cases the window closes at the end.
    if (!build.warning.isEmpty()) ui::MsgBox(build.warning, kOk);
    if (!build.stop.isEmpty()) {
        ui::MsgBox(build.stop, kOk);
    } else if (VoucherEntryPage* page = voucherEntryPage()) {
        // typed boxes hand nothing over: the voucher takes the date and number of the period run
        vb::DateValue shown = 0;
        // For February 2024 the box must show 29 February. If it already does, the date and the
        // voucher number beside it are left alone; another date, or text that cannot be parsed, is
        // replaced through handOver, which reads the period set above.
        if (!vb::parseDate(page->Text4->text().trimmed(), &shown) || shown != vb::LastDayOfMonth(year, month)) handOver(false);
        page->writeClosingLines(build.lines, names, basis);
    }
    centreOnScreen();
    setLine3End(6480);
    Unload();
}

void showClosingWindow() {
    VoucherEntryPage* page = voucherEntryPage();
    // Asked before anything changes, so a refusal leaves both the page and a window already loaded
    // as they were.
    if (page && !page->confirmReplacingVoucher()) return;
    // the window moves the date box and writes the grid: a modification ends first
    if (page && (page->hasUnsavedVoucher() || dbwindow::state().g_voucherModifyMode == -1)) page->Command53_Click();
    // An instance still loaded, such as one left in its run shape, is dropped first so that the
    // window opens with fresh boxes and its normal size.
    if (ui::isLoaded<Form8015>()) ui::form<Form8015>().Unload();
    ui::form<Form8015>().Show(ui::vbModal);
}

} // namespace dbvouchersui
