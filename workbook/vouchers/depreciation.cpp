/*
 * Books a month's depreciation of 固定资产表 as one voucher in 凭证表. sumDepreciation takes the date from
 * L2, finds 累计折旧 in the chart and adds up the asset rows into voucher lines; book then looks for a
 * depreciation already booked, finds the row to insert after, numbers the voucher and inserts it
 * last. Refusals are thrown as ui::CommandStop, except the one for a month already booked, which
 * book returns so that the voucher's number goes with it. bookDepreciation brings both kinds to
 * the caller in Outcome::stop.
 */
#include "workbook/vouchers/depreciation.h"

#include "common/amount.h"
#include "platform/sheet/model.h"
#include "platform/ui/core/errortrap.h"
#include "platform/ui/core/talk.h"
#include "platform/vb/vb.h"
#include "sheetlayout/cells.h"
#include "sheetlayout/layout.h"
#include "sheetlayout/readers/cells.h"
#include "sheetlayout/readers/sheets.h"
#include "sheetlayout/readers/vouchers.h"
#include "workbook/vouchers/numbering.h"

#include <QHash>

namespace vouchers::depreciation {

namespace {

namespace L = ::layout;

// Columns of 固定资产表 the voucher reads.
constexpr int kMarkColumn = 2;       // B: 小计 / 合计
constexpr int kDebitColumn = 11;     // K: 折旧借方科目
constexpr int kAmountColumn = 15;    // O: 本期折旧额
constexpr int kCreditColumn = 21;    // U: 折旧贷方科目
constexpr int kFirstAssetRow = 4;
constexpr int kLastAssetRow = 3000;
// Upper bound of the search for 累计折旧; a blank code ends it sooner.
constexpr int kLastChartRow = 5000;
// How far below the 合计 row column B is searched for further marks.
constexpr int kRowsBelowTotal = 20;

// Throws instead of returning null, so callers can use the reference at once.
sheet::Worksheet& assetSheet(sheet::Workbook& wb) {
    sheet::Worksheet* ws = wb.findSheet(L::kFixedAssetSheet);
    if (!ws) throw ui::CommandStop(QStringLiteral("提示：账套文件中没有工作表“固定资产表”，不能计提折旧。"));
    return *ws;
}

// Sums by account in the order the accounts first appear. Each asset's amount is taken in
// whole cents, so the sums never drift (three rows of 0.1, 0.2 and -0.3 sum to exactly 0)
// and the debit lines add up to the credit to the cent.
class AccountSums {
public:
    // Cells with the same codeKey share one sum, and the account is written as its first cell had
    // it, trimmed.
    void add(const sheet::CellValue& code, common::Amount amount) {
        const QString key = readers::codeKey(code);
        auto it = index_.constFind(key);
        if (it == index_.constEnd()) {
            it = index_.insert(key, int(codes_.size()));
            codes_ << readers::codeText(code).trimmed();
            sums_.push_back(common::Amount());
        }
        // `it` points at the account's entry whether it was found or just inserted.
        sums_[std::size_t(*it)] += amount;
    }
    int size() const { return int(codes_.size()); }
    const QString& code(int i) const { return codes_[i]; }
    common::Amount sum(int i) const { return sums_[std::size_t(i)]; }
private:
    // Holds the position of an account in codes_ and sums_, which grow together; the two lists
    // keep the order of first appearance that a QHash would lose.
    QHash<QString, int> index_;
    QStringList codes_;
    std::vector<common::Amount> sums_;
};

// Trimmed, so a mark with spaces around it still counts.
QString markOf(const readers::SheetColumns& cols, int row) { return layout::cellText(cols.at(row, kMarkColumn)).trimmed(); }

} // namespace

double reportDate(sheet::Workbook& wb) {
    const sheet::Range l2 = assetSheet(wb).Cells(2, 12);
    const sheet::CellValue v = l2.Value();
    try {
        // Thrown into the catch below, so an empty cell and an unreadable one end in the same
        // message.
        if (layout::isBlank(v)) throw std::runtime_error("empty");
        return layout::cellDate(v, l2.IsDate(), QString());
    } catch (const std::exception&) {
        throw ui::CommandStop(QStringLiteral("提示：固定资产表 L2 单元格（折旧计提日期）的内容“%1”不是有效的日期，"
                                             "请在固定资产表中改正后重新执行。")
                                  .arg(layout::cellText(v, l2.IsDate())));
    }
}

QString loadWord(sheet::Workbook& wb) { return numbering::configuredWord(wb); }

// Checks in the order date, chart, asset rows, and stops at the first problem. For example, rows
// of 300 and 200 on account A and 100 on B give debits of 500 and 100 and, without sub-accounts, a
// single credit of 600.
Sums sumDepreciation(sheet::Workbook& wb) {
    Sums out;
    out.date = reportDate(wb);
    const int month = vb::Month(out.date);

    // 累计折旧 in 科目设置表, and whether the row below is one of its sub-accounts.
    sheet::Worksheet* chartSheet = wb.findSheet(L::kChartSheet);
    if (!chartSheet) throw ui::CommandStop(QStringLiteral("提示：账套文件中没有工作表“科目设置表”，不能计提折旧。"));
    const readers::SheetColumns chart(*chartSheet, {L::ccCode, L::ccName});
    const QString notFound = QStringLiteral("提示： 在科目设置表中未找到 累计折旧 科目, 请先在科目设置表中增加相应科目后再执行本过程。");
    bool found = false;
    for (int r = L::kFirstDataRow; r <= kLastChartRow && !found; ++r) {
        if (layout::isBlank(chart.at(r, L::ccCode))) break;
        // The name must be a text cell equal to 累计折旧 exactly, without trimming; the first such row
        // is taken.
        if (chart.at(r, L::ccName).isText() && chart.at(r, L::ccName).asText() == QStringLiteral("累计折旧")) {
            out.accumulatedCode = readers::codeText(chart.at(r, L::ccCode)).trimmed();
            // Judged by the length of the next row's code alone: after 1602, a code 160201 (6
            // characters) means sub-accounts, while 1603 or a blank cell does not. This relies on
            // sub-accounts standing directly below their parent.
            out.subAccounts = readers::codeText(chart.at(r + 1, L::ccCode)).trimmed().size() > 5;
            found = true;
        }
    }
    if (!found) throw ui::CommandStop(notFound);

    // The asset rows down to the total row.
    const readers::SheetColumns assets(assetSheet(wb), {kMarkColumn, kDebitColumn, kAmountColumn, kCreditColumn});
    AccountSums debit, credit;
    common::Amount total;
    for (int r = kFirstAssetRow; r <= kLastAssetRow; ++r) {
        const QString mark = markOf(assets, r);
        // Tested before the amount is read, since a subtotal would be added on top of the rows it
        // already sums.
        if (mark == QStringLiteral("小计"))
            throw ui::CommandStop(QStringLiteral("警告提示：不可以在表格中间增加小计行，否则会造成数据计算错误。请先删除第 %1 行小计行，再重新进行折旧计提操作。").arg(r));
        if (mark == QStringLiteral("合计")) {
            // A total row has to be the last marked row: with 合计 in row 50, any text in column B
            // of rows 51 to 70 is refused. The break comes before the amount is read, so the total
            // itself is not added.
            for (int k = r + 1; k <= r + kRowsBelowTotal; ++k)
                if (!markOf(assets, k).isEmpty())
                    throw ui::CommandStop(QStringLiteral("警告提示：不可以在表格中间增加合计行，否则会造成数据计算错误。请先删除第 %1 行合计行，再重新进行折旧计提操作。").arg(r));
            break;
        }
        double value = 0;
        // A cell that holds no number and a number that does not fit an Amount both end up without
        // a value and get the same refusal.
        const std::optional<common::Amount> cents =
            readers::cellNumber(assets.at(r, kAmountColumn), &value) ? common::Amount::fromDouble(value) : std::nullopt;
        if (!cents)
            throw ui::CommandStop(QStringLiteral("提示：固定资产表 O%1 单元格（本期折旧额）的内容“%2”不是有效的金额，请改正后重新执行。")
                                      .arg(r)
                                      .arg(layout::cellText(assets.at(r, kAmountColumn))));
        const common::Amount amount = *cents;
        // Skipped before K and U are checked, so an asset with nothing to depreciate needs no
        // accounts. The test is on cents: 0.004 counts as zero.
        if (amount.isZero()) continue;
        if (layout::isBlank(assets.at(r, kDebitColumn)))
            throw ui::CommandStop(QStringLiteral("提示： 发现固定资产表中第 %1 行（K列）， 未指定折旧归属 借方科目，请指定后重新运行本程序。").arg(r));
        // U is required just when 累计折旧 has sub-accounts; otherwise the credit goes to one line and
        // U is not looked at.
        if (out.subAccounts && layout::isBlank(assets.at(r, kCreditColumn)))
            throw ui::CommandStop(QStringLiteral("提示： 发现固定资产表中第 %1 行（U列），未指定折旧归属 贷方科目，请指定后重新运行本程序。").arg(r));
        // Kept apart from the sums by account because it serves both the zero test and the single
        // credit line.
        total += amount;
        debit.add(assets.at(r, kDebitColumn), amount);
        if (out.subAccounts) credit.add(assets.at(r, kCreditColumn), amount);
    }
    if (total.isZero()) throw ui::CommandStop(QStringLiteral("提示：发现本期不需要计提折旧（应计提数为0）。"));

    const QString summary = QStringLiteral("计提折旧  %1月份").arg(month);
    // An account whose rows cancel out, such as 50 and -50, gets no line; leaving out a zero does
    // not disturb the balance of debit and credit.
    for (int i = 0; i < debit.size(); ++i)
        if (!debit.sum(i).isZero())
            out.lines.push_back({summary, debit.code(i), debit.sum(i), std::nullopt, QString(), QString()});
    if (out.subAccounts) {
        for (int i = 0; i < credit.size(); ++i)
            if (!credit.sum(i).isZero())
                out.lines.push_back({summary, credit.code(i), std::nullopt, credit.sum(i), QString(), QString()});
    } else {
        out.lines.push_back({summary, out.accumulatedCode, std::nullopt, total, QString(), QString()});
    }
    return out;
}

QString bookedVoucher(sheet::Workbook& wb, int year, int month, const QString& accumulatedCode) {
    sheet::Worksheet* ws = wb.findSheet(L::kVoucherSheet);
    // An empty code must not reach the search: every code starts with an empty text, so any
    // credited line with the right summary would pass for a depreciation.
    if (!ws || accumulatedCode.isEmpty()) return QString();
    const readers::SheetColumns cols = readers::voucherColumns(*ws, {L::vcDate, L::vcNumber, L::vcSummary, L::vcCode, L::vcCredit});
    const int last = readers::lastDatedRow(cols);
    for (int r = L::kFirstDataRow; r <= last; ++r) {
        int y = 0, m = 0;
        if (readers::voucherDate(cols, r, &y, &m) != readers::LineDate::Read || y != year || m != month) continue;
        // a depreciation credits 累计折旧; a disposal debits it
        const QString summary = layout::cellText(cols.at(r, L::vcSummary));
        double credit = 0;
        if (!summary.contains(QStringLiteral("计提")) || !summary.contains(QStringLiteral("折旧"))) continue;
        // A negative credit passes too; just a blank, unreadable or zero credit rules the line
        // out.
        if (!readers::cellNumber(cols.at(r, L::vcCredit), &credit) || credit == 0) continue;
        const accounting::LineCode code = accounting::lineCode(readers::codeText(cols.at(r, L::vcCode)));
        // The prefix match also finds a credit booked to a sub-account, such as 160201 under 1602.
        if (code.kind == accounting::LineCode::Kind::Code && code.code.startsWith(accumulatedCode))
            return layout::cellText(cols.at(r, L::vcNumber)).trimmed();
    }
    return QString();
}

QString bookedMessage(int year, int month, const QString& number) {
    return QStringLiteral("提示：凭证表中 %1 年 %2 月已有折旧计提凭证 %3，再生成一张会重复计提折旧，没有生成凭证。"
                          "如需重新计提，请先删除该凭证整行后重新执行。")
        .arg(year)
        .arg(month)
        .arg(number);
}

QString bookAgainQuestion(int year, int month, const QString& number) {
    return QStringLiteral("凭证表中 %1 年 %2 月已有折旧计提凭证 %3，再生成一张会重复计提折旧。\r\n\r\n是否仍要再生成一张折旧计提凭证？")
        .arg(year)
        .arg(month)
        .arg(number);
}

namespace {

// Does the work for bookDepreciation and lets refusals fly as exceptions; the insertion comes
// after every check made here.
Outcome book(sheet::Workbook& wb, const QString& word, bool again) {
    // Has to come first, since the search for a booked voucher needs both its date and its 累计折旧
    // code. Problems in the asset rows are therefore reported before a month already booked.
    const Sums sums = sumDepreciation(wb);
    const int year = vb::Year(sums.date), month = vb::Month(sums.date);
    if (!again) {
        if (const QString booked = bookedVoucher(wb, year, month, sums.accumulatedCode); !booked.isEmpty()) {
            Outcome refused;
            refused.booked = booked;
            // The CommandStop is built just for its Stop and not thrown, because a throw would
            // lose `booked`.
            refused.stop = ::ui::CommandStop(bookedMessage(year, month, booked)).stop();
            return refused;
        }
    }
    sheet::Worksheet* ws = wb.findSheet(L::kVoucherSheet);
    if (!ws) throw ui::CommandStop(QStringLiteral("提示：账套文件中没有工作表“凭证表”，不能计提折旧。"));
    // Read before the insertion, since the caller is given the sheet's extent as it was before the
    // voucher.
    const int usedRows = ws->UsedRange().RowsCount();
    // The result serves as the last voucher row; a value above the first data row means the sheet
    // has no vouchers.
    const int last = VoucherRows::firstGapRow(*ws);
    if (last < L::kFirstDataRow) throw ui::CommandStop(QStringLiteral("提示：   凭证表无数据时，不执行计提折旧操作"));
    const VoucherRows rows = VoucherRows::read(*ws, last);
    // With true the month itself must hold a voucher; an earlier month's will not do, unlike in
    // the profit-and-loss closing.
    const int anchor = rows.anchor(year, month, true);
    if (!anchor)
        throw ui::CommandStop(QStringLiteral("提示：凭证表中没有 %1 年 %2 月的凭证，折旧凭证应写在该月最后一张凭证之后，"
                                             "现在没有可写入的位置，没有生成凭证。请先录入该月的凭证，或改正固定资产表的折旧计提日期。")
                                  .arg(year)
                                  .arg(month));
    NewVoucher v;
    v.anchor = anchor;
    // Dated L2 as it stands, not moved to the month's end.
    v.date = sums.date;
    v.number = numbering::compose(word, rows.nextNumber(word, anchor, year, month));
    v.lines = sums.lines;
    // The lines carry empty account names, so the inserter must not take them as given.
    v.namesGiven = false;
    const Inserted inserted = insertVoucher(wb, v);
    Outcome done;
    done.number = v.number;
    done.message = QStringLiteral("计提折旧完成，凭证号为：%1 年 %2 月份 %3 号。").arg(year).arg(month).arg(v.number);
    done.usedRows = usedRows;
    done.lastVoucherRow = last;
    done.raiseSpreadsheet = inserted.raiseSpreadsheet;
    return done;
}

} // namespace

Outcome bookDepreciation(sheet::Workbook& wb, const QString& word, bool again) {
    Outcome out;
    std::optional<::ui::Stop> stop = ui::stopOf([&] { out = book(wb, word, again); });
    // Assigned just when book threw. If it returned a refusal of its own, `stop` is empty here and
    // must not overwrite the one in `out`. After a throw `out` still holds its defaults, so
    // nothing but the stop is reported.
    if (stop) out.stop = std::move(stop);
    return out;
}

} // namespace vouchers::depreciation
