#include "platform/sheetwindow/workbookmanager.h"

#include "platform/sheetwindow/pagination.h"
#include "platform/sheetwindow/saving.h"
#include "platform/sheetwindow/sheetmodel.h"
#include "platform/sheetwindow/sheetprint.h"
#include "platform/sheetwindow/sheetview.h"
#include "platform/sheetwindow/sheetwindow.h"
#include "platform/sheetwindow/textwidth.h"
#include "platform/sys/paths.h"
#include "platform/ui/dialogs.h"
#include "platform/ui/window_helpers.h"

#include <QFileInfo>

namespace sheetwindow {

using namespace sheet;

namespace {
WorkbookManager* g_instance = nullptr;
}

WorkbookManager::WorkbookManager(Application* app, QObject* parent) : QObject(parent), app_(app) {
    if (!g_instance) g_instance = this;
    installPageBreakProvider(app_);
    installPrintProvider(app_);
    installTextWidthProvider(app_);
    // a picker's code goes into the sheet's window as typed there, with its undo
    app_->userInputProvider = [this](Worksheet* ws, int row, int col, const QString& text) {
        SheetWindow* w = windowFor(ws->Parent());
        if (!w) {
            ws->Cells(row, col).setValue(text);
            return true;
        }
        return w->modelFor(ws)->typeInto(row, col, text);
    };
    // a workbook a command closes takes its window at once, not at the next pass
    app_->windowCloser = [this](Workbook& wb) {
        const auto it = windows_.find(&wb);
        if (it == windows_.end()) return;
        SheetWindow* w = it->second;
        windows_.erase(it);
        w->hide();
        w->deleteLater();
    };
    connect(&timer_, &QTimer::timeout, this, &WorkbookManager::sync);
}

WorkbookManager::~WorkbookManager() {
    timer_.stop();
    app_->userInputProvider = nullptr;
    app_->windowCloser = nullptr;
    for (auto& [wb, w] : windows_) delete w;
    windows_.clear();
    if (g_instance == this) g_instance = nullptr;
}

WorkbookManager* WorkbookManager::instance() { return g_instance; }

void WorkbookManager::start(int intervalMs) { timer_.start(intervalMs); }
void WorkbookManager::stop() { timer_.stop(); }

bool WorkbookManager::isOpen(Workbook* wb) const {
    for (int i = 1; i <= app_->WorkbooksCount(); ++i)
        if (app_->Workbooks(i) == wb) return true;
    return false;
}

void WorkbookManager::sync() {
    // windows whose workbook was closed by a command go away first; their workbook is gone
    for (auto it = windows_.begin(); it != windows_.end();) {
        if (!isOpen(it->first)) {
            SheetWindow* w = it->second;
            it = windows_.erase(it);
            w->hide();
            w->deleteLater();
        } else {
            ++it;
        }
    }
    for (int i = 1; i <= app_->WorkbooksCount(); ++i) {
        Workbook* wb = app_->Workbooks(i);
        auto it = windows_.find(wb);
        // a workbook a command opens while the screen is held (an upgrade's new file) shows
        // once the command lets the screen update again, not in the middle of its run
        if (it == windows_.end()) {
            if (app_->ScreenUpdating) show(wb);
        } else {
            it->second->syncFromWorkbook();
        }
    }
}

SheetWindow* WorkbookManager::windowFor(Workbook* wb) const {
    auto it = windows_.find(wb);
    return it == windows_.end() ? nullptr : it->second;
}

SheetWindow* WorkbookManager::show(Workbook* wb) {
    if (!wb) return nullptr;
    SheetWindow* w = windowFor(wb);
    if (!w) {
        // A new window opens inside the screen's available area, a step down and right of the
        // front sheet window (centred when it is the first), and in front of the others.
        QWidget* front = nullptr;
        for (const auto& [book, other] : windows_)
            if (other->isVisible() && (!front || other->isActiveWindow())) front = other;
        w = new SheetWindow(wb, this);
        windows_[wb] = w;
        if (front) {
            w->move(front->frameGeometry().topLeft() + QPoint(30, 30));
            ui::keepOnScreen(w);
        } else {
            ui::placeCentred(w);
        }
        emit windowCreated(w);
        if (showWindows) {
            w->show();
            w->raise();
            w->activateWindow();
        }
        return w;
    }
    if (showWindows && !w->isVisible()) {
        ui::keepOnScreen(w);
        w->show();
    }
    return w;
}

bool WorkbookManager::bringToFront(Workbook* wb) {
    if (!wb) wb = app_->ActiveWorkbook();
    if (!wb || !isOpen(wb)) return false;
    SheetWindow* w = show(wb);
    w->syncFromWorkbook(true);
    if (showWindows) {
        if (w->isMinimized()) w->showNormal();
        ui::bringWindowToFront(w);
    }
    return true;
}

void WorkbookManager::showActiveCell(Workbook* wb) {
    if (!wb) wb = app_->ActiveWorkbook();
    SheetWindow* w = wb ? windowFor(wb) : nullptr;
    if (!w || !w->view()) return;
    QAbstractItemView* view = w->view();
    const QModelIndex cell = view->currentIndex();
    if (cell.isValid()) view->scrollTo(cell);
}

Workbook* WorkbookManager::openFile(const QString& path) {
    Workbook* wb = nullptr;
    try {
        wb = openForEditing(*app_, path);
    } catch (const SheetError& e) {
        ui::MsgBox(e.message(), ui::vbCritical);
        return nullptr;
    }
    if (wb) bringToFront(wb);
    return wb;
}

void WorkbookManager::openDialog() {
    const QString path = ui::GetOpenFileName(QStringLiteral("打开"), sys::programFolder(),
                                             QStringLiteral("Excel 工作簿 (*.xlsx *.xlsm)"));
    if (!path.isEmpty()) openFile(path);
}

bool WorkbookManager::closeAll() {
    for (int i = app_->WorkbooksCount(); i >= 1; --i) {
        Workbook* wb = app_->Workbooks(i);
        SheetWindow* w = show(wb);
        if (!w->queryClose()) return false;
        windows_.erase(wb);
        w->hide();
        w->deleteLater();
        app_->closeWorkbook(wb);
    }
    return true;
}

void WorkbookManager::windowClosed(SheetWindow* w) {
    Workbook* wb = w->workbook();
    windows_.erase(wb);
    w->deleteLater();
    if (isOpen(wb)) app_->closeWorkbook(wb);
}

} // namespace sheetwindow
