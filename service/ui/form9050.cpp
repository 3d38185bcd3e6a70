/*
 * Shows two lists for diagnosis: process names in a message box on loading, and installed programs
 * on a click. The click stores the names in drawn_, which paintEvent reads at each repaint, and
 * also fills Text1 and the clipboard. The sources are static and shared by all windows of this
 * class.
 */
#include "service/ui/form9050.h"

#include "platform/ui/controls.h"
#include "platform/ui/core/dialogs.h"
#include "platform/ui/twips.h"
#include "service/diagnostics.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QPainter>
#include <QPlainTextEdit>

namespace serviceui {
namespace {

QString& procRoot() {
    static QString s;
    return s;
}
QString& statusFile() {
    static QString s;
    return s;
}

constexpr double kSurfaceTop = 1200;   // twips: the names are drawn below the button

} // namespace

void Form9050::setSources(const QString& root, const QString& status) {
    // The process root is read in Form_Load, so it must be set before the window loads; the status
    // file is read anew at each click.
    procRoot() = root;
    statusFile() = status;
}

Form9050::Form9050() : ui::Form(QStringLiteral("Form9050")) {
    setCaption(QStringLiteral("Form1"));
    Label1 = ui::makeLabel(this, QStringLiteral("Label1"), QStringLiteral("本窗体的作用是  显示所有进程名称"), 240, 240, 5400, 300);
    Command1 = ui::makeButton(this, QStringLiteral("Command1"), QStringLiteral("显示所有已安装应用程序"), 240, 600, 3000, 450);
    connect(Command1, &QPushButton::clicked, this, [this] { Command1_Click(); });
    Text1 = new QPlainTextEdit(this);
    Text1->setObjectName(QStringLiteral("Text1"));
    Text1->setLineWrapMode(QPlainTextEdit::NoWrap);
    ui::placeTwips(Text1, 5880, 240, 5400, 7200);
    setTwipsSize(11520, 7680);
}

void Form9050::Form_Load() {
    const service::NameList list = service::processList(procRoot());
    if (!list.ok()) {
        ui::MsgBox(list.message, ui::vbOKOnly | ui::vbExclamation);
        return;
    }
    ui::MsgBox(list.text, ui::vbOKOnly);
}

void Form9050::Command1_Click() {
    const service::NameList list = service::installedProgramList(statusFile());
    if (!list.ok()) {
        // the window, Text1 and the clipboard keep what they held
        ui::MsgBox(list.message, ui::vbOKOnly | ui::vbExclamation);
        return;
    }
    drawn_ = list.names;
    // Only schedules a repaint; the drawing itself happens in paintEvent.
    update();
    Text1->setPlainText(list.names.join(QLatin1Char('\n')));
    if (QClipboard* c = QGuiApplication::clipboard()) {
        c->clear();
        c->setText(list.text);
    }
}

void Form9050::paintEvent(QPaintEvent* e) {
    ui::Form::paintEvent(e);
    if (drawn_.isEmpty()) return;
    QPainter p(this);
    const int lineHeight = fontMetrics().lineSpacing();
    // drawText takes the baseline, so the ascent is added to put the top of the first line at
    // kSurfaceTop.
    int y = ui::twips(kSurfaceTop) + fontMetrics().ascent();
    const int x = ui::twips(240);
    for (const QString& name : drawn_) {
        // Stops once a line lies below the window: with a line height of 20 and a window height of
        // 500, a baseline of 520 is still drawn and 521 is not. Text1 holds the full list.
        if (y - lineHeight > height()) break;
        p.drawText(x, y, name);
        y += lineHeight;
    }
}

} // namespace serviceui
