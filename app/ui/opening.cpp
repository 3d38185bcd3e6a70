#include "app/ui/opening.h"

#include "app/core/accountsets.h"
#include "app/core/appstate.h"
#include "app/core/attach.h"
#include "app/core/codestructure.h"
#include "app/core/hooks.h"
#include "app/ui/form9000.h"
#include "app/ui/form9001.h"
#include "app/ui/form9002.h"
#include "app/ui/form9006.h"
#include "platform/sheet/model.h"
#include "platform/sheetwindow/saving.h"
#include "platform/ui/core/errortrap.h"
#include "platform/ui/dialogs.h"
#include "platform/ui/form9800.h"
#include "sheetlayout/layout.h"

#include <QApplication>
#include <QCoreApplication>
#include <QDialog>
#include <QDir>
#include <QTimer>
#include <QFileInfo>
#include <optional>

namespace app {

namespace {

// The set's windows are still to close: a box or a modal window was open when it went.
bool g_setWindowsLeft = false;

bool keptWithoutSet(const ui::Form* f) {
    return dynamic_cast<const Form9000*>(f) || dynamic_cast<const Form9001*>(f) || dynamic_cast<const Form9002*>(f);
}

// Once the last set is closed the program is as at its start: the start window alone. The
// windows opened for the set (the new-set page kept open, conversion, import, audit, the
// options) would work on a closed workbook. A command whose box or modal window is open
// still runs: its windows go once that has closed.
void closeWindowsOfTheSet() {
    if (QApplication::activeModalWidget() || ui::anyModalRunning()) {
        g_setWindowsLeft = true;
        return;
    }
    g_setWindowsLeft = false;
    ui::unloadAllBut(keptWithoutSet);
    for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* d = qobject_cast<QDialog*>(w); d && !d->parentWidget() && d->isVisible()) d->close();
    // closing them brings back the panel or its button they made way for
    if (state().link.g_workbook) return;
    if (ui::isLoaded<Form9001>()) ui::form<Form9001>().Hide();
    if (ui::isLoaded<Form9000>()) ui::form<Form9000>().Hide();
    Form9002& start = ui::form<Form9002>();
    if (!start.isVisible()) start.Show();
}

void startFollowing() {
    static QTimer* timer = nullptr;
    if (timer) return;
    timer = new QTimer(QCoreApplication::instance());
    timer->setInterval(300);
    QObject::connect(timer, &QTimer::timeout, [] {
        if (g_setWindowsLeft) {
            if (state().link.g_workbook) g_setWindowsLeft = false;   // a set opened again meanwhile
            else closeWindowsOfTheSet();
        }
        followAccountSet();
    });
    timer->start();
}

} // namespace

FollowResult followAccountSet() {
    auto& link = state().link;
    sheet::Application& application = spreadsheetApplication();
    if (!link.g_workbook || isOpen(application, link.g_workbook)) return FollowResult::Unchanged;
    // The pointer is stale: the workbook left the application.
    link.g_workbook = nullptr;
    link.g_activeSheet = nullptr;
    if (sheet::Workbook* other = findAccountSetWorkbook(application)) {
        attachWorkbook(other);
        ui::tryStep([other] { LoadCodeStructure(*other); });
        if (ui::isLoaded<Form9000>()) ui::form<Form9000>().setCaption(mainCaption(other));
        return FollowResult::Reattached;
    }
    if (ui::isLoaded<Form9001>()) ui::form<Form9001>().Hide();
    if (ui::isLoaded<Form9000>()) {
        Form9000& panel = ui::form<Form9000>();
        panel.Hide();
        panel.setCaption(defaultMainCaption());
    }
    Form9002& start = ui::form<Form9002>();
    start.Form_Load();   // the list again: the closed file may be new
    start.Show();
    closeWindowsOfTheSet();
    return FollowResult::StartWindow;
}

void showMainPanel() {
    startFollowing();
    auto& link = state().link;
    if (link.g_workbook && hooks().showWorkbookWindow) hooks().showWorkbookWindow(link.g_workbook);
    Form9000& panel = ui::form<Form9000>();
    // the panel may have loaded before the set was opened: its caption is the set's (marked when
    // the set can only be viewed)
    if (link.g_workbook) panel.setCaption(mainCaption(link.g_workbook));
    panel.setWindowState(panel.windowState() & ~Qt::WindowMinimized);
    // Vouchers are typed into the sheet: it takes the keyboard, the panel stays on top of it
    // without taking it (a window manager gives a newly shown window the focus otherwise).
    const bool toSheet = link.g_workbook && hooks().bringSpreadsheetToFront;
    panel.setAttribute(Qt::WA_ShowWithoutActivating, toSheet);
    panel.Show();
    panel.setAttribute(Qt::WA_ShowWithoutActivating, false);
    // a set always has its floating button, as at start-up: the way back to a panel minimised
    // or hidden later
    if (link.g_workbook) {
        Form9001& button = ui::form<Form9001>();
        if (!button.isVisible()) {
            button.placeFromSettings();
            button.setAttribute(Qt::WA_ShowWithoutActivating, true);
            button.Show();
            button.setAttribute(Qt::WA_ShowWithoutActivating, false);
        }
    }
    if (toSheet) hooks().bringSpreadsheetToFront();
}

OpeningOutcome openWorkbookAccountSet(const QString& path, OpeningKind kind) {
    QString problem;
    // a large set takes seconds to read and to show: the steps are on screen meanwhile
    std::optional<ProgressSteps> progress;
    if (sheetwindow::showsProgress(path))
        progress.emplace(QStringLiteral("  正在打开账套......"), QStringLiteral("  正在读入账套文件“%1”...").arg(QFileInfo(path).fileName()));
    // locked for this window; another window of the program that has it open is asked about
    sheet::Workbook* wb = openWorkbookFile(path, &problem, [&path](sheet::Application& a) { return sheetwindow::openForEditing(a, path); });
    if (progress && wb) progress->step(QStringLiteral("  正在检查账套..."), 0.8);
    // every message and window after this comes without it
    auto done = [&] { progress.reset(); };
    if (!wb && problem.isEmpty()) {
        done();
        ui::form<Form9002>().Show();
        return OpeningOutcome::NotOpened;
    }
    if (!wb) {
        done();
        ui::MsgBox(QStringLiteral("文件未能正确打开，请检查文件后再试。\n文件：%1\n原因：%2")
                       .arg(QFileInfo(path).fileName(), problem),
                   ui::vbOKOnly | ui::vbSystemModal);
        ui::form<Form9002>().Show();
        return OpeningOutcome::NotOpened;
    }
    if (!isAccountSetWorkbook(wb)) {
        done();
        // Attaching to a workbook without vouchers would make every command fail.
        const QString name = wb->Name();
        if (wb->Saved()) ui::tryStep([&] { wb->Close(false); });
        ui::MsgBox(QStringLiteral("文件“%1”中没有工作表“凭证表”，不是本软件的账套文件，请选择其他账套文件。").arg(name),
                   ui::vbOKOnly | ui::vbSystemModal);
        ui::form<Form9002>().Show();
        return OpeningOutcome::NotAccountSet;
    }

    // A new set is read like any other: its template names its accounting system, and the
    // checks that go by the system without attaching (template sheets, file slimming) must
    // not take it for the system of an earlier set.
    recordOpenedWorkbook(wb);
    // a hidden 凭证表 keeps the set on 首页 as macros that did not run would: it is told as it is
    const sheet::Worksheet* vouchers = wb->findSheet(layout::kVoucherSheet);
    if (const QString hidden = vouchers ? layout::hiddenSheetText(*vouchers) : QString(); !hidden.isEmpty()) {
        done();
        ui::MsgBox(hidden, ui::vbOKOnly | ui::vbSystemModal);
        if (hooks().showWorkbookWindow) hooks().showWorkbookWindow(wb);
        return OpeningOutcome::VoucherSheetHidden;
    }
    sheet::Application& application = spreadsheetApplication();
    const MacroCheck macros = checkWorkbookMacros(application, state().link.g_activeSheet);
    if (progress && macros == MacroCheck::Healthy) progress->step(QStringLiteral("  正在打开主界面..."), 0.9);
    else done();
    switch (macros) {
    case MacroCheck::CodeMissing:
        if (kind == OpeningKind::StartWindow) {
            ui::MsgBox(QStringLiteral("提示，发现当前excel文件中的宏代码已经被破坏，无法正常运行。需要立即重新升级excel数据文件到最新的版本以恢复正常使用。")
                           + QStringLiteral("请点击后续自动打开的窗口中的升级方案一，完成数据表升级过程，完成后请使用升级后的数据文件。"),
                       ui::vbOKOnly | ui::vbSystemModal);
            runHook(ui::facadeTalk(), hooks().showUpgradeWindow, QStringLiteral("Excel数据文件升级"));
        } else {
            ui::MsgBox(QStringLiteral("提示，发现当前excel文件中的宏代码已经被破坏，无法正常运行宏。建议卸载或关闭360、电脑管家等杀毒软件后重新执行新建账套过程。"),
                       ui::vbOKOnly | ui::vbSystemModal);
        }
        return OpeningOutcome::CodeMissing;
    case MacroCheck::NotRun:
        if (isWpsSpreadsheet(application)) {
            ui::MsgBox(QStringLiteral("  提示：发现当前电脑wps程序尚未安装过vba模块，需要先安装vba模块才能正常运行excel账套文件中的宏程序，请点击确定关闭本提示，请按接下来的窗口中的操作步骤安装vba模块。"),
                       ui::vbOKOnly | ui::vbSystemModal);
            ui::form<Form9006>().Show();
        } else {
            ui::MsgBox(QStringLiteral("  提示：发现当前excel账套文件可能尚未启用宏，请按提示启用宏。"), ui::vbOKOnly | ui::vbSystemModal);
        }
        if (hooks().showWorkbookWindow) hooks().showWorkbookWindow(wb);
        return OpeningOutcome::MacrosNotRun;
    case MacroCheck::Healthy:
        break;
    }
    showMainPanel();
    done();
    return OpeningOutcome::Opened;
}

bool askToSaveOpenWorkbooks() {
    sheet::Application& application = spreadsheetApplication();
    for (int i = 1; i <= application.WorkbooksCount(); ++i) {
        sheet::Workbook* wb = application.Workbooks(i);
        if (wb->Saved()) continue;
        const int answer = ui::MsgBox(
            QStringLiteral("工作簿“%1”已经修改，是否保存？\n选择“是”保存，“否”不保存，“取消”返回不退出。").arg(wb->Name()),
            ui::vbYesNoCancel | ui::vbQuestion);
        if (answer == ui::vbCancel) return false;
        if (answer != ui::vbYes) continue;
        // read-only, or saved over by another window since: the questions of the sheet window
        const sheetwindow::SaveResult r = sheetwindow::saveWorkbook(*wb);
        if (r.outcome == sheetwindow::SaveResult::Cancelled) return false;
        if (r.outcome == sheetwindow::SaveResult::Failed) {
            ui::MsgBox(QStringLiteral("工作簿“%1”保存失败，程序不退出，原文件保持不变。\n原因：%2").arg(wb->Name(), r.error),
                       ui::vbOKOnly | ui::vbExclamation);
            return false;
        }
    }
    return true;
}

} // namespace app
