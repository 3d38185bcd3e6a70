#pragma once
// 新建账套步骤及说明: names, creates and seeds a new database account set.

#include "platform/ui/form.h"

class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;

class Form8028 : public ui::Form {
public:
    Form8028();
    QLabel* Label1;
    QLineEdit* Text1;
    QLineEdit* Text2;
    QLabel* Label2;
    QGroupBox* Frame2;
    QRadioButton* Option3;
    QRadioButton* Option4;
    QRadioButton* Option5;
    QRadioButton* Option6;
    QLabel* Label3;
    QLabel* Label4;
    QPushButton* Command1;

    void Command1_Click();
    // Creates the file of the name in Text2 with its empty tables.
    void xinjianac28();
    // Seeds the file xinjianac28 created for the system the start button chose.
    void daoru28();
    // The file the window creates.
    QString newFilePath() const;
    // What the window says once the set at `path` is made: where it is and where its unit
    // name is set.
    static QString newSetDoneMessage(const QString& path);

protected:
    void Form_Load() override;
    void Form_QueryUnload(int& cancel, int unloadMode) override;
    void showEvent(QShowEvent* e) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QString createdPath_;
    int system_ = 1;   // the system chosen (database coding), handed to the program state too
};
