#pragma once
// Form8046 "请选择辅助核算项目明细（生成辅助核算利润表用）": the item picker of the income
// statement page, modal, opened by a click on its 编制单位 line. It lists the items (below
// their category entries) whose code begins with one of the auxiliary-category initials the
// 损益类 accounts use; every click on an entry restricts the page's statement to that item and
// recomputes it, 清除已选 returns to the plain statement, 确  定 closes.

#include "platform/ui/form.h"

#include <functional>

class QLabel;
class QListWidget;
class QPushButton;

namespace dbstatementsui {

class IncomeStatementPage;

// The workbook panel's item caption (Label84), wired by the program: the picker resets it
// after a refused choice while that panel is there.
std::function<void(const QString&)>& workbookItemCaptionHook();

class Form8046 : public ui::Form {
    Q_OBJECT
public:
    Form8046();

    QListWidget* List1;      // code, four blanks, full name
    QPushButton* Command1;   // 确  定
    QPushButton* Command2;   // 清除已选
    QLabel* Label1;
    QLabel* Label2;

    // Loads the picker for the page with the category initials and shows it modal.
    static void pick(IncomeStatementPage* page, const QString& initials);

    void List1_Click();
    void Command1_Click();
    void Command2_Click();

protected:
    void Form_Load() override;

private:
    IncomeStatementPage* page_ = nullptr;
    QString initials_;
};

} // namespace dbstatementsui
