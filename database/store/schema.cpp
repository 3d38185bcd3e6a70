/*
 * Keeps the layout of an account-set file as data and uses that one copy to create files, to check
 * them on opening and to name voucher fields. build() runs once, on first use.
 * createAccountSetTables() writes the tables and voucher indexes, while accountSetRequirements()
 * hands the same definitions to a connection to compare a file against, with addVoucherIndexes()
 * as its prepare step. Changing a column therefore changes both what new files get and what
 * existing files must match.
 */
#include "database/store/schema.h"

#include <QDebug>
#include <QFileInfo>

namespace store {
namespace {

using db::ColumnDef;
using db::ColumnType;

ColumnDef date(const char* n, bool required = false) { return {QString::fromUtf8(n), ColumnType::Date, 0, required}; }
ColumnDef text(const char* n, int size, bool required = false) { return {QString::fromUtf8(n), ColumnType::Text, size, required}; }
ColumnDef dbl(const char* n) { return {QString::fromUtf8(n), ColumnType::Double, 0, false}; }
ColumnDef lng(const char* n, bool required = false) { return {QString::fromUtf8(n), ColumnType::Long, 0, required}; }

// 凭证表 and 凭证模板表 share their layout except for positions 19 and 22.
std::vector<ColumnDef> voucherColumns(bool templates) {
    // The order must match VoucherField, whose values index this list: 年 is entry 27 and vfYear is
    // 27. A column inserted in the middle shifts the later ones away from their enumerators.
    return {date("日期", true),
            text("凭证号", 20, true),
            text("摘要", 200, true),
            text("科目代码", 100, true),
            text("科目名称", 200, true),
            dbl("本币借方"),
            dbl("本币贷方"),
            dbl("外币借方"),
            dbl("外币贷方"),
            dbl("数量借方"),
            dbl("数量贷方"),
            dbl("单价"),
            text("核算项目", 200),
            text("核算项目2", 200),
            text("核算项目3", 200),
            lng("附件张数"),
            lng("现金流量"),
            text("附件图片", 200),
            text("结账标志", 200),
            templates ? lng("模板序号") : text("备用列1", 200),
            text("格式标识", 200),
            lng("损益结转"),
            templates ? text("模板名称", 200) : text("备用列12", 200),
            text("备用列13", 200),
            text("财务主管", 200),
            text("记账人", 50),
            text("审核人", 50),
            lng("年", true),
            lng("月", true),
            text("凭证字", 50),
            lng("凭证号码"),
            lng("凭证行号")};
}

std::vector<db::TableDef> build() {
    std::vector<db::TableDef> t;
    t.push_back({kVoucherTable, voucherColumns(false)});
    // 科目级次 is entered as text here and replaced right after this push. The replacement goes
    // through t.back() and position 1, so it must directly follow this push and the column must
    // stay second.
    t.push_back({kAccountTable,
                 {text("科目编码", 40, true),      text("科目级次", 0, true),
                  text("科目名称", 200, true),     text("科目类别", 0, true),
                  text("余额方向", 0, true),       text("是否辅助核算科目", 10),
                  text("辅助核算类别", 30),        text("辅助核算类别2", 30),
                  text("外币币种", 20),            dbl("外币汇率"),
                  text("是否数量核算科目", 10),    text("计量单位", 30),
                  text("账页格式", 50),            text("是否末级科目", 10),
                  text("是否已使用", 50),          dbl("年初余额本币借方"),
                  dbl("年初余额本币贷方"),         dbl("年初余额外币借方"),
                  dbl("年初余额外币贷方"),         dbl("年初余额数量借方"),
                  dbl("年初余额数量贷方"),         lng("归属报表项目1"),
                  lng("负值重分类到的报表项目1"),  lng("归属报表项目2"),
                  lng("负值重分类到的报表项目2"),  lng("归属报表项目3"),
                  text("当前科目是否已使用", 10),  lng("归属报表项目4"),
                  text("科目说明", 30),            text("排序代码", 50, true),
                  text("科目全名称", 100),         text("科目编码及全名称", 150),
                  text("备用1", 100),              text("备用2", 150)}});
    // 科目级次 is a Long.
    t.back().columns[1] = lng("科目级次", true);
    t.push_back({kItemTable,
                 {text("项目代码", 40, true), lng("级次", true), text("项目名称", 200, true),
                  text("是否既是客户又是供应商", 0), text("排序代码", 0, true), text("项目全名称", 0),
                  text("项目代码及全名称", 0), text("备用1", 0), text("备用2", 0)}});
    // 期初余额借 and 期初余额贷 are text columns, unlike the Double opening balances of the account table.
    t.push_back({kItemOpeningTable,
                 {text("科目编码", 40, true), lng("科目级次", true), text("科目名称", 200, true),
                  text("科目类别", 0, true), text("余额方向", 0, true), text("辅助核算项目明细代码", 0, true),
                  text("辅助核算项目明细名称", 0, true), text("期初余额借", 0), text("期初余额贷", 0),
                  text("排序代码", 50, true)}});
    // 序号 is neither required nor a key, so a number can be missing or repeated; LoadSettingsRows()
    // takes the first of repeated rows and saveSignatories() skips them.
    t.push_back({kSettingsTable, {lng("序号"), text("项目", 200), text("参数", 200), text("备注", 200)}});
    t.push_back({kTemplateTable, voucherColumns(true)});
    t.push_back({kSummaryTable,
                 {lng("序号"), text("摘要", 200, true), dbl("使用次数"), text("备用列12", 200), text("备用列13", 200)}});
    return t;
}

} // namespace

// The list is const and lives until the program ends, so references into it, as accountSetTable()
// and voucherFieldName() return, stay valid.
const std::vector<db::TableDef>& accountSetTables() {
    static const std::vector<db::TableDef> tables = build();
    return tables;
}

namespace {

// Names of our own: a file with any other index is not one we wrote (see
// accountSetRequirements).
const std::vector<db::IndexDef>& voucherIndexes() {
    // The key index has the columns of kVoucherOrder in the same sequence, so sorted reads can
    // follow it, and its leading 年, 月 lets LoadAccountSetSettings() seek a year's last month.
    // Files already hold these names and column lists: after a change here, a file with the old
    // index fails the opening check.
    static const std::vector<db::IndexDef> indexes = {
        {QStringLiteral("zt_voucher_key"), kVoucherTable,
         {QStringLiteral("年"), QStringLiteral("月"), QStringLiteral("凭证字"), QStringLiteral("凭证号码"), QStringLiteral("凭证行号")}},
        {QStringLiteral("zt_voucher_code"), kVoucherTable, {QStringLiteral("科目代码")}},
    };
    return indexes;
}

} // namespace

const db::Requirements& accountSetRequirements() {
    static const db::Requirements required = [] {
        db::Requirements r;
        r.tables = accountSetTables();
        // The settings are found by their number: a row numbered by text is not ours.
        r.check = [](db::Connection& c) {
            // SQLite types each value, not just the column, so typeof looks at what is really
            // stored. NULL passes, being neither text nor blob; a null result therefore means that
            // no row matched. The cut to 20 characters keeps the message short.
            const db::Variant bad = c.scalar(QStringLiteral("SELECT substr(CAST(序号 AS TEXT), 1, 20) FROM 账套基础信息表 "
                                                            "WHERE typeof(序号) IN ('text', 'blob') LIMIT 1"));
            if (!bad.isNull())
                throw db::Error(QStringLiteral("文件“%1”的账套基础信息表中有序号“%2”，不是数字；它不是本程序的账套文件或已损坏。")
                                    .arg(QFileInfo(c.path()).fileName(), bad.isString() ? bad.string() : QString()));
        };
        // Nothing but our tables and indexes, each defined as we write it: a trigger, view or
        // index stored in the file by someone else would run or be kept up on every write of
        // ours, and a table's own rules (a default, a conflict clause, a UNIQUE) would change
        // or drop the vouchers saved into it.
        r.indexes = voucherIndexes();
        r.onlyDefined = true;
        r.prepare = [](db::Connection& c) { addVoucherIndexes(c); };
        return r;
    }();
    return required;
}

void createAccountSetTables(db::Connection& connection) {
    db::Transaction tx(connection);
    connection.createTables(accountSetTables());
    // Tables come first, since an index can only be created on a table that exists.
    for (const db::IndexDef& d : voucherIndexes()) connection.execute(db::indexStatement(d));
    tx.commit();
}

void addVoucherIndexes(db::Connection& connection) {
    // Looking first keeps the usual opening a read: only a file without them is written.
    int missing = 0;
    for (const db::IndexDef& d : voucherIndexes())
        if (connection.scalar(QStringLiteral("SELECT 1 FROM sqlite_master WHERE type='index' AND name=?"), {db::Variant(d.name)})
                .isNull())
            ++missing;
    // With both indexes present the count is 0 and no transaction is begun; with one or two
    // absent, the statements for both are run.
    if (missing == 0) return;
    try {
        db::Transaction tx(connection);
        for (const db::IndexDef& d : voucherIndexes()) connection.execute(db::indexStatement(d));
        tx.commit();
    } catch (const db::Error& e) {
        // Not rethrowing lets the opening go on: queries return the same data without the indexes,
        // only slower.
        qWarning().noquote() << QStringLiteral("凭证表的索引未能建立（%1）：%2").arg(QFileInfo(connection.path()).fileName(), e.message());
    }
}

// at() throws std::out_of_range for a value beyond 31, such as vfFieldCount. Positions 19 and 22
// give the names in 凭证表, not those in 凭证模板表.
const QString& voucherFieldName(VoucherField field) {
    return accountSetTable(kVoucherTable).columns.at(std::size_t(field)).name;
}

const db::TableDef& accountSetTable(const QString& name) {
    for (const db::TableDef& t : accountSetTables())
        if (t.name == name) return t;
    throw db::Error(QStringLiteral("没有数据表“%1”的定义。").arg(name));
}

} // namespace store
