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
    void Form_Click();
    // Places the button from C101/C102 of the attached workbook (fallback: right edge, 3000).
    void placeFromSettings();

protected:
    void Form_Load() override;
    void paintEvent(QPaintEvent* e) override;
    void mousePressEvent(QMouseEvent* e) override;
    void mouseMoveEvent(QMouseEvent* e) override;
    void mouseReleaseEvent(QMouseEvent* e) override;

private:
    QPoint grab_;
    bool dragged_ = false;
};
