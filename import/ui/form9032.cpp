/*
 * Builds the guide window of the full import and its notes window. The four buttons of the full
 * import run whatever stands in one shared set of commands, while the balance-table button and the
 * links call handlers of the window itself. The window stands in the panel's place, so closing it
 * shows the panel again, except when it hands over to the balance-table window. The commands have
 * to be filled before the window is built, because the constructor decides then which buttons are
 * enabled.
 */
#include "import/ui/form9032.h"

#include "app/core/hooks.h"
#include "import/ui/form9038.h"
#include "platform/ui/controls.h"
#include "platform/ui/core/dialogs.h"
#include "platform/ui/twips.h"

#include <QGroupBox>
#include <QLabel>
#include <QPushButton>

namespace importui {

namespace {

// Colours are in blue-green-red order with red in the lowest byte: 0xFF0000 is pure blue, and
// 0x0080FF is red 255, green 128, blue 0.
constexpr qint64 kBlue = 0xFF0000;     // &HFF0000&
constexpr qint64 kOrange = 0x0080FF;   // &H0080FF&
constexpr qint64 kNoteRed = 0x0000FF;  // &H0000FF&
// Twips, 1440 to the inch: 16710 by 9270 is 1114 by 618 pixels at 96 dpi.
constexpr double kWidth = 16710, kHeight = 9270, kWideWidth = 20220;
const QString kVideo = QStringLiteral("/daoruyanshi.mp4");

// Enabling and tooltip are settled once, from what the command holds at this moment. The click
// handler keeps a reference to the command instead of a copy, so the object passed in must outlive
// the button; a command replaced later is the one that runs, and one emptied later does nothing.
void offerCommand(QPushButton* button, const std::function<void()>& command) {
    button->setEnabled(bool(command));
    if (!command) button->setToolTip(app::kNotAvailableTip);
    QObject::connect(button, &QPushButton::clicked, button, [&command] { if (command) command(); });
}

} // namespace

// Created at the first call and kept until the program ends. It is returned by reference, so that
// the wiring fills the same object the buttons refer to.
ImportCommands& importCommands() {
    static ImportCommands commands;
    return commands;
}

QString Form9032::supportNote() {
    return QStringLiteral("本功能一直在完善以便适应遇到的大部分财务软件数据格式，使用中有任何问题可以联系本软件免费处理导入问题。")
         + app::supportContact();
}

// Static like supportNote(), so the text can be had without building the window.
QString Form9032::bothTablesNote() {
    return QStringLiteral("注意：【开始导入】需要 余额表导入用 和 序时账导入用 两张表都已复制好，只有序时账时不能导入；只导入余额表请用右上方按钮。");
}

// Creates the controls at fixed positions in twips and connects them last, when all of them exist.
// Each control has the window or Frame1 as its parent, and Qt deletes it with that parent.
Form9032::Form9032() : ui::Form(QStringLiteral("Form9032")) {
    setCaption(QStringLiteral("从其他财务软件导入数据  （将本软件作为一个通用看账软件）"));
    // shown in the panel's place; closing it brings the panel back
    setStandsInForPanel(true);
    setTwipsSize(kWidth, kHeight);
    auto label = [this](const char* name, const QString& text, double l, double t, double w, double h) {
        return ui::makeLabel(this, QString::fromLatin1(name), text, l, t, w, h);
    };
    // Takes the parent, unlike the label helper, because Label12 and Label13 lie inside Frame1. A
    // child's position counts from its parent's corner: left 480 in the frame, itself at 960, is
    // 1440 in the window.
    auto link = [](QWidget* parent, const char* name, const QString& text, double l, double t, double w, double h) {
        ui::LinkLabel* x = ui::makeLink(parent, QString::fromLatin1(name), text, l, t, w, h);
        x->setCursor(Qt::PointingHandCursor);
        return x;
    };
    Label1 = label("Label1", QStringLiteral("一、功能介绍：  "), 600, 480, 1455, 240);
    Label2 = link(this, "Label2", QStringLiteral("点击查看"), 2400, 480, 1095, 240);
    ui::setForeColor(Label2, kBlue);
    Command4 = ui::makeButton(this, QStringLiteral("Command4"), QStringLiteral("不导入序时账，只导入其他财务软件导出的余额表中的科目及余额数据"),
                              8880, 480, 6855, 375);
    Label3 = label("Label3", QStringLiteral("三、操作步骤："), 600, 960, 5535, 240);
    Label4 = label("Label4", QStringLiteral("1、新建一个文件夹，复制本软件到新文件夹。（如果已完成，按下一步）"), 960, 1440, 6735, 240);
    Label5 = label("Label5", QStringLiteral("2、双击打开本软件，新建一个空白账套，并保证空白账套已经打开。（如果已完成，按下一步）"), 960, 1920, 8055, 240);
    Command5 = ui::makeButton(this, QStringLiteral("Command5"), QStringLiteral("测试"), 13800, 1920, 1335, 615);
    Label6 = label("Label6", QStringLiteral("3、将从其他财务软件导出的excel格式的余额表整表复制到新建的excel账套文件，并将复制过来的工作表名称修改为："),
                   960, 2400, 9615, 240);
    Label31 = label("Label31", QStringLiteral("   余额表导入用。（注意是整个工作表复制而不是复制表中的数据，首次使用必须严格按右侧视频演示操作。）"),
                    960, 2880, 9375, 240);
    Label11 = link(this, "Label11", QStringLiteral("点击查看视频演示"), 10920, 2880, 1575, 255);
    ui::setForeColor(Label11, kBlue);
    Label33 = label("Label33", QStringLiteral("   余额表标题行可以是一行或两行，标题行以上有空行或日期等数据时请手动删除保证标题行在最上面。"),
                    960, 3360, 9135, 240);
    Label7 = label("Label7", QStringLiteral("4、将从其他财务软件导出的excel格式的序时账整表复制到新建的excel账套文件，并将复制过来的工作表名称修改为："),
                   960, 3840, 9735, 240);
    Label32 = label("Label32", QStringLiteral("   序时账导入用。（注意是整个工作表复制而不是复制表中的数据，首次使用必须严格按右侧视频演示操作。）"),
                    960, 4320, 9495, 240);
    Label14 = link(this, "Label14", QStringLiteral("点击查看视频演示"), 10920, 4320, 1575, 255);
    ui::setForeColor(Label14, kBlue);
    Frame1 = new QGroupBox(QStringLiteral("   以上第3、4步，也可以使用以下替代向导方案。（如果已按第3、4步操作则不需要再使用本框内替代方案）"), this);
    Frame1->setObjectName(QStringLiteral("Frame1"));
    ui::placeTwips(Frame1, 960, 4680, 14655, 1575);
    ui::setForeColor(Frame1, kOrange);
    Label12 = link(Frame1, "Label12",
                   QStringLiteral("3、手动打开从其他财务软件导出的科目余额表并使其处于最前面（激活状态），然后点击后方导入按钮。（本页面被遮挡时从状态栏找）"),
                   480, 480, 11175, 255);
    Command3 = ui::makeButton(Frame1, QStringLiteral("Command3"), QStringLiteral("复制科目余额表到账套数据表"), 11640, 360, 2655, 375);
    Label13 = link(Frame1, "Label13",
                   QStringLiteral("4、手动打开从其他财务软件导出的【序时账】excel文件， 并使其处于最前面（激活状态），然后点击后方导入按钮。"),
                   480, 960, 9735, 255);
    Command2 = ui::makeButton(Frame1, QStringLiteral("Command2"), QStringLiteral("复制 序时账 到账套数据表"), 11640, 890, 2655, 375);
    for (QWidget* w : {static_cast<QWidget*>(Label12), static_cast<QWidget*>(Label13), static_cast<QWidget*>(Command2),
                       static_cast<QWidget*>(Command3)})
        ui::setForeColor(w, 0);   // the frame's orange is its caption's only
    // the journal's lines are posted to the balance table's accounts: a journal alone stops
    Label34 = label("Label34", bothTablesNote(), 960, 6360, 14655, 240);
    ui::setForeColor(Label34, kNoteRed);
    Label8 = label("Label8", QStringLiteral("5、使用本窗口下方的 【开始导入】 按钮即可完成所有操作，中间有提示说明时，按确定即可继续进行。"),
                   960, 6720, 9735, 225);
    Label10 = label("Label10", QStringLiteral("6、导入完成后，两个导入用的原工作表可以删除。"), 960, 7200, 4455, 240);
    Command1 = ui::makeButton(this, QStringLiteral("Command1"), QStringLiteral("开始导入"), 6960, 7320, 1575, 400);
    Label9 = label("Label9", supportNote(), 1080, 8040, 11655, 255);
    ui::setForeColor(Label9, kOrange);

    // This must stay a reference: the click handlers go on using these members after the
    // constructor has returned, and a local copy would be gone by then.
    const ImportCommands& c = importCommands();
    offerCommand(Command1, c.startImport);
    offerCommand(Command5, c.testJournalColumns);
    offerCommand(Command2, c.copyJournal);
    offerCommand(Command3, c.copyBalanceTable);
    // Command4 does not go through offerCommand: its handler belongs to this window, so the button
    // needs no wiring and stays enabled.
    connect(Command4, &QPushButton::clicked, this, [this] { Command4_Click(); });
    Label2->onClick = [this] { Label2_Click(); };
    Label11->onClick = [this] { Label11_Click(); };
    // Both video links open the same film, hence the shared handler.
    Label14->onClick = [this] { Label11_Click(); };
    Label12->onClick = [this] { Label12_Click(); };
    Label13->onClick = [this] { Label13_Click(); };
}

// Sets the normal width again, since a click on Label12 or Label13 widens the window to 20220
// twips. The size comes before the centring, which depends on it.
void Form9032::Form_Load() {
    setTwipsSize(kWidth, kHeight);
    centreOnScreen();
}

// Leaves cancel as it came, so this handler does not hold the window open.
void Form9032::Form_Unload(int& cancel) {
    Q_UNUSED(cancel);
    // the panel hid itself for this window; only the balance-table window takes its place
    if (!toBalanceWindow_ && app::hooks().showMainWindow) app::hooks().showMainWindow();
}

void Form9032::Command4_Click() {
    showBalanceSheetWindow();
    // Has to be set before Unload(), because Form_Unload reads it to decide whether the panel
    // comes back.
    toBalanceWindow_ = true;
    Unload();
}

void Form9032::Label2_Click() {
    Form9033& notes = ui::form<Form9033>();
    // Modeless, so that the notes can stay open beside the steps they explain.
    notes.Show(ui::vbModeless);
    notes.raise();
}

void Form9032::Label11_Click() { app::openSiteLink(ui::facadeTalk(), app::downloadServer(), kVideo, QStringLiteral("导入功能视频演示")); }

void Form9032::Label12_Click() {
    setTwipsSize(kWideWidth, ui::toTwips(height()));
    // Qt reports positions and sizes in pixels while placeTwips takes twips, so the values to be
    // kept are converted back. Only the top changes, to 720.
    ui::placeTwips(Label14, ui::toTwips(Label14->x()), 720, ui::toTwips(Label14->width()), ui::toTwips(Label14->height()));
}

void Form9032::Label13_Click() {
    setTwipsSize(kWideWidth, ui::toTwips(height()));
    ui::placeTwips(Label14, ui::toTwips(Label14->x()), 10720, ui::toTwips(Label14->width()), ui::toTwips(Label14->height()));
}

// One entry for each label, from top to bottom. The labels are one line high, so a longer sentence
// is split over two entries, the second starting with blanks to line up under the first.
QStringList Form9033::texts() {
    return {QStringLiteral("一、功能说明及使用场景：  "),
            QStringLiteral("1、根据被审计公司提供的序时账和余额表，可以导入到本软件自由查"),
            QStringLiteral("   看各明细账和报表，打印任意凭证和明细账报表。"),
            QStringLiteral("2、解决其他财务软件，离开公司后不便查看的问题。"),
            QStringLiteral("3、其他软件改用本软件后，原其他软件录入的数据不需要重复录入。"),
            QStringLiteral("4、需要在其他账套数据基础上快速大量修改数据时。"),
            QStringLiteral("   需要准备的资料："),
            QStringLiteral("1、从其他财务软件导出的包含一级至末级所有级次的科目余额表。"),
            QStringLiteral("2、从其他财务软件导出的序时账（或称为凭证序时簿等不同名称）。"),
            QStringLiteral("二、功能限制及注意事项 "),
            QStringLiteral("1、余额表和序时账请删除标题行上部所有行及表格左侧无内容列，数据不需要任何手动加工。"),
            QStringLiteral("2、开始后软件会自动从余额表中提取科目代码、科目名称、期初余额信息到科目设置表。"),
            QStringLiteral("3、开始后软件会自动从序时账中提取所有凭证信息到凭证表。"),
            QStringLiteral("4、余额表和序时账中各列顺序不需要手动操作，软件可以自动识别列标题和列内容。"),
            QStringLiteral("5、余额表的标题行可以是一行或两行，都能自动识别，标题行以上行请删除。"),
            QStringLiteral("6、目前尚不能导入辅助核算有关信息，如有需要用户手动整理。"),
            QStringLiteral("7、对源数据科目级次设置要求：一级科目四位，二至六级均为二位，"),
            QStringLiteral("   源数据科目级次非 4-2-2-2-2-2 设置的，暂不能正确处理，需要用户自行整理。")};
}

Form9033::Form9033() : ui::Form(QStringLiteral("Form9033")) {
    setCaption(QStringLiteral("导入说明："));
    const QStringList t = texts();
    constexpr double kLeft = 480, kTop = 360, kLine = 360;
    // The height follows the number of texts, so an added line needs no other change: 18 texts
    // give 360 * 2 + 360 * 18 + 400 = 7600 twips.
    setTwipsSize(9600, kTop * 2 + kLine * double(t.size()) + 400);
    for (int i = 0; i < t.size(); ++i)
        labels << ui::makeLabel(this, QStringLiteral("Label%1").arg(i + 1), t[i], kLeft, kTop + kLine * i, 8700, 255);
}

// Raising and activating matter when the window is already open behind another one.
void showImportWindow() {
    Form9032& f = ui::form<Form9032>();
    f.Show(ui::vbModeless);
    f.raise();
    f.activateWindow();
}

} // namespace importui
