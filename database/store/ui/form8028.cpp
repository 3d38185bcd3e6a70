/*
 * Turns a typed name and an accounting system into a new account set file. The constructor lays
 * out the controls, loading fills in the folder and the default system, and the start button
 * checks the name, tells the program state the system, creates the file and closes the window.
 * `createdPath_` and `system_` carry the chosen file and system between the methods. A failed
 * creation puts the button caption back and keeps the window open, so the user can try again.
 */
#include "database/store/ui/form8028.h"

#include "database/store/creation.h"
#include "database/store/ui/controls.h"
#include "database/store/ui/hooks.h"
#include "platform/db/db.h"
#include "platform/sys/paths.h"
#include "platform/ui/dialogs.h"

#include <QDir>
#include <QEvent>
#include <QGroupBox>
#include <QPushButton>
#include <QRadioButton>

using dbstoreui::placed;

namespace {
const char* const kStartCaption = "开始新建账套";
}

// A new set has no unit name, and its statements and printed vouchers show the name blank
// until it is set: the message says where.
QString Form8028::newSetDoneMessage(const QString& path) {
    return QStringLiteral("新建账套完成，已保存为程序文件夹中的 %1 。本窗体将关闭，请在后续账套打开界面打开新建的账套文件即可使用。"
                          "\n\n单位名称（报表的编制单位、打印凭证的核算单位）新账套尚未填写：打开账套后，在左侧“设 置”→“其他设置”中填写并保存。")
        .arg(QDir::toNativeSeparators(path));
}

Form8028::Form8028() : ui::Form(QStringLiteral("Form8028")) {
    setCaption(QStringLiteral("新建账套步骤及说明："));
    setTwipsSize(9000, 6200);
    Label1 = dbstoreui::lineLabel(this, "1、请输入账套文件名称（可以是单位名称等不需要加后缀）：", 360, 240, 8200);
    // Text1 is only the visible box. Text2 is the borderless field inside it that takes the
    // typing, and it is created second because Qt stacks later siblings on top.
    Text1 = placed<QLineEdit>(this, 600, 600, 6000, 420);
    Text2 = placed<QLineEdit>(this, 600, 600, 6000, 360);
    Text2->setFrame(false);
    Label2 = dbstoreui::lineLabel(this, "", 600, 1100, 8000);   // the folder, at loading
    Frame2 = placed<QGroupBox>(this, 360, 1500, 8200, 2100, QStringLiteral("2、会计制度选择"));
    Option3 = placed<QRadioButton>(Frame2, 240, 360, 7600, 360, QStringLiteral("  小企业会计准则（公司企业类的一般选此项）"));
    Option4 = placed<QRadioButton>(Frame2, 240, 780, 7600, 360, QStringLiteral("  民间非营利组织会计制度"));
    Option5 = placed<QRadioButton>(Frame2, 240, 1200, 7600, 360, QStringLiteral("  政府会计制度 2019版"));
    Option6 = placed<QRadioButton>(Frame2, 240, 1620, 7600, 360, QStringLiteral("  村集体经济组织会计制度"));
    // Matches the note in Label3 and Label4: these two systems can be seen here but not chosen.
    Option5->setEnabled(false);
    Option6->setEnabled(false);
    Label3 = dbstoreui::lineLabel(this, "3、政府会计制度、村集体经济组织会计制度的账套请关闭本页，重新选择新建Excel", 360, 3800, 8400);
    Label4 = dbstoreui::lineLabel(this, "   格式账套，数据库格式账套尚不支持这两种制度。", 360, 4120, 8400);
    Command1 = placed<QPushButton>(this, 3000, 4800, 3000, 540, QString::fromUtf8(kStartCaption));
    connect(Command1, &QPushButton::clicked, this, [this] { Command1_Click(); });
    // Without the filter, a click in the margin around Text2 would leave the cursor in the empty
    // frame.
    Text1->installEventFilter(this);
}

// A click on the framing box puts the cursor into the name field.
bool Form8028::eventFilter(QObject* watched, QEvent* event) {
    if (watched == Text1 && (event->type() == QEvent::MouseButtonPress || event->type() == QEvent::FocusIn)) {
        Text2->setFocus();
        // The mouse press is swallowed so Text1 doesn't act on it. FocusIn is passed on, so Text1
        // still finishes its own focus handling while Text2 takes over.
        return event->type() == QEvent::MouseButtonPress;
    }
    return ui::Form::eventFilter(watched, event);
}

void Form8028::Form_Load() {
    Label2->setText(QStringLiteral("新建的账套文件将保存在程序文件夹：") + QDir::toNativeSeparators(sys::programFolder()));
    Option3->setChecked(true);
    // The name field sits centred inside the framing box.
    const QRect frame = Text1->geometry();
    // Worked in twips from the constructor's sizes: (420 - 360) / 2 = 30, plus 20, puts Text2
    // about 50 below the top of the frame.
    Text2->move(frame.x(), frame.y() + (frame.height() - Text2->height()) / 2 + ui::twips(20));
}

void Form8028::showEvent(QShowEvent* e) {
    ui::Form::showEvent(e);
    Text2->setFocus();
}

QString Form8028::newFilePath() const { return store::accountSetFilePath(sys::programFolder(), Text2->text()); }

void Form8028::xinjianac28() {
    // The path is stored before creation because daoru28 seeds whatever `createdPath_` names; call
    // this one first.
    createdPath_ = newFilePath();
    store::createAccountSetFile(createdPath_);
}

void Form8028::daoru28() { store::seedAccountSet(createdPath_, system_); }

void Form8028::Command1_Click() {
    const QString name = Text2->text();
    if (name.isEmpty()) {
        ui::MsgBox(QStringLiteral("提示： 请先输入要新建的账套文件的名称。"), ui::vbOKOnly | ui::vbSystemModal);
        return;
    }
    // An empty result means the name is acceptable; otherwise the text is the message to show.
    const QString problem = store::checkAccountSetName(name);
    if (!problem.isEmpty()) {
        ui::MsgBox(problem, ui::vbOKOnly | ui::vbExclamation | ui::vbSystemModal);
        return;
    }
    // The codes are 1, 10, 20 and 30 in the order of the options, and 1 also stands if none is
    // checked.
    int system = 1;
    if (Option3->isChecked()) system = 1;
    else if (Option4->isChecked()) system = 10;
    else if (Option5->isChecked()) system = 20;
    else if (Option6->isChecked()) system = 30;
    system_ = system;
    if (dbstoreui::hooks().systemChosen) dbstoreui::hooks().systemChosen(system);

    Command1->setText(QStringLiteral("开始新建, 请等待......"));
    // Creation runs on this thread and holds up the event loop, so the caption has to be painted
    // at once. The progress callback repaints for the same reason.
    Command1->repaint();
    createdPath_ = newFilePath();
    try {
        store::createAccountSet(createdPath_, system, [this](const QString&) { Command1->repaint(); });
    } catch (const db::Error& e) {
        // Nothing was left behind; the window stays open for another name.
        Command1->setText(QString::fromUtf8(kStartCaption));
        ui::MsgBox(QStringLiteral("新建账套失败：") + e.message(), ui::vbOKOnly | ui::vbCritical | ui::vbSystemModal);
        return;
    }
    Command1->setText(QStringLiteral("新建账套完成"));
    ui::MsgBox(newSetDoneMessage(createdPath_), ui::vbOKOnly | ui::vbSystemModal);
    Unload();
}

void Form8028::Form_QueryUnload(int&, int) {
    // The cancel argument is left alone, so nothing here holds the window open.
    if (dbstoreui::hooks().showStartWindow) dbstoreui::hooks().showStartWindow();
}
