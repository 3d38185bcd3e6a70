#pragma once
// Page 1 of the working window, 凭证录入: the date box with its calendar, the voucher number,
// the entry grid MSFlexGrid4 with its row and height buttons, and the save that turns the
// page into lines of 凭证表, new or in place of a voucher under modification.
//
// What the other parts of the database vouchers reach here:
// - the controls by their names, and the grid's columns by dbvouchers::EntryColumn;
// - the quiet period (startQuietPeriod, inQuietPeriod, Timer2_Timer): text the program puts
//   into the page while it runs is not taken as typed;
// - the two modes: enterModifyMode after loading a stored voucher into the grid (the loader
//   runs Command53_Click first), returnToNewMode; Command53_Click, Command28_Click;
// - the unsaved voucher: hasUnsavedVoucher, confirmDiscardVoucher (asked by every command that
//   overwrites the grid), markVoucherClean (after a load or a template write);
// - draft(), the page as the save reads it;
// - typing into the grid (entryeditor.cpp): the cell placement MSFlexGrid4_Click, which the
//   item picker Form8005 and the other writers into the grid run after moving the current
//   cell, the cell editor Text3 with its timers, the account list List1 and the dictionary.
// The page is built once (a flag); later visits only place the grid and start the quiet period.

#include "database/vouchers/accountlist.h"
#include "database/vouchers/closing.h"
#include "database/vouchers/entry.h"
#include "database/vouchers/entrycells.h"
#include "database/window/ui/page.h"
#include "platform/ui/textbox.h"
#include "platform/vb/vb.h"

#include <QObject>
#include <QStringList>
#include <functional>
#include <optional>
#include <vector>

class QCalendarWidget;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class QTimer;

namespace dbvouchersui {

class VoucherEntryPage : public QObject, public dbwindowui::WorkingPage {
public:
    explicit VoucherEntryPage(QWidget* tab);
    ~VoucherEntryPage() override;

    // The dispatcher's steps for page 1, on every visit: hide the cell editor, place the grid,
    // pingzhengluru (and the account dictionary, once the account list exists).
    void build() override;
    bool laidOut() const override { return false; }
    ui::FlexGrid* panelGrid() override;
    bool askUnsavedWork() override { return confirmDiscardVoucher(); }
    // Any change of the selected tab hides the calendar and empties the cell editor.
    void tabChanging(int previousPage, int newPage) override;
    // A voucher under modification that uses the account: with unsaved changes the move is
    // refused (its save would put the lines back); untouched it is read again after the move,
    // or the page emptied when it cannot be.
    QString accountLinesMoveRefusal(const QString& account) override;
    QString accountLinesMoved(const QString& from, const QString& to) override;

    QWidget* tab;
    QLabel* Label3;          // 记  账  凭  证
    QLabel* Label1;          // 日期：
    QLineEdit* Text5;        // frame of the date
    QLineEdit* Text4;        // the date, "yyyy-mm-dd"
    QLabel* Label2;          // 凭证号：
    QLineEdit* Text8;        // frame of the number
    QLineEdit* Text10;       // the word, 记
    QLineEdit* Text11;       // "-"
    QLineEdit* Text12;       // the number
    QPushButton* Command28;  // 保存并新增 / 保存修改
    QPushButton* Command48;  // 损益结转
    QPushButton* Command74;  // 模板
    ui::FlexGrid* MSFlexGrid4;
    QPushButton* Command49;  // 行高+
    QPushButton* Command50;  // 行高-
    QPushButton* Command25;  // 插 行
    QPushButton* Command26;  // 删 行
    QPushButton* Command53;  // 清 空
    QPushButton* Command27;  // 增 行
    ui::OverlayTextBox* Text3;   // the cell editor, hidden until a cell is placed
    QListWidget* List1;      // the account list, hidden until opened
    QCalendarWidget* MonthView1;
    QTimer* Timer1;          // the after-move step, 30 ms after Enter, a take or an item
    QTimer* Timer2;          // the quiet period, one shot

    // Form variables of the entry page.
    int xieru = 0;           // -1 once a key was typed into the cell editor
    int kc = 0;              // -1 while Enter in the editor takes the listed account
    dbvouchers::AccountDictionary dic;   // kemuzidian's, read by the editor's rules
    int bubaocun = 0;        // outcome of the last xzpingzheng: 0 written, -1 refused
    QString xzdaima;         // the quantity account whose unit price chukudanjia computes
    double ckdj = 0;         // its outgoing unit price
    qint64 zenghao = 0;      // the number xinpingzhenghao last put into Text12
    vb::DateValue zdriqi = 0;// the date zuidariqi last put into Text4

    // The page builder: the first call lays the page out; later calls start the quiet
    // period only.
    void pingzhengluru();
    bool built() const { return built_; }

    // Row commands and row heights.
    void Command25_Click();   // 插 行
    void Command26_Click();   // 删 行
    void Command27_Click();   // 增 行
    void Command49_Click();   // 行高+
    void Command50_Click();   // 行高-
    void Text10_Change();
    void Text11_Change();

    // The date box, its calendar and the frames.
    void Text4_LostFocus();
    void Text4_Click();
    void MonthView1_DateClick();
    void Text5_GotFocus();
    // Tab in the date box: the first line's 摘要 opened for typing.
    void enterGridByKey();
    void Text8_Click();
    // ckdj for xzdaima.
    void chukudanjia();

    // Saving and clearing.
    void Command28_Click();
    // The grid's current cell to row 1, 摘要, with the keys, as a new voucher begins.
    void toFirstSummary();
    void xzpingzheng();
    void qingkongpingzheng();
    void Command53_Click();
    // The default date into Text4, the next number for Text4's date into Text12.
    void zuidariqi();
    void xinpingzhenghao();

    // The quiet period: Timer2 (re)started; its tick ends it. Keys typed into the editor
    // while it runs are not lost: its end (or Enter, an arrow key or the editor's leaving,
    // whichever comes first) runs the change step for them.
    void startQuietPeriod();
    bool inQuietPeriod() const;
    void Timer2_Timer();

    // Typing into the grid (entryeditor.cpp). The cell placement over the grid's current
    // cell, with its proposals, the account list or the item picker.
    void MSFlexGrid4_Click();
    // The focus back from the editor outside the quiet period: on to the next shown cell,
    // when the editor stood over the current cell in its standard placement.
    void MSFlexGrid4_GotFocus();
    void MSFlexGrid4_KeyUp();
    void MSFlexGrid4_MouseDown();
    void MSFlexGrid4_Scroll();
    // The editor's events, in the order they arrive for one key.
    void Text3_KeyDown(int& keyCode, int shift);
    void Text3_KeyPress(int& keyAscii);
    void Text3_Change();
    void Text3_LostFocus();
    void Text3_GotFocus();
    void Timer1_Timer();
    // The account dictionary, the list for the editor's text, taking the selected account.
    void kemuzidian();
    void liebiaogengxin();
    void List1_DblClick();
    void List1_KeyDown(int keyCode);
    // The item picker for a category, modal.
    void showItemPicker(int category);
    // The grid's column widths, as the rules take them.
    dbvouchers::ColumnWidths columnWidths() const;

    // Modes.
    void enterModifyMode(const QString& dateText, const QString& voucherNo);
    void returnToNewMode();
    // The stored voucher the page is modifying; none in new-voucher mode.
    std::optional<dbvouchers::VoucherKey> voucherUnderModification() const;

    // The unsaved voucher: the grid holds something and changed since the last build, save,
    // clear, load or template write.
    bool hasUnsavedVoucher() const;
    // "当前凭证尚未保存，是否放弃？" when the page holds an unsaved voucher: true to go on.
    bool confirmDiscardVoucher();
    void markVoucherClean();
    // Before a window overwrites the grid or moves its date: the same question when the page
    // holds an unsaved voucher or one under modification; true to go on.
    bool confirmReplacingVoucher();
    // A voucher template into the grid: columns 1-12 of every line row emptied, the rows
    // written from row 1 (the grid sized to them above six lines), the page in new-voucher
    // state; date and number stay.
    void writeTemplateRows(const std::vector<dbvouchers::DraftRow>& rows);
    // The closing lines into the grid (Form8015): columns 1-12 emptied, the row count lines + 3,
    // per line 摘要, 科目代码, 借方金额 or 贷方金额 when not zero, the item code (column 4
    // widened to 1600 when narrower than 1500), the row number and the account's full name.
    // The page keeps `basis` for the save (until the grid is emptied or rows are put).
    void writeClosingLines(const std::vector<dbvouchers::ClosingLine>& lines, const QHash<QString, QString>& fullNames,
                           const dbvouchers::ClosingBasis& basis);

    // The page as the save reads it: date box, number box, cells of every line row.
    dbvouchers::VoucherDraft draft() const;
    // Numbers every line row in 序号, widening the column when the last number would not
    // show whole.
    void numberRows();
    // Puts draft rows into the grid from row 1 on (rows beyond them emptied), growing the
    // grid when they do not fit.
    void putRows(const std::vector<dbvouchers::DraftRow>& rows);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void openAccountList();
    // Esc: the chart page's search hint and the account list hidden.
    void hideAccountList();
    void applyEditorBox(const dbvouchers::EditorBox& box);
    dbvouchers::CellRect currentCell() const;
    dbvouchers::GridPlace gridPlace() const;
    void setEditorKeepingCaret(const QString& text);
    void wireEditor();
    void layoutHeader();
    void setUpGrid();
    // 序号 as wide as the last row's number needs.
    void fitNumberColumn();
    void clearCells();
    void hideEditor();
    // The editor's cell resized or moved under it, or no longer shown whole.
    void editorCellMoved();
    bool cellShown(const dbvouchers::CellRect& cell) const;
    // After an accepted date: the next number, except that a voucher under modification
    // keeps its number within its own month.
    void renumberForDate();
    std::vector<QStringList> gridContent() const;
    // Whether the grid, or the stored voucher under modification, has a line on the account.
    bool usesAccount(const QString& account, bool stored) const;

    bool built_ = false;
    std::vector<QStringList> clean_;
    // What the closing in the grid was computed over, while the grid holds it.
    std::optional<dbvouchers::ClosingBasis> closingBasis_;
    // The cell the editor was last placed over and whether flush with its top; the focus
    // advance follows only a standard placement over the current cell. Forgotten when the
    // editor is hidden by a scroll, a row command or a tab change.
    struct Placed {
        int row = -1, col = -1;
        bool flush = false;
        dbvouchers::CellRect cell;   // the cell's rectangle the editor was placed for
        bool shown = false;          // and whether the grid showed the cell whole then
    } placed_;
    bool changing_ = false;          // the change step runs: its own edits are no typing
    // A key was typed into the editor during the quiet period: the change step it did not
    // get is owed. Forgotten whenever the editor is placed or emptied by the program.
    bool typedInQuiet_ = false;
    // The editor's whole text stands selected as the program placed it: a click on the editor
    // then chooses its cell, as a click on the grid does, and leaves the text selected.
    bool selectedAsPlaced_ = false;
    bool clickChoosesCell();
    // Runs the owed change step now (the quiet period ended early); true when it ran.
    bool takeKeysTypedInQuiet();
    double listHeight_ = dbvouchers::kListDesignedHeight;
};

// The entry page of the loaded working window; null when it is not loaded.
VoucherEntryPage* voucherEntryPage();

// Registers pages 1 and 2 with the working window (from the program's wiring).
void registerVoucherPages();

// The confirmation text of an unsaved voucher.
inline const QString kDiscardVoucherQuestion = QStringLiteral("当前凭证尚未保存，是否放弃？");

} // namespace dbvouchersui
