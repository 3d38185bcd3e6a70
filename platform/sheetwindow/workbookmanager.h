#pragma once
// Which workbooks of the spreadsheet application are open in windows. Workbooks that
// commands open or create get a window of their own and stay open, unsaved where the
// command left them so, until the user saves or closes them. "Bring the spreadsheet to the
// front" raises the active workbook's window.

#include "platform/sheet/model.h"

#include <QObject>
#include <QTimer>
#include <map>

namespace sheetwindow {

class SheetWindow;

class WorkbookManager : public QObject {
    Q_OBJECT
public:
    explicit WorkbookManager(sheet::Application* app, QObject* parent = nullptr);
    ~WorkbookManager() override;

    // The program's manager (created by the program at start; nullptr before).
    static WorkbookManager* instance();

    sheet::Application* application() const { return app_; }

    // Follows the application every `intervalMs`: windows for new workbooks, windows of
    // closed ones removed, cells and selection repainted (new windows and repainting held
    // while ScreenUpdating is off).
    void start(int intervalMs = 150);
    void stop();
    // One pass of what the timer does.
    void sync();

    SheetWindow* windowFor(sheet::Workbook* wb) const;
    // Shows (creating if needed) the workbook's window.
    SheetWindow* show(sheet::Workbook* wb);
    // Raises the window of `wb`, or of the active workbook when null. False when there is none.
    bool bringToFront(sheet::Workbook* wb = nullptr);
    // Scrolls the window of `wb` (or of the active workbook) to its active cell: a link that
    // takes the user to a cell shows it, where a sheet just shown starts from its left edge.
    void showActiveCell(sheet::Workbook* wb = nullptr);

    // Opens a file into the application for editing (locked; read-only or a copy when another
    // window of the program has it) and shows it; a failure is shown as a message.
    sheet::Workbook* openFile(const QString& path);
    void openDialog();

    // Asks for every modified workbook (保存/不保存/取消); false when the user cancelled.
    bool closeAll();
    // Called by a window that the user closed: the workbook leaves the application.
    void windowClosed(SheetWindow* w);

signals:
    // A workbook got its window (others add their helpers to it).
    void windowCreated(sheetwindow::SheetWindow* window);
    // The user brought a workbook's window to the front; it is now the active workbook.
    void workbookActivated(sheet::Workbook* wb);

public:
    // Windows appear with this flag off (tests keep them hidden).
    bool showWindows = true;

private:
    bool isOpen(sheet::Workbook* wb) const;

    sheet::Application* app_;
    std::map<sheet::Workbook*, SheetWindow*> windows_;
    QTimer timer_;
};

} // namespace sheetwindow
