/*
 * Checks account-set names, creates the database file and fills a new set with its starting data.
 * Seeding turns preset texts and the constant tables below into records, field by position, and
 * adds derived sort codes and full names. All seeding goes through seedInto, which fills five
 * tables in one transaction and reports after each. createAccountSet runs table creation and
 * seeding inside a single build, while seedAccountSet and seedAccountSetTables need the tables to
 * exist already.
 */
#include "database/store/creation.h"

#include "accounting/chart.h"
#include "common/accountingsystem.h"

#include "database/store/presets.h"
#include "database/store/schema.h"
#include "platform/db/db.h"

#include <QDir>

namespace store {

// The checks run in order and the first failure decides the message, so a blank name is reported
// before its characters are examined.
QString checkAccountSetName(const QString& name) {
    if (name.trimmed().isEmpty()) return QStringLiteral("提示： 请先输入要新建的账套文件的名称。");
    static const QString forbidden = QStringLiteral("\\/:*?\"<>|");
    // Two dots are refused anywhere in the name, so a..b fails while a.b passes.
    bool bad = name.contains(QLatin1String(".."));
    for (const QChar c : name)
        if (forbidden.contains(c) || c.unicode() < 32 || c.unicode() == 127) bad = true;
    if (bad)
        return QStringLiteral("账套名称“%1”不能用作文件名：名称中不能有 \\ / : * ? \" < > | 等字符，也不能有“..”。请修改名称后再新建。")
            .arg(name);
    // A replaced or half character would give the file another name than the one typed.
    bool unreadable = false;
    // A character outside the basic plane takes two QChars. A high surrogate followed by a low one
    // is stepped over as a pair; either half alone makes the name unreadable.
    for (int i = 0; i < name.size(); ++i) {
        const QChar c = name[i];
        if (c == QChar::ReplacementCharacter) unreadable = true;
        else if (c.isHighSurrogate() && i + 1 < name.size() && name[i + 1].isLowSurrogate()) ++i;
        else if (c.isSurrogate()) unreadable = true;
    }
    if (unreadable)
        return QStringLiteral("账套名称中有无法识别的字符（不是有效的文字编码），不能用作文件名。请重新输入名称后再新建。");
    // The limit counts UTF-8 bytes, not characters, and includes the 8 bytes of the suffix,
    // leaving 247 for the name. With Chinese characters of 3 bytes each, 82 fit (246 + 8 = 254)
    // and 83 do not (249 + 8 = 257).
    if ((name + QStringLiteral(".mdb-wal")).toUtf8().size() > 255)
        return QStringLiteral("账套名称太长，不能用作文件名，请缩短后再新建。");
    return QString();
}

QString accountSetFilePath(const QString& folder, const QString& name) {
    // The name is not examined here, so checkAccountSetName has to accept it first.
    return QDir(folder).filePath(name + QStringLiteral(".mdb"));
}

void createAccountSetFile(const QString& path) {
    db::Connection::build(path, [](db::Connection& c) { createAccountSetTables(c); });
}

namespace {

// One entry becomes a voucher of two lines, debit and credit. Both take the same amount, so the
// voucher balances.
struct TemplateDef {
    int number;
    const char* name;
    const char* debitCode;
    const char* debitName;
    const char* creditCode;
    const char* creditName;
    double amount;
};

// Sample voucher templates; the account names are stored as written, not looked up.
const TemplateDef kTemplatesSmallEnterprise[] = {
    {5, "股东实缴注册资金", "100201", "银行存款-工商银行", "3001", "实收资本", 200000},
    {10, "银行支现金", "1001", "库存现金", "100201", "银行存款-工商银行", 10000},
    {15, "采购办公用品", "560202", "管理费用-办公费", "1001", "现金", 1500},
    {20, "产品销售（款待收）", "11220205", "应收账款-山东客户-乙公司", "5001", "主营业务收入", 20000},
    {25, "收到销售款", "100201", "银行存款-工商银行", "11220205", "应收账款-山东客户-乙公司", 20000},
    {30, "采购原材料入库（待未付）", "1403", "原材料", "2202", "应付账款", 30000},
};
const TemplateDef kTemplatesNonProfit[] = {
    {5, "收到学生学费", "1001", "现金", "430102", "提供服务收入-收入项目01", 1000},
    {10, "收到会员单位会费", "100201", "银行存款-银行账户01", "4201", "会费收入", 2000},
    {15, "办公费报销", "510124", "业务活动成本-办公费", "1001", "现金", 500},
};

struct Summary {
    int number;
    const char* text;
};
// Numbers are stored as given and have a gap: 10 follows 8. A row's position is therefore not its
// number.
const Summary kSummaries[] = {{1, "银行支现金"},      {2, "报销饭费"},         {3, "收到销售款"},
                              {4, "销售商品"},        {5, "办公用品费用"},     {6, "付（x）月份工资"},
                              {7, "付（x-1）月份工资"}, {8, "银行手续费"},       {10, "付广告宣传费用"}};

using db::Variant;

// The rows of a preset up to the first row without a code.
std::vector<QStringList> untilEmptyCode(std::vector<QStringList> rows) {
    // Later rows are dropped too, even if they have a code. Reading field 0 is valid because
    // parsePreset guarantees the requested number of fields.
    for (size_t i = 0; i < rows.size(); ++i)
        if (rows[i][0].isEmpty()) {
            rows.resize(i);
            break;
        }
    return rows;
}

void seedChart(db::Connection& conn, int system) {
    const auto rows = untilEmptyCode(
        parsePreset(chartPreset(system), chartRowCount(system), 29, QStringLiteral("预置科目表")));
    // Full names are built from each row's level (field 1) and own name (field 2), in preset
    // order. The result is indexed like rows, and an entry can be without a name.
    std::vector<std::pair<int, QString>> levels;
    for (const QStringList& r : rows) levels.emplace_back(static_cast<int>(vb::Val(r[1])), r[2]);
    const auto names = accounting::fullNames(levels);

    db::Recordset rs = db::Recordset::table(conn, kAccountTable);
    for (size_t i = 0; i < rows.size(); ++i) {
        const QStringList& r = rows[i];
        rs.AddNew();
        // Preset fields go to positions 0 to 28 and the derived ones to 29, 30 and 31. Empty
        // preset fields are not set at all, so they keep what AddNew gives them.
        for (int p = 0; p < 29; ++p)
            if (!r[p].isEmpty()) rs.SetField(p, Variant(r[p]));
        rs.SetField(29, Variant(accounting::sortCode(r[0])));
        if (names[i]) {
            rs.SetField(30, Variant(*names[i]));
            rs.SetField(31, Variant(accounting::codeWithFullName(r[0], *names[i])));
        }
        rs.Update();
    }
}

void seedItems(db::Connection& conn) {
    const auto rows = untilEmptyCode(parsePreset(fzhsbiao(), 40, 3, QStringLiteral("预置辅助核算项目")));
    // The category (级次 1) is not part of an item's full name.
    std::vector<std::pair<int, QString>> levels;
    // Levels are lowered by one, so a category passes as level 0 and an item directly below it,
    // level 2, passes as level 1.
    for (const QStringList& r : rows) levels.emplace_back(static_cast<int>(vb::Val(r[1])) - 1, r[2]);
    const auto names = accounting::fullNames(levels);

    db::Recordset rs = db::Recordset::table(conn, kItemTable);
    for (size_t i = 0; i < rows.size(); ++i) {
        const QStringList& r = rows[i];
        rs.AddNew();
        for (int p = 0; p < 3; ++p)
            if (!r[p].isEmpty()) rs.SetField(p, Variant(r[p]));
        // Position 3 is left unset: the preset fills 0 to 2 and the derived values start at 4.
        rs.SetField(4, Variant(accounting::sortCode(r[0])));
        if (names[i]) {
            rs.SetField(5, Variant(*names[i]));
            rs.SetField(6, Variant(accounting::codeWithFullName(r[0], *names[i])));
        }
        rs.Update();
    }
}

void seedSettings(db::Connection& conn, int system) {
    const auto rows = parsePreset(jichuxinxibiao(), 100, 3, QStringLiteral("预置账套基础信息"));
    db::Recordset rs = db::Recordset::table(conn, kSettingsTable);
    // The table always gets 200 numbered rows. The first 100 come from the preset, shifted one
    // position because field 0 holds the number; rows 101 to 200 get empty texts. parsePreset
    // throws on fewer than 100 rows, which keeps the index below in range.
    for (int n = 1; n <= 200; ++n) {
        rs.AddNew();
        rs.SetField(0, Variant(n));
        if (n <= 100) {
            const QStringList& r = rows[static_cast<size_t>(n - 1)];
            for (int p = 0; p < 3; ++p)
                if (!r[p].isEmpty()) rs.SetField(p + 1, Variant(r[p]));
            // Row 52 records the accounting system, so this must follow the preset loop, which may
            // have written the same field.
            if (n == 52) rs.SetField(2, Variant(system));
        } else {
            for (int p = 1; p <= 3; ++p) rs.SetField(p, Variant(QString(QLatin1String(""))));
        }
        rs.Update();
    }
}

void seedSummaries(db::Connection& conn) {
    db::Recordset rs = db::Recordset::table(conn, kSummaryTable);
    for (const Summary& s : kSummaries) {
        rs.AddNew();
        rs.SetField(0, Variant(s.number));
        rs.SetField(1, Variant(QString::fromUtf8(s.text)));
        rs.Update();
    }
}

void seedTemplates(db::Connection& conn, int system) {
    const std::vector<std::vector<Variant>> rows = presetVoucherTemplates(system);
    // A system without templates leaves the table empty; seedInto still reports the step.
    if (rows.empty()) return;
    db::Recordset rs = db::Recordset::table(conn, kTemplateTable);
    for (const std::vector<Variant>& row : rows) {
        rs.AddNew();
        for (std::size_t f = 0; f < row.size(); ++f)
            if (!row[f].isEmpty()) rs.SetField(int(f), row[f]);
        rs.Update();
    }
}

void seedInto(db::Connection& conn, int system, const SeedProgress& progress) {
    auto step = [&](const QString& table) {
        if (progress) progress(table);
    };
    // The commit is reached only after all five tables and their progress calls. An exception on
    // the way, including one from the callback, skips it.
    db::Transaction tx(conn);
    seedChart(conn, system);
    step(kAccountTable);
    seedItems(conn);
    step(kItemTable);
    seedSettings(conn, system);
    step(kSettingsTable);
    seedSummaries(conn);
    step(kSummaryTable);
    seedTemplates(conn, system);
    step(kTemplateTable);
    tx.commit();
}

} // namespace

std::vector<std::pair<int, QString>> presetSummaries() {
    std::vector<std::pair<int, QString>> out;
    for (const Summary& s : kSummaries) out.emplace_back(s.number, QString::fromUtf8(s.text));
    return out;
}

std::vector<std::vector<Variant>> presetVoucherTemplates(int system) {
    const TemplateDef* begin = nullptr;
    const TemplateDef* end = nullptr;
    const std::optional<common::AccountingSystem> s = common::systemOfStoreCode(system);
    if (s == common::AccountingSystem::SmallEnterprise) {
        begin = std::begin(kTemplatesSmallEnterprise);
        end = std::end(kTemplatesSmallEnterprise);
    } else if (s == common::AccountingSystem::NonProfit) {
        begin = std::begin(kTemplatesNonProfit);
        end = std::end(kTemplatesNonProfit);
    } else {
        return {};
    }
    // The record is as wide as the schema's table, which must have at least 32 columns because
    // position 31 is written below.
    const int width = int(accountSetTable(kTemplateTable).columns.size());
    std::vector<std::vector<Variant>> rows;
    for (const TemplateDef* t = begin; t != end; ++t) {
        const QString name = QString::fromUtf8(t->name);
        for (int line = 1; line <= 2; ++line) {
            std::vector<Variant> rec(static_cast<std::size_t>(width));
            rec[0] = Variant(QStringLiteral("2024-3-3"));
            rec[1] = Variant(QStringLiteral("记-%1").arg(t->number));
            rec[2] = Variant(name);
            rec[3] = Variant(QString::fromUtf8(line == 1 ? t->debitCode : t->creditCode));
            rec[4] = Variant(QString::fromUtf8(line == 1 ? t->debitName : t->creditName));
            // The debit line puts the amount in field 5 and the credit line in field 6.
            // Small-enterprise template 5 gives 100201 with 200000 in field 5, then 3001 with
            // 200000 in field 6.
            rec[line == 1 ? 5 : 6] = Variant(t->amount);
            // The template's number and name at 19 and 22 go on the first line only. Positions not
            // assigned stay empty, and seedTemplates skips them.
            if (line == 1) {
                rec[19] = Variant(t->number);
                rec[22] = Variant(name);
            }
            rec[27] = Variant(2024);
            rec[28] = Variant(3);
            rec[29] = Variant(QStringLiteral("记"));
            rec[30] = Variant(t->number);
            rec[31] = Variant(line);
            rows.push_back(std::move(rec));
        }
    }
    return rows;
}

void seedAccountSetTables(db::Connection& connection, int system, const SeedProgress& progress) {
    // chartPreset is called for its exception alone, so an unknown code fails before the
    // transaction opens.
    if (!isKnownSystem(system)) chartPreset(system);
    seedInto(connection, system, progress);
}

void seedAccountSet(const QString& path, int system, const SeedProgress& progress) {
    if (!isKnownSystem(system)) chartPreset(system);   // throws the message for an unknown code
    db::Connection conn(path, accountSetRequirements());
    seedInto(conn, system, progress);
}

void createAccountSet(const QString& path, int system, const SeedProgress& progress) {
    // An unknown code has to fail here, before the build starts on a file.
    if (!isKnownSystem(system)) chartPreset(system);
    // The file gets its name only when tables and data are complete.
    db::Connection::build(path, [&](db::Connection& c) {
        createAccountSetTables(c);
        seedInto(c, system, progress);
    });
}

} // namespace store
