#pragma once
// Form8110, the voucher viewer of the database format: one stored voucher laid out like a
// printed voucher, with its totals and a warning when they differ, and 凭证修改, which hands it
// to page 1 for modification. It shows AppState's viewer request; a new request while it is
// open is loaded in its place.

#include "database/vouchers/query.h"
#include "platform/ui/form.h"

#include <QLabel>
#include <QPushButton>

namespace ui {
class FlexGrid;
}

namespace dbvouchersui {

class Form8110 : public ::ui::Form {
public:
    Form8110();

    QPushButton* Command1;   // 关  闭
    QLabel* Label5;          // the balance warning
    QLabel* Label1;          // 记 账 凭 证
    QPushButton* Command3;   // 凭证修改
    QLabel* Label3;          // 核算单位
    QLabel* Label2;          // the date
    QLabel* Label4;          // 凭证号
    ::ui::FlexGrid* MSFlexGrid1;

    void Command1_Click() { Unload(); }
    void Command3_Click();
    // The normal or the maximised layout of the grid on a screen of that size in twips.
    void applyLayout(bool maximised, double screenWidth, double screenHeight);
    void Form_Resize();
    // What was shown; false when the request could not be read (the message has been given).
    bool loaded() const { return loaded_; }
    const vouchers::ViewerContent& content() const { return content_; }

protected:
    void Form_Load() override;
    void resizeEvent(QResizeEvent* e) override;
    void changeEvent(QEvent* e) override;

private:
    bool loaded_ = false;
    vouchers::ViewerContent content_;
};

// Shows the viewer on AppState's viewer request (g_viewVoucherYear, …Month, …No, …Date).
void showVoucherView();

} // namespace dbvouchersui
