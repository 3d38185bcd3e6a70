#pragma once
// The copy of a workbook account set into a new database account set. One copier driven by a
// parameter record (per table: sheet, row range, stop rule, field map by position, derived
// fields; the settings and preset summaries; the closing-mark rule) builds the records,
// checks them against the schema and writes them into the new file a block of rows at a time,
// so that a large voucher table is never held whole; the file gets its name only when every
// row has passed, else nothing is left. The workbook is only read.

#include "common/accountingsystem.h"
#include "platform/db/db.h"
#include "platform/sheet/largememory.h"
#include "platform/sheet/model.h"

#include <QString>
#include <QStringList>
#include <functional>
#include <map>
#include <vector>

namespace convert {

// Where a table's rows end: the first row whose A cell is empty, or whose A, B or C is, or
// only the sheet's used rows. Dated: the first empty A too, but a dated row after it refuses
// the copy (the lines below a gap would be lost), naming the row.
enum class Stop { EmptyA, EmptyAOrBOrC, None, Dated };

// The fields a table derives beyond its copied columns.
enum class Derive {
    Voucher,       // closing mark, 年, 月, 凭证字, 凭证号码, 凭证行号
    Account,       // the F/G both-or-none rule, 排序代码, 科目全名称, 科目编码及全名称
    Item,          // 排序代码, 项目全名称, 项目代码及全名称
    ItemOpening,   // 期初余额借/贷 rounded, 排序代码 of account and item
    AccountTree,   // 排序代码, 科目全名称, 科目编码及全名称 only
    None,
};

struct ColumnCopy {
    int column;   // sheet column, A = 1
    int field;    // position in the table
};

struct TableCopy {
    QString sheet;
    QString table;
    Stop stop = Stop::EmptyA;
    std::vector<ColumnCopy> columns;
    Derive derive = Derive::Voucher;
    int lastRow = 0;               // the last sheet row read; 0: no bound
    std::vector<int> rowNumbers;   // fields that take the sheet row − 2
};

// BySystem: the workbook's system decides (本年利润 vouchers; in system 10 vouchers naming
// 限定性净资产 whose lines are all 损益类 or 权益类, at least one 损益类); ProfitOnly:
// vouchers with a 本年利润 line, and only for small enterprises.
enum class ClosingRule { None, BySystem, ProfitOnly };

struct CopyPlan {
    std::vector<TableCopy> tables;
    bool settings = true;     // 账套基础信息表: 200 records from rows 3-202
    bool summaries = true;    // the eight preset rows of 常用摘要表
    bool templates = false;   // 凭证模板表: the preset templates of a new account set of the system
    ClosingRule closing = ClosingRule::BySystem;
    // The tables the records are built for; null: the account set's.
    const std::vector<db::TableDef>* schema = nullptr;
};

// The rows of 常用摘要表 a copy into a database account set writes (plan.summaries): 序号 and
// 摘要.
const std::vector<std::pair<int, QString>>& copiedSummaries();

// The definition of a table of the plan's schema.
const db::TableDef& planTable(const CopyPlan& plan, const QString& name);

// The copy of the conversion window: 凭证表, 科目设置表, 项目核算表, 项目核算科目期初余额表,
// then the settings, the summaries and the preset voucher templates.
const CopyPlan& workbookToDatabasePlan();

// The sheets a plan reads, each read once as a block from A1 (cells keep their kind).
struct SourceSheets {
    std::map<QString, sheet::Block> blocks;
};
// The sheets of the plan from the workbook; empty when all are there, else the message
// naming the first one missing.
QString readSheets(sheet::Workbook& workbook, const CopyPlan& plan, SourceSheets* out);
QStringList sheetsOf(const CopyPlan& plan);

// The records of one table in the table's column order, with the sheet row of each.
struct TableRecords {
    QString table;
    QString sheet;
    int width = 0;
    std::vector<int> rows;
    std::vector<db::Variant, sheet::LargeAllocator<db::Variant>> values;   // rows.size() × width
    int count() const { return int(rows.size()); }
    const db::Variant& at(int record, int field) const { return values[std::size_t(record) * width + field]; }
};

// A value the database would refuse, or would take wrongly.
struct Fault {
    QString sheet;
    int row = 0;
    int column = 0;          // 0 for a derived field
    QString heading;         // the sheet's heading of the column, or the field's name
    QString what;            // 为空, 不是日期, 超过 n 个字符 …
};

struct Prepared {
    std::vector<TableRecords> tables;
    QString refusal;         // a whole-book refusal (repeated or non-numeric account codes)
    std::vector<Fault> faults;
    bool ok() const { return refusal.isEmpty() && faults.empty(); }
};

// The rows of 凭证表 read, checked and written at a time.
constexpr int kVoucherBlockRows = 4096;

// Builds and checks every record (in blocks of `blockRows` voucher lines, as the conversion
// does). `system` is the workbook's accounting system (20 and 30 are refused by the callers
// before).
struct Times;
Prepared prepareRecords(const SourceSheets& sheets, common::AccountingSystem system, const CopyPlan& plan, Times* times = nullptr,
                        int blockRows = kVoucherBlockRows);

// Where a fault is and what it is: "凭证表第 5 行 A 列（日期）：为空".
QString faultLine(const Fault& fault);

// The refusal message of a failed preparation: the first 20 faults, their count and the
// advice of the conversion window.
QString faultMessage(const Prepared& prepared);

// Called after each table is written (tests interrupt the write here).
using TableWritten = std::function<void(const QString& table)>;

// Writes prepared records into a new file all or nothing: the seven tables, then the records,
// in one transaction; the file gets its name only when complete.
void writeAccountSet(const QString& path, const Prepared& prepared, const TableWritten& written = {});

// The texts of the conversion.
QString systemRefusal();         // systems 20 and 30
QString emptyNameMessage();
QString completionMessage();
QString checkAdvice();           // Label3's text, the end of every refusal
QString existingFileMessage(const QString& path);

// Milliseconds spent reading the sheets, deriving fields, checking values and writing.
struct Times {
    qint64 read = 0, derive = 0, check = 0, write = 0;
};

// What the workbook holds that a database account set has no place for: 固定资产表's assets
// and depreciation date, 备忘录's notes, 费用分摊表's items. The paragraph the conversion's
// message adds, naming each with its count; empty when the workbook holds none of them.
QString leftBehind(sheet::Workbook& workbook);

struct Outcome {
    bool ok = false;
    QString message;                                  // the refusal or failure, when not ok
    QString leftBehind;                               // when ok: what stayed in the workbook
    std::vector<std::pair<QString, int>> counts;      // records per table, in writing order
    Times times;
};

// The whole conversion: refuses systems 20 and up, an existing file (untouched), a missing
// sheet, and any row the database would refuse; else writes `path`. The voucher lines go
// `blockRows` at a time from the sheet through the checks into the file.
Outcome convertWorkbook(sheet::Workbook& workbook, int systemCode, const QString& path, const TableWritten& written = {},
                        int blockRows = kVoucherBlockRows);

} // namespace convert
