#pragma once
// Form8052 "复制当前凭证到凭证模板：": stores a voucher as a new voucher template under a free
// number, with or without its amounts. Its source comes from its caller: the entry grid of
// 凭证录入 (Form8048's 当前凭证存为模板) or a stored voucher by its date text and 凭证号
// (凭证查询's 存模板), never from the modification fields of the entry page.

#include "database/vouchers/templates.h"
#include "database/vouchers/ui/hooks.h"
#include "platform/ui/form.h"

class QComboBox;
class QFrame;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;

namespace dbvouchersui {

class Form8052 : public ui::Form {
    Q_OBJECT
public:
    Form8052();

    QLabel *Label1, *Label2, *Label3, *Label4, *Label5, *Label6;
    QComboBox* Combo1;         // the free numbers 1-999
    QLineEdit* Text1;          // the frame of the name box
    QLineEdit* Text2;          // the name
    QRadioButton* Option1;     // 是
    QRadioButton* Option2;     // 否
    QPushButton* Command1;     // 保存到凭证模板 / 确 定
    QFrame* Line1;

    // The source this opening took from showSaveAsTemplate.
    TemplateRequest request;
    void Command1_Click();

protected:
    void Form_Load() override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    std::vector<dbvouchers::TemplateLine> sourceLines() const;
};

// Shows Form8052 modally for the source.
void showSaveAsTemplate(const TemplateRequest& request);

} // namespace dbvouchersui
