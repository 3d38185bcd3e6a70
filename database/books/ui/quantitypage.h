#pragma once
// Page 18 of the working window, 明细账数量外币: the quantity-amount ledger of an account kept
// in quantities, chosen in Form8045 (opened by the account caption Label43), over the ledger
// years of Label42, with its find.

#include "database/books/ledger.h"
#include "database/window/ui/page.h"

#include <QObject>

class QLineEdit;
class QPushButton;

namespace ui {
class FlexGrid;
}

namespace dbwindowui {
class EventLabel;
}

namespace dbbooksui {

class QuantityLedgerPage : public QObject, public dbwindowui::WorkingPage {
public:
    explicit QuantityLedgerPage(QWidget* tab);
    ~QuantityLedgerPage() override;

    void build() override { sljemingxizhangbq(); }
    bool laidOut() const override { return laidOut_; }
    ui::FlexGrid* panelGrid() override;
    QWidget* focusTarget() override;
    QLabel* yearLabel() override;
    QString accountCaption() const override;
    void rebuildLedger(const dbwindow::LedgerRequest& request) override;
    ui::FlexGrid* hintGrid() override;

    QWidget* tab;
    ui::FlexGrid* MSFlexGrid18;
    dbwindowui::EventLabel* Label42;   // 年度：
    dbwindowui::EventLabel* Label43;   // 点击选择会计科目 / 科目名称：
    dbwindowui::EventLabel* Label46;   // 数量单位：
    QPushButton* Command101;           // 说明
    QPushButton* Command100;           // 暂不用
    QPushButton* Command99;            // 查找
    QLineEdit* Text22;                 // frame of the find text
    QLineEdit* Text21;                 // the find text

    void sljemingxizhangbq();
    // The ledger of the account; an empty or non-digit code builds nothing.
    void BuildDbQuantityLedger(const QString& code);
    void Label43_Click();
    void Label42_Click();
    void Command101_Click();
    void Command99_Click();
    const std::vector<dbbooks::QuantityRow>& rows() const { return rows_; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    bool laidOut_ = false;
    std::vector<dbbooks::QuantityRow> rows_;
};

// The quantity page of the loaded working window; null when it is not there.
QuantityLedgerPage* quantityLedgerPage();

inline const QString kQuantityHelp =
    QStringLiteral("请点击表格左上的科目名称位置选择会计科目。\r\n点击表格正上的日期位置选择年度和期间，可以跨年选择。");

} // namespace dbbooksui
