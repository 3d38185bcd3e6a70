/*
 * Lets the user choose a period and a voucher word, then runs the closing of profit and loss
 * accounts on the attached workbook. Form_Load fills the year and month boxes from the spreadsheet
 * link, so the link must be refreshed before the window is shown, as showPeriodEndClosing does.
 * The chosen word lives in pzzx, which loadWord and the option handlers set and generate reads.
 * Both voucher buttons go through generate, which packs the inputs into a closing::Request and
 * receives progress through two callbacks. The data checks and the drawing step come from
 * periodEndHooks, so this code does not depend on who supplies them.
 */
#include "workbook/vouchers/ui/form9902.h"

#include "app/core/appstate.h"
#include "app/core/attach.h"
#include "app/core/hooks.h"
#include "platform/sheet/model.h"
#include "platform/ui/controls.h"
#include "platform/ui/core/dialogs.h"
#include "platform/ui/core/errortrap.h"
#include "platform/ui/twips.h"
#include "sheetlayout/layout.h"
#include "sheetlayout/voucherprotection.h"
#include "workbook/vouchers/closing.h"
#include "workbook/vouchers/numbering.h"
#include "workbook/vouchers/ui/closinghooks.h"
#include "workbook/vouchers/ui/closingrun.h"

#include <cmath>

#include <QComboBox>
#include <QCoreApplication>
#include <QEvent>
#include <QFontMetricsF>
#include <QFrame>
#include <QGuiApplication>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>

namespace vouchers {

// The static is built on the first call, so code that runs during program start can already fill
// the hooks. Callers must keep the result as a reference, since a copy would not change the shared
// instance.
PeriodEndHooks& periodEndHooks() {
    static PeriodEndHooks h;
    return h;
}

} // namespace vouchers

namespace vouchers::ui {

namespace {

constexpr double kWidth = 7725, kHeight = 6015;
// Shared by the constructor, setLine3End and line3End; a position written out in only one of them
// would make the progress line jump or be measured wrongly.
constexpr double kLine3Left = 720, kLine3Top = 3240;
const QString kOption1Caption = QStringLiteral(" 记 - XX");
// Shown only until the first check or closing message, because Label7 doubles as the status text.
const QString kLabel7Note = QStringLiteral("2或3任选一项即可，损益科目设置了辅助核算并需要按辅助核算结转可以选3");

// The parent owns the widget, so nothing here deletes it. Coordinates are twips, not pixels.
QLabel* label(QWidget* parent, const QString& name, const QString& text, double l, double t, double w, double h) {
    auto* x = new QLabel(text, parent);
    x->setObjectName(name);
    ::ui::placeTwips(x, l, t, w, h);
    return x;
}

QPushButton* button(QWidget* parent, const QString& name, const QString& text, double l, double t, double w, double h) {
    auto* b = new QPushButton(text, parent);
    b->setObjectName(name);
    ::ui::placeTwips(b, l, t, w, h);
    return b;
}

QFrame* line(QWidget* parent, const QString& name, double l, double t, double w) {
    auto* f = new QFrame(parent);
    f->setObjectName(name);
    f->setFrameShape(QFrame::HLine);
    f->setFrameShadow(QFrame::Plain);
    ::ui::placeTwips(f, l, t, w, 30);
    return f;
}


} // namespace

Form9902::Form9902() : ::ui::Form(QStringLiteral("Form9902")) {
    Form::setCaption(QStringLiteral("期末损益结转"));
    // in the panel's place: above the sheet window it works on, back through the floating button
    setStandsInForPanel(true);
    setTwipsSize(kWidth, kHeight);
    Label10 = label(this, QStringLiteral("Label10"), QStringLiteral("  请选择要结转损益的会计期间：   年：              月："), 480, 480, 5535, 255);
    Combo1 = new QComboBox(this);
    Combo1->setObjectName(QStringLiteral("Combo1"));
    Combo1->setEditable(true);
    ::ui::placeTwips(Combo1, 3770, 440, 1100, 300);
    Combo2 = new QComboBox(this);
    Combo2->setObjectName(QStringLiteral("Combo2"));
    Combo2->setEditable(true);
    ::ui::placeTwips(Combo2, 5390, 435, 1095, 300);
    ::ui::keepPeriodPromptBeforeBoxes(Label10, Combo1, Combo2);
    Label6 = label(this, QStringLiteral("Label6"), QStringLiteral("  请选择结转凭证使用的凭证字："), 480, 960, 2895, 255);
    Option1 = new QRadioButton(kOption1Caption, this);
    Option1->setObjectName(QStringLiteral("Option1"));
    ::ui::placeTwips(Option1, 3430, 960, 1140, 255);
    Option2 = new QRadioButton(QStringLiteral(" 转 - XX"), this);
    Option2->setObjectName(QStringLiteral("Option2"));
    ::ui::placeTwips(Option2, 5050, 960, 1455, 255);
    Command2 = button(this, QStringLiteral("Command2"), QStringLiteral("转到选择月份"), 720, 1440, 1575, 375);
    Command1 = button(this, QStringLiteral("Command1"), QStringLiteral("1、损益结转前先对录入数据进行数据检查。"), 2640, 1440, 3855, 375);
    Command3 = button(this, QStringLiteral("Command3"), QStringLiteral("2、生成结转凭证（只按明细科目结转不区分辅助核算项目）"), 720, 1920, 5775, 375);
    Command4 = button(this, QStringLiteral("Command4"), QStringLiteral("3、生成结转凭证（损益科目结转时按辅助核算项目明细分行结转）"), 720, 2400, 5775, 375);
    Line1 = line(this, QStringLiteral("Line1"), 480, 1260, 6015);
    Line2 = line(this, QStringLiteral("Line2"), 480, 2940, 6015);
    Line3 = line(this, QStringLiteral("Line3"), kLine3Left, kLine3Top, 6480 - kLine3Left);
    // Hidden until the closing reports its first line position; the progress.line callback shows
    // it.
    Line3->setLineWidth(2);
    Line3->hide();
    Label7 = label(this, QStringLiteral("Label7"), kLabel7Note, 720, 3360, 6495, 195);
    Label11 = label(this, QStringLiteral("Label11"), QStringLiteral("提  示："), 600, 3885, 5055, 255);
    Label15 = label(this, QStringLiteral("Label15"), QStringLiteral("1、如果选择的期间已经结转过损益，请在重新结转前，删除所有原结转凭证整行。"), 600, 4275, 6615, 255);
    Label9 = label(this, QStringLiteral("Label9"), QStringLiteral("2、生成的凭证会写入到凭证表对应月份的最后，凭证号自动排序。"), 600, 4680, 6135, 255);
    Label14 = label(this, QStringLiteral("Label14"), QStringLiteral("3、如果选择的损益结转期间的以后期间也已经结转过损益，请将所有以后期间的"), 600, 5085, 6495, 255);
    Label16 = label(this, QStringLiteral("Label16"), QStringLiteral("   损益结转凭证删除后重新结转。因为结转的是累计的余额不是当月的余额。"), 600, 5475, 6255, 255);
    // Notes kept beyond the client area.
    Label1 = label(this, QStringLiteral("Label1"), QStringLiteral("注意事项："), 8715, 480, 6000, 255);
    Label2 = label(this, QStringLiteral("Label2"), QStringLiteral("1、本页自动生成损益结转凭证仅为辅助功能，需要手动配合。"), 8715, 960, 6000, 255);
    Label3 = label(this, QStringLiteral("Label3"), QStringLiteral("2、建议年底前各月不做损益结转，只在年底最后一个月一次性结转。（不结转不影响报表，想结转也可以。）"), 8715, 1440, 6000, 255);
    Label4 = label(this, QStringLiteral("Label4"), QStringLiteral("3、结转后以前的凭证也是可以修改的，修改后如损益科目有变化请删除原结转凭证重新结转。"), 8715, 1920, 6000, 255);
    Label5 = label(this, QStringLiteral("Label5"), QStringLiteral("4、结转期间的结转金额，已经包含至结转期间所有累计未结转的金额。"), 8715, 2400, 6000, 255);
    Label8 = label(this, QStringLiteral("Label8"), QStringLiteral("再次建议本页功能只在每年12月底使用一次。本软件具有生成报表时自动按结转后计算功能非年底不需要结转。"), 8760, 2880, 6000, 255);

    // The radio buttons use clicked, which setChecked does not emit. Form_Load and the option
    // handlers can therefore check a button without running a handler again.
    connect(Command1, &QPushButton::clicked, this, [this] { Command1_Click(); });
    connect(Command2, &QPushButton::clicked, this, [this] { Command2_Click(); });
    connect(Command3, &QPushButton::clicked, this, [this] { Command3_Click(); });
    connect(Command4, &QPushButton::clicked, this, [this] { Command4_Click(); });
    connect(Option1, &QRadioButton::clicked, this, [this] { Option1_Click(); });
    connect(Option2, &QRadioButton::clicked, this, [this] { Option2_Click(); });
}

// Takes the word from the workbook, or the default when none is attached. A word such as 银- does
// not begin with 记, so the first option is then captioned with 银- after one space.
void Form9902::loadWord() {
    sheet::Workbook* wb = app::state().link.g_workbook;
    pzzx = wb ? numbering::configuredWord(*wb) : numbering::kDefaultWord;
    // a word of the account set's own (收-, 银-) shows on the first choice
    if (!pzzx.startsWith(QStringLiteral("记"))) Option1->setText(QStringLiteral(" ") + pzzx);
}

// loadWord comes before the first option is checked because checking it in code does not run
// Option1_Click, and pzzx would otherwise stay unset.
void Form9902::Form_Load() {
    centreOnScreen();
    loadWord();
    Option1->setChecked(true);
    const app::SpreadsheetLink& link = app::state().link;
    Combo1->clear();
    // A span from 2022 to 2024 gives three entries with 2024 shown. The edit text is set
    // separately, so the last year appears even if the loop adds nothing.
    for (int y = link.g_firstVoucherYear; y <= link.g_lastVoucherYear; ++y) Combo1->addItem(QString::number(y));
    Combo1->setEditText(QString::number(link.g_lastVoucherYear));
    Combo2->clear();
    for (int m = 1; m <= 12; ++m) Combo2->addItem(QString::number(m));
    Combo2->setEditText(QString::number(link.g_lastVoucherMonth));
}

void Form9902::changeEvent(QEvent* e) {
    ::ui::Form::changeEvent(e);
    // ActivationChange arrives on gaining and on losing activation; the second test keeps the
    // focus move to the gaining case.
    if (e->type() == QEvent::ActivationChange && isActiveWindow()) Form_Activate();
}

void Form9902::Form_Activate() { Combo2->setFocus(); }

// cancel is left untouched, so this handler does not hold the window open. The batch flag is
// cleared before the main window returns.
void Form9902::Form_Unload(int& cancel) {
    Q_UNUSED(cancel);
    app::state().flags.g_batchCheck = 0;
    if (app::hooks().showMainWindow) app::hooks().showMainWindow();
}

// Reads the word from the workbook again, which undoes the transfer word that Option2_Click may
// have put into pzzx.
void Form9902::Option1_Click() {
    Option1->setChecked(true);
    loadWord();
}

void Form9902::Option2_Click() {
    Option2->setChecked(true);
    pzzx = numbering::kTransferWord;
}

// Turns a right end into a width: x2 = 3600 gives 3600 - 720 = 2880 twips. An x2 left of the start
// gives 0 instead of a negative width.
void Form9902::setLine3End(double x2) { ::ui::placeTwips(Line3, kLine3Left, kLine3Top, std::max(0.0, x2 - kLine3Left), 30); }

// Computed from the widget's whole pixels, so it can differ slightly from the x2 last set.
double Form9902::line3End() const { return kLine3Left + ::ui::toTwips(Line3->width()); }

void Form9902::Command1_Click() {
    // Holds the flag at -1 for the length of a scope and puts it back to 0 in the destructor, also
    // when a check throws.
    struct Batch {
        Batch() { app::state().flags.g_batchCheck = -1; }
        ~Batch() { app::state().flags.g_batchCheck = 0; }
    };
    // At this height the hints from 3885 down fall below the window edge, while Label7 at 3360,
    // which carries the status, stays above it.
    setTwipsSize(twipsWidth(), 3720);
    const PeriodEndHooks& h = periodEndHooks();
    // With no check routine set, runHook gets an empty function and the command's name, and
    // neither the flag nor the sheet protection is touched.
    if (!h.runClosingChecks) {
        app::runHook(::ui::facadeTalk(), std::function<void()>(), QStringLiteral("数据检查"));
        return;
    }
    {
        // Declared before the lift, so it is destroyed after it: protection is back before the
        // flag drops to 0. Both are over before the sheet is activated below.
        const Batch batch;
        // the steps write into locked rows of 凭证表: one lift around the whole chain
        const layout::protection::VoucherSheetLift lift(app::attachedWorkbook());
        h.runClosingChecks([this](const QString& text) {
            // The checks run on the interface thread, so the new text is painted only if events
            // are processed here.
            Label7->setText(text);
            QCoreApplication::processEvents();
        });
    }
    Command3->setEnabled(true);
    ::ui::tryStep([] {
        sheet::Workbook* wb = app::attachedWorkbook();
        // Without a workbook only this step ends; the completion text below is still set.
        if (!wb) return;
        wb->Sheets(layout::kVoucherSheet)->Activate();
        app::bringSpreadsheetToFront();
    });
    Label7->setText(QStringLiteral("  完成数据检查。"));
}

void Form9902::Command2_Click() {
    setTwipsSize(twipsWidth(), 3720);
    closing::jumpToMonth(app::attachedWorkbook(), Combo1->currentText(), Combo2->currentText());
    app::bringSpreadsheetToFront();
}

// items chooses between closing by detail account (false) and splitting lines by auxiliary item
// (true). Year and month are passed on as the text in the editable boxes, which may be typed
// rather than picked.
void Form9902::generate(bool items) {
    // Repeated here because the second option may have been checked in code, which does not run
    // Option2_Click and would leave the old word in pzzx.
    if (Option2->isChecked()) pzzx = numbering::kTransferWord;
    closing::Request rq;
    rq.yearText = Combo1->currentText();
    rq.monthText = Combo2->currentText();
    rq.items = items;
    rq.transfer = Option2->isChecked();
    rq.word = pzzx;
    rq.draw = periodEndHooks().draw;
    // out of the way of the sheet, in the upper right
    if (auto* screen = QGuiApplication::primaryScreen()) {
        const QRect g = screen->availableGeometry();
        // Uses the size before the resize below. On a 1920 by 1040 area a 520 by 240 window lands
        // at 0.97 * 1400 = 1358 across and 0.16 * 800 = 128 down.
        move(g.x() + int(0.97 * (g.width() - width())), g.y() + int(0.16 * (g.height() - height())));
    }
    setTwipsSize(7380, 4380);
    closing::Progress progress;
    progress.line = [this](double x2) {
        Line3->show();
        setLine3End(x2);
        QCoreApplication::processEvents();
    };
    progress.status = [this](const QString& text) {
        Label7->setText(text);
        QCoreApplication::processEvents();
    };
    closing::runClosing(app::state(), rq, progress);
    // Undoes the move to the upper right; the size set for the run stays.
    centreOnScreen();
}

void Form9902::Command3_Click() { generate(false); }
void Form9902::Command4_Click() { generate(true); }

void showPeriodEndClosing() {
    // the year and month boxes start from the voucher span as it is now
    ::ui::tryStep([] { app::AttachSpreadsheet(); });
    // Form_Load reads the year span from the link, so the attach above has to come first.
    // Activating the window then moves the focus to the month box through changeEvent.
    Form9902& f = ::ui::form<Form9902>();
    f.Show(::ui::vbModeless);
    f.raise();
    f.activateWindow();
}

} // namespace vouchers::ui
