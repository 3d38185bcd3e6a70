/*
 * Builds the income statement from an account set and also supplies the voucher and chart readers
 * around it. computeIncome drives the path: settings, refusal by accounting system, chart, voucher
 * lines, totals per form line, then the table of texts. Both public voucher readers pass their own
 * selection to one shared reader, which checks each row and throws on a refused one. The item
 * picker's two lists are read separately, the initials from the first feeding the second.
 */
#include "database/statements/income.h"

#include "database/books/query.h"
#include "database/statements/systemforms.h"
#include "database/store/schema.h"
#include "database/store/settings.h"
#include "database/vouchers/rowcheck.h"
#include "platform/db/db.h"
#include "platform/vb/vb.h"

#include <QHash>
#include <unordered_map>

namespace dbstatements {

using common::Amount;

const std::vector<QString>& incomeCaptions() {
    static const std::vector<QString> captions = [] {
        const char* raw[] = {
        "一、营业收入 ",
        "    减：营业成本 ",
        "    税金及附加 ",
        "    其中：消费税 ",
        "      城市维护建设税",
        "      资源税 ",
        "      土地增值税 ",
        "      城镇土地使用税",
        "      房产税 车船税 印花税",
        "      教育费附加 矿产资源补偿费 排污费 ",
        "    销售费用 ",
        "      其中：商品维修费 ",
        "           广告费和业务宣传费 ",
        "    管理费用 ",
        "      其中：开办费 ",
        "           业务招待费 ",
        "           研究费用 ",
        "    财务费用 ",
        "      其中：利息费用（收入以“-”号填列） ",
        "      加：投资收益（损失以“-”号填列） ",
        "二、营业利润（亏损以“-”号填列） ",
        "    加：营业外收入 ",
        "    其中：政府补助 ",
        "    减：营业外支出 ",
        "    其中：坏账损失 ",
        "          无法收回的长期债券投资损失 ",
        "          无法收回的长期股权投资损失 ",
        "          自然灾害等不可抗力因素造成的损失 ",
        "          税收滞纳金 ",
        "三、利润总额（亏损总额以“-”号填列） ",
        "    减：所得税费用 ",
        "四、净利润（净亏损以“-”号填列）",
        };
        std::vector<QString> v;
        for (const char* c : raw) v.push_back(QString::fromUtf8(c));
        return v;
    }();
    return captions;
}

bool isIncomeTotalLine(int line) { return line == 21 || line == 30 || line == 32; }

CellTable incomeLayoutCells() {
    CellTable t;
    t.push_back({QString(), QStringLiteral("项  目"), QStringLiteral("行次"), QStringLiteral("本月金额"), QStringLiteral("本年累计金额"),
                 QStringLiteral("上年累计金额")});
    const std::vector<QString>& captions = incomeCaptions();
    // Line n takes caption n-1, so the caption list must keep exactly 32 entries in form order.
    for (int n = 1; n < kIncomeGridRows; ++n)
        t.push_back({QString::number(n), captions[std::size_t(n - 1)], QString::number(n), QString(), QString(), QString()});
    return t;
}

CellTable incomeCells(const IncomeLines& lines, int quarter) {
    CellTable t = incomeLayoutCells();
    if (quarter > 0) t[0][3] = QStringLiteral("本季金额");
    IncomeColumns profit{};
    for (int n = 1; n < kIncomeGridRows; ++n) {
        QStringList& row = t[std::size_t(n)];
        // A total line takes the running profit and ignores any entry lines.totals might hold for
        // it.
        if (isIncomeTotalLine(n)) {
            for (int c = 0; c < 3; ++c) row[3 + c] = profit[std::size_t(c)].standardText();
            continue;
        }
        auto it = lines.totals.find(n);
        if (it == lines.totals.end()) continue;
        for (int c = 0; c < 3; ++c) {
            const Amount a = it->second[std::size_t(c)];
            if (a.isZero()) continue;
            row[3 + c] = a.standardText();
            // Lines captioned as a part of another, such as 4 to 10 under 3, are shown but stay
            // out of the profit, since they detail an amount that already has its own line.
            if (n == 1 || n == 20 || n == 22) profit[std::size_t(c)] += a;
            else if (n == 2 || n == 3 || n == 11 || n == 14 || n == 18 || n == 24 || n == 31) profit[std::size_t(c)] -= a;
        }
    }
    return t;
}

QString noIncomeDataMessage() { return QStringLiteral("当前选择期间内（及上年同期）无损益类凭证数据，报表数据为空。"); }

QString incomeUsageNote() {
    return QStringLiteral("项目核算利润表使用说明： 如果对损益科目设置了辅助核算（如按部门、按门店、按订单项目等，可以使用本页利润表功能生成项目核算利润表。"
                          "具体方法是：点击本页表头【编制单位】位置，选择具体辅助核算项目明细即可更新利润表为项目核算利润表。");
}

QString noAuxAccountMessage() {
    return QStringLiteral("提示： 当前账套中，损益科目未设置辅助核算，不能选择按辅助核算项目明细生成【项目利润表】，如果需要使用此功能，请先将所有损益类科目设置为辅助核算。"
                          "尽量设置同一类别核算项目。如所有收入成本费用按不同门店、不同事业部设置辅助核算后，可以点击编制单位位置，选择查看不同核算项目的利润表。");
}

QString incomeUnitLine(const QString& unitName, const QString& itemName) {
    QString s = QStringLiteral("编制单位： ") + unitName;
    if (!itemName.isEmpty()) s += QStringLiteral("【") + itemName + QStringLiteral("】");
    return s;
}

// ---- the open account set ----------------------------------------------------------------

namespace {

QString textOf(const dbbooks::Field& f) { return f.isNull() ? QString() : f.text(); }

// Text goes through Val, which reads the leading number and gives 0 when there is none.
int intOf(const dbbooks::Field& f) { return f.isNumber() ? int(f.integer()) : int(vb::Val(f.text())); }

// The lines through the checked reading of voucher rows.
std::vector<ResultVoucherLine> readVoucherLines(const QString& mdbPath, const QString& where, int year, int endMonth) {
    db::Connection c(mdbPath, store::accountSetRequirements());
    // The keys are checked once for the table before any row is read.
    dbvouchers::checkVoucherKeys(c);
    dbbooks::Query q(c, QStringLiteral("SELECT 年, 月, 凭证行号, 科目代码, 科目名称, 本币借方, 本币贷方, 核算项目, 损益结转, 凭证号, "
                                       "日期, 凭证字, 凭证号码 FROM 凭证表 WHERE ") +
                            where + store::kVoucherOrder);
    // Both parameters are bound whatever the selection, so every `where` must use ?1 for the year
    // and ?2 for the end month.
    q.bind(1, year);
    q.bind(2, endMonth);
    dbvouchers::RowCheck check(mdbPath);
    std::vector<ResultVoucherLine> out;
    while (q.next()) {
        ResultVoucherLine& l = out.emplace_back();
        check.nextRow();
        l.year = check.year(q.value(0));
        l.month = check.month(q.value(1));
        l.lineNo = int(check.whole(store::vfLine, q.value(2)).value_or(0));
        // The amounts are read ahead of the code because the code's check is told whether the line
        // carries a nonzero debit or credit.
        l.debit = check.amount(store::vfDebit, q.value(5));
        l.credit = check.amount(store::vfCredit, q.value(6));
        const std::optional<qint64> closing = check.whole(store::vfProfitClosing, q.value(8));
        check.date(q.value(10));
        l.code = check.code(q.value(3), (l.debit && !l.debit->isZero()) || (l.credit && !l.credit->isZero()));
        // The refusal is asked for once per row, after all its columns have been checked. The
        // throw discards the lines gathered so far, so a caller gets either the whole selection or
        // an error naming the row.
        if (check.refused())
            throw db::Error(check.stopMessage(dbvouchers::RowPlace::of(q.value(0), q.value(1), q.value(9), q.value(2))));
        if (l.code.isEmpty()) {
            out.pop_back();   // no code and no amount: a line of no account adds nowhere
            continue;
        }
        l.name = textOf(q.field(4));
        l.item = textOf(q.field(7));
        // The tab keeps the two parts apart: without it, 1 with 12 and 11 with 2 would give the
        // same voucher key.
        l.voucher = textOf(q.field(11)) + QLatin1Char('\t') + textOf(q.field(12));
        // A missing value compares unequal to 1, so such a line counts as not closing.
        l.closing = closing == 1;
    }
    return out;
}

// The NULL test is needed because in SQL NULL<>1 is not true, and lines with no mark would drop
// out of the selection.
const QString kNotClosing = QStringLiteral(" AND (损益结转 IS NULL OR 损益结转<>1)");

} // namespace

// The column number becomes part of a column name, which cannot be a bound parameter, so it must
// name an existing column.
std::vector<ResultAccount> readResultChart(const QString& mdbPath, int lineColumn) {
    db::Connection c(mdbPath, store::accountSetRequirements());
    dbbooks::Query q(c, QStringLiteral("SELECT 科目编码, 科目类别, 余额方向, 归属报表项目%1, 辅助核算类别, 科目名称 FROM 科目设置表").arg(lineColumn) +
                            store::kAccountOrder);
    std::vector<ResultAccount> out;
    while (q.next()) {
        ResultAccount& a = out.emplace_back();
        a.code = textOf(q.field(0));
        a.category = textOf(q.field(1));
        a.side = textOf(q.field(2));
        const dbbooks::Field line = q.field(3);
        // A null or blank entry leaves the account's line as constructed; intOf would turn blank
        // text into 0.
        if (!line.isNull() && !(line.type() == dbbooks::Field::Type::Text && line.text().trimmed().isEmpty())) a.line = intOf(line);
        a.auxCategory = textOf(q.field(4));
        a.name = textOf(q.field(5));
    }
    return out;
}

// For year 2024 and end month 3 this selects all of 2023 and January to March 2024. The
// parentheses around the year condition matter, as AND binds tighter than OR and the other filters
// would otherwise apply to one year only.
std::vector<ResultVoucherLine> readIncomeVoucherLines(const QString& mdbPath, int year, int endMonth) {
    // besides the lines of the statement's accounts, every line whose code is not plain digits:
    // the one rule of a line's code refuses it as the balance sheet does, or reads it (blanks
    // around the digits) as the account it names
    return readVoucherLines(mdbPath,
                            QStringLiteral("(年=?1-1 OR (年=?1 AND 月<=?2))") + kNotClosing +
                                QStringLiteral(" AND (科目代码 IN (SELECT 科目编码 FROM 科目设置表 WHERE substr(科目类别,1,3)='损益类')"
                                               " OR 科目代码 IS NULL OR 科目代码='' OR 科目代码 GLOB '*[^0-9]*')"),
                            year, endMonth);
}

// Unlike the income selection, this one takes no previous year and does not filter by account
// category.
std::vector<ResultVoucherLine> readActivityVoucherLines(const QString& mdbPath, int year, int endMonth) {
    return readVoucherLines(mdbPath, QStringLiteral("年=?1 AND 月<=?2") + kNotClosing, year, endMonth);
}

// Gives either cells or a stop, never both. Database errors from any step become the stop's text,
// while other exceptions pass through to the caller.
ResultRun computeIncome(const ResultRequest& request) {
    ResultRun run;
    const QString& path = request.mdbPath;
    const ResultPeriod& period = request.period;
    try {
        store::AccountSetSettings settings;
        store::LoadAccountSetSettings(path, settings);
        // Asked before the chart and the vouchers are read, so a set of an unsuitable system stops
        // without that work.
        if (const std::optional<QString> refusal = systemRefusal(StatementPrint::IncomeStatement, settings.accountingSystem)) {
            run.stop = *refusal;
            return run;
        }
        const std::vector<ResultAccount> chart = readResultChart(path, 3);
        const std::vector<ResultVoucherLine> lines = readIncomeVoucherLines(path, period.year, period.endMonth);
        const IncomeLines result = computeIncomeLines(chart, lines, period, settings.codeTables.levelDigits, request.itemCode);
        if (result.empty) {
            run.stop = noIncomeDataMessage();
            // Sets an empty period apart from the other stops, which leave the flag false.
            run.noData = true;
            return run;
        }
        run.cells = incomeCells(result, period.quarter);
    } catch (const db::Error& e) {
        run.stop = QString::fromUtf8(e.what());
    }
    return run;
}

// Only the first character of a category counts, so categories beginning with B, A and B give BA.
QString incomeAuxInitials(const QString& mdbPath) {
    db::Connection c(mdbPath, store::accountSetRequirements());
    dbbooks::Query q(c, QStringLiteral("SELECT 辅助核算类别 FROM 科目设置表 WHERE 辅助核算类别 IS NOT NULL AND substr(科目类别,1,3)='损益类'") +
                            store::kAccountOrder);
    QString out;
    while (q.next()) {
        const QString v = textOf(q.field(0));
        if (!v.isEmpty() && !out.contains(v.at(0))) out += v.at(0);
    }
    return out;
}

// Codes of a single character are left out by the query, and an empty `initials` yields no
// entries.
QStringList incomeAuxItemEntries(const QString& mdbPath, const QString& initials) {
    db::Connection c(mdbPath, store::accountSetRequirements());
    dbbooks::Query q(c, QStringLiteral("SELECT 项目代码, 项目代码及全名称 FROM 项目核算表 WHERE length(项目代码)>1") + store::kItemOrder);
    QStringList out;
    while (q.next()) {
        const QString code = q.field(0).text();
        if (code.isEmpty() || !initials.contains(code.at(0))) continue;
        const QString all = q.field(1).text();
        const int tab = all.indexOf(QLatin1Char('\t'));
        // The stored text is split at its first tab: A01, tab, Shop becomes A01, the gap, Shop.
        // Text without a tab is kept whole and followed by the gap alone.
        out << (tab < 0 ? all : all.left(tab)) + kItemEntryGap + (tab < 0 ? QString() : all.mid(tab + 1));
    }
    return out;
}

} // namespace dbstatements
