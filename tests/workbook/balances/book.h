#pragma once
// Small account-set workbooks built in the test, in the program's spreadsheet application.

#include "platform/sheet/formula/cellvalue.h"
#include "platform/ui/core/dialogs.h"
#include "support/balancereport.h"
#include "accounting/report.h"

#include <QString>
#include <gtest/gtest.h>
#include <initializer_list>

namespace sheet {
class Block;
class Workbook;
class Worksheet;
}

namespace zt::test {

struct Account {
    Account(QString code_, QString name_, QString direction_ = QStringLiteral("借"), double openDr_ = 0,
            double openCr_ = 0, QString auxClass_ = QString(), double line1_ = 0, QString unit_ = QString(),
            double qtyDr_ = 0, double qtyCr_ = 0)
        : code(std::move(code_)), name(std::move(name_)), direction(std::move(direction_)), openDr(openDr_),
          openCr(openCr_), auxClass(std::move(auxClass_)), line1(line1_), unit(std::move(unit_)), qtyDr(qtyDr_),
          qtyCr(qtyCr_) {}
    QString code;                // written as a number when it reads as one
    QString name;
    QString direction;
    double openDr, openCr;
    QString auxClass;            // column G
    double line1;                // 归属报表项目1 (V)
    QString unit;                // column L
    double qtyDr, qtyCr;         // T, U
};

class Book {
public:
    // A workbook with the data sheets and the four balance-table templates; attached, with
    // the code structure loaded and the report period set (March 2024, item rows on).
    explicit Book(const QString& structure = QStringLiteral("422222"), int system = 0, bool templates = true);
    sheet::Workbook* wb = nullptr;
    // What the engines are asked in the tests that call them: the period and the code
    // structure of the book, item rows on.
    balances::BalanceRequest request;
    sheet::Worksheet& sheet(const QString& name);

    Book& account(const Account& a);
    Book& accounts(std::initializer_list<Account> list);
    // A chart cell written as is (text codes, formatted amounts).
    void chartCell(int row, int col, const sheet::CellValue& v);
    int lastAccountRow() const { return accountRow_ - 1; }
    Book& voucher(int y, int m, int d, const QString& code, double dr, double cr, const QString& item = QString(),
                  double qDr = 0, double qCr = 0);
    void voucherCell(int row, int col, const sheet::CellValue& v);
    int lastVoucherRow() const { return voucherRow_ - 1; }
    Book& item(const QString& code, int level, const QString& name, bool both = false);
    Book& itemOpening(const QString& account, const QString& item, double dr, double cr);
    // Sets the period of the request and of the report tab.
    void period(int year, int month);
    // The profit account of the small-enterprise system, so that no message interrupts.
    Book& profitAccount();

private:
    int accountRow_ = 3, voucherRow_ = 3, itemRow_ = 3, itemOpeningRow_ = 3;
};

// Closes every workbook, empties AppState and the balance hooks.
void resetAll();
sheet::CellValue num(double v);
sheet::CellValue txt(const QString& s);
// A cell of the table as text ("" when empty, numbers in VB's form).
QString cellText(sheet::Worksheet& ws, int row, int col);
double cellNumber(sheet::Worksheet& ws, int row, int col);
// A cell of a computed block as text (numbers in VB's form), `empty` for an empty cell.
QString blockText(const sheet::Block& rows, int row, int col, const QString& empty);

// Every balance test starts and ends with nothing open, its messages answered by script.
class BalanceTest : public ::testing::Test {
protected:
    void SetUp() override { resetAll(); }
    void TearDown() override { resetAll(); }
    ui::ScriptedAnswerer answers;
};

} // namespace zt::test
