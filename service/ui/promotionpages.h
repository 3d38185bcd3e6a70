#pragma once
// The promotion pages: Form9016 (the outside cloud-accounting service's registration and
// login links), Form9010 (its three pictures, two of them links) and Form9300 (an
// accounting firm's services; no window opens it). Their names and addresses are settings
// (service/promotion.h).

#include "platform/ui/form.h"

class QLabel;

namespace ui {
class LinkLabel;
}

namespace serviceui {

class Form9016 : public ui::Form {
    Q_OBJECT
public:
    Form9016();
    QLabel* Label1;
    ui::LinkLabel* Label2;   // 1、免费注册地址
    ui::LinkLabel* Label3;   // 2、注册后免费登录地址
    QLabel* Label4;

    void Label2_Click();
    void Label3_Click();
    // The bare window surface: both links lose their bold.
    void Form_MouseMove();

protected:
    void Form_Load() override;
    void mouseMoveEvent(QMouseEvent* e) override;
};

class Form9010 : public ui::Form {
    Q_OBJECT
public:
    Form9010();
    QLabel* Image1;          // a picture to scan with a phone; no action
    ui::LinkLabel* Image2;   // the product slides
    ui::LinkLabel* Image3;   // the registration page

    void Image2_Click();
    void Image3_Click();

protected:
    // The panel hid itself for this page: closing brings it back.
    void Form_QueryUnload(int& cancel, int unloadMode) override;
};

class Form9300 : public ui::Form {
    Q_OBJECT
public:
    Form9300();
    QList<QLabel*> texts;
    ui::LinkLabel* Label67;

    void Label67_Click();

protected:
    void Form_QueryUnload(int& cancel, int unloadMode) override;
};

} // namespace serviceui
