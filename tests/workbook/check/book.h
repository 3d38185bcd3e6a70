#pragma once
// Small account-set workbooks for the data-check tests, built in the program's spreadsheet
// application, attached, with the code structure loaded.

#include "platform/sheet/formula/cellvalue.h"
#include "platform/ui/core/dialogs.h"
#include "workbook/check/frame.h"
#include "workbook/check/runners.h"

#include <QString>
#include <QStringList>
#include <gtest/gtest.h>
#include <map>
#include <memory>
#include <set>
#include <vector>

namespace sheet {
class Workbook;
class Worksheet;
}

namespace checktest {

// A chart row; level 0 takes the level of the code's length, and a level-1 row gets the
// report lines 1 in V, X and Z unless it names its own.
struct Acc {
    QString code;
    QString name;
    double p = 0, q = 0;
    QString category = QStringLiteral("资产类");
    int level = 0;
};

class Book {
public:
    explicit Book(int system = 0, const QString& structure = QStringLiteral("422222"));
    sheet::Workbook* wb = nullptr;
    sheet::Worksheet& chart() const;
    sheet::Worksheet& vouchers() const;
    sheet::Worksheet& items() const;
    sheet::Worksheet& itemOpenings() const;

    Book& accounts(const std::vector<Acc>& rows);
    int lastRow() const { return next_ - 1; }
    // A chart cell as given (text codes, faults).
    void cell(int row, int col, const sheet::CellValue& v) const;
    void itemOpening(int row, const sheet::CellValue& account, const sheet::CellValue& item) const;
    // 凭证表 protected as the protection window does it (C24-C26); "" for no password.
    void protectVouchers(const QString& password) const;
    // The protection states a lift meets (see protectionCases()).
    struct Protection {
        const char* name;
        bool set;            // C24 filled (else the sheet is protected outside the window)
        const char* password;
        bool wrongCode;      // C25 holds the code of another password
        bool lifts() const { return set && !wrongCode; }
    };
    void protectAs(const Protection& p) const;

private:
    int next_ = 3;
};

// C24 empty, C24 with C25 empty, a valid code, a wrong code.
std::vector<Book::Protection> protectionCases();
// Rows 3-8: the openings balance and every parent matches its children.
std::vector<Acc> baseChart();

sheet::CellValue num(double v);
sheet::CellValue txt(const QString& s);
sheet::CellValue err(const QString& code);   // "#N/A"
// A code as the template writes it: digits without a leading zero as a number, else text.
sheet::CellValue code(const QString& s);
QString text(sheet::Worksheet& ws, int row, int col);   // the cell as the tool prints it
bool yellow(sheet::Worksheet& ws, int row, int col);

// Everything closed, the state fresh, the switches on.
void resetAll();
// The generated sample account set (build/bin/templates), opened, attached, with its code
// structure loaded; null when the build has not generated it.
sheet::Workbook* openSample();
// The book at `path` opened the same way.
sheet::Workbook* openBook(const QString& path);

// The request a handler builds for the attached book (workbook, system and code levels as
// attached), with the run mode given.
check::StepRequest request(bool batch = false, bool importing = false);
// A step, or a chain, run on request(); what it left is kept in the state as the handlers do.
check::StepResult step(check::StepId id, bool batch = false, bool importing = false);
check::StepResult step(const check::StepRequest& request, check::StepId id);
check::ChainResult chain(const std::vector<check::StepId>& steps, const check::Progress& progress = {});

// What the steps told the user, by kind.
class Recorder {
public:
    Recorder();
    ~Recorder();
    std::vector<check::StepMessage> all;
    QStringList texts(check::MessageKind kind) const;
    QStringList findings() const;   // prompts, information and stop messages
    int count(check::MessageKind kind) const { return int(texts(kind).size()); }
};

// Every step, in button order.
extern const std::vector<check::StepId> kAllSteps;
inline int n(check::StepId id) { return int(id); }

// Stand-in bodies for the length of a test: each logs "step N" (with "batch" in batch mode)
// and then runs what the test gave it; the real bodies come back afterwards.
class FakeSteps {
public:
    explicit FakeSteps(QStringList* log, std::set<check::StepId> present = std::set<check::StepId>(kAllSteps.begin(), kAllSteps.end()));
    ~FakeSteps();
    FakeSteps(const FakeSteps&) = delete;
    FakeSteps& operator=(const FakeSteps&) = delete;
    std::map<check::StepId, std::function<void(check::StepContext&)>> extra;

private:
    std::map<check::StepId, check::StepBody> saved_;
};

class CheckTest : public ::testing::Test {
protected:
    void SetUp() override { resetAll(); }
    void TearDown() override { resetAll(); }
    ui::ScriptedAnswerer answers;
    Recorder rec;
};

// A fresh book with a chart for each test (and for each case: fresh()).
class ChartTest : public CheckTest {
public:
    void SetUp() override;
    void TearDown() override;
    void fresh(int system = 0, const std::vector<Acc>& rows = baseChart());
    sheet::Worksheet& chart() const { return book->chart(); }
    std::unique_ptr<Book> book;
};

} // namespace checktest
