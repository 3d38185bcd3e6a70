/*
 * Lets the user say where a balance table keeps its codes, names and opening balances, and imports
 * them into the chart of accounts. The refresh button takes the active sheet's name, the option
 * buttons decide which pair of balance columns can be edited, and the start button collects the
 * boxes as text, has them checked and runs the import. The run itself is a free function that
 * works with or without a window; it guards the import-running flag and takes the results into the
 * program state only when something was written.
 */
#include "import/ui/form9038.h"

#include "app/core/appstate.h"
#include "app/core/codestructure.h"
#include "app/core/hooks.h"
#include "platform/sheet/model.h"
#include "platform/ui/controls.h"
#include "platform/ui/core/dialogs.h"
#include "platform/ui/twips.h"

#include <QApplication>
#include <QComboBox>
#include <QElapsedTimer>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>

namespace importui {

namespace {

constexpr qint64 kOrange = 0x0080FF;   // &H0080FF&
constexpr int kMessage = ui::vbOKOnly | ui::vbSystemModal;
// Stands until the refresh button has found a sheet; Command1_Click then replaces it with a
// caption ending in the sheet's name.
const QString kSheetCaption = QStringLiteral("自以下文件导入：");
constexpr double kLeft = 480, kBoxLeft = 7200, kBoxWidth = 1800, kLineHeight = 255, kBoxHeight = 330;

// Editable, so a column outside the list can be typed and a balance column can be cleared, as
// Label15 offers. The box starts 40 twips above its label's top to centre the two: for top 3240
// the box runs from 3200 to 3530 and the label from 3240 to 3495.
QComboBox* makeCombo(QWidget* parent, const char* name, double top) {
    auto* c = new QComboBox(parent);
    c->setObjectName(QString::fromLatin1(name));
    c->setEditable(true);
    ui::placeTwips(c, kBoxLeft, top - 40, kBoxWidth, kBoxHeight);
    return c;
}

} // namespace

Form9038::Form9038() : ui::Form(QStringLiteral("Form9038")) {
    setCaption(QStringLiteral("根据科目余额表写入科目信息及期初余额信息到科目设置表。"));
    setStandsInForPanel(true);
    setTwipsSize(13800, 9900);
    auto label = [this](const char* name, const QString& text, double l, double t, double w) {
        QLabel* x = ui::makeLabel(this, QString::fromLatin1(name), text, l, t, w, kLineHeight);
        return x;
    };
    const double wide = 12840;
    Label1 = label("Label1", QStringLiteral("本页功能为：在新建excel账套文件后，科目设置表中科目数据及期初余额数据使用已有的其他财务软件导出的科目余额表数据，从中导入。"),
                   kLeft, 300, wide);
    Label1->setWordWrap(true);
    // The label helper gives one line of 255 twips; this text wraps, so it gets a height of 500.
    ui::placeTwips(Label1, kLeft, 300, wide, 500);
    Label2 = label("Label2", QStringLiteral("操作步骤："), kLeft, 960, 3000);
    Label3 = label("Label3", QStringLiteral("一、打开excel账套文件后和本软件后，再打开科目余额表将其中的余额表工作表整表复制到excel账套文件的新工作表中并处于最上活动状态。"),
                   kLeft, 1320, wide);
    Label16 = label("Label16", QStringLiteral("    然后关闭原来的余额表，只留下账套excel文件打开。（具体也可以百度“移动或复制工作表”，不是复制数据。或查看上一窗体视频）"),
                    kLeft, 1680, wide);
    Label4 = label("Label4", kSheetCaption, kLeft, 2160, 9000);
    ui::setForeColor(Label4, kOrange);
    Command1 = ui::makeButton(this, QStringLiteral("Command1"), QStringLiteral("刷新"), 9720, 2060, 1200, 400);
    Command1->setToolTip(QStringLiteral("如余额表文件不对请重新按以上操作。"));
    Label5 = label("Label5", QStringLiteral("二、确认或修改以下余额表信息："), kLeft, 2760, 6000);
    Label6 = label("Label6", QStringLiteral("1、余额表科目代码列位置："), 960, 3240, 6000);
    Combo1 = makeCombo(this, "Combo1", 3240);
    Label7 = label("Label7", QStringLiteral("2、余额表科目名称列位置："), 960, 3720, 6000);
    Combo2 = makeCombo(this, "Combo2", 3720);
    Label8 = label("Label8", QStringLiteral("3、作为账套启用期初余额的余额表期初或期末余额列位置：（根据实际选择余额表的期初或期末列作为账套启用期初余额）"),
                   960, 4200, 12360);
    // Qt makes radio buttons with the same parent exclusive, so checking this one clears Option2
    // without further code.
    Option1 = new QRadioButton(QStringLiteral("借贷方不在同一列时："), this);
    Option1->setObjectName(QStringLiteral("Option1"));
    ui::placeTwips(Option1, 1200, 4620, 4000, 300);
    Label9 = label("Label9", QStringLiteral("（1）借方余额列位置："), 1680, 5040, 5000);
    Combo3 = makeCombo(this, "Combo3", 5040);
    Label15 = label("Label15", QStringLiteral("如果不需要导入余额数据，可以清空余额列或选择无数据列。"), 9120, 5040, 4500);
    ui::setForeColor(Label15, kOrange);
    Label10 = label("Label10", QStringLiteral("（2）贷方余额列位置："), 1680, 5460, 5000);
    Combo4 = makeCombo(this, "Combo4", 5460);
    Option2 = new QRadioButton(QStringLiteral("借贷方在同一列时："), this);
    Option2->setObjectName(QStringLiteral("Option2"));
    ui::placeTwips(Option2, 1200, 5880, 4000, 300);
    Label11 = label("Label11", QStringLiteral("（1）余额方向列位置："), 1680, 6300, 5000);
    Combo5 = makeCombo(this, "Combo5", 6300);
    Label12 = label("Label12", QStringLiteral("（2）余额列位置："), 1680, 6720, 5000);
    Combo6 = makeCombo(this, "Combo6", 6720);
    Label13 = label("Label13", QStringLiteral("4、余额表标题行以下数据行开始行位置（填数字）："), 960, 7260, 6000);
    Text1 = new QLineEdit(this);
    Text1->setObjectName(QStringLiteral("Text1"));
    ui::placeTwips(Text1, kBoxLeft, 7220, kBoxWidth, kBoxHeight);
    Label14 = label("Label14", QStringLiteral("5、余额表标题行以下数据行结束行位置（填数字）："), 960, 7740, 6000);
    Text2 = new QLineEdit(this);
    Text2->setObjectName(QStringLiteral("Text2"));
    ui::placeTwips(Text2, kBoxLeft, 7700, kBoxWidth, kBoxHeight);
    Command2 = ui::makeButton(this, QStringLiteral("Command2"), QStringLiteral("开始导入"), 5400, 8520, 2400, 500);

    // clicked is not emitted by setChecked(), so code that checks an option itself must also call
    // the handler, or the boxes keep their old state.
    connect(Option1, &QRadioButton::clicked, this, [this] { Option1_Click(); });
    connect(Option2, &QRadioButton::clicked, this, [this] { Option2_Click(); });
    connect(Command1, &QPushButton::clicked, this, [this] { Command1_Click(); });
    connect(Command2, &QPushButton::clicked, this, [this] { Command2_Click(); });
    // tab order as the user reads the window
    QWidget* order[] = {Command1, Combo1, Combo2, Option1, Combo3, Combo4, Option2, Combo5, Combo6, Text1, Text2, Command2};
    // Each call links one pair, so the chain has to be built from front to back.
    for (std::size_t i = 1; i < std::size(order); ++i) setTabOrder(order[i - 1], order[i]);
}

void Form9038::Form_Load() {
    for (QComboBox* c : {Combo1, Combo2, Combo3, Combo4, Combo5, Combo6}) {
        c->clear();
        for (char l = 'A'; l <= 'M'; ++l) c->addItem(QString(QLatin1Char(l)) + QStringLiteral(" 列"));
        // Adding the first item to an empty box can select it, so the selection is dropped. That
        // also clears the edit text, which is why the "not chosen" text is set afterwards.
        c->setCurrentIndex(-1);
        c->setEditText(import::kNotChosen);
    }
    // The balance boxes stay closed until an option says which pair applies.
    for (QComboBox* c : {Combo3, Combo4, Combo5, Combo6}) c->setEnabled(false);
    centreOnScreen();
    Command1->setFocus();
}

// When this window was opened from Form9032, that one left the panel hidden, so the panel is
// brought back here.
void Form9038::Form_Unload(int& cancel) {
    Q_UNUSED(cancel);
    if (app::hooks().showMainWindow) app::hooks().showMainWindow();
}

// Separate debit and credit columns: the direction and balance boxes are only disabled. They keep
// their text, and boxes() still passes it on together with option 1.
void Form9038::Option1_Click() {
    Combo3->setEnabled(true);
    Combo4->setEnabled(true);
    Combo5->setEnabled(false);
    Combo6->setEnabled(false);
}

void Form9038::Option2_Click() {
    Combo3->setEnabled(false);
    Combo4->setEnabled(false);
    Combo5->setEnabled(true);
    Combo6->setEnabled(true);
}

void Form9038::Command1_Click() {
    sheet::Workbook* wb = app::state().link.g_workbook;
    // Without a workbook there is no sheet either, so the one test below covers both cases. On
    // that way out the sheet name taken earlier is kept.
    sheet::Worksheet* ws = wb ? wb->ActiveSheet() : nullptr;
    if (!ws) {
        ui::MsgBox(QStringLiteral("没有打开的账套文件，请先打开账套，并激活复制过来的余额表工作表。"), kMessage);
        return;
    }
    sheetName_ = ws->Name();
    Label4->setText(QStringLiteral("自当前文件中的以下工作表导入： ") + sheetName_);
}

import::BalanceSheetBoxes Form9038::boxes() const {
    import::BalanceSheetBoxes b;
    // Empty until the refresh button has found a sheet. This and the box texts are handed on as
    // they stand; readChoice() does the judging.
    b.sheetName = sheetName_;
    b.code = Combo1->currentText();
    b.name = Combo2->currentText();
    // 0 means that neither option has been chosen, the state of a new window.
    b.option = Option1->isChecked() ? 1 : Option2->isChecked() ? 2 : 0;
    b.debit = Combo3->currentText();
    b.credit = Combo4->currentText();
    b.direction = Combo5->currentText();
    b.balance = Combo6->currentText();
    b.firstRow = Text1->text();
    b.lastRow = Text2->text();
    return b;
}

void Form9038::Command2_Click() {
    const import::ChoiceResult choice = import::readChoice(boxes());
    // A choice that cannot be read ends here, before the import flag or the workbook is touched,
    // and the window stays open for correction.
    if (!choice.stop.isEmpty()) {
        ui::MsgBox(choice.stop, kMessage);
        return;
    }
    runBalanceSheetImport(app::state(), choice.choice, this);
}

import::BalanceSheetResult runBalanceSheetImport(app::AppState& as, const import::BalanceSheetChoice& choice, QWidget* window) {
    // the import flag is -1 while the run writes and 0 again on every way out; a refusal or a
    // No leaves it 0 (the run's checks and its question show nothing else meanwhile)
    struct Running {
        // A reference to the flag in the program state, so the destructor resets it even when the
        // import throws.
        std::int32_t& flag;
        ~Running() { flag = 0; }
    } running{as.flags.g_importRunning};
    import::BalanceSheetRequest rq;
    rq.workbook = as.link.g_workbook;
    rq.choice = choice;
    rq.accountingSystem = as.params.g_accountingSystem;
    rq.talk = ui::facadeTalk();
    as.flags.g_importRunning = -1;
    const import::BalanceSheetResult r = import::importBalanceSheet(rq);
    // The refusal's message below then appears with the flag already at 0. After a written import
    // it stays -1 until this function returns, through the closing message too.
    if (!r.written()) as.flags.g_importRunning = 0;
    if (r.written()) {
        // Taken over only from a written import; after a refusal or a No the state keeps its
        // accounting system and code structure.
        as.params.g_accountingSystem = r.accountingSystem;
        app::keepCodeStructure(r.codeStructure);
    }
    if (window && r.written()) {
        // the import brought the sheet window forward: the closing message belongs to this
        // window, which stays above the sheets, or it would open behind it
        window->raise();
        window->activateWindow();
        // activateWindow() only asks the window system, and the activation arrives later as an
        // event. The loop therefore handles events until the window is active, for about 500 ms at
        // most, since the system may refuse the request.
        QElapsedTimer waited;
        waited.start();
        while (QApplication::activeWindow() != window && waited.elapsed() < 500) QApplication::processEvents(QEventLoop::AllEvents, 20);
    }
    // A user who answered No needs no message about it.
    if (r.outcome != import::BalanceSheetResult::Declined) ui::MsgBox(r.message, kMessage);
    // Comes after the message box is closed, so that the spreadsheet does not cover it.
    if (r.outcome == import::BalanceSheetResult::Completed) app::bringSpreadsheetToFront();
    return r;
}

void showBalanceSheetWindow() {
    Form9038& f = ui::form<Form9038>();
    f.Show(ui::vbModeless);
    f.raise();
    f.activateWindow();
}

} // namespace importui
