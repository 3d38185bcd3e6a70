#pragma once
// 软件帮助有关: the help downloads page of the start window (the manual, the office-suite
// installer, the WPS macro-module hint, the control download page).

#include "service/ui/linkpage.h"

namespace serviceui {

class Form9005 : public LinkPage {
    Q_OBJECT
public:
    Form9005();
    ui::LinkLabel* Label3;
    ui::LinkLabel* Label1;
    ui::LinkLabel* Label4;
    ui::LinkLabel* Label5;

    void Label3_Click();
    void Label1_Click();
    void Label4_Click();
    void Label5_Click();
};

} // namespace serviceui
