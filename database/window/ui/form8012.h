#pragma once
// 选择报表截止年度、月份: the report year and end month (a quarter on the statement pages
// that have one) of the report page selected in Form8001. The list clicks store the period at
// once; 确 定 writes the page's period label and runs its writer.

#include "platform/ui/form.h"

class QLabel;
class QListWidget;
class QPushButton;

class Form8012 : public ui::Form {
public:
    Form8012();

    QLabel* Label1;
    QListWidget* List1;   // years
    QLabel* Label2;
    QListWidget* List2;   // months "01" … "12"
    QLabel* Label3;
    QListWidget* List3;   // quarters
    QPushButton* Command1;

    void List1_Click();
    void List2_Click();
    void List3_Click();
    void Command1_Click();

protected:
    void Form_Load() override;

private:
    // Selects the item with exactly that text (its click rule runs); false when none has it.
    bool select(QListWidget* list, const QString& text);
    void fill(QListWidget* list, const QStringList& items);
    bool filling_ = false;
};
