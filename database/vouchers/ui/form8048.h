#pragma once
// Form8048 "摘要模板、凭证模板": the template window of 凭证录入, modal, shown and unloaded by
// the page's 模板. Page 摘要模板 lists 常用摘要表 and adds, modifies and deletes summaries in
// an input area that slides in below the tabs; a double click writes the summary, its period
// variables replaced, into the current line. Page 凭证模板 lists, previews, writes and deletes
// voucher templates and opens Form8052 for the voucher in the entry grid. Loaded afresh at
// every opening.

#include "database/vouchers/templates.h"
#include "platform/ui/form.h"

#include <optional>

class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class QTabWidget;

namespace ui {
class FlexGrid;
}

namespace dbvouchersui {

class Form8048 : public ui::Form {
    Q_OBJECT
public:
    Form8048();

    QTabWidget* SSTab1;
    // 摘要模板
    QListWidget* List1;        // "000" + three blanks + 摘要; the row's pair as item data
    QPushButton* Command1;     // 增加摘要
    QPushButton* Command2;     // 修改摘要
    QPushButton* Command3;     // 删除摘要
    QPushButton* Command75;    // 说明
    QLabel* Label7;            // 双击选定
    QLabel *Label1, *Label2, *Label3, *Label4;
    QLineEdit* Text1;          // 序号
    QLineEdit* Text2;          // 摘要
    QPushButton* Command4;     // 保存增加 / 保存修改
    // 凭证模板
    QLabel* Label5;
    QListWidget* List3;
    QLabel* Label6;
    ui::FlexGrid* MSFlexGrid87;
    QPushButton* Command5;     // 使用当前模板
    QPushButton* Command6;     // 当前凭证存为模板
    QPushButton* Command7;     // 说  明
    QPushButton* Command8;     // 删除当前模板

    void zysx();
    void SSTab1_Click();
    void Command1_Click();
    void Command2_Click();
    void Command3_Click();
    void Command4_Click();
    void Command75_Click();
    void List1_DblClick();
    bool inputOpen() const { return inputOpen_; }
    const std::optional<dbvouchers::Summary>& remembered() const { return remembered_; }

    void pingzhengmuban();
    void List3_Click();
    void pingzhengmubanxieru();
    void Command6_Click();
    void Command7_Click();
    void Command8_Click();

protected:
    void Form_Load() override;

private:
    void setInputOpen(bool open);
    std::optional<dbvouchers::Summary> chosenSummary() const;
    std::optional<qint64> chosenTemplate() const;
    double tabHeight() const;
    bool inputOpen_ = false;
    bool templatesBuilt_ = false;
    std::optional<dbvouchers::Summary> remembered_;
};

// 模板 of 凭证录入: Form8048 shown modally when it is not loaded, unloaded when it is.
void toggleTemplateWindow();

} // namespace dbvouchersui
