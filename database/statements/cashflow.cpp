#include "database/statements/cashflow.h"

#include "database/books/engine.h"
#include "database/books/query.h"
#include "database/statements/systemforms.h"
#include "database/store/schema.h"
#include "database/store/settings.h"
#include "platform/db/db.h"
#include "platform/ui/core/talk.h"
#include "platform/vb/vb.h"

#include <QHash>
#include <algorithm>
#include <cmath>
#include <functional>
#include <map>

namespace dbstatements {

using common::Amount;

namespace {

enum class Kind { Heading, Inflow, Outflow, InflowSubtotal, OutflowSubtotal, Net, Total, Opening, Closing, Empty };

struct Row {
    const char* caption;
    int line;   // 行次; 0 none
    Kind kind;
};

const std::vector<Row>& rowsOf(CashFlowForm form) {
    static const std::vector<Row> small = {
        {"一 经营活动产生的现金流量：", 0, Kind::Heading},
        {"  销售产成品 商品 提供劳务收到的现金", 1, Kind::Inflow},
        {"  收到其他与经营活动有关的现金", 2, Kind::Inflow},
        {"  购买原材料 商品 接受劳务支付的现金", 3, Kind::Outflow},
        {"  支付的职工薪酬", 4, Kind::Outflow},
        {"  支付的税费", 5, Kind::Outflow},
        {"  支付其他与经营活动有关的现金", 6, Kind::Outflow},
        {"         经营活动产生的现金流量净额", 7, Kind::Net},
        {"二 投资活动产生的现金流量：", 0, Kind::Heading},
        {"  收回短期投资 长期债券投资和长期股权投资收到的现金", 8, Kind::Inflow},
        {"  取得投资收益收到的现金", 9, Kind::Inflow},
        {"  处置固定资产 无形资产和其他非流动资产收回的现金净额", 10, Kind::Inflow},
        {"  短期投资 长期债券投资和长期股权投资支付的现金", 11, Kind::Outflow},
        {"  购建固定资产 无形资产和其他非流动资产支付的现金", 12, Kind::Outflow},
        {"         投资活动产生的现金流量净额", 13, Kind::Net},
        {"三 筹资活动产生的现金流量：", 0, Kind::Heading},
        {"  取得借款收到的现金", 14, Kind::Inflow},
        {"  吸收投资者投资收到的现金", 15, Kind::Inflow},
        {"  偿还借款本金支付的现金", 16, Kind::Outflow},
        {"  偿还借款利息支付的现金", 17, Kind::Outflow},
        {"  分配利润支付的现金", 18, Kind::Outflow},
        {"         筹资活动产生的现金流量净额", 19, Kind::Net},
        {"四 现金净增加额", 20, Kind::Total},
        {"加：期初现金余额", 21, Kind::Opening},
        {"五 期末现金余额", 22, Kind::Closing},
    };
    static const std::vector<Row> nonProfit = {
        {"一、业务活动产生的现金流量：", 0, Kind::Heading},
        {"    接受捐赠收到的现金", 1, Kind::Inflow},
        {"    收取会费收到的现金", 2, Kind::Inflow},
        {"    提供服务收到的现金", 3, Kind::Inflow},
        {"    销售商品收到的现金", 4, Kind::Inflow},
        {"    政府补助收到的现金", 5, Kind::Inflow},
        {"    收到的其他与业务活动有关的现金", 8, Kind::Inflow},
        {"          现金流入小计", 13, Kind::InflowSubtotal},
        {"    提供捐赠或者资助支付的现金", 14, Kind::Outflow},
        {"    支付给员工以及为员工支付的现金", 15, Kind::Outflow},
        {"    购买商品、接受服务支付的现金", 16, Kind::Outflow},
        {"    支付的其他与业务活动有关的现金", 19, Kind::Outflow},
        {"          现金流出小计", 23, Kind::OutflowSubtotal},
        {"    业务活动产生的现金流量净额", 24, Kind::Net},
        {"二、投资活动产生的现金流量：", 0, Kind::Heading},
        {"    收回投资所收到的现金", 25, Kind::Inflow},
        {"    取得投资收益所收到的现金", 26, Kind::Inflow},
        {"    处置固定资产和无形资产所收回的现金", 27, Kind::Inflow},
        {"    收到的其他与投资活动有关的现金", 30, Kind::Inflow},
        {"          现金流入小计", 34, Kind::InflowSubtotal},
        {"    购建固定资产和无形资产所支付的现金", 35, Kind::Outflow},
        {"    对外投资所支付的现金", 36, Kind::Outflow},
        {"    支付的其他与投资活动有关的现金", 39, Kind::Outflow},
        {"          现金流出小计", 43, Kind::OutflowSubtotal},
        {"    投资活动产生的现金流量净额", 44, Kind::Net},
        {"三、筹资活动产生的现金流量：", 0, Kind::Heading},
        {"    借款所收到的现金", 45, Kind::Inflow},
        {"    收到的其他与筹资活动有关的现金", 48, Kind::Inflow},
        {"          现金流入小计", 50, Kind::InflowSubtotal},
        {"    偿还借款所支付的现金", 51, Kind::Outflow},
        {"    偿还利息所支付的现金", 52, Kind::Outflow},
        {"    支付的其他与筹资活动有关的现金", 55, Kind::Outflow},
        {"          现金流出小计", 58, Kind::OutflowSubtotal},
        {"    筹资活动产生的现金流量净额", 59, Kind::Net},
        {"四、汇率变动对现金的影响额", 60, Kind::Empty},
        {"五、现金及现金等价物净增加额", 61, Kind::Total},
    };
    return form == CashFlowForm::NonProfit ? nonProfit : small;
}

bool isDetail(CashFlowForm form, int item) {
    for (const Row& r : rowsOf(form))
        if ((r.kind == Kind::Inflow || r.kind == Kind::Outflow) && r.line == item) return true;
    return false;
}

QString where(const CashVoucherLine& l) {
    return QStringLiteral("凭证 %1 %2 第 %3 行").arg(l.date, l.voucher, l.lineNo);
}

// The stop messages, naming the voucher line.
QString emptyItemMessage(const CashVoucherLine& l) {
    return QStringLiteral("错误提示： %1，科目为现金流量科目，但现金流量项目未指定，请输入正确的现金流量项目后重新运行本过程。").arg(where(l));
}
QString notNumericMessage(const CashVoucherLine& l) {
    return QStringLiteral("错误提示： %1，  现金流量项目指定有误（非数字），请输入正确的现金流量流量后重新运行本过程。").arg(where(l));
}
QString rangeMessage(const CashVoucherLine& l, CashFlowForm form) {
    return QStringLiteral("错误提示： %1，  现金流量项目指定有误（指定所属现金流量表项目行次取值在1-%2之间，不可超限。），"
                          "请输入正确的现金流量项目后重新运行本过程。")
        .arg(where(l), form == CashFlowForm::NonProfit ? QStringLiteral("55") : QStringLiteral("18"));
}
QString notDetailMessage(const CashVoucherLine& l, int item) {
    return QStringLiteral("错误提示： %1的现金流量项目 %2 不是现金流量表明细项目的行次，请输入正确的现金流量项目后重新运行本过程。")
        .arg(where(l))
        .arg(item);
}
QString missingCodeMessage(const CashVoucherLine& l) {
    return QStringLiteral("提示：    %1，科目代码 未录入，运行结束。请补充完整后再次运行。").arg(where(l));
}
QString noEffectMessage() {
    return QStringLiteral("你好，发现本期现金流量选项中，对现金流量无影响的选项的累计数不为0，需要检查复核。"
                          "（对现金流量无影响的现金流量借贷抵消后应为0.）");
}

using accounting::kNoEffectItem;   // a transfer between cash accounts on the small-enterprise form

} // namespace

bool isCashCode(common::AccountingSystem system, const QString& code) {
    return accounting::isCashPrefix(system, vb::Val(code.left(4)));
}

namespace {

common::AccountingSystem systemOf(db::Connection& c) {
    store::AccountSetSettings settings;
    store::LoadSettingsRows(c, settings);
    return common::systemOfStoreCode(settings.accountingSystem).value_or(common::AccountingSystem::SmallEnterprise);
}

// The cash test of every line, once per distinct code.
std::vector<char> cashFlags(common::AccountingSystem system, const std::vector<CashVoucherLine>& lines) {
    QHash<QString, bool> known;
    std::vector<char> out(lines.size());
    for (std::size_t i = 0; i < lines.size(); ++i) {
        auto it = known.constFind(lines[i].code);
        if (it == known.cend()) it = known.insert(lines[i].code, isCashCode(system, lines[i].code));
        out[i] = *it;
    }
    return out;
}

} // namespace

common::AccountingSystem cashAccountsSystem(const QString& mdbPath) {
    db::Connection c(mdbPath, store::accountSetRequirements());
    return systemOf(c);
}

std::vector<CashItem> cashFlowItems(CashFlowForm form, common::AccountingSystem system, const std::vector<CashVoucherLine>& lines,
                                    const accounting::ReceivableIncome& earlier) {
    const std::vector<char> cash = cashFlags(system, lines);
    const bool np = form == CashFlowForm::NonProfit;
    accounting::ReceivableIncome raised = np ? earlier : accounting::ReceivableIncome();
    const qint64 first = raised.size();
    std::vector<accounting::CashFlowLine> in;
    in.reserve(lines.size() + 1);   // and the end line the identification adds
    for (std::size_t i = 0; i < lines.size(); ++i) {
        const CashVoucherLine& l = lines[i];
        accounting::CashFlowLine& c = in.emplace_back();
        c.month = l.month;
        c.voucher = l.voucher;
        c.summary = l.summary;
        c.hasCode = !l.code.isEmpty();
        c.cash = cash[i];
        c.name = l.name;
        c.debit = l.debit;
        c.credit = l.credit;
        c.hasItem = !l.item.isEmpty();
        if (np) raised.add(l.name, l.debit.has_value(), l.credit.has_value());
    }
    const accounting::CashFlowItems assigned = np ? accounting::classifyCashFlowNonProfit(std::move(in), raised, first)
                                                  : accounting::classifyCashFlowEnterprise(std::move(in));
    std::vector<CashItem> out(lines.size());
    for (std::size_t i = 0; i < lines.size(); ++i) {
        if (!cash[i]) continue;
        out[i].cash = true;
        if (!lines[i].item.isEmpty()) out[i].stored = lines[i].item;
        else out[i].assigned = assigned[i];
    }
    return out;
}

CellTable cashFlowLayoutCells(CashFlowForm form) {
    CellTable t;
    t.push_back({QString(), QStringLiteral("项  目"), QStringLiteral("行次"), QStringLiteral("本月金额"), QStringLiteral("本年累计金额")});
    int n = 0;
    for (const Row& r : rowsOf(form)) {
        ++n;
        t.push_back({QString::number(n), QString::fromUtf8(r.caption), r.line ? QString::number(r.line) : QString(), QString(),
                     QString()});
    }
    return t;
}

namespace {

// One cash line into the sums, in voucher order; false when it stops the statement. `stored`
// is the line's own item (none when empty), `assigned` the identification's; `place` gives the
// line the stop names.
template <class Place>
bool addCashLine(CashFlowForm form, const CashFlowPeriod& period, CashFlowSums& sums, int month, bool hasCode,
                 const QString* stored, std::optional<int> assigned, const std::optional<Amount>& debit,
                 const std::optional<Amount>& credit, const Place& place) {
    const bool np = form == CashFlowForm::NonProfit;
    auto stop = [&](const QString& m) {
        sums.stopped = true;
        sums.message = m;
        return false;
    };
    if (np && !hasCode) return stop(missingCodeMessage(place()));
    double value = 0;
    if (stored) {
        if (!vb::parseNumber(stored->trimmed(), &value)) return stop(notNumericMessage(place()));
    } else if (assigned) {
        value = *assigned;
    } else {
        return stop(emptyItemMessage(place()));
    }
    if (!accounting::isCashFlowItem(np ? accounting::CashFlowKind::NonProfit : accounting::CashFlowKind::SmallEnterprise, value))
        return stop(rangeMessage(place(), form));
    const int item = int(value);
    if (!(!np && item == kNoEffectItem) && !isDetail(form, item)) return stop(notDetailMessage(place(), item));
    const Amount a = debit.value_or(Amount()) - credit.value_or(Amount());
    if (month >= period.startMonth && month <= period.endMonth) sums.period[std::size_t(item)] += a;
    sums.year[std::size_t(item)] += a;
    return true;
}

// After the last line: a transfer between cash accounts must net to nothing in the period.
void endCashLines(CashFlowForm form, CashFlowSums& sums) {
    if (!sums.stopped && form != CashFlowForm::NonProfit && !sums.period[std::size_t(kNoEffectItem)].isZero()) {
        sums.stopped = true;
        sums.message = noEffectMessage();
    }
}

} // namespace

CashFlowSums sumCashFlow(CashFlowForm form, const std::vector<CashVoucherLine>& lines, const std::vector<CashItem>& items,
                         const CashFlowPeriod& period) {
    CashFlowSums sums;
    sums.anyLine = !lines.empty();
    for (std::size_t i = 0; i < lines.size(); ++i) {
        if (!items[i].cash) continue;
        const CashVoucherLine& l = lines[i];
        const CashItem& it = items[i];
        if (!addCashLine(form, period, sums, l.month, !l.code.isEmpty(), it.stored ? &*it.stored : nullptr, it.assigned,
                         l.debit, l.credit, [&]() -> const CashVoucherLine& { return l; }))
            return sums;
    }
    endCashLines(form, sums);
    return sums;
}

CashFlowCells cashFlowCellsOf(CashFlowForm form, const CashFlowSums& sums, const CashFlowPeriod& period,
                              const accounting::CashBalances& cash) {
    CashFlowCells out;
    if (sums.stopped) {
        out.stopped = true;
        out.message = sums.message;
        return out;
    }
    const bool np = form == CashFlowForm::NonProfit;
    out.cells = cashFlowLayoutCells(form);
    CellTable& t = out.cells;
    if (period.quarter > 0) t[0][3] = QStringLiteral("本季金额");
    auto put = [&](int row, Amount p, Amount y, bool always) {
        if (always || !p.isZero()) t[std::size_t(row)][3] = standardText(p);
        if (always || !y.isZero()) t[std::size_t(row)][4] = standardText(y);
    };
    // small enterprise: section nets of signed movements; non-profit: inflow and outflow subtotals
    Amount secP, secY, inP, inY, outP, outY, totP, totY;
    int row = 0;
    for (const Row& r : rowsOf(form)) {
        ++row;
        const Amount p = sums.period[std::size_t(r.line)], y = sums.year[std::size_t(r.line)];
        switch (r.kind) {
        case Kind::Inflow:
            put(row, p, y, false);
            secP += p, secY += y, inP += p, inY += y;
            break;
        case Kind::Outflow:
            put(row, Amount() - p, Amount() - y, false);
            secP += p, secY += y, outP -= p, outY -= y;
            break;
        case Kind::InflowSubtotal: put(row, inP, inY, true); break;
        case Kind::OutflowSubtotal: put(row, outP, outY, true); break;
        case Kind::Net: {
            const Amount nP = np ? inP - outP : secP, nY = np ? inY - outY : secY;
            put(row, nP, nY, true);
            totP += nP, totY += nY;
            secP = secY = inP = inY = outP = outY = Amount();
            break;
        }
        case Kind::Total: put(row, totP, totY, true); break;
        case Kind::Opening: put(row, cash.periodOpening, cash.yearOpening, true); break;
        case Kind::Closing: put(row, cash.closing, cash.closing, true); break;
        case Kind::Heading:
        case Kind::Empty: break;
        }
    }
    return out;
}

CashFlowCells computeCashFlowCells(CashFlowForm form, const std::vector<CashVoucherLine>& lines,
                                   const std::vector<CashItem>& items, const CashFlowPeriod& period,
                                   const accounting::CashBalances& cash) {
    return cashFlowCellsOf(form, sumCashFlow(form, lines, items, period), period, cash);
}

std::vector<int> cashFlowExportRows(CashFlowForm form) {
    std::vector<int> out{0};
    int row = 0;
    for (const Row& r : rowsOf(form)) {
        ++row;
        if (r.kind == Kind::Heading || r.kind == Kind::Inflow || r.kind == Kind::Outflow || r.kind == Kind::Opening ||
            r.kind == Kind::Empty)
            out.push_back(row);
    }
    return out;
}

namespace {

// Each distinct text of a column becomes one shared string: a line's 科目名称 (and, for the
// non-profit form, 摘要) costs a lookup instead of a conversion and an allocation.
class SharedTexts {
public:
    QString get(const dbbooks::Query& q, int column) {
        if (q.type(column) != dbbooks::Field::Type::Text) return q.field(column).text();
        const QByteArray raw = q.raw(column);   // valid until the next step
        if (raw == last_) return lastText_;
        auto it = seen_.constFind(raw);
        if (it == seen_.cend()) it = seen_.insert(QByteArray(raw.constData(), raw.size()), QString::fromUtf8(raw));
        last_ = it.key();
        lastText_ = it.value();
        return lastText_;
    }

private:
    QHash<QByteArray, QString> seen_;
    QByteArray last_;
    QString lastText_;
};

// The texts of a run repeat: a voucher's date, number and summary on each of its lines, the
// accounts' codes and names across the year. Small whole numbers (凭证行号) are kept as texts
// too, so reading costs a lookup per field instead of a conversion and an allocation.
class TextCache {
public:
    QString get(const dbbooks::Query& q, int column) {
        if (q.type(column) == dbbooks::Field::Type::Integer) {
            const qint64 n = q.int64(column);
            if (n < 0 || n >= 1000) return q.field(column).text();
            if (numbers_.size() <= std::size_t(n)) numbers_.resize(std::size_t(n) + 1);
            QString& t = numbers_[std::size_t(n)];
            if (t.isEmpty()) t = QString::number(n);
            return t;
        }
        return texts_.get(q, column);
    }

private:
    SharedTexts texts_;
    std::vector<QString> numbers_;
};

// The lines of the years before `year` that a receivable collected in it looks back to, in
// voucher order: only those whose 科目名称 can make them a receivable's debit or an income's
// credit are read. A value the checked reading refuses counts as an empty side; the year's
// statement checks its own lines only.
accounting::ReceivableIncome receivablesBefore(db::Connection& c, const QString& mdbPath, int year) {
    const QStringList& parts = accounting::receivableIncomeNameParts();
    QStringList any;
    // GLOB: SQLite's own case-sensitive match (the account set's InStr is Jet's, made per row);
    // the parts hold none of its wildcards
    for (int i = 0; i < parts.size(); ++i) any << QStringLiteral("科目名称 GLOB ?%1").arg(i + 2);
    dbbooks::Query q(c, QStringLiteral("SELECT 科目名称, 本币借方, 本币贷方 FROM 凭证表 WHERE 年<?1 AND (%1)").arg(any.join(QStringLiteral(" OR "))) +
                            store::kVoucherOrder);
    q.bind(1, year);
    for (int i = 0; i < parts.size(); ++i) q.bind(i + 2, dbbooks::Field::text(QLatin1Char('*') + parts[i] + QLatin1Char('*')));
    dbvouchers::RowCheck check(mdbPath);
    SharedTexts names;
    accounting::ReceivableIncome out;
    while (q.next()) {
        check.nextRow();
        const bool debit = check.amount(store::vfDebit, q.value(1)).has_value();
        const bool credit = check.amount(store::vfCredit, q.value(2)).has_value();
        out.add(names.get(q, 0), debit, credit);
    }
    return out;
}

} // namespace

accounting::ReceivableIncome readReceivablesBefore(const QString& mdbPath, int year) {
    db::Connection c(mdbPath, store::accountSetRequirements());
    return receivablesBefore(c, mdbPath, year);
}

std::vector<CashVoucherLine> readCashVoucherLines(const QString& mdbPath, int year, int endMonth) {
    db::Connection c(mdbPath, store::accountSetRequirements());
    // the number columns are stored as numbers, so the voucher key's index gives the order
    dbvouchers::checkVoucherKeys(c);
    dbbooks::Query q(c, QStringLiteral("SELECT substr(日期,1,10), 月, 凭证号, 凭证行号, 摘要, 科目代码, 科目名称, 本币借方, 本币贷方, "
                                       "现金流量, 日期, 年 FROM 凭证表 WHERE 年=?1 AND 月<=?2 ORDER BY 年, 月, 凭证字, 凭证号码, 凭证行号"));
    q.bind(1, year);
    q.bind(2, endMonth);
    // every line through the checked reading of voucher rows
    dbvouchers::RowCheck check(mdbPath);
    TextCache dates, vouchers, lineNos, summaries, codes, names, items;
    std::vector<CashVoucherLine> out;
    {
        // one allocation for the year's lines instead of a doubling copy of them
        dbbooks::Query n(c, QStringLiteral("SELECT count(*) FROM 凭证表 WHERE 年=?1 AND 月<=?2"));
        n.bind(1, year);
        n.bind(2, endMonth);
        if (n.next()) out.reserve(std::size_t(std::max<qint64>(0, n.int64(0))));
    }
    while (q.next()) {
        CashVoucherLine& l = out.emplace_back();
        check.nextRow();
        check.date(q.value(10));
        check.year(q.value(11));
        l.month = check.month(q.value(1));
        check.whole(store::vfLine, q.value(3));
        l.debit = check.amount(store::vfDebit, q.value(7));
        l.credit = check.amount(store::vfCredit, q.value(8));
        check.checkCode(q.value(5), false);   // a line without a code is each form's own stop
        if (check.refused())
            throw db::Error(check.stopMessage(dbvouchers::RowPlace::of(q.value(11), q.value(1), q.value(2), q.value(3))));
        l.date = dates.get(q, 0);
        l.voucher = vouchers.get(q, 2);
        l.lineNo = lineNos.get(q, 3);
        l.summary = summaries.get(q, 4);
        l.code = codes.get(q, 5);
        l.name = names.get(q, 6);
        l.item = items.get(q, 9);
    }
    return out;
}

namespace {

// The cash test of a stored 科目代码 without making its text where its first characters are
// plain digits; `hasCode` set as the text is empty or not.
class CashCodes {
public:
    explicit CashCodes(common::AccountingSystem system) : system_(system) {}
    bool isCash(const dbbooks::Query& q, int column, bool* hasCode) {
        if (q.type(column) == dbbooks::Field::Type::Text) {
            const QByteArray raw = q.raw(column);
            *hasCode = !raw.isEmpty();
            const qsizetype n = std::min<qsizetype>(raw.size(), 4);
            int value = 0;
            bool digits = true;
            for (qsizetype i = 0; i < n && digits; ++i) {
                const unsigned d = unsigned(raw[i] - '0');
                digits = d <= 9;
                value = value * 10 + int(d);
            }
            // the whole text (or its first four) is the number
            if (digits) return accounting::isCashPrefix(system_, value);
            auto it = known_.constFind(raw);
            if (it == known_.cend())
                it = known_.insert(QByteArray(raw.constData(), raw.size()), isCashCode(system_, QString::fromUtf8(raw)));
            return *it;
        }
        const QString code = q.field(column).text();
        *hasCode = !code.isEmpty();
        return isCashCode(system_, code);
    }

private:
    common::AccountingSystem system_;
    QHash<QByteArray, bool> known_;
};

// The voucher key the identification compares: only neighbouring lines are compared (same
// month and 凭证号), so two shared texts taking turns at each new voucher stand for the number.
class VoucherTurns {
public:
    const QString& next(const dbbooks::Query& q, int column, int month) {
        const bool text = q.type(column) == dbbooks::Field::Type::Text;
        const QByteArray raw = text ? q.raw(column) : q.field(column).text().toUtf8();
        if (month != month_ || raw != bytes_) {
            // different bytes may still be one text (invalid sequences read alike)
            QString shown = QString::fromUtf8(raw);
            if (month != month_ || shown != shown_) {
                first_ = !first_;
                month_ = month;
                shown_ = std::move(shown);
            }
            bytes_ = QByteArray(raw.constData(), raw.size());
        }
        static const QString a = QStringLiteral("a"), b = QStringLiteral("b");
        return first_ ? a : b;
    }

private:
    int month_ = 0;
    QByteArray bytes_;
    QString shown_;
    bool first_ = false;
};

// The lines in reading, each classified once the lines its counter-line scans can reach have
// come (a scan runs kCashFlowWindow lines either way and looks one line past its end), then
// summed and dropped, keeping the lines later scans reach back to from their voucher's first
// line on (a voucher's running balance starts there).
class CashFlowBlocks {
public:
    // What the sums take of a line, filled for cash lines only.
    struct Rest {
        bool cash = false;
        qint64 rowid = 0;
        QString item;   // the stored 现金流量
    };

    // `raised`: for the non-profit form, the lines before the first one added that a collected
    // receivable looks back to.
    CashFlowBlocks(CashFlowForm form, const CashFlowPeriod& period, std::size_t block, CashFlowSums& sums,
                   std::function<CashVoucherLine(qint64 rowid)> place, accounting::ReceivableIncome raised = {})
        : form_(form), period_(period), block_(std::max<std::size_t>(block, 1)), sums_(sums), place_(std::move(place)),
          raised_(std::move(raised)), first_(raised_.size()) {
        lines_.reserve(block_ + kReach + 1);
    }

    bool stopped() const { return sums_.stopped; }
    std::pair<accounting::CashFlowLine&, Rest&> add() {
        lines_.emplace_back();
        rest_.emplace_back();
        return {lines_.back(), rest_.back()};
    }
    void added() {
        if (form_ == CashFlowForm::NonProfit) {
            const accounting::CashFlowLine& l = lines_.back();
            raised_.add(l.name, l.debit.has_value(), l.credit.has_value());
        }
        if (lines_.size() >= done_ + block_ + kReach) classify(false);
    }
    void finish() {
        if (!sums_.stopped && done_ < lines_.size()) classify(true);
        endCashLines(form_, sums_);
    }

private:
    static constexpr std::size_t kReach = std::size_t(accounting::kCashFlowWindow) + 2;

    bool sameVoucher(std::size_t a, std::size_t b) const {
        return lines_[a].month != 0 && lines_[a].month == lines_[b].month && lines_[a].voucher == lines_[b].voucher;
    }

    void classify(bool atEnd) {
        // short of the end, the lines within reach of the block's end wait for the next block
        const std::size_t upto = atEnd ? lines_.size() : done_ + block_;
        // the lines the next block's scans reach back to, from their voucher's first line
        std::size_t keep = upto > kReach ? upto - kReach : 0;
        while (keep > 0 && sameVoucher(keep - 1, keep)) --keep;
        std::vector<accounting::CashFlowLine> next;
        if (!atEnd) {
            next.reserve(lines_.size() - keep + block_ + kReach + 1);
            next.assign(lines_.begin() + std::ptrdiff_t(keep), lines_.end());
        }
        // the identification takes the lines, and room for the end line it adds
        if (lines_.capacity() == lines_.size()) lines_.reserve(lines_.size() + 1);
        std::vector<accounting::CashFlowLine> taken = std::move(lines_);
        // the sums take the figures of the cash lines, kept before the lines go
        std::vector<CashFigures> figures;
        figures.reserve(upto - done_);
        for (std::size_t i = done_; i < upto; ++i)
            if (rest_[i].cash) {
                const accounting::CashFlowLine& l = taken[i];
                figures.push_back({i, l.month, l.hasCode, l.hasItem, l.debit, l.credit});
            }
        const accounting::CashFlowItems assigned = form_ == CashFlowForm::NonProfit
                                                       ? accounting::classifyCashFlowNonProfit(std::move(taken), raised_, first_)
                                                       : accounting::classifyCashFlowEnterprise(std::move(taken));
        for (const CashFigures& f : figures) {
            const Rest& r = rest_[f.index];
            const qint64 rowid = r.rowid;
            if (!addCashLine(form_, period_, sums_, f.month, f.hasCode, f.hasItem ? &r.item : nullptr,
                             f.hasItem ? std::nullopt : assigned[f.index], f.debit, f.credit, [&] { return place_(rowid); }))
                return;
        }
        if (atEnd) return;
        lines_ = std::move(next);
        rest_.erase(rest_.begin(), rest_.begin() + std::ptrdiff_t(keep));
        done_ = upto - keep;
        first_ += qint64(keep);
    }

    struct CashFigures {
        std::size_t index;
        int month;
        bool hasCode, hasItem;
        std::optional<Amount> debit, credit;
    };

    CashFlowForm form_;
    CashFlowPeriod period_;
    std::size_t block_;
    CashFlowSums& sums_;
    std::function<CashVoucherLine(qint64)> place_;
    std::vector<accounting::CashFlowLine> lines_;
    std::vector<Rest> rest_;
    std::size_t done_ = 0;   // lines_[0, done_) are summed and kept for the scans only
    accounting::ReceivableIncome raised_;   // every line added, and the earlier years' before them
    qint64 first_ = 0;                      // the number raised_ gives lines_[0]
};

} // namespace

CashFlowSums readCashFlowSums(CashFlowForm form, const QString& mdbPath, int year, const CashFlowPeriod& period, int block,
                              dbbooks::PostedLines* posted) {
    db::Connection c(mdbPath, store::accountSetRequirements());
    dbvouchers::checkVoucherKeys(c);
    // the order and the rows of readCashVoucherLines; the texts a stop names are read again by
    // rowid. Lines summed for a balance run take the earlier years too (the key index walks
    // them first) and their items where asked.
    QString sql = QStringLiteral("SELECT 月, 凭证号, 摘要, 科目代码, 科目名称, 本币借方, 本币贷方, 现金流量, 日期, 年, 凭证行号, _rowid_");
    if (posted && posted->items()) sql += QStringLiteral(", 核算项目");
    sql += posted ? QStringLiteral(" FROM 凭证表 WHERE 年<=?1 AND (年<?1 OR 月<=?2)") : QStringLiteral(" FROM 凭证表 WHERE 年=?1 AND 月<=?2");
    dbbooks::Query q(c, sql + store::kVoucherOrder);
    q.bind(1, year);
    q.bind(2, period.endMonth);
    CashFlowSums sums;
    auto place = [&c](qint64 rowid) {
        dbbooks::Query p(c, QStringLiteral("SELECT substr(日期,1,10), 凭证号, 凭证行号 FROM 凭证表 WHERE _rowid_=?1"));
        p.bind(1, rowid);
        CashVoucherLine l;
        if (p.next()) {
            l.date = p.field(0).text();
            l.voucher = p.field(1).text();
            l.lineNo = p.field(2).text();
        }
        return l;
    };
    const bool np = form == CashFlowForm::NonProfit;
    CashFlowBlocks blocks(form, period, std::size_t(std::max(block, 1)), sums, place,
                          np ? receivablesBefore(c, mdbPath, year) : accounting::ReceivableIncome());
    dbvouchers::RowCheck check(mdbPath);
    SharedTexts names, summaries;
    CashCodes codes(systemOf(c));
    VoucherTurns vouchers;
    dbvouchers::RowCheck earlier(mdbPath);   // the lines of earlier years, for the balance run only
    while (q.next()) {
        if (posted && q.int64(9) < year) {
            earlier.nextRow();
            const int y = earlier.year(q.value(9)), m = earlier.month(q.value(0));
            const qint64 dr = earlier.cents(store::vfDebit, q.value(5)), cr = earlier.cents(store::vfCredit, q.value(6));
            earlier.checkDate(q.value(8));
            if (earlier.refused()) posted->spoil();
            else posted->add(q, 3, 12, y, m, dr, cr);
            continue;
        }
        check.nextRow();
        check.checkDate(q.value(8));
        check.year(q.value(9));
        const int month = check.month(q.value(0));
        check.whole(store::vfLine, q.value(10));
        std::optional<Amount> debit = check.amount(store::vfDebit, q.value(5));
        std::optional<Amount> credit = check.amount(store::vfCredit, q.value(6));
        check.checkCode(q.value(3), false);   // a line without a code is each form's own stop
        if (check.refused())
            throw db::Error(check.stopMessage(dbvouchers::RowPlace::of(q.value(9), q.value(0), q.value(1), q.value(10))));
        sums.anyLine = true;
        if (posted) posted->add(q, 3, 12, year, month, debit ? debit->cents() : 0, credit ? credit->cents() : 0);
        if (blocks.stopped()) continue;   // the rest of the lines are only checked
        auto [l, rest] = blocks.add();
        l.month = month;
        l.voucher = vouchers.next(q, 1, month);
        if (np) l.summary = summaries.get(q, 2);
        l.cash = codes.isCash(q, 3, &l.hasCode);
        l.name = names.get(q, 4);
        l.debit = debit;
        l.credit = credit;
        if (l.cash) {
            rest.cash = true;
            rest.rowid = q.int64(11);
            rest.item = q.field(7).text();
            l.hasItem = !rest.item.isEmpty();
        }
        blocks.added();
    }
    blocks.finish();
    return sums;
}

namespace {

// One balance run up to `month` on the file's settings: its messages in order, the settings
// as read (none when they could not be), whether it stopped on its data, and its report when
// it ran through.
struct BalanceRun {
    std::vector<ShownMessage> messages;
    std::optional<store::AccountSetSettings> settings;
    bool dataFailed = false;
    std::optional<balances::BalanceReport> report;
};

BalanceRun balanceRun(const CashFlowRequest& request, int month, const dbbooks::PostedLines* posted) {
    BalanceRun run;
    dbbooks::DbBalanceResult result;
    try {
        store::AccountSetSettings settings;
        store::LoadAccountSetSettings(request.mdbPath, settings);
        run.settings = settings;
        dbbooks::DbBalanceRequest rq;
        rq.balance.year = request.year;
        rq.balance.month = month;
        rq.balance.items = request.items;
        rq.balance.crossYear = request.crossYear;
        rq.balance.keepEmpty = request.keepEmpty;
        rq.balance.levelDigits = settings.codeTables.levelDigits;
        rq.balance.levelNumber = settings.codeTables.levelNumber;
        rq.system = common::systemOfStoreCode(settings.accountingSystem).value_or(common::AccountingSystem::SmallEnterprise);
        rq.checks = request.checks;
        result = dbbooks::computeDbAccountBalances(request.mdbPath, rq, posted);
    } catch (const db::Error& e) {
        result = {};
        balances::BalanceFailure f;
        f.message = e.message();
        result.report.failure = f;
        result.stop = dbbooks::DbBalanceStop::DataError;
    }
    for (const QString& notice : result.report.notices)
        run.messages.push_back({notice, ui::vbOKOnly | (dbbooks::isResultAccountWarning(notice) ? 0 : ui::vbSystemModal), QString()});
    if (const auto& f = result.report.failure)
        run.messages.push_back({f->message, ui::vbOKOnly | (f->systemModal ? ui::vbSystemModal : 0), f->title});
    run.dataFailed = result.stop == dbbooks::DbBalanceStop::DataError;
    if (result.stop == dbbooks::DbBalanceStop::None && result.report.ok()) run.report = std::move(result.report);
    return run;
}

// The small-enterprise form's cash from the balance run up to the end month and, in quarter
// mode, then the one up to the quarter's first month, their messages and state into `out`;
// none when a run stopped.
std::optional<accounting::CashBalances> cashOf(const CashFlowRequest& request, CashFlowResult& out,
                                              const dbbooks::PostedLines* posted) {
    auto take = [&out](BalanceRun& run) {
        out.balancesRun = true;
        out.messages.insert(out.messages.end(), run.messages.begin(), run.messages.end());
        if (run.settings) out.settings = std::move(run.settings);
        out.balanceDataFailed = run.dataFailed;
        return run.report.has_value();
    };
    BalanceRun end = balanceRun(request, request.period.endMonth, posted);
    if (!take(end)) return std::nullopt;
    accounting::CashBalances cash = accounting::cashBalances(*end.report);
    if (request.period.quarter > 0) {
        BalanceRun start = balanceRun(request, 3 * request.period.quarter - 2, posted);
        if (!take(start)) return std::nullopt;
        cash.periodOpening = accounting::cashBalances(*start.report).periodOpening;
    }
    return cash;
}

} // namespace

CashFlowResult computeCashFlow(CashFlowForm form, const CashFlowRequest& request) {
    CashFlowResult out;
    const int modal = ui::vbOKOnly | ui::vbSystemModal;
    CashFlowSums sums;
    // the small-enterprise form's balance runs take the lines the statement reads, summed as
    // they pass, instead of reading them again
    std::optional<dbbooks::PostedLines> posted;
    if (form == CashFlowForm::SmallEnterprise) posted.emplace(request.year, request.items);
    try {
        if (const std::optional<QString> refusal = systemRefusal(
                form == CashFlowForm::SmallEnterprise ? StatementPrint::SmallEnterpriseCashFlow : StatementPrint::NonProfitCashFlow,
                request.mdbPath)) {
            out.messages.push_back({*refusal, modal, QString()});
            return out;
        }
        sums = readCashFlowSums(form, request.mdbPath, request.year, request.period, kCashFlowBlock, posted ? &*posted : nullptr);
    } catch (const db::Error& e) {
        out.messages.push_back({QString::fromUtf8(e.what()), modal, QString()});
        return out;
    }
    if (!sums.anyLine)
        out.messages.push_back(
            {QStringLiteral("提示，当前账套尚未录入凭证，请在录入凭证后使用本功能。第一张凭证的日期，即为账套启用日期。"), modal, QString()});
    // the items are checked before the balances run, as the statement's own checks come first
    if (sums.stopped) {
        out.messages.push_back({sums.message, modal, QString()});
        return out;
    }
    if (form == CashFlowForm::NonProfit) {
        out.cells = cashFlowCellsOf(form, sums, request.period, accounting::CashBalances()).cells;
        return out;
    }
    if (const std::optional<accounting::CashBalances> cash = cashOf(request, out, posted ? &*posted : nullptr))
        out.cells = cashFlowCellsOf(form, sums, request.period, *cash).cells;
    return out;
}

} // namespace dbstatements
