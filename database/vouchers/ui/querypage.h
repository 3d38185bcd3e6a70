#pragma once
// Page 2 of the working window, 凭证查询: the voucher lines of a range (本月, 本年, 全部 or a
// year) in MSFlexGrid1, every second voucher shaded, beside the year, month and voucher tree,
// with the find and the operations on the voucher of the current row (修改, 复制, 删除,
// 存模板, 打印 through a hook).
//
// loadStoredVoucher is the one loading of a stored voucher into page 1 that 修改, 复制 and
// the viewer's 凭证修改 share.

#include "database/vouchers/query.h"
#include "database/window/ui/page.h"

#include <QObject>
#include <memory>

class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QTimer;

namespace dbvouchersui {
class VoucherEntryPage;
}

namespace ui {
class FlexGrid;
class TreeView;
}

namespace dbvouchersui {

class VoucherQueryPage : public QObject, public dbwindowui::WorkingPage {
public:
    explicit VoucherQueryPage(QWidget* tab);
    ~VoucherQueryPage() override;

    // The dispatcher's build: 本月 selected, the list built, the year list filled when the
    // vouchers span more than one year.
    void build() override;
    // A built list leaves column 1 at its designed width.
    bool laidOut() const override;
    ui::FlexGrid* panelGrid() override;
    QWidget* focusTarget() override;

    QWidget* tab;
    ui::TreeView* TreeView1;
    ui::FlexGrid* MSFlexGrid1;
    QPushButton* Command12;   // 收 /展
    QGroupBox* Frame1;        // 范 围
    QRadioButton* Option1;    // 本月
    QRadioButton* Option2;    // 本年
    QRadioButton* Option3;    // 全部
    QComboBox* Combo1;        // 按年
    QLineEdit* Text9;         // frame of the find field
    QLineEdit* Text6;         // the find field
    QPushButton* Command7;    // 查找
    QPushButton* Command1;    // 筛选1
    QPushButton* Command8;    // 筛选2
    QPushButton* Command10;   // 全显
    QPushButton* Command11;   // 修改
    QPushButton* Command51;   // 打印
    QPushButton* Command55;   // 删除
    QPushButton* Command76;   // 复制
    QPushButton* Command77;   // 存模板
    // A long range is read in steps between the window's events: the first rows show at once,
    // the line above the grid says how far the reading is, and 停止 ends it there.
    QLabel* LoadLabel;
    QPushButton* LoadStop;    // 停止

    int fanwei = dbvouchers::kRangeMonth;

    // The list and the tree for the current range: a range of up to `firstStep` lines is read
    // at once, a longer one goes on reading in steps after it returns.
    void pingzhengchaxun();
    const dbvouchers::VoucherList& list() const;
    // Whether a range is still being read; the rest read at once.
    bool loading() const;
    void finishLoading();
    // The lines of the first step and the most of each later one, which also ends after a few
    // hundredths of a second.
    int firstStep = 20000;
    int laterStep = 1 << 30;

    void tabChanging(int previousPage, int newPage) override;

    void Option1_Click();
    void Option2_Click();
    void Option3_Click();
    void Combo1_Click();
    void Command10_Click();
    void Command1_Click();
    void Command8_Click();
    void Command12_Click();
    void Command7_Click();
    void TreeView1_Click();
    void Command11_Click();
    void Command76_Click();
    void Command55_Click();
    void Command77_Click();
    void Command51_Click();
    void LoadStop_Click();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void placeControls();
    void resetGrid();
    void shade(int first, int last, qint64 colour);
    // Rebuilds with the working window's drawing paused.
    void rebuildLocked();
    void chooseOption(QRadioButton* option, int range, bool focusGrid);
    // The voucher of the current row for 修改, 复制 and 存模板; false after the message.
    bool chosenVoucher(const QString& message, QString* dateText, QString* voucherNo) const;
    // Reads up to `lines` more lines into the list; true once the range is read. A failure
    // ends the reading and empties the list (db::Error).
    bool readStep(int lines);
    // The grid and the tree take the rows and nodes read since the last time.
    void showRead();
    void nextStep();
    void showProgress();

    struct Reading;
    std::unique_ptr<Reading> reading_;
    class Rows;
    std::shared_ptr<Rows> rows_;      // the list the grid reads its rows from
    QTimer* stepTimer_;
    int shownNodes_ = 0;
    // where the build left the current row and the top row, to tell whether the user moved
    int placedRow_ = 0, placedTop_ = 0;
    bool interrupted_ = false;        // reading ended by leaving the page: read again on return
};

// Loads the stored voucher into page 1 (修改 when `modify`, else 复制): page 1 selected, its
// unsaved voucher confirmed away, cleared, filled as stored. False, with page 1 untouched,
// when the voucher has no lines or the user keeps the unsaved one.
bool loadStoredVoucher(const dbvouchers::VoucherKey& key, const QString& dateText, bool modify);
// The same into the page as it stands, without asking (the page's voucher is the one read
// again): false, with the page untouched, when the voucher has no lines.
bool reloadStoredVoucher(VoucherEntryPage& page, const dbvouchers::VoucherKey& key, const QString& dateText, bool modify);

// The query page of the loaded working window; null when it is not loaded.
VoucherQueryPage* voucherQueryPage();

// The messages of the page.
inline const QString kNoVouchersInRange =
    QStringLiteral("当前账套(或选择年度）尚未录入过凭证，请先录入凭证后再使用当前功能。");
inline const QString kNoVouchersForTree = QStringLiteral("当前账套尚未录入过凭证，请先录入凭证后再使用当前功能。");

} // namespace dbvouchersui
