#pragma once
// The spreadsheet program's window for one workbook: sheet tabs, formula bar, the grid,
// the file, edit and view menus, find, print and print preview. Everything it asks the user
// goes through the dialogs facade.

#include "platform/sheet/model.h"
#include "platform/sheetwindow/celllook.h"

#include <QMainWindow>
#include <map>
#include <memory>

class QLineEdit;
class QTabBar;
class QLabel;

namespace sheetwindow {

struct SaveResult;
class SheetTableModel;
class SheetView;
class WorkbookManager;

class SheetWindow : public QMainWindow {
    Q_OBJECT
public:
    SheetWindow(sheet::Workbook* wb, WorkbookManager* manager, QWidget* parent = nullptr);
    ~SheetWindow() override;

    sheet::Workbook* workbook() const { return wb_; }
    SheetView* view() const { return view_; }
    QTabBar* tabs() const { return tabs_; }
    QLineEdit* formulaBar() const { return formula_; }
    QLineEdit* nameBox() const { return nameBox_; }
    SheetTableModel* modelFor(sheet::Worksheet* ws);
    sheet::Worksheet* shownSheet() const { return shown_; }

    // Brings the window up to date with the workbook (sheets, active sheet, cells,
    // selection, title); skipped while the application's screen updating is off.
    void syncFromWorkbook(bool force = false);
    // The title: file name, with a mark when opened read-only and while there are unsaved
    // changes.
    QString expectedTitle() const;

    // Commands. Each returns false when the user cancelled or it failed (after a message).
    bool save();
    bool saveAs();
    // Asks to save a modified workbook (保存/不保存/取消); true when the window may close.
    bool queryClose();
    void find(const QString& what);
    void findDialog();
    bool printToPdf(const QString& path, bool selectionOnly = false);
    void printDialog();
    void printPreview();
    void commitFormulaBar();
    // The name box's go-to: an address (A1, A1:C5, 'sheet'!A1) or a defined name; a bad
    // reference is refused with a message.
    bool goTo(const QString& reference);
    // Tab commands.
    void renameSheet(sheet::Worksheet* ws);
    void hideSheet(sheet::Worksheet* ws);
    void unhideSheet(sheet::Worksheet* ws);
    void deleteSheet(sheet::Worksheet* ws);
    void activateSheet(sheet::Worksheet* ws);
    // 移动或复制工作表…: asks for the workbook, the place and whether to copy.
    void moveOrCopySheetDialog(sheet::Worksheet* ws);

protected:
    void closeEvent(QCloseEvent* e) override;
    void changeEvent(QEvent* e) override;

private:
    bool finishSave(const SaveResult& r);
    void buildMenus();
    void rebuildTabs();
    void showSheet(sheet::Worksheet* ws);
    void updateFormulaBar(int row, int col);
    void tabMenu(const QPoint& pos);
    std::vector<sheet::Worksheet*> visibleSheets() const;

    sheet::Workbook* wb_;
    WorkbookManager* manager_;
    LookCache looks_;
    std::map<sheet::Worksheet*, std::unique_ptr<SheetTableModel>> models_;
    SheetView* view_ = nullptr;
    QTabBar* tabs_ = nullptr;
    QLineEdit* nameBox_ = nullptr;
    QLineEdit* formula_ = nullptr;
    QLabel* status_ = nullptr;
    sheet::Worksheet* shown_ = nullptr;
    std::vector<std::pair<sheet::Worksheet*, QString>> tabState_;
    std::uint64_t seenBook_ = ~0ull;
    std::size_t seenXfs_ = 0;
    QString lastFind_;
    bool closing_ = false;
};

// Copies `ws`, or moves it, into `target` (any open workbook, its own included) before
// `before`, or at the end when that is null; merges, formats and borders come along, and a
// name the target already has gets " (2)". A move never takes its workbook's only visible
// sheet (SheetError naming it). Returns the sheet in its new place, made active.
sheet::Worksheet* moveOrCopySheet(sheet::Worksheet* ws, sheet::Workbook* target, sheet::Worksheet* before, bool copy);

} // namespace sheetwindow
