/*
 * Shows the progress notice of the bulk ledger export and connects it to the exporter through
 * three callbacks. installExportNotice() fills the shared hook object; the exporter then shows the
 * form, updates its two blue lines and hides it, without knowing the form class. Each hook runs
 * the event loop briefly, because the export keeps the thread busy and the notice would otherwise
 * not be drawn.
 */
#include "workbook/ledgers/ui/handlers.h"
#include "workbook/ledgers/ui/form9061.h"

#include "platform/ui/twips.h"
#include "workbook/ledgers/export.h"

#include <QCoreApplication>
#include <QLabel>

namespace ledgersui {

namespace {

QLabel* line(QWidget* parent, const QString& name, const QString& text, double top, double height) {
    auto* l = new QLabel(text, parent);
    l->setObjectName(name);
    l->setWordWrap(true);
    ui::placeTwips(l, 240, top, 7800, height);
    return l;
}

} // namespace

Form9061::Form9061() : ui::Form(QStringLiteral("Form9061")) {
    setCaption(QStringLiteral("一键导出全部明细账"));
    setTwipsSize(8300, 5200);
    Label1 = line(this, QStringLiteral("Label1"), QStringLiteral("1、一键导出全部明细账过程正在进行，请勿关闭本窗体........"), 180, 300);
    Label2 = line(this, QStringLiteral("Label2"), QStringLiteral("2、导出过程已自动隐藏正在操作的excel对象窗口，请耐心等待。"), 540, 300);
    Label3 = line(this, QStringLiteral("Label3"),
                  QStringLiteral("3、请勿在等待过程操作其他任何Excel文件，文件夹中新增的保存导出数据的excel文件尚未写入完成，请勿尝试打开。"), 900, 540);
    Label4 = line(this, QStringLiteral("Label4"),
                  QStringLiteral("4、导出操作用时约20-60秒钟左右，导出完成后会重新显示之前隐藏的excel账套文件和新生成的打开状态的导出明细账。"), 1500, 540);
    Label5 = line(this, QStringLiteral("Label5"),
                  QStringLiteral("5、新生成的导出明细账和原账套文件保存在同一文件夹，文件名称一般为“03打印用明细账+当前日期和当前时间”。"), 2100, 540);
    Label7 = line(this, QStringLiteral("Label7"),
                  QStringLiteral("6、如果需要设置导出明细账的起止年度，可以在开始导出前在小灵雀软件账簿标签下的右侧点击对应文字设置。"), 2700, 540);
    Label8 = line(this, QStringLiteral("Label8"),
                  QStringLiteral("7、导出完成后，本窗体会自动关闭，excel账套文件和导出到的新明细账文件会自动显示。"), 3300, 540);
    Label6 = line(this, QStringLiteral("Label6"), QString(), 4020, 300);
    Label9 = line(this, QStringLiteral("Label9"), QString(), 4440, 300);
    // 0xFF0000 is blue here, not red: Visual Basic colours carry blue in the high byte.
    for (QLabel* l : {Label6, Label9}) {
        QPalette p = l->palette();
        p.setColor(QPalette::WindowText, ui::vbColor(0xFF0000));
        l->setPalette(p);
    }
}

// The hooks capture nothing and fetch the form on each call, so none of them holds a pointer to a
// form that has been unloaded.
void installExportNotice() {
    ledgersui::ExportNotice& n = ledgersui::exportNotice();
    n.show = [] {
        Form9061& f = ui::form<Form9061>();
        f.Show(ui::vbModeless);
        // Painting goes through, but clicks and keys stay queued, so the user cannot start another
        // command in the middle of the export.
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    };
    n.update = [](const QString& current, const QString& progress) {
        Form9061& f = ui::form<Form9061>();
        f.Label6->setText(current);
        f.Label9->setText(progress);
        // repaint() draws at once, where setText() alone only schedules a paint for later.
        f.Label6->repaint();
        f.Label9->repaint();
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    };
    n.hide = [] {
        // form<>() also serves a form that is not loaded yet, so without this test hiding an
        // unshown notice would load one.
        if (!ui::isLoaded<Form9061>()) return;
        ui::form<Form9061>().Hide();
        ui::form<Form9061>().Unload();
        // The move and the save that follow keep the loop busy: the notice goes now.
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    };
}

} // namespace ledgersui
