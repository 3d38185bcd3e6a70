/*
 * Guides the user through copying the data of an older workbook into the attached one. At first
 * the form shows just the instructions; clicking Label7 looks up both workbooks, names source and
 * target and reveals the start button. Command1_Click closes the form, looks both workbooks up
 * again and runs the copy. Nothing found by the first click is stored, so the two steps share no
 * workbook pointers.
 */
#include "workbook/setup/ui/form9910.h"

#include "app/core/attach.h"
#include "app/core/hooks.h"
#include "platform/sheet/model.h"
#include "platform/ui/core/dialogs.h"
#include "platform/ui/core/errortrap.h"
#include "platform/ui/twips.h"
#include "workbook/setup/copyolder.h"
#include "workbook/setup/hooks.h"

#include <QEvent>
#include <QFrame>
#include <QLabel>
#include <QPushButton>

namespace setupui {

Form9910::Form9910() : ui::Form(QStringLiteral("Form9910")) {
    setCaption(QStringLiteral("Form9910"));
    setTwipsSize(10200, 6600);
    setFixedSize(size());
    auto label = [&](const char* name, const QString& text, double t, double h = 480) {
        auto* x = new QLabel(text, this);
        x->setObjectName(QString::fromLatin1(name));
        x->setWordWrap(true);
        ui::placeTwips(x, 360, t, 9480, h);
        return x;
    };
    // Each line starts hidden, as do the labels and the button below, until Label7_Click has found
    // both workbooks.
    auto line = [&](double t) {
        auto* l = new QFrame(this);
        l->setFrameShape(QFrame::HLine);
        ui::placeTwips(l, 360, t, 9480, 30);
        l->hide();
        return l;
    };
    Label1 = label("Label1", QStringLiteral("提示：本窗口的功能是，如果在使用当前版本的Excel数据文件之前已经在本财务系统的较早版本的Excel数据文件中录入了数据，可以使用本功能将已经录入的数据导入到当前Excel文件中。"), 240, 720);
    Label3 = label("Label3", QStringLiteral("即将导入的数据包括凭证表中的所有数据、科目设置表中的所有数据等 全部财务基础数据。"), 1020);
    Label4 = label("Label4", QStringLiteral("操作步骤："), 1500, 300);
    Label5 = label("Label5", QStringLiteral("1、确保要导入数据的excel文件已经初始化并打开，同时本软件处于打开状态。【关闭其他无关excel文件】 然后执行下一步。"), 1860);
    Label6 = label("Label6", QStringLiteral("2、再打开要导出数据的excel文件【保持两个excel文件同时打开，注意打开顺序，文件存放路径随意。不打开第二个excel文件的关联exe程序。】"), 2400);
    Label7 = label("Label7", QStringLiteral("3、点击要导入数据的文件使用其处于活动状态，选中本窗体使其处于要导入数据的excel文件之上，点击本行文字，按下方出现的提示操作。"), 2940);
    Label7->setCursor(Qt::PointingHandCursor);
    Label7->setStyleSheet(QStringLiteral("color: #0000c0;"));
    // A QLabel has no clicked signal, so the form receives the label's mouse events through
    // eventFilter.
    Label7->installEventFilter(this);
    Line1 = line(3540);
    Line2 = line(3570);
    Label8 = label("Label8", QString(), 3720, 360);
    Label9 = label("Label9", QString(), 4140, 360);
    Label10 = label("Label10", QStringLiteral("核对无误请按开始，有问题请重新执行以上步骤。"), 4560, 300);
    Line4 = line(4980);
    Line5 = line(5010);
    Command1 = new QPushButton(QStringLiteral("开始复制"), this);
    Command1->setObjectName(QStringLiteral("Command1"));
    ui::placeTwips(Command1, 3960, 5280, 2160, 495);
    for (QWidget* w : {static_cast<QWidget*>(Label8), static_cast<QWidget*>(Label9), static_cast<QWidget*>(Label10),
                       static_cast<QWidget*>(Command1)})
        w->hide();
    connect(Command1, &QPushButton::clicked, this, [this] { Command1_Click(); });
    centreOnScreen();
}

// Needs both workbooks. If either is missing it returns before touching the labels, so on a first
// attempt the start button stays hidden. A later click refreshes both names, which is how the user
// corrects a wrong pair before starting.
void Form9910::Label7_Click() {
    sheet::Workbook* current = app::attachedWorkbook();
    if (!current) return;
    sheet::Workbook* older = setup::olderWorkbook(*current);
    if (!older) return;
    Label8->setText(QStringLiteral("即将从文件;  ") + older->Name() + QStringLiteral("  中凭证表、科目表等"));
    Label9->setText(QStringLiteral("复制数据到;  ") + current->Name() + QStringLiteral("  中的凭证表、科目设置表"));
    for (QWidget* w : {static_cast<QWidget*>(Line1), static_cast<QWidget*>(Line2), static_cast<QWidget*>(Line4),
                       static_cast<QWidget*>(Line5), static_cast<QWidget*>(Label8), static_cast<QWidget*>(Label9),
                       static_cast<QWidget*>(Label10), static_cast<QWidget*>(Command1)})
        w->show();
}

void Form9910::Command1_Click() {
    // Closes the form before the copy starts. From here on the code uses local variables and no
    // member of the form.
    Unload();
    // Looked up afresh, since the user may have closed or switched files after the names were
    // shown.
    sheet::Workbook* current = app::attachedWorkbook();
    if (!current) return;
    sheet::Workbook* older = setup::olderWorkbook(*current);
    if (!older) return;
    ui::runCommand([&] {
        // The copy is the left operand and therefore runs even when no showFloatingWindow hook is
        // set. Testing the hook first would skip the copy in that case.
        if (setup::copyFromOlderWorkbook(*current, *older, ui::facadeTalk()).showFloatingWindow && setup::hooks().showFloatingWindow)
            setup::hooks().showFloatingWindow();
    });
}

void Form9910::Form_Unload(int& cancel) {
    Q_UNUSED(cancel);
    if (app::hooks().showMainWindow) app::hooks().showMainWindow();
}

bool Form9910::eventFilter(QObject* watched, QEvent* event) {
    if (watched == Label7 && event->type() == QEvent::MouseButtonRelease) {
        Label7_Click();
        // Reports the release as handled, so the label itself does not receive it.
        return true;
    }
    return ui::Form::eventFilter(watched, event);
}

} // namespace setupui
