#pragma once
// The developers' test databases: the current five tables (03), an older layout led by 序号
// columns (01) and a one-table sample, and the copies of the attached workbook into them, run
// by the shared copier with plans of their own. Test files are not account sets: they are
// opened without the account-set checks and told apart by their tables. No widgets.

#include "convert/copier.h"

#include <QStringList>
#include <optional>

namespace convert {

enum class TestBench { Current, Older, Sample };

// The tables of a test database in creation order, derived from the account set's.
const std::vector<db::TableDef>& testBenchTables(TestBench kind);

// Creates the file all or nothing (tables, and the sample's one row); refuses an existing
// name untouched. Throws db::Error with the reason.
void createTestBench(const QString& path, TestBench kind);

// Which test database a file is, by its tables; none for anything else.
std::optional<TestBench> testBenchKindOf(const QString& path);

// The three copies: 凭证表 alone into database 01; the five tables into 01; the five tables
// into 03 with the derived fields.
enum class TestBenchCopy { Vouchers, Older, Current };
const CopyPlan& testBenchPlan(TestBenchCopy copy);

struct TestBenchOutcome {
    bool ok = false;
    QString message;         // the refusal, when not ok
    QStringList notices;     // the notices shown, in order, up to a refusal
    QString table;           // the table the copy reached last (a refused one included)
};

// Copies the workbook into the test database at `path`, table by table: a table that holds
// records is skipped, each other table is one transaction. A missing sheet, a file of another
// kind or a record the database refuses ends the copy with a message; the refused table keeps
// nothing of it, and the tables after it are neither copied nor announced.
TestBenchOutcome copyIntoTestBench(sheet::Workbook& workbook, int systemCode, const QString& path, TestBenchCopy copy);

// A table of a test database as the grids show it: field names, records in stored order.
struct TableContents {
    QStringList fields;
    std::vector<std::vector<db::Variant>> records;
};
TableContents readTestBenchTable(const QString& path, const QString& table);

// A cell changed in the grid: record position, field position, the typed text (empty: Null).
struct CellEdit {
    int record = 0;
    int field = 0;
    QString text;
};
// Writes every edit in one transaction; a refused value (or a throw from `afterEdit`, called
// after each edit) rolls all back and throws db::Error naming the record and field.
void writeBackEdits(const QString& path, const QString& table, const std::vector<CellEdit>& edits,
                    const std::function<void(int done)>& afterEdit = {});

// The block read-back: 凭证表 of the file at `path`, read in one block on a read-only
// connection, into sheet "15" from A1 (fields down, records across, at most 24 × 14,000
// cells, the rest of that range emptied) and transposed into sheet "16" from A6 (a row per
// record, field positions 1-21). Returns the notices in order: the path, "66", the two upper
// bounds, the reason of each step that failed (the test goes on past it), "ok！".
QStringList getRowsTest(sheet::Workbook& workbook, const QString& path);

// The texts of the test bench.
QString testBenchSystemRefusal();
QString testBenchNoNameMessage();
QString testBenchCreatedMessage();
QString testBenchExistingFileMessage(const QString& path);

} // namespace convert
