#pragma once
// 首次使用功能导航（新手提示）: each entry tells where a common task is done and, clicked,
// takes the user there: a sheet of the account set, a tab of the panel, the options window
// or a help page. Each link minimises the page first.

#include "service/firstuse.h"
#include "service/ui/linkpage.h"

class QLabel;
class QPushButton;

namespace serviceui {

class Form9007 : public LinkPage {
    Q_OBJECT
public:
    Form9007();
    QLabel* Label1;
    ui::LinkLabel *Label2, *Label3, *Label4, *Label5, *Label6, *Label7, *Label11, *Label8, *Label9, *Label10;
    QLabel* Label13;
    QPushButton* Command1;

    void Label2_Click() { sheetLink(service::SheetLink::Vouchers); }
    void Label3_Click() { sheetLink(service::SheetLink::Chart); }
    void Label4_Click() { sheetLink(service::SheetLink::Openings); }
    void Label5_Click() { sheetLink(service::SheetLink::QuantityCurrency); }
    void Label6_Click();
    void Label7_Click();
    void Label8_Click();
    void Label9_Click();
    void Label10_Click();
    void Label11_Click();
    void Command1_Click();

protected:
    void Form_Unload(int& cancel) override;

private:
    void minimise();
    void sheetLink(service::SheetLink link);
};

} // namespace serviceui
