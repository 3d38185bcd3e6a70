/*
 * Builds the window from which audit papers are generated and routes its buttons. Five buttons
 * start a paper family through runFamily, two work on the current ledger, two print demo drawings,
 * and one leads to the project window. The handlers pass the shared app::state() on, so the form
 * keeps no ledger data itself. Showing goes through showAuditWindow; unloading hands control back
 * to the main window through a hook.
 */
#include "audit/ui/form6000.h"

#include "app/core/appstate.h"
#include "app/core/hooks.h"
#include "audit/families.h"
#include "audit/printdemos.h"
#include "audit/ui/form6002.h"
#include "audit/ui/handlers.h"
#include "platform/ui/controls.h"

#include <QDir>
#include <QLabel>
#include <QPushButton>

namespace auditui {

namespace {

// Twips. With the 240 indent and 600 gap used below, the two button columns span 600 to 4200 and
// 4800 to 8400, inside the labels' right edge at 9960.
constexpr double kLeft = 360, kWidth = 9600, kButtonWidth = 3600, kButtonHeight = 420;

// Function-local static shared by setPrintCall and printDemo; it starts empty, which means real
// printing.
Form6000::PrintCall& printCall() {
    static Form6000::PrintCall call;
    return call;
}

// The suggested path is the demo's name plus .pdf in the home directory; a print call that has
// been set replaces printDocument and gets the same three values.
void printDemo(const printui::Drawing& draw, const QString& name) {
    const QString suggestion = QDir(QDir::homePath()).filePath(name + QStringLiteral(".pdf"));
    if (printCall()) printCall()(draw, name, suggestion);
    else printui::printDocument(draw, name, suggestion);
}

} // namespace

void Form6000::setPrintCall(PrintCall call) { printCall() = std::move(call); }

Form6000::Form6000() : ui::Form(QStringLiteral("Form6000")) {
    setCaption(QStringLiteral("生成审计底稿"));
    setStandsInForPanel(true);
    setTwipsSize(10440, 7560);
    // Must follow setTwipsSize, since it locks whatever size the form has at that moment.
    setFixedSize(size());
    auto label = [this](const char* name, const QString& text, double left, double top, double width) {
        return ui::makeLabel(this, QString::fromLatin1(name), text, left, top, width, 300);
    };
    Label1 = label("Label1", QStringLiteral("根据当前账套，生成实质性程序审计工作底稿："), kLeft, 240, kWidth);
    ui::setBold(Label1, true);
    Label2 = label("Label2", QStringLiteral("一、使用本软件上，报表下科目余额表功能，生成审计年度科目余额表："), kLeft, 720, kWidth);
    // Ends at 5760, leaving 120 before Command8; both are centred on height 1350 (1200 + 150 and
    // 1140 + 210).
    Label4 = label("Label4", QStringLiteral("二、点击后方按钮更新或确认审计项目基本信息："), kLeft, 1200, 5400);
    Command8 = ui::makeButton(this, QStringLiteral("Command8"), QStringLiteral("录入审计项目信息"), 5880, 1140, 2640, kButtonHeight);
    Label3 = label("Label3", QStringLiteral("三、如果需要生成函证，请在科目余额表的往来科目对应明细行的 K列 标记，"), kLeft, 1740, kWidth);
    Label5 = label("Label5", QStringLiteral("   （填入任意字符不为空即可，为空的默认不生成函证，银行明细不需要标记，"), kLeft, 2040, kWidth);
    Label6 = label("Label6", QStringLiteral("    默认全部银行明细科目均自动生成函证。） （此项暂不用）"), kLeft, 2340, kWidth);
    Label7 = label("Label7", QStringLiteral("三、分别使用以下六个步骤，生成对应审计底稿："), kLeft, 2820, kWidth);
    const QList<audit::Family>& families = audit::families();
    // Position i pairs a member, its control name and families[i], so the three must keep the same
    // order and families() needs at least five entries.
    QPushButton** buttons[] = {&Command2, &Command3, &Command4, &Command5, &Command7};
    const char* names[] = {"Command2", "Command3", "Command4", "Command5", "Command7"};
    for (int i = 0; i < 5; ++i) {
        const audit::Family& f = families[i];
        // Two per row: i = 3 gives top 3900, left 4800; i = 4 starts a third row at 4500, left
        // 600.
        const double top = 3300 + (i / 2) * 600, left = kLeft + 240 + (i % 2) * (kButtonWidth + 600);
        *buttons[i] = ui::makeButton(this, QString::fromLatin1(names[i]), f.caption, left, top, kButtonWidth, kButtonHeight);
        // The handler outlives this loop pass, so it captures a copy of the id and looks the
        // family up again when clicked.
        const QString id = f.id;
        connect(*buttons[i], &QPushButton::clicked, this, [this, id] { runFamily(id); });
    }
    Command1 = ui::makeButton(this, QStringLiteral("Command1"), QStringLiteral("凭证抽查"), kLeft + 240, 5340, 1800, kButtonHeight);
    Command9 = ui::makeButton(this, QStringLiteral("Command9"), QStringLiteral("凭证抽查02"), kLeft + 2280, 5340, 1800, kButtonHeight);
    Command11 = ui::makeButton(this, QStringLiteral("Command11"), QStringLiteral("表格打印示例"), kLeft + 240, 6240, 1800, kButtonHeight);
    Command12 = ui::makeButton(this, QStringLiteral("Command12"), QStringLiteral("打开三行文字"), kLeft + 2280, 6240, 1800, kButtonHeight);
    connect(Command1, &QPushButton::clicked, this, [this] { Command1_Click(); });
    connect(Command9, &QPushButton::clicked, this, [this] { Command9_Click(); });
    connect(Command11, &QPushButton::clicked, this, [this] { Command11_Click(); });
    connect(Command12, &QPushButton::clicked, this, [this] { Command12_Click(); });
    connect(Command8, &QPushButton::clicked, this, [this] { Command8_Click(); });
}

void Form6000::Form_Load() { centreOnScreen(); }

// An unknown id does nothing. The run receives callbacks for hiding and showing this window, so
// the form must outlive their use.
void Form6000::runFamily(const QString& familyId) {
    const audit::Family* f = audit::familyById(familyId);
    if (!f) return;
    RunEdges edges;
    edges.hideWindow = [this] { Hide(); };
    edges.showWindow = [this] {
        Show(ui::vbModeless);
        raise();
    };
    runPaperFamily(app::state(), *f, edges);
}

void Form6000::Command1_Click() { writeSamplingPaper(app::state()); }

void Form6000::Command9_Click() { sampleCurrentLedger(app::state()); }

void Form6000::Command11_Click() { printDemo(audit::drawTableDemo, QStringLiteral("表格打印示例")); }

void Form6000::Command12_Click() { printDemo(audit::drawTextDemo, QStringLiteral("打开三行文字")); }

void Form6000::Command8_Click() {
    Hide();
    showProjectWindow();
}

// Leaves cancel untouched, so this handler never refuses the close; without a hook no main window
// is shown.
void Form6000::Form_Unload(int& cancel) {
    Q_UNUSED(cancel);
    if (app::hooks().showMainWindow) app::hooks().showMainWindow();
}

void showAuditWindow() {
    Form6000& f = ui::form<Form6000>();
    f.Show(ui::vbModeless);
    f.raise();
    f.activateWindow();
}

} // namespace auditui
