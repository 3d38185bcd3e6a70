#pragma once
// Form9110, the voucher viewer: one voucher of 凭证表 laid out like a printed voucher, with
// its totals, a warning when they differ, its attachment picture and a jump to its row.
// It shows the request in AppState::viewer; a new request closes and reopens it.

#include "platform/ui/flexgrid.h"
#include "platform/ui/form.h"

#include <QLabel>
#include <QPushButton>

namespace vouchers::ui {

class Form9110 : public ::ui::Form {
    Q_OBJECT
public:
    Form9110();

    QLabel* Label1;
    QPushButton* Command1;
    QPushButton* Command2;
    QPushButton* Command3;
    QLabel* Label5;
    QLabel* Label3;
    QLabel* Label2;
    QLabel* Label4;
    ::ui::FlexGrid* MSFlexGrid1;

    void Command1_Click() { Unload(); }
    void Command2_Click();
    void Command3_Click();
    // The normal or maximised layout of the grid for a screen `screenWidth` twips wide.
    void Form_Resize();
    void applyLayout(bool maximised, double screenWidth, double screenHeight);
    // False when the request could not be shown (the message has been given).
    bool loaded() const { return loaded_; }

protected:
    void Form_Load() override;
    void resizeEvent(QResizeEvent* e) override;
    void changeEvent(QEvent* e) override;

private:
    bool loaded_ = false;
};

// The hook of the viewer request: closes an open viewer and opens it on the request.
void showVoucherViewer();

} // namespace vouchers::ui
