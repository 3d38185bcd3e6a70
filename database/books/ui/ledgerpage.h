#pragma once
// Page 14 of the working window, 明细账三栏式: the account tree (all or used accounts) or the
// search list on the left, the column of buttons, and the three-column ledger of the chosen
// account over the ledger years, in detail or as the general ledger, on request for one
// auxiliary item picked in Form8044; a double-click on a line opens its voucher.
//
// A ledger is asked for by a request (account, item, category, leaf flag): the tree and the
// list make one from the clicked account with no item, the balance table's 明细账 and the
// year dialog hand one over, Form8044 one per pick. openLedger() is the entry point other
// pages call.

#include "database/books/ledgerdb.h"
#include "database/window/ui/page.h"

#include <QObject>

class QCheckBox;
class QLineEdit;
class QListWidget;
class QPushButton;

namespace ui {
class FlexGrid;
class TreeView;
}

namespace dbwindowui {
class EventLabel;
}

namespace dbbooksui {

// What opened a build: the tree or the list, the balance table, the year dialog, a pick in
// the item picker.
enum class LedgerSource { Tree, BalanceTable, YearDialog, Picker };

class LedgerPage : public QObject, public dbwindowui::WorkingPage {
public:
    explicit LedgerPage(QWidget* tab);
    ~LedgerPage() override;

    void build() override { slsmingxizhangbq(); }
    bool laidOut() const override;
    ui::FlexGrid* panelGrid() override;
    QWidget* focusTarget() override;
    QLabel* yearLabel() override;
    QString accountCaption() const override;
    void rebuildLedger(const dbwindow::LedgerRequest& request) override;
    ui::FlexGrid* hintGrid() override;

    QWidget* tab;
    ui::TreeView* TreeView3;
    QListWidget* List3;
    QLineEdit* Text24;   // frame of the account search
    QLineEdit* Text23;   // 科目查找
    QLineEdit* Text20;   // frame of the ledger search
    QLineEdit* Text19;   // 账页查找
    QPushButton* Command98;   // 查找
    QPushButton* Command30;   // //// all, // used
    QPushButton* Command31;   // /// narrow or widen the tree
    QPushButton* Command32;   // 收 /展
    QPushButton* Command34;   // 明细账 / 总账
    QCheckBox* Check1;        // 项 目
    dbwindowui::EventLabel* Label4;    // 科目名称：
    dbwindowui::EventLabel* Label49;   // 年度：
    ui::FlexGrid* MSFlexGrid5;

    void slsmingxizhangbq();
    void shuzhuangjiegou();
    void Text23_Change();
    void Text23_Click();
    void List3_Click();
    // A click on a tree node.
    void TreeView3_Click();
    void Command30_Click();
    void Command31_Click();
    void Command32_Click();
    void Command34_Click();
    void Command98_Click();
    void Text19_Click();
    void Label4_MouseMove();
    void Label49_Click();
    void MSFlexGrid5_DblClick();

    // Builds the ledger of a request. Tree builds clear the item and, for an auxiliary account
    // with 项 目 ticked, open Form8044, whose picks build again inside; the picker's last pick
    // stands when it closes.
    void buildLedger(const dbwindow::LedgerRequest& request, LedgerSource source);
    // A pick in Form8044: the ledger of the shown account for that item.
    void pickItem(const dbbooks::LedgerItem& item);
    // A double-clicked pick: the item the outer build takes when the picker closes.
    void setItem(const dbbooks::LedgerItem& item) { item_ = item; }
    // The item category of the account being built (what Form8044 lists).
    int auxCategory() const { return category_; }
    const dbbooks::LedgerItem& item() const { return item_; }
    const std::vector<dbbooks::LedgerRow>& rows() const { return rows_; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void layOutGrid();
    void fillTree(const std::vector<dbbooks::TreeEntry>& nodes);

    bool laidOut_ = false;
    QString code_;             // the account being built or shown
    dbbooks::LedgerItem item_;
    int category_ = 0;
    bool expanded_ = false;    // ex
    bool listShown_ = false;
    std::vector<dbbooks::LedgerRow> rows_;
};

// The ledger page of the loaded working window; null when it is not loaded or not registered.
LedgerPage* ledgerPage();

// Opens page 14 with the ledger of the request (the balance table's 明细账): the account, and
// when itemCode is set, that item of category `category`. False when the page is not there.
bool openLedger(const dbwindow::LedgerRequest& request);

// Registers pages 14 and 18 of the working window.
void registerLedgerPages();

// Hooks the program's wiring fills: the voucher viewer of another area.
struct Hooks {
    std::function<void()> showVoucherView;   // Form8110 on AppState's viewer request
};
Hooks& hooks();

inline const QString kNotFound = QStringLiteral("未找到内容");

} // namespace dbbooksui
