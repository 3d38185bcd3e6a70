/*
 * Creates small test databases, copies workbook sheets into them, and reads or edits their tables.
 * The table layouts are derived once from the account set's own definitions, and each copy plan
 * points at the layout it fills. A copy needs a file already created with the matching layout: it
 * checks the file's kind and the sheets, has the shared copier build all records, adds its own
 * check of the codes, then writes table by table, one transaction each. A separate path reads 凭证表
 * back and lays it out in two sheets of the workbook.
 */
#include "convert/testbench.h"

#include "database/store/schema.h"
#include "sheetlayout/layout.h"
#include "sheetlayout/readers/cells.h"
#include "platform/sheet/model.h"

#include <QFileInfo>
#include <algorithm>

namespace convert {

namespace {

using db::Variant;

// createTestBench spells this name out in its INSERT, so the two must change together.
const QString kSampleTable = QStringLiteral("MyTable");
// Limits only the lines shown in a refusal; the count in its first line covers every fault of the
// sheet.
constexpr int kMaxListedFaults = 20;

db::ColumnDef longColumn(const QString& name, bool required) { return {name, db::ColumnType::Long, 0, required}; }

// Takes the leading columns by position, so `count` must not exceed the number of columns the
// account set's table has; nothing here checks it.
std::vector<db::ColumnDef> firstColumns(const QString& table, int count) {
    const std::vector<db::ColumnDef>& all = store::accountSetTable(table).columns;
    return {all.begin(), all.begin() + count};
}

// 项目核算科目期初余额表 with 排序代码 a required Long in front, where the copies number the rows.
db::TableDef itemOpenings() {
    db::TableDef t = store::accountSetTable(store::kItemOpeningTable);
    // Any 排序代码 the account set's table already has goes first, wherever it stands, so that the
    // name does not occur twice once the new one is put in front.
    std::erase_if(t.columns, [](const db::ColumnDef& c) { return c.name == QStringLiteral("排序代码"); });
    t.columns.insert(t.columns.begin(), longColumn(QStringLiteral("排序代码"), true));
    return t;
}

// Every layout starts from copies of the account set's definitions, so a change to a column there
// carries over here. The order of the list is the order in which the tables are created.
std::vector<db::TableDef> build(TestBench kind) {
    const db::ColumnDef number = longColumn(QStringLiteral("序号"), true);
    std::vector<db::TableDef> t;
    switch (kind) {
    case TestBench::Current:
        t = {store::accountSetTable(store::kVoucherTable), store::accountSetTable(store::kAccountTable),
             store::accountSetTable(store::kItemTable), itemOpenings(), store::accountSetTable(store::kSettingsTable)};
        break;
    case TestBench::Older: {
        db::TableDef vouchers{store::kVoucherTable, firstColumns(store::kVoucherTable, 21)};
        // The positions vfCode and vfName count from the account set's layout, so the sizes are
        // set before 序号 goes in front and shifts every column by one.
        vouchers.columns[store::vfCode].size = vouchers.columns[store::vfName].size = 0;
        vouchers.columns.insert(vouchers.columns.begin(), number);
        db::TableDef accounts{store::kAccountTable, firstColumns(store::kAccountTable, 29)};
        accounts.columns.insert(accounts.columns.begin(), number);
        db::TableDef items{store::kItemTable, firstColumns(store::kItemTable, 4)};
        // Positions 0 and 2 are those before 序号 is inserted; renaming after the insert would hit
        // the neighbouring columns.
        items.columns[0].name = QStringLiteral("辅助核算项目类别及明细代码");
        items.columns[2].name = QStringLiteral("辅助核算项目名称");
        items.columns.insert(items.columns.begin(), number);
        db::TableDef settings{store::kSettingsTable, firstColumns(store::kSettingsTable, 4)};
        // The first column is replaced, not shifted, and 序号2 follows it. The four columns taken
        // thus become five: 序号, 序号2, then the former second to fourth, and the sizes set below
        // belong to the former second and third.
        settings.columns[0] = number;
        settings.columns.insert(settings.columns.begin() + 1, longColumn(QStringLiteral("序号2"), true));
        settings.columns[2].size = settings.columns[3].size = 100;
        t = {vouchers, accounts, items, itemOpenings(), settings};
        break;
    }
    case TestBench::Sample:
        t = {{kSampleTable,
              {longColumn(QStringLiteral("编号"), true),
               {QStringLiteral("姓名"), db::ColumnType::Text, 8, true},
               {QStringLiteral("住址"), db::ColumnType::Text, 50, true}}}};
        break;
    }
    return t;
}

// Pairs a run of neighbouring sheet columns with a run of neighbouring fields. Sheet columns count
// from 1 and fields from 0: columnRun(2, 4, 1) gives column B to field 1, C to field 2 and D to
// field 3.
std::vector<ColumnCopy> columnRun(int firstColumn, int lastColumn, int firstField) {
    std::vector<ColumnCopy> out;
    for (int c = firstColumn; c <= lastColumn; ++c) out.push_back({c, firstField + (c - firstColumn)});
    return out;
}

// Row bounds of 科目设置表, 项目核算表, 项目核算科目期初余额表 and 账套基础信息表.
struct Bounds {
    int accounts, items, openings;
};
constexpr int kLastVoucherRow = 100000;
// A sheet row, not a record count: as number fields take the row less 2, row 118 would be numbered
// 116.
constexpr int kLastSettingsRow = 118;

// Field 0 of every table here is the 序号 or 排序代码 put in front by build, so the copied columns start
// at field 1 and field 0 takes the row number. The field positions must move with any change to
// that layout.
CopyPlan olderPlan(bool vouchersOnly) {
    CopyPlan p;
    p.settings = p.summaries = false;
    p.closing = ClosingRule::None;
    p.schema = &testBenchTables(TestBench::Older);
    p.tables.push_back({layout::kVoucherSheet, store::kVoucherTable, Stop::EmptyA, columnRun(1, 21, 1), Derive::None, kLastVoucherRow, {0}});
    // The plan for 凭证表 alone is the first entry of the full one, so both copy the vouchers alike.
    if (vouchersOnly) return p;
    const Bounds b{4000, 4000, 6000};
    p.tables.push_back({layout::kChartSheet, store::kAccountTable, Stop::EmptyA, columnRun(1, 29, 1), Derive::None, b.accounts, {0}});
    p.tables.push_back({layout::kItemSheet, store::kItemTable, Stop::EmptyA, columnRun(1, 4, 1), Derive::None, b.items, {0}});
    p.tables.push_back({layout::kItemOpeningSheet, store::kItemOpeningTable, Stop::EmptyA, columnRun(1, 9, 1), Derive::None, b.openings, {0}});
    // Two number columns lead this table, so both take the row number and sheet columns B to D go
    // to fields 2 to 4. Sheet column A is not copied.
    p.tables.push_back({layout::kSettingsSheet, store::kSettingsTable, Stop::None, columnRun(2, 4, 2), Derive::None, kLastSettingsRow, {0, 1}});
    return p;
}

// Most tables have no number column in front here, so sheet column A goes to field 0. Only the
// last two plans shift or skip: the openings have 排序代码 in front, and the settings number field 0
// from the row instead of copying column A.
CopyPlan currentPlan() {
    CopyPlan p;
    p.settings = p.summaries = false;
    p.closing = ClosingRule::ProfitOnly;
    p.schema = &testBenchTables(TestBench::Current);
    const Bounds b{10000, 18000, 8000};
    p.tables.push_back({layout::kVoucherSheet, store::kVoucherTable, Stop::EmptyA, columnRun(1, 21, 0), Derive::Voucher, kLastVoucherRow, {}});
    p.tables.push_back({layout::kChartSheet, store::kAccountTable, Stop::EmptyA, columnRun(1, 29, 0), Derive::AccountTree, b.accounts, {}});
    p.tables.push_back({layout::kItemSheet, store::kItemTable, Stop::EmptyA, columnRun(1, 4, 0), Derive::Item, b.items, {}});
    p.tables.push_back({layout::kItemOpeningSheet, store::kItemOpeningTable, Stop::EmptyA, columnRun(1, 9, 1), Derive::None, b.openings, {0}});
    p.tables.push_back({layout::kSettingsSheet, store::kSettingsTable, Stop::None, columnRun(2, 4, 1), Derive::None, kLastSettingsRow, {0}});
    return p;
}

// The notice shown before a table is copied (only when it is empty) and after it (always).
QString emptyNotice(TestBenchCopy copy, const QString& table) {
    // This copy reports the table's record count afterwards instead.
    if (copy == TestBenchCopy::Vouchers) return {};
    if (table == store::kVoucherTable || table == store::kAccountTable)
        return copy == TestBenchCopy::Older ? table + QStringLiteral("没有记录，可以添加") : QString();
    if (table == store::kItemTable) return table + QStringLiteral("没有记录，可以添加");
    // The two spaces before the text set this notice apart from the one for 项目核算表; they are part
    // of the wording.
    return table + QStringLiteral("  没有记录，可以添加");
}

QString doneNotice(TestBenchCopy copy, const QString& table) {
    if (table == store::kVoucherTable && copy != TestBenchCopy::Current) return QStringLiteral("导入凭证表数据完成");
    if (table == store::kItemTable) return QStringLiteral("导入 项目核算表数据完成");
    return {};
}

int recordCount(db::Connection& c, const QString& table) {
    return int(c.scalar(QStringLiteral("SELECT COUNT(*) FROM [%1]").arg(table)).number());
}

// The sort keys of 科目设置表 and 项目核算表 are built from the code's number form: a code
// without one is refused with its cell named.
void checkCodes(const SourceSheets& sheets, const CopyPlan& plan, Prepared& prepared) {
    // Must run before the first table is written, because the copy looks up a table's faults in
    // `prepared` just before writing it. Tables whose plan derives nothing, as in the older
    // layout, pass unchecked.
    for (const TableRecords& t : prepared.tables) {
        const auto copy = std::find_if(plan.tables.begin(), plan.tables.end(), [&](const TableCopy& c) { return c.table == t.table; });
        if (copy == plan.tables.end() || (copy->derive != Derive::AccountTree && copy->derive != Derive::Item)) continue;
        const sheet::Block& b = sheets.blocks.at(t.sheet);
        // Sheet row 2 holds the headings. Where A2 is missing, blank or not text, the fault names
        // the table's first field instead.
        const QString heading = b.rows() >= 2 && b.cols() >= 1 && b(2, 1).isText() ? b(2, 1).asText().trimmed() : QString();
        for (int row : t.rows) {
            // A row beyond the block read gives an empty code rather than an access outside the
            // block.
            const QString code = row <= b.rows() && b.cols() >= 1 ? readers::codeText(b(row, 1)).trimmed() : QString();
            if (!readers::allDigits(code))
                prepared.faults.push_back({t.sheet, row, 1, heading.isEmpty() ? planTable(plan, t.table).columns[0].name : heading,
                                           QStringLiteral("代码“%1”不是数字").arg(code)});
        }
    }
}

QString kindName(TestBench kind) { return kind == TestBench::Current ? QStringLiteral("03") : QStringLiteral("01"); }

} // namespace

const std::vector<db::TableDef>& testBenchTables(TestBench kind) {
    // Built on the first call and kept for the life of the program, which is why the plans can
    // hold plain pointers to these lists.
    static const std::vector<db::TableDef> current = build(TestBench::Current), older = build(TestBench::Older),
                                           sample = build(TestBench::Sample);
    return kind == TestBench::Current ? current : kind == TestBench::Older ? older : sample;
}

void createTestBench(const QString& path, TestBench kind) {
    const QFileInfo target(path);
    // exists() follows a link and is false when its target is gone, so a dangling link is tested
    // for on its own; it too occupies the name.
    if (target.exists() || target.isSymLink()) throw db::Error(testBenchExistingFileMessage(path));
    db::Connection::build(path, [&](db::Connection& c) {
        db::Transaction tx(c);
        c.createTables(testBenchTables(kind));
        if (kind == TestBench::Sample)
            c.execute(QStringLiteral("INSERT INTO [MyTable] VALUES (?, ?, ?)"),
                      {Variant(9801), Variant(QStringLiteral("张三")), Variant(QStringLiteral("北京市海淀区中关村大街1号"))});
        tx.commit();
    });
}

std::optional<TestBench> testBenchKindOf(const QString& path) {
    // The first kind whose tables the file satisfies wins, so the order counts if a layout is
    // added that also meets the requirements of another.
    for (TestBench kind : {TestBench::Current, TestBench::Older, TestBench::Sample}) {
        db::Requirements required;
        required.tables = testBenchTables(kind);
        if (db::Connection::check(path, required).isEmpty()) return kind;
    }
    return std::nullopt;
}

const CopyPlan& testBenchPlan(TestBenchCopy copy) {
    static const CopyPlan vouchers = olderPlan(true), older = olderPlan(false), current = currentPlan();
    return copy == TestBenchCopy::Vouchers ? vouchers : copy == TestBenchCopy::Older ? older : current;
}

TestBenchOutcome copyIntoTestBench(sheet::Workbook& workbook, int systemCode, const QString& path, TestBenchCopy copy) {
    TestBenchOutcome o;
    // The vouchers-only copy and the older copy share one layout, so both need a database 01.
    const TestBench want = copy == TestBenchCopy::Current ? TestBench::Current : TestBench::Older;
    // A file of no known kind gives an empty optional, which differs from every kind and is
    // refused here as well.
    if (path.isEmpty() || testBenchKindOf(path) != want) {
        o.message = QStringLiteral("窗口中没有打开测试数据库%1，没有导入数据。请先创建数据库%1。").arg(kindName(want));
        return o;
    }
    const CopyPlan& plan = testBenchPlan(copy);
    // All sheets are looked up before any is read, so a missing one ends the copy with no table
    // touched.
    for (const QString& name : sheetsOf(plan))
        if (!workbook.findSheet(name)) {
            o.message = QStringLiteral("工作簿中找不到工作表“%1”，没有导入数据。").arg(name);
            return o;
        }
    SourceSheets sheets;
    readSheets(workbook, plan, &sheets);
    // The records of all tables are built and checked before the first write, but faults are
    // judged table by table in the loop below.
    Prepared prepared = prepareRecords(sheets, common::workbookSystemOrSmallEnterprise(systemCode), plan);
    checkCodes(sheets, plan, prepared);
    try {
        db::Connection c(path);
        for (const TableRecords& t : prepared.tables) {
            // Set before anything can fail, so that the outcome names the table at which the copy
            // stopped.
            o.table = t.table;
            // A table that already holds records is passed over together with its faults: they
            // neither stop the copy nor get listed. Its closing notice still appears.
            if (recordCount(c, t.table) == 0) {
                if (const QString notice = emptyNotice(copy, t.table); !notice.isEmpty()) o.notices << notice;
                QStringList lines;
                int faults = 0;
                // Counting goes on after the list is full. With 25 faults, 20 lines are listed,
                // the message says 25, and a last line tells that only the first 20 are shown.
                for (const Fault& f : prepared.faults)
                    if (f.sheet == t.sheet && ++faults <= kMaxListedFaults) lines << faultLine(f);
                if (faults) {
                    o.message = QStringLiteral("%1有 %2 处数据数据库不能接受，%1没有导入任何记录：\n").arg(t.sheet).arg(faults) + lines.join(QLatin1Char('\n'));
                    if (faults > kMaxListedFaults) o.message += QStringLiteral("\n……（只列出前 %1 处）").arg(kMaxListedFaults);
                    // Tables committed in earlier rounds stay in the file; only this one and those
                    // after it are left out.
                    return o;
                }
                db::Transaction tx(c);
                {
                    // The inner braces end the appender's life before the commit. Records lie end
                    // to end in `values`, so with a width of 10 record 2 starts at index 20.
                    db::Appender add(c, t.table);
                    for (int i = 0; i < t.count(); ++i) add.add(&t.values[std::size_t(i) * t.width], std::size_t(t.width));
                }
                tx.commit();
            }
            if (copy == TestBenchCopy::Vouchers) o.notices << QString::number(recordCount(c, t.table));
            if (const QString notice = doneNotice(copy, t.table); !notice.isEmpty()) o.notices << notice;
        }
    } catch (const db::Error& e) {
        // Reached when the open, a count or a write fails. The table being written has not been
        // committed, while the ones before it remain.
        o.message = QStringLiteral("导入数据没有完成：%1").arg(e.message());
        return o;
    }
    if (copy == TestBenchCopy::Current) o.notices << QStringLiteral("全部数据导入完成");
    o.ok = true;
    return o;
}

namespace {

// Fields and records come out in the recordset's own order, so the positions can serve as those of
// a CellEdit for the same table.
TableContents readTable(db::Connection& c, const QString& table) {
    db::Recordset rs = db::Recordset::table(c, table);
    TableContents out;
    for (int f = 0; f < rs.FieldCount(); ++f) out.fields << rs.FieldName(f);
    out.records.reserve(std::size_t(rs.RecordCount()));
    for (; !rs.Eof(); rs.MoveNext()) {
        std::vector<Variant> record;
        record.reserve(std::size_t(rs.FieldCount()));
        for (int f = 0; f < rs.FieldCount(); ++f) record.push_back(rs.Field(f));
        out.records.push_back(std::move(record));
    }
    return out;
}

} // namespace

TableContents readTestBenchTable(const QString& path, const QString& table) {
    db::Connection c(path);
    return readTable(c, table);
}

void writeBackEdits(const QString& path, const QString& table, const std::vector<CellEdit>& edits,
                    const std::function<void(int done)>& afterEdit) {
    db::Connection c(path);
    db::Transaction tx(c);
    db::Recordset rs = db::Recordset::table(c, table);
    int done = 0;
    for (const CellEdit& e : edits) {
        // Positions count from 0 and the message from 1. The throw leaves before the commit, so
        // the edits already made are undone too.
        if (e.record < 0 || e.record >= rs.RecordCount() || e.field < 0 || e.field >= rs.FieldCount())
            throw db::Error(QStringLiteral("表“%1”中没有第 %2 条记录的第 %3 个字段。").arg(table).arg(e.record + 1).arg(e.field + 1));
        // Each edit walks from the first record, so edits may come in any order; the cost grows
        // with the record's position.
        rs.MoveFirst();
        for (int i = 0; i < e.record; ++i) rs.MoveNext();
        try {
            rs.SetField(e.field, e.text.isEmpty() ? Variant::null() : Variant(e.text));
            rs.Update();
        } catch (const db::Error& err) {
            throw db::Error(QStringLiteral("第 %1 条记录的“%2”不能保存为“%3”：%4")
                                .arg(e.record + 1)
                                .arg(rs.FieldName(e.field), e.text, err.message()));
        }
        // Outside the inner try, so an exception from the callback passes on unchanged instead of
        // being reported as a value that could not be saved.
        if (afterEdit) afterEdit(++done);
    }
    tx.commit();
}

namespace {

constexpr int kBlockRows = 24, kBlockCols = 14000, kTransposedCols = 21;

void putCell(sheet::Block& b, int r, int c, const Variant& v) {
    // Null, empty and zero-length text leave the cell as it is, which is empty in the fresh blocks
    // used here.
    if (v.isNull() || v.isEmpty() || (v.isString() && v.string().isEmpty())) return;
    if (v.isString()) b(r, c) = sheet::CellValue::text(v.string());
    else if (v.type() == vb::VarType::Boolean) b(r, c) = sheet::CellValue::boolean(v.boolean());
    else {
        b(r, c) = sheet::CellValue::number(v.number());
        // A date is stored as its number and marked, so the sheet can tell it from a plain number.
        if (v.type() == vb::VarType::Date) b.setDate(r, c, true);
    }
}

} // namespace

// A failure adds a notice and the test goes on, so the closing notice appears in every case; only
// the notices between tell how far it got.
QStringList getRowsTest(sheet::Workbook& workbook, const QString& path) {
    QStringList notices{path, QStringLiteral("66")};
    TableContents block;
    bool fetched = false;
    const QFileInfo file(path);
    if (path.isEmpty()) notices << QStringLiteral("没有选择文件。");
    else if (!file.isFile()) notices << QStringLiteral("文件“%1”不存在。").arg(path);
    else
        try {
            std::unique_ptr<db::Connection> c = db::Connection::openReadOnly(path);
            if (!c->tableExists(store::kVoucherTable)) throw db::Error(QStringLiteral("文件“%1”中没有数据表“凭证表”。").arg(path));
            block = readTable(*c, store::kVoucherTable);
            if (block.records.empty()) throw db::Error(QStringLiteral("文件“%1”的凭证表中没有记录。").arg(path));
            // Set last, so a missing table, an empty one or a failed read leaves both sheets
            // untouched.
            fetched = true;
        } catch (const db::Error& e) {
            notices << e.message();
        }
    const int fields = int(block.fields.size()), records = int(block.records.size());
    if (fetched) {
        if (sheet::Worksheet* ws = workbook.findSheet(QStringLiteral("15"))) {
            // The block always has the full size, so cells without data are written empty and
            // clear what an earlier run left. Record 2, field 0 goes to row 1, column 3; fields
            // and records beyond the block are dropped.
            sheet::Block out(kBlockRows, kBlockCols);
            for (int f = 0; f < std::min(fields, kBlockRows); ++f)
                for (int r = 0; r < std::min(records, kBlockCols); ++r) putCell(out, f + 1, r + 1, block.records[std::size_t(r)][std::size_t(f)]);
            ws->Cells(1, 1).Resize(kBlockRows, kBlockCols).setValues(out);
        } else {
            notices << QStringLiteral("工作簿中找不到工作表“15”。");
        }
        // The highest positions counted from 0, not the counts: 22 fields and 100 records give 21
        // and 99.
        notices << QString::number(fields - 1) << QString::number(records - 1);
        if (sheet::Worksheet* ws = workbook.findSheet(QStringLiteral("16"))) {
            sheet::Block out(records, kTransposedCols);
            // Field 0 is left out, so field position f lands in column f: field 1 in column A,
            // field 21 in column U. Only as many rows as there are records are written, so older
            // rows below them stay.
            for (int r = 0; r < records; ++r)
                for (int f = 1; f <= std::min(fields - 1, kTransposedCols); ++f) putCell(out, r + 1, f, block.records[std::size_t(r)][std::size_t(f)]);
            ws->Cells(6, 1).Resize(records, kTransposedCols).setValues(out);
        } else {
            notices << QStringLiteral("工作簿中找不到工作表“16”。");
        }
    }
    notices << QStringLiteral("ok！");
    return notices;
}

QString testBenchSystemRefusal() {
    return QStringLiteral("当前版本仅对企业制度的账套转换有效。民非、政府会计制度及村集体制度账套转换请使用后续最新版本。");
}
QString testBenchNoNameMessage() { return QStringLiteral("你必须输入一个文件名，请重新保存一次！"); }
QString testBenchCreatedMessage() { return QStringLiteral("创建账套数据库完成。"); }
QString testBenchExistingFileMessage(const QString& path) {
    return QStringLiteral("文件“%1”已经存在，没有创建测试数据库，原文件没有改动。").arg(path);
}

} // namespace convert
