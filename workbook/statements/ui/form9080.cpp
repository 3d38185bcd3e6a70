/*
 * Builds and runs the export window, which has one tab for copying existing report sheets and one
 * for making a span of months. The first tab checks a box's sheet as soon as it is ticked and
 * exports on its button. The second passes its texts and ticks on unparsed, and the first progress
 * text shrinks the window to a waiting strip. A refusal before that point leaves the window open
 * for a correction. The boxes of the first tab and the list of current reports are tied together
 * only by their index.
 */
#include "workbook/statements/ui/reporttab.h"
#include "workbook/statements/ui/form9080.h"

#include "app/core/appstate.h"
#include "platform/sheet/model.h"
#include "platform/sys/process.h"
#include "platform/ui/core/dialogs.h"
#include "platform/ui/twips.h"
#include "workbook/statements/export.h"

#include <QCheckBox>
#include <QCoreApplication>
#include <QDate>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRandomGenerator>
#include <QTabWidget>

namespace statements {

namespace {

// This helper and the three after it create a control under its parent, which then owns it, and
// place it in twips, 1440 to the inch: 360 is a quarter of an inch.
QLabel* label(QWidget* parent, const QString& name, const QString& text, double l, double t, double w, double h) {
    auto* x = new QLabel(text, parent);
    x->setObjectName(name);
    ui::placeTwips(x, l, t, w, h);
    return x;
}
QCheckBox* box(QWidget* parent, const QString& name, const QString& text, double l, double t) {
    auto* x = new QCheckBox(text, parent);
    x->setObjectName(name);
    ui::placeTwips(x, l, t, 2400, 300);
    return x;
}
QPushButton* button(QWidget* parent, const QString& name, const QString& text, double l, double t, double w, double h) {
    auto* b = new QPushButton(text, parent);
    b->setObjectName(name);
    ui::placeTwips(b, l, t, w, h);
    return b;
}
QLineEdit* edit(QWidget* parent, const QString& name, double l, double t, double w) {
    auto* e = new QLineEdit(parent);
    e->setObjectName(name);
    ui::placeTwips(e, l, t, w, 320);
    return e;
}

void message(const QString& text) { ui::MsgBox(text, ui::vbOKOnly | ui::vbSystemModal); }

} // namespace

Form9080::Form9080() : ui::Form(QStringLiteral("Form9080")) {
    Form::setCaption(QStringLiteral("  报表转存到新文件"));
    setTwipsSize(10005, 7095);
    // Fixes the minimum and maximum at the size just set. Any later resize has to lift both first,
    // as shrinkToStrip does.
    setFixedSize(size());
    SSTab1 = new QTabWidget(this);
    SSTab1->setObjectName(QStringLiteral("SSTab1"));
    ui::placeTwips(SSTab1, 120, 120, 9765, 6855);
    // The pages are made without a parent; addTab hands them to the tab widget, which then owns
    // them.
    auto* tab0 = new QWidget;
    auto* tab1 = new QWidget;
    SSTab1->addTab(tab0, QStringLiteral("当前报表导出"));
    SSTab1->addTab(tab1, QStringLiteral("全年报表导出"));

    Label1 = label(tab0, QStringLiteral("Label1"), QStringLiteral("本页面功能将复制你选择的工作表到一个新建excel文件中，原数据文件中对应工作表不会删除。"), 360, 360, 9000, 300);
    Label2 = label(tab0, QStringLiteral("Label2"), QStringLiteral("导出（转存）前请确认对应工作表已存在，并且数据已经更新为需要的期间。"), 360, 720, 9000, 300);
    Label3 = label(tab0, QStringLiteral("Label3"), QStringLiteral("一、选择需要转存的工作表： (请确保选择的工作表已经存在，否则会出错。）"), 360, 1320, 9000, 300);
    Check6 = box(tab0, QStringLiteral("Check6"), QStringLiteral(" 科目余额表"), 840, 1920);
    Check7 = box(tab0, QStringLiteral("Check7"), QStringLiteral(" 科目汇总表"), 3600, 1920);
    Check8 = box(tab0, QStringLiteral("Check8"), QStringLiteral(" 当前明细账"), 6360, 1920);
    Check9 = box(tab0, QStringLiteral("Check9"), QStringLiteral(" 资产负债表"), 840, 2640);
    Check10 = box(tab0, QStringLiteral("Check10"), QStringLiteral(" 利润表"), 3600, 2640);
    Check11 = box(tab0, QStringLiteral("Check11"), QStringLiteral(" 现金流量表"), 6360, 2640);
    Command1 = button(tab0, QStringLiteral("Command1"), QStringLiteral("确    定"), 3720, 3840, 2055, 495);
    Label14 = label(tab0, QStringLiteral("Label14"), QStringLiteral("导出的新文件处于打开状态，尚未保存，请自行保存好。"), 360, 5040, 9000, 300);

    Label7 = label(tab1, QStringLiteral("Label7"), QStringLiteral("一、录入年度、起止月份："), 360, 360, 4000, 300);
    Label9 = label(tab1, QStringLiteral("Label9"), QStringLiteral("年度："), 840, 900, 720, 300);
    Text4 = edit(tab1, QStringLiteral("Text4"), 1560, 870, 960);
    Label10 = label(tab1, QStringLiteral("Label10"), QStringLiteral("月份：            -    "), 3120, 900, 2400, 300);
    // the label's dash shows between the two month boxes
    Text1 = edit(tab1, QStringLiteral("Text1"), 3720, 870, 540);
    Text2 = edit(tab1, QStringLiteral("Text2"), 4620, 870, 540);
    Label8 = label(tab1, QStringLiteral("Label8"), QStringLiteral("二、选择报表类型：（可多选）"), 360, 1560, 4000, 300);
    Check1 = box(tab1, QStringLiteral("Check1"), QStringLiteral(" 月度资产负债表"), 840, 2100);
    Check2 = box(tab1, QStringLiteral("Check2"), QStringLiteral(" 月度利润表"), 840, 2580);
    Check3 = box(tab1, QStringLiteral("Check3"), QStringLiteral(" 季度利润表"), 3600, 2580);
    Check4 = box(tab1, QStringLiteral("Check4"), QStringLiteral(" 月度现金流量表"), 840, 3060);
    Check5 = box(tab1, QStringLiteral("Check5"), QStringLiteral(" 季度现金流量表"), 3600, 3060);
    Command3 = button(tab1, QStringLiteral("Command3"), QStringLiteral("导出选定报表到新文件"), 3240, 3960, 3015, 495);
    Label13 = label(tab1, QStringLiteral("Label13"), QStringLiteral("本功能可以一次性导出多个月份的选定类型的报表到一个excel文件中。"), 360, 5040, 9000, 300);

    // below the client area until the strip brings it up
    Label12 = label(this, QStringLiteral("Label12"), QStringLiteral("计算中，请等待 ..."), 240, 7300, 6300, 300);

    const std::array<QCheckBox*, 6> boxes = currentBoxes();
    // The clicked signal is used because setChecked does not send it, so clearing a box from code
    // does not start the check again. The index is captured by value, since the loop variable is
    // gone when the click comes.
    for (int i = 0; i < 6; ++i)
        connect(boxes[std::size_t(i)], &QCheckBox::clicked, this, [this, i] { checkClick(i); });
    connect(Command1, &QPushButton::clicked, this, [this] { Command1_Click(); });
    connect(Command3, &QPushButton::clicked, this, [this] { Command3_Click(); });
}

// The order must match currentReports(): index 3 is Check9 here and the fourth report there.
// Swapping two entries on one side only would export the wrong sheet.
std::array<QCheckBox*, 6> Form9080::currentBoxes() const { return {Check6, Check7, Check8, Check9, Check10, Check11}; }

void Form9080::Form_Load() {
    centreOnScreen();
    SSTab1->setCurrentIndex(0);
    Text1->setText(QStringLiteral("1"));
    Text2->setText(QStringLiteral("12"));
    const app::SpreadsheetLink& link = app::state().link;
    // With vouchers in a single year, that year is offered; otherwise the calendar year before
    // today's. Vouchers of 2025 alone give 2025, and vouchers of 2024 and 2025 opened during 2026
    // also give 2025.
    const int year = link.g_lastVoucherYear - 1 < link.g_firstVoucherYear ? link.g_lastVoucherYear : QDate::currentDate().year() - 1;
    Text4->setText(QString::number(year));
    Check1->setChecked(true);
    Check2->setChecked(true);
    Check3->setChecked(true);
}

// The base class handles the event first, then the focus goes to the first tab's button each time
// the window is shown.
void Form9080::showEvent(QShowEvent* e) {
    ui::Form::showEvent(e);
    Form_Activate();
}

void Form9080::Form_Activate() { Command1->setFocus(); }

// Takes back a tick whose sheet is not in the workbook, or when no workbook is open. Removing a
// tick needs no sheet and returns at once.
void Form9080::checkClick(int index) {
    QCheckBox* b = currentBoxes()[std::size_t(index)];
    if (!b->isChecked()) return;
    const QString name = currentReports()[std::size_t(index)].sheet;
    sheet::Workbook* wb = app::state().link.g_workbook;
    if (wb && wb->findSheet(name)) return;
    message(missingReportMessage(name));
    b->setChecked(false);
}

// These six run the same check without a mouse click. They read the state the box already has, so
// a caller must set the tick beforehand.
void Form9080::Check6_Click() { checkClick(0); }
void Form9080::Check7_Click() { checkClick(1); }
void Form9080::Check8_Click() { checkClick(2); }
void Form9080::Check9_Click() { checkClick(3); }
void Form9080::Check10_Click() { checkClick(4); }
void Form9080::Check11_Click() { checkClick(5); }

void Form9080::Command1_Click() {
    QStringList sheets;
    const std::array<QCheckBox*, 6> boxes = currentBoxes();
    for (std::size_t i = 0; i < boxes.size(); ++i)
        if (boxes[i]->isChecked()) sheets << currentReports()[i].sheet;
    if (sheets.isEmpty()) {
        message(nothingChosenMessage());
        return;
    }
    // about one run in five refuses while the security suite's tray runs
    const int drawn = draw ? draw() : int(QRandomGenerator::global()->bounded(100));
    // The draw runs from 0 to 99, so 0 to 20 can refuse, 21 values in 100. The process is looked
    // up only for such a draw, because the second test is skipped when the first is false. A draw
    // function, when set, replaces the random number.
    if (drawn < 21 && sys::FindProcessId(QStringLiteral("360tray.exe")) != 0) {
        message(QStringLiteral("    当前功能已被360阻止，无法继续运行。"));
        return;
    }
    sheet::Workbook* wb = app::state().link.g_workbook;
    if (!wb) {
        message(QStringLiteral("没有打开的账套文件，报表没有导出。"));
        return;
    }
    const ExportOutcome o = exportCurrentReports(*wb, sheets);
    // Without a new workbook the window stays open with its ticks, so the user can try again.
    if (!o.book) {
        message(o.message);
        return;
    }
    // The window goes before the message is shown. The text and the workbook come from the local
    // outcome, not from the window's controls.
    Unload();
    message(o.message);
    showNewWorkbook(o.book);
}

// Turns the window into a small strip holding only the waiting label. The size limits set in the
// constructor are lifted first, or the new size would be held to the old one.
void Form9080::shrinkToStrip() {
    setMinimumSize(0, 0);
    setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
    setTwipsGeometry(Left() + 1500, Top() + 3600, 6900, 1365);
    // The strip is 1365 twips high, so moving the tabs down to 1600 puts them out of sight without
    // hiding or deleting them. Their left edge is kept.
    ui::placeTwips(SSTab1, ui::toTwips(SSTab1->x()), 1600, 9765, 6855);
    ui::placeTwips(Label12, 240, 240, 6300, 300);
    // Puts the label on top of its sibling widgets.
    Label12->raise();
}

void Form9080::Command3_Click() {
    app::AppState& as = app::state();
    sheet::Workbook* wb = as.link.g_workbook;
    if (!wb) {
        message(QStringLiteral("没有打开的账套文件，报表没有导出。"));
        return;
    }
    // The year and months go over as typed; their testing is left to the export, whose refusal
    // comes back in the outcome's message.
    YearExportRequest request{Text4->text(), Text1->text(), Text2->text(), {}};
    const std::array<QCheckBox*, 5> boxes = {Check1, Check2, Check3, Check4, Check5};
    // The position in the array tells the export which report is meant, so Check1 to Check5 must
    // stay in this order.
    for (std::size_t i = 0; i < boxes.size(); ++i) request.boxes[i] = boxes[i]->isChecked();
    // Set by the first progress text. It both keeps the shrinking to one time and tells afterwards
    // whether the export got past its tests.
    bool started = false;
    const ExportOutcome o = exportYearReports(*wb, request, reportContext(as), procedures, [this, &started](const QString& text) {
        if (!started) {
            started = true;
            shrinkToStrip();
        }
        Label12->setText(text);
        // The export runs on the window's own thread, so without this the new text would not be
        // painted until it had finished.
        QCoreApplication::processEvents();
    });
    if (!started) {
        // refused before anything was made: the window stays for a correction
        message(o.message);
        return;
    }
    // The strip is not turned back into the full window, so once the export has started the window
    // is closed whatever the outcome.
    Unload();
    message(o.message);
    showNewWorkbook(o.book);
}

// Gives control back to the panel if the program has wired the hook. The cancel argument is left
// as it came, so this handler does not hold up the closing.
void Form9080::Form_Unload(int& cancel) {
    Q_UNUSED(cancel);
    if (exportWindowHooks().returnToPanel) exportWindowHooks().returnToPanel();
}

} // namespace statements
