#pragma once
// 选择明细账  起止年度: the first and last year of the ledgers, chosen from the years of
// 凭证表. A change takes effect at once (program state and the year label of the ledger page);
// 确 定 rebuilds the ledger of the account the page shows.

#include "platform/ui/form.h"

class QLabel;
class QListWidget;
class QPushButton;

class Form8010 : public ui::Form {
public:
    Form8010();

    QLabel* Label1;
    QLabel* Label2;
    QListWidget* List1;   // start years
    QListWidget* List2;   // end years
    QPushButton* Command1;

    void List1_Click();
    void List2_Click();
    void Command1_Click();

protected:
    void Form_Load() override;

private:
    // A year chosen in List1 (start) or List2: the range's rule, then the year label.
    void yearClick(bool start);
    void showRange();
    // Selects the item with that text (its click rule runs); false when none has it.
    bool select(QListWidget* list, int year);
    bool filling_ = false;
};
