#pragma once
// Form9038 "根据科目余额表写入科目信息及期初余额信息到科目设置表。": the chart of accounts and the
// opening balances of a blank account set taken from another program's balance table, copied
// into the account set as a sheet of its own. 刷新 takes the active sheet's name; 开始导入
// finds that sheet again and runs the import on the choices of the boxes.

#include "import/balancesheet.h"
#include "platform/ui/form.h"

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;

namespace app {
struct AppState;
}

namespace importui {

class Form9038 : public ui::Form {
    Q_OBJECT
public:
    Form9038();

    QLabel* Label1;
    QLabel* Label2;
    QLabel* Label3;
    QLabel* Label16;
    QLabel* Label4;
    QPushButton* Command1;
    QLabel* Label5;
    QLabel* Label6;
    QComboBox* Combo1;
    QLabel* Label7;
    QComboBox* Combo2;
    QLabel* Label8;
    QRadioButton* Option1;
    QLabel* Label9;
    QComboBox* Combo3;
    QLabel* Label10;
    QComboBox* Combo4;
    QLabel* Label15;
    QRadioButton* Option2;
    QLabel* Label11;
    QComboBox* Combo5;
    QLabel* Label12;
    QComboBox* Combo6;
    QLabel* Label13;
    QLineEdit* Text1;
    QLabel* Label14;
    QLineEdit* Text2;
    QPushButton* Command2;

    void Option1_Click();
    void Option2_Click();
    void Command1_Click();
    void Command2_Click();

    // The sheet 刷新 took (empty until then).
    QString sheetName() const { return sheetName_; }
    // The boxes as the import reads them.
    import::BalanceSheetBoxes boxes() const;

protected:
    void Form_Load() override;
    void Form_Unload(int& cancel) override;

private:
    QString sheetName_;
};

// 开始导入 on the attached account set: reads the state once, runs the import with
// g_importRunning -1 from the question to the end, keeps the new structure and system, and
// shows what came of it over `window` when given. Returns the result (the window's tests read it).
import::BalanceSheetResult runBalanceSheetImport(app::AppState& as, const import::BalanceSheetChoice& choice,
                                                 QWidget* window = nullptr);

void showBalanceSheetWindow();

} // namespace importui
