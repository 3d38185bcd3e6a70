#pragma once
// Form9901: the quick guide to typing vouchers, a page of labels; closing it shows the main
// window.

#include "platform/ui/form.h"

class QLabel;

namespace setupui {

class Form9901 : public ui::Form {
    Q_OBJECT
public:
    Form9901();
    QLabel *Label7, *Label8, *Label9, *Label4, *Label13, *Label14, *Label15, *Label2, *Label3;

protected:
    void Form_Unload(int& cancel) override;
};

} // namespace setupui
