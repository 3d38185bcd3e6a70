/*
 * Runs the indicator calculation for one year from a small window. Loading proposes a year; the
 * button passes the typed year, the cash-flow choice, the report context and the statement
 * procedures to runFinancialIndicators. The start callback shrinks the window to a progress strip,
 * and the outcome decides what follows: a stop brings the full window back, while a finished run
 * unloads it and shows the new workbook. The strip and the full layout hide and show the same set
 * of controls, so a control added to one belongs in the other too.
 */
#include "workbook/statements/ui/reporttab.h"
#include "workbook/statements/ui/form9082.h"

#include "app/core/appstate.h"
#include "platform/sheet/model.h"
#include "platform/ui/core/dialogs.h"
#include "platform/ui/twips.h"
#include "workbook/statements/export.h"

#include <QCheckBox>
#include <QCoreApplication>
#include <QDate>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace statements {

namespace {

// Kept as a constant because the strip overwrites Label1's text and restoreFullSize has to put
// exactly this back.
const QString kLabel1 = QStringLiteral("1、本功能将首先自动生成计算财务指标需要的财务报表，并根据报表数据计算财务指标值。");

QLabel* label(QWidget* parent, const QString& name, const QString& text, double l, double t, double w, double h) {
    auto* x = new QLabel(text, parent);
    x->setObjectName(name);
    ui::placeTwips(x, l, t, w, h);
    return x;
}

void message(const QString& text) { ui::MsgBox(text, ui::vbOKOnly | ui::vbSystemModal); }

} // namespace

// The window size and Label1's position set here are repeated in restoreFullSize; change them
// together.
Form9082::Form9082() : ui::Form(QStringLiteral("Form9082")) {
    Form::setCaption(QStringLiteral("财务指标分析"));
    setTwipsSize(8490, 4770);
    Label1 = label(this, QStringLiteral("Label1"), kLabel1, 480, 480, 7575, 255);
    Label2 = label(this, QStringLiteral("Label2"), QStringLiteral("2、生成的财务报表和由此计算得出的财务指标表，最终将存放在一个打开的新的excel文件中。"), 480, 960, 7575, 255);
    Label3 = label(this, QStringLiteral("Label3"), QStringLiteral("3、用户可以根据需要保留计算过程用到的财务报表，也可以删除财务报表只保留财务指标表。"), 480, 1440, 7575, 255);
    Label4 = label(this, QStringLiteral("Label4"), QStringLiteral("4、计算结束后，新生成的财务指标表文件为打开状态，未保存过，用户自行保存即可。"), 480, 1920, 7575, 255);
    Label5 = label(this, QStringLiteral("Label5"), QStringLiteral("5、财务指标分析年度"), 480, 2400, 1935, 255);
    Text4 = new QLineEdit(this);
    Text4->setObjectName(QStringLiteral("Text4"));
    ui::placeTwips(Text4, 2640, 2350, 855, 320);
    Check1 = new QCheckBox(QStringLiteral("包含现金流量表指标"), this);
    Check1->setObjectName(QStringLiteral("Check1"));
    // taller than the design's 180 twips so that the box's own text shows
    ui::placeTwips(Check1, 4560, 2340, 2295, 300);
    Command3 = new QPushButton(QStringLiteral("生成财务指标计算表"), this);
    Command3->setObjectName(QStringLiteral("Command3"));
    ui::placeTwips(Command3, 4560, 3240, 2175, 375);
    Label6 = label(this, QStringLiteral("Label6"), QStringLiteral("选择包含现金流量表指标时，时间会稍长10-20秒。"), 480, 4200, 4815, 255);
    connect(Command3, &QPushButton::clicked, this, [this] { Command3_Click(); });
}

void Form9082::Form_Load() {
    centreOnScreen();
    Check1->setChecked(false);
    const app::SpreadsheetLink& link = app::state().link;
    // When the vouchers cover a single year, that year is proposed: first and last both 2023 give
    // 2022 < 2023, so 2023. With 2021 to 2023, 2022 is not below 2021 and the year before today's
    // date is proposed instead, whatever the last voucher year is.
    const int year = link.g_lastVoucherYear - 1 < link.g_firstVoucherYear ? link.g_lastVoucherYear : QDate::currentDate().year() - 1;
    Text4->setText(QString::number(year));
}

void Form9082::shrinkToStrip() {
    setTwipsSize(6800, 1320);
    // Label1 is left out of the list because it carries the progress text.
    for (QWidget* w : std::initializer_list<QWidget*>{Label2, Label3, Label4, Label5, Label6, Text4, Check1, Command3}) w->hide();
    ui::placeTwips(Label1, 480, 320, 6000, 255);
    Label1->setText(QStringLiteral("        计算中，请稍候......"));
    // The click handler does not return to the event loop until the run ends, so the strip has to
    // be painted here or it would not show in time.
    QCoreApplication::processEvents();
}

void Form9082::restoreFullSize() {
    setTwipsSize(8490, 4770);
    for (QWidget* w : std::initializer_list<QWidget*>{Label2, Label3, Label4, Label5, Label6, Text4, Check1, Command3}) w->show();
    ui::placeTwips(Label1, 480, 480, 7575, 255);
    Label1->setText(kLabel1);
}

void Form9082::Command3_Click() {
    app::AppState& as = app::state();
    sheet::Workbook* wb = as.link.g_workbook;
    if (!wb) {
        message(QStringLiteral("没有打开的账套文件，财务指标分析表没有生成。"));
        return;
    }
    // Set by the callback, so that a run stopped before it began leaves the window alone instead
    // of laying it out again.
    bool started = false;
    const IndicatorOutcome o = runFinancialIndicators(*wb, Text4->text(), Check1->isChecked(), reportContext(as), procedures, [this, &started] {
        started = true;
        shrinkToStrip();
    });
    if (o.stopped) {
        // the account set is as it was: the window comes back for another try
        if (started) restoreFullSize();
        message(o.message);
        return;
    }
    // From here on only the local outcome is used and no member, because the window has been
    // unloaded.
    Unload();
    message(o.message);
    showNewWorkbook(o.book);
}

// Leaves cancel untouched, so closing is not refused here; the panel comes back whatever the
// unload mode.
void Form9082::Form_QueryUnload(int& cancel, int unloadMode) {
    Q_UNUSED(cancel);
    Q_UNUSED(unloadMode);
    if (exportWindowHooks().returnToPanel) exportWindowHooks().returnToPanel();
}

} // namespace statements
