#pragma once
// The windows of the chart and item pages. One thirteen-row form serves Form8007 (会计科目增加,
// modal) and Form8008 (会计科目修改, modeless); one five-row form serves Form8032
// (项目核算科目增加) and Form8034 (项目核算会计科目修改), both modal. Each row is a label, a
// frame box that hands the focus on, and the input box; the controls keep their design names.

#include "database/chart/accounts.h"
#include "database/chart/itemopenings.h"
#include "database/chart/items.h"
#include "platform/ui/form.h"

#include <array>

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTimer;

namespace dbchartui {

class AccountForm : public ui::Form {
public:
    AccountForm(const QString& name, bool modify);

    QLabel* Label1;                       // the code structure
    std::array<QLabel*, 13> labels{};     // Label2 … Label14
    std::array<QLineEdit*, 13> frames{};  // Text1 … Text13
    QLineEdit *Text14, *Text15, *Text16, *Text17, *Text18, *Text19, *Text20, *Text21, *Text22, *Text23, *Text24,
        *Text25, *Text26;
    QComboBox *Combo1, *Combo2, *Combo3, *Combo4, *Combo5;
    QPushButton* Command5;
    QTimer* Timer1;
    // yangzheng's results.
    int yz = 0;
    QString kmleibie, fangxiang;
    QString foundFullName;               // g_foundAccountFullName

    // Looks a code up; sets yz, kmleibie, fangxiang and the found full name.
    void yangzheng(const QString& code);

    void Combo1_Click();
    void Combo2_Click();
    void Combo3_Click();
    void Combo4_Click();
    void Combo5_Click();
    void Text23_Change();
    virtual void Command5_Click() = 0;

    // The boxes as the core takes them, and back.
    dbchart::AccountFields fields() const;
    void emptyBoxes();

protected:
    void Form_Load() override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    // Leaving the code box (the add window checks the code).
    virtual void codeBoxLeft() {}
    QLineEdit* input(int row) const;          // row 1 … 13
    void enableRow(int row, bool on);
    void pick(QComboBox* list, QLineEdit* box);

    bool modify_;
    store::CodeStructureTables tables_;
    int system_ = 0;
};

class Form8007 : public AccountForm {
public:
    Form8007();
    void Text14_LostFocus();
    void Timer1_Timer();
    void Command5_Click() override;

protected:
    void Form_Load() override;
    void codeBoxLeft() override { Text14_LostFocus(); }
};

class Form8008 : public AccountForm {
public:
    Form8008();
    // Loads the account of the chart grid's current row.
    void gengxin();
    void Command5_Click() override;

protected:
    void Form_Load() override;
};

class ItemForm : public ui::Form {
public:
    ItemForm(const QString& name, bool modify);

    QLabel* Label1;
    std::array<QLabel*, 5> labels{};      // Label2 … Label6
    QLabel *Label17, *Label18;            // the asterisks
    std::array<QLineEdit*, 5> frames{};   // Text1 … Text5
    QLineEdit *Text14, *Text15, *Text16, *Text17, *Text18;
    QPushButton* Command5;
    // yangzheng's results.
    int yz = 0;
    QString xmmc, xmqmc;
    void yangzheng(const QString& code);

    virtual void Command5_Click() = 0;
    dbchart::ItemFields fields() const;
    void emptyBoxes();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    virtual void codeBoxLeft() {}
    bool modify_;
};

class Form8032 : public ItemForm {
public:
    Form8032();
    QTimer* Timer1;
    void Text14_LostFocus();
    void Command5_Click() override;

protected:
    void Form_Load() override;
    void codeBoxLeft() override { Text14_LostFocus(); }
};

class Form8034 : public ItemForm {
public:
    Form8034();
    // Loads the item of the item grid's current row.
    void gengxin();
    void Command5_Click() override;
    // Rebuilds every item's full name.
    void xmqmcgengxin();

protected:
    void Form_Load() override;
};

// 报表公式页功能使用说明：: twelve labels of help text for the report-line page, modeless.
class Form8030 : public ui::Form {
public:
    Form8030();
    std::array<QLabel*, 12> labels{};   // Label1 … Label12
};

// 辅助核算科目期初余额录入 (modeless): one row of 项目核算科目期初余额表 from an account with
// auxiliary accounting, one lowest-level item of its category and the amount on its balance
// side. Every save rebuilds the item-opening page.
class Form8042 : public ui::Form {
public:
    Form8042();

    QLabel *Label1, *Label9;
    std::array<QLabel*, 7> labels{};      // Label2 … Label8
    QLabel *Label17, *Label18, *Label19, *Label20;
    std::array<QLineEdit*, 7> frames{};   // Text1 … Text7
    QLineEdit *Text14, *Text15, *Text16, *Text17, *Text18, *Text19, *Text20;
    QComboBox *Combo1, *Combo2;
    QPushButton* Command5;

    void kmdmfz();
    void Combo1_Click();
    void Combo2_Click();
    void Command5_Click();

protected:
    void Form_Load() override;
    bool eventFilter(QObject* watched, QEvent* event) override;
};

} // namespace dbchartui
