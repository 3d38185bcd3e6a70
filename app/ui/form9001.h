#pragma once
// The floating restore button: a small round topmost window that brings the main panel
// back or minimises it, and can be dragged anywhere. Its position is kept in the account
// set (C101/C102), written when the main panel closes.

#include "platform/ui/form.h"

#include <QPoint>

class Form9001 : public ui::Form {
    Q_OBJECT
public:
    Form9001();
    // Restores or minimises the panel; while the panel is hidden for a window that stands in
    // for it, brings that window back instead.
    void Form_Click();
    // The ledger hot keys: F10 (121), F7 (118) and M (77) on the balance-table sheet build
    // the ledger of the account picked there (K1:M1).
    void Form_KeyDown(int keyCode);
    // The VB key code of a Qt key (0 for keys the hot keys never use).
    static int vbKeyCode(int qtKey);
    // Places the button from C101/C102 of the attached workbook (fallback: right edge, 3000).
    void placeFromSettings();

protected:
    void Form_Load() override;
    void paintEvent(QPaintEvent* e) override;
    void resizeEvent(QResizeEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;
    void mousePressEvent(QMouseEvent* e) override;
    void mouseMoveEvent(QMouseEvent* e) override;
    void mouseReleaseEvent(QMouseEvent* e) override;

private:
    QPoint grab_;
    bool dragged_ = false;
};
