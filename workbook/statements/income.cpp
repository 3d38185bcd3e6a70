/*
 * Computes the figures of an income statement from chart and voucher columns that were read
 * beforehand; it writes no sheet. newFormatRun and detailRun describe a statement as an IncomeRun,
 * and sumIncome follows that description: it checks the chart, collects the accounts, groups
 * voucher rows, passes once over the voucher lines and finally adds the accounts into report lines
 * with the right sign. Vouchers that close income and expense into a result account are left out
 * whole, as they would cancel the very movements being reported. When sums.stop is set, the other
 * figures are incomplete and must not be used.
 */
#include "workbook/statements/income.h"

#include "accounting/income.h"
#include "platform/sheet/address.h"
#include "platform/vb/vb.h"
#include "sheetlayout/cells.h"
#include "sheetlayout/layout.h"
#include "sheetlayout/readers/cells.h"
#include "sheetlayout/readers/chart.h"
#include "sheetlayout/readers/vouchers.h"

#include <QHash>
#include <QSet>
#include <cmath>

namespace statements {

namespace L = ::layout;
using common::AccountingSystem;

bool CategoryTest::operator()(const QString& category) const {
    // QString::contains is true for an empty text, so without the first test a run that sets no
    // such text would take every category.
    return (!contains.isEmpty() && category.contains(contains)) || equals.contains(category);
}

ClosingVariant closingVariantOf(IncomeButton button, AccountingSystem system) {
    switch (button) {
    case IncomeButton::NewFormat:
        // Only this button depends on the system. Government and village sets can share Profit
        // because that variant also knows their result accounts, 本期盈余 and 本年收益.
        return system == AccountingSystem::NonProfit ? ClosingVariant::NonProfitNet : ClosingVariant::Profit;
    case IncomeButton::OldFormat: return ClosingVariant::OldFormat;
    case IncomeButton::SmallEnterprise: return ClosingVariant::SmallEnterprise;
    case IncomeButton::Form04: return ClosingVariant::Form04;
    case IncomeButton::Detail: return ClosingVariant::VillageDetail;
    }
    return ClosingVariant::Profit;
}

IncomeRun newFormatRun(AccountingSystem system) {
    IncomeRun run;
    run.button = IncomeButton::NewFormat;
    run.outputSheet = QStringLiteral("利润表");
    run.categories = {QStringLiteral("损益类"), {QStringLiteral("收入类"), QStringLiteral("费用类")}};
    run.closing = closingVariantOf(IncomeButton::NewFormat, system);
    int lastRow = 21;
    switch (system) {
    case AccountingSystem::SmallEnterprise: run.templateSheet = QStringLiteral("利润表模板01"); lastRow = 21; break;
    case AccountingSystem::NonProfit:
        run.templateSheet = QStringLiteral("利润表模板10");
        lastRow = 25;
        // This flag makes sumIncome measure the net-asset transfers; the village case below
        // switches on the distribution lines in the same way.
        run.transferLine = true;
        break;
    // the government form has 23 lines, so its numbers reach row 27
    case AccountingSystem::Government: run.templateSheet = QStringLiteral("利润表模板20"); lastRow = 27; break;
    case AccountingSystem::VillageCollective:
        run.templateSheet = QStringLiteral("利润表模板30");
        lastRow = 25;
        run.villageHeader = true;
        run.distribution = true;
        break;
    }
    // A government set gives B5:B27, a small enterprise B5:B21.
    run.lineNumberRange = QStringLiteral("B5:B%1").arg(lastRow);
    return run;
}

IncomeRun detailRun(AccountingSystem system) {
    IncomeRun run;
    run.button = IncomeButton::Detail;
    if (system == AccountingSystem::Government) {
        // the government set's template for it is its own 收入费用表 (23 lines, to row 27), whose
        // accounts are of the categories 收入类 and 费用类, closed into 本期盈余; its period
        // heading is that form's
        run.templateSheet = QStringLiteral("利润表模板20");
        run.outputSheet = QStringLiteral("收支明细表");
        run.copyBeforeActive = true;
        run.categories = {QStringLiteral("损益类"), {QStringLiteral("收入类"), QStringLiteral("费用类")}};
        run.lineNumberRange = QStringLiteral("B5:B27");
        run.lastLineRow = 50;
        run.endCell = QStringLiteral("I5");
        run.closing = ClosingVariant::VillageDetail;
        // The VillageDetail variant knows only 本年收益 by itself, so a government set has to name its
        // own result account or its closing vouchers would be summed as ordinary ones.
        run.ownResult = ownResultAccount(system);
        run.finishActivates = false;
        return run;
    }
    run.templateSheet = QStringLiteral("收支明细表模板30");
    run.outputSheet = QStringLiteral("收支明细表");
    run.copyBeforeActive = true;
    // The first text matches anywhere in a category, while the listed ones must equal it.
    run.categories = {QStringLiteral("损益类"),
                      {QStringLiteral("事业收入类"), QStringLiteral("事业支出类"), QStringLiteral("经营收入类"),
                       QStringLiteral("经营支出类")}};
    run.lineNumberRange = QStringLiteral("B5:B25");
    run.lastLineRow = 50;
    run.halves = {LineColumns{2, 3, 4}, LineColumns{6, 7, 8}};
    run.endCell = QStringLiteral("I5");
    run.closing = ClosingVariant::VillageDetail;
    run.detailHeader = true;
    run.finishActivates = false;
    return run;
}

std::vector<int> incomeChartColumns(const IncomeRun& run) {
    // These are the chart columns the checks and sums below read, the openings only for the
    // distribution. Code that reads a further column needs it added here.
    std::vector<int> c{L::ccCode, L::ccName, L::ccCategory, L::ccDirection, run.reportLineColumn};
    if (run.distribution) c.insert(c.end(), {L::ccOpenDebit, L::ccOpenCredit});
    return c;
}

std::vector<int> incomeVoucherColumns() {
    return {L::vcDate, L::vcNumber, L::vcSummary, L::vcCode, L::vcName, L::vcDebit, L::vcCredit};
}

namespace {

// Empty as the checks take it: no value or an empty text; a blank counts as filled.
bool isEmptyCell(const sheet::CellValue& v) { return v.isEmpty() || (v.isText() && v.asText().isEmpty()); }

QString contentOf(const sheet::CellValue& v) {
    return v.isNumber() ? vb::numberToString(v.asNumber()) : layout::cellText(v);
}

QString errorCellMessage(const QString& sheetName, int row, int column, const sheet::CellValue& v) {
    // The address and the cell's content go in together in the last call, so a percent sign with a
    // digit in the user's text is not taken for a place marker.
    return QStringLiteral("提示：%1第 %2 行 %3 单元格的内容“%4”是错误值，计算已停止，原有的表格保持不变。请改正后重新计算。")
        .arg(sheetName)
        .arg(row)
        .arg(sheet::cellAddress(row, column), contentOf(v));
}

QString badLineMessage(int row, int column, const sheet::CellValue& v) {
    return QStringLiteral("提示：科目设置表第 %1 行 %2 单元格（所属报表项目行次）的内容“%3”不是有效的行次，"
                          "计算已停止，原有的表格保持不变。请改正后重新计算。")
        .arg(row)
        .arg(sheet::cellAddress(row, column), contentOf(v));
}

QString emptyCodeMessage(int row) {
    return QStringLiteral("提示：    凭证表第  %1  行，科目代码 未录入，运行结束。请补充完整后再次运行。").arg(row);
}

const QString kFillAll = QStringLiteral("（在报表计算前需要先把所有一级科目的 科目类别、余额方向、所属报表项目行次 列填完整。）");

enum class Missing { Category, Direction, Line };

QString missingText(IncomeButton button, Missing what) {
    const bool detail = button == IncomeButton::Detail;
    switch (what) {
    case Missing::Category:
        return detail ? QStringLiteral("的科目的第四列 科目类别 需要先填完整，才能继续进行计算。") + kFillAll
                      : QStringLiteral("的科目的第四列（D列） 科目类别 需要先填完整，才能继续进行计算。") + kFillAll;
    case Missing::Direction:
        return detail ? QStringLiteral("的科目的第五列 余额方向 需要先填完整，才能继续进行计算。") + kFillAll
                      : QStringLiteral("的科目的第五列（E列） 余额方向 需要先填完整，才能继续进行计算。") + kFillAll;
    case Missing::Line: break;
    }
    // Each button names its own column (22, 24, 26 or 28), which has to agree with the run's
    // reportLineColumn, the column that was really tested.
    switch (button) {
    case IncomeButton::NewFormat:
        return QStringLiteral("的科目的第22列(V列） 所属报表项目行次 需要先填完整，才能继续进行计算。") + kFillAll;
    case IncomeButton::OldFormat:
        return QStringLiteral("的科目的第24列(X列） 所属报表项目行次 需要先填完整，才能继续进行计算。") + kFillAll;
    case IncomeButton::SmallEnterprise:
        return QStringLiteral("的科目的第26列（Z列） 所属报表项目行次 需要先填完整，才能继续进行计算。") + kFillAll;
    case IncomeButton::Form04:
        return QStringLiteral("的科目的第28列（AB列） 所属报表项目行次（损益类一级科目所属的报表行次） 需要先填完整，才能继续进行计算。") +
               kFillAll;
    case IncomeButton::Detail:
        return QStringLiteral("的科目的第22列 所属报表项目行次 需要先填完整，才能继续进行计算。") + kFillAll;
    }
    return QString();
}

QString textOf(const sheet::CellValue& v) { return v.isText() ? v.asText() : readers::codeText(v); }

} // namespace

std::optional<QString> levelOneCheck(const IncomeRun& run, const readers::SheetColumns& chart) {
    // Looks for the first gap among the level-one accounts and returns its message, or nothing
    // when the chart can be used. An empty code ends the check, so rows below a gap in the code
    // column are not tested.
    for (int r = L::kFirstDataRow; r <= chart.rows(); ++r) {
        const sheet::CellValue& code = chart.at(r, L::ccCode);
        if (isEmptyCell(code)) break;
        if (code.isError()) return errorCellMessage(L::kChartSheet, r, L::ccCode, code);
        // Only codes of four characters are level one: 5601 is checked, 560101 is passed over.
        if (readers::codeText(code).size() != 4) continue;
        const sheet::CellValue& category = chart.at(r, L::ccCategory);
        // Form04 asks for a line only from accounts whose category is exactly 损益类; the other
        // buttons ask it of every level-one account.
        const bool lineNeeded = run.button != IncomeButton::Form04 ||
                                (category.isText() && category.asText() == QStringLiteral("损益类"));
        // The category is tested ahead of the line, so lineNeeded is never relied on when it was
        // worked out from an empty or faulty category.
        const std::pair<int, Missing> tests[] = {
            {L::ccCategory, Missing::Category}, {L::ccDirection, Missing::Direction}, {run.reportLineColumn, Missing::Line}};
        for (const auto& [column, what] : tests) {
            if (what == Missing::Line && !lineNeeded) continue;
            const sheet::CellValue& v = chart.at(r, column);
            if (v.isError()) return errorCellMessage(L::kChartSheet, r, column, v);
            if (isEmptyCell(v))
                return QStringLiteral("提示：发现 科目设置表中 科目代码为：") + readers::codeText(code) + missingText(run.button, what);
        }
    }
    return std::nullopt;
}

QString ownResultAccount(AccountingSystem system) {
    switch (system) {
    case AccountingSystem::Government: return QStringLiteral("本期盈余");
    case AccountingSystem::VillageCollective: return QStringLiteral("本年收益");
    case AccountingSystem::SmallEnterprise:
    case AccountingSystem::NonProfit: break;
    }
    // Empty means the system adds no name of its own to those isResultRow already knows.
    return QString();
}

bool isResultRow(ClosingVariant variant, const QString& name, const QString& summary, const QString& ownResult) {
    auto begins = [&](std::initializer_list<const char16_t*> words) {
        for (const char16_t* w : words)
            if (name.startsWith(QString::fromUtf16(w))) return true;
        return false;
    };
    // 非限定性净资产 contains this text too, so both kinds of net assets match.
    const bool net = name.contains(QStringLiteral("限定性净资产"));
    switch (variant) {
    // The account name alone is not enough here: the summary has to speak of 结转 as well, so other
    // postings to net assets stay in the sums.
    case ClosingVariant::NonProfitNet: return net && summary.contains(QStringLiteral("结转"));
    case ClosingVariant::Profit: return begins({u"本年利润", u"本期盈余", u"本年收益"});
    case ClosingVariant::OldFormat: return begins({u"本年利润", u"事业结转结余", u"经营结转结余"}) || net;
    case ClosingVariant::SmallEnterprise:
    // The empty test matters because every name starts with an empty text, which would make each
    // voucher a closing one.
    case ClosingVariant::Form04: return begins({u"本年利润"}) || net || (!ownResult.isEmpty() && name.startsWith(ownResult));
    case ClosingVariant::VillageDetail: return begins({u"本年收益"}) || (!ownResult.isEmpty() && name.startsWith(ownResult));
    }
    return false;
}

ClosingWarning warningOf(ClosingVariant variant, const QString& name, const QString& summary) {
    const bool profit = name.contains(QStringLiteral("本年利润"));
    switch (variant) {
    case ClosingVariant::Profit:
    case ClosingVariant::OldFormat:
        // The warning does not change the treatment, since the voucher is left out either way.
        // With the summary 转入利润 this branch warns, as 结转 is missing, while SmallEnterprise below
        // accepts it for the single 转.
        return profit && !summary.contains(QStringLiteral("结转")) ? ClosingWarning::ThreeRule : ClosingWarning::None;
    case ClosingVariant::SmallEnterprise:
        return profit && !summary.contains(QStringLiteral("转")) ? ClosingWarning::FourRule : ClosingWarning::None;
    case ClosingVariant::NonProfitNet:
    case ClosingVariant::Form04:
    case ClosingVariant::VillageDetail: return ClosingWarning::None;
    }
    return ClosingWarning::None;
}

QString closingWarningText(ClosingWarning warning, int row, bool upward) {
    if (warning == ClosingWarning::None) return QString();
    const QString crlf = QStringLiteral("\r\n");
    QString s = QStringLiteral("  异常提示：") + crlf + crlf + QStringLiteral("      凭证表第 ") + QString::number(row);
    // The direction of the search changes only this wording, and only for FourRule, where a row
    // found upward gets the added remark in brackets.
    if (warning == ClosingWarning::FourRule && upward)
        s += QStringLiteral(" 行的凭证中包含 本年利润 科目，程序识别为损益结转凭证，但根据凭证摘要判断此凭证可能不是损益结转凭证（没发现摘要中有结转字样）。");
    else
        s += QStringLiteral(" 行的凭证中包含 本年利润 科目，程序识别为损益结转凭证，但根据凭证摘要判断此凭证可能不是损益结转凭证。");
    s += crlf + crlf + QStringLiteral("      为避免造成利润表计算结果不准确，请用户按以下原则处理以便于程序更好识别，然后重新运行本功能：");
    s += crlf + crlf +
         QStringLiteral("         1、非损益结转凭证请不要使用 本年利润 科目，有收支请先通过收入费用类科目核算，期末再结转收入费用到本年利润科目。 ");
    s += crlf + crlf + QStringLiteral("         2、损益结转凭证请不要手动填写，请使用本软件的期末损益结转功能自动生成。 ");
    s += crlf + crlf + QStringLiteral("         3、损益结转凭证和非损益结转的其他业务凭证请分开凭证号填写。");
    if (warning == ClosingWarning::FourRule) s += crlf + crlf + QStringLiteral("         4、损益结转凭证请保证包含结转二字。");
    return s;
}

namespace {

// The account pass: the accounts of the run's categories with a report line, in sheet order,
// up to a repeated (or unconvertible) code, which ends the table with a message.
void buildAccounts(const IncomeRun& run, const readers::SheetColumns& chart, IncomeSums* sums,
                   QHash<QString, int>* index) {
    for (int r = L::kFirstDataRow; r <= chart.rows(); ++r) {
        const sheet::CellValue& lineCell = chart.at(r, run.reportLineColumn);
        const sheet::CellValue& category = chart.at(r, L::ccCategory);
        // Tested on every row, even one without a report line, because an unreadable category
        // leaves open whether the account belongs to the run.
        if (category.isError()) {
            sums->stop = errorCellMessage(L::kChartSheet, r, L::ccCategory, category);
            return;
        }
        if (isEmptyCell(lineCell) || !run.categories(textOf(category))) continue;
        // A faulty line cell stops the run only for an account of the run's categories; elsewhere
        // it was passed over above.
        if (lineCell.isError()) {
            sums->stop = errorCellMessage(L::kChartSheet, r, run.reportLineColumn, lineCell);
            return;
        }
        const sheet::CellValue& direction = chart.at(r, L::ccDirection);
        if (direction.isError()) {
            sums->stop = errorCellMessage(L::kChartSheet, r, L::ccDirection, direction);
            return;
        }
        double line = 0;
        if (!readers::cellNumber(lineCell, &line)) {
            sums->stop = badLineMessage(r, run.reportLineColumn, lineCell);
            return;
        }
        const sheet::CellValue& code = chart.at(r, L::ccCode);
        QString key;
        const bool empty = isEmptyCell(code);
        // A repeated code is a notice and not a stop: the accounts collected so far are used and
        // the rows below are ignored. One account without a code is entered under the empty key,
        // and a second one ends the table without a notice.
        if ((!empty && !readers::keyText(code, &key)) || index->contains(key)) {
            if (!empty) sums->notices << readers::duplicateCodeMessage(code);
            return;
        }
        // The position is taken before the push_back, so it is the index the new account will
        // have.
        index->insert(key, int(sums->accounts.size()));
        IncomeAccount a;
        a.row = r;
        a.key = key;
        a.line = line;
        // Whatever is not exactly 借 counts as the credit side.
        a.debitSide = direction.isText() && direction.asText() == QStringLiteral("借");
        sums->accounts.push_back(a);
        // Creates the line at zero, so a line whose accounts had no movement still appears among
        // the results.
        sums->lines.try_emplace(line);
    }
}

// The voucher of each row: consecutive rows of the same month and 凭证号, up to the last dated
// row; a row without a date belongs to none and parts the rows around it. first[r] and last[r]
// are its first and last rows.
struct Vouchers {
    // Both are indexed by sheet row and hold 0 for rows that belong to no voucher.
    std::vector<int> first, last;
};

// Say rows 5 and 6 are voucher 1 of January, row 7 is voucher 2, row 8 has no date and row 9 is
// dated again. Then first holds 5, 5, 7, 0, 9 and last holds 6, 6, 7, 0, 9. The end of a voucher
// is known only when the next one begins, so close() fills last backwards over the finished group.
Vouchers groupVouchers(const readers::SheetColumns& vouchers) {
    Vouchers g;
    const int rows = vouchers.rows();
    g.first.assign(std::size_t(rows + 2), 0);
    g.last.assign(std::size_t(rows + 2), 0);
    int start = L::kFirstDataRow, prevMonth = 0;
    auto close = [&](int end) {
        for (int k = start; k <= end; ++k) g.last[std::size_t(k)] = end;
    };
    const int lastRow = readers::lastDatedRow(vouchers);
    for (int r = L::kFirstDataRow; r <= lastRow; ++r) {
        int year = 0, month = 0;
        const readers::LineDate date = readers::voucherDate(vouchers, r, &year, &month);
        if (date == readers::LineDate::Empty || date == readers::LineDate::Undated) {
            close(r - 1);
            start = r + 1;
            continue;
        }
        // An unreadable date gets a month no real date has, so the row is never joined to a
        // properly dated neighbour.
        if (date == readers::LineDate::Bad) month = -1;
        // The test r > start keeps the first row after an undated one from being compared with it
        // or with a stale prevMonth.
        if (r > start && (month != prevMonth || vouchers.at(r, L::vcNumber) != vouchers.at(r - 1, L::vcNumber))) {
            close(r - 1);
            start = r;
        }
        g.first[std::size_t(r)] = start;
        prevMonth = month;
    }
    close(lastRow);
    return g;
}

} // namespace

IncomeSums sumIncome(const IncomeRun& run, const readers::SheetColumns& chart, const readers::SheetColumns& vouchers,
                     const QMap<int, int>& levelDigits, const IncomePeriod& period) {
    IncomeSums sums;
    if (auto message = levelOneCheck(run, chart)) {
        sums.stop = *message;
        return sums;
    }
    QHash<QString, int> index;
    buildAccounts(run, chart, &sums, &index);
    if (sums.stop) return sums;
    // Accounts of the restricted category, lined or not: a line posted to one is restricted.
    QSet<QString> restricted;
    // Keys are collected from the whole chart, sub-accounts included, because a voucher line is
    // later matched by its own full code.
    if (!run.restrictedCategory.isEmpty())
        for (int r = L::kFirstDataRow; r <= chart.rows(); ++r) {
            QString key;
            if (textOf(chart.at(r, L::ccCategory)) == run.restrictedCategory && readers::keyText(chart.at(r, L::ccCode), &key))
                restricted.insert(key);
        }

    const Vouchers groups = groupVouchers(vouchers);
    std::optional<accounting::NetAssetTransfers> transfers;
    if (run.transferLine) {
        accounting::NetAssetAccounts netAssets;
        for (int r = L::kFirstDataRow; r <= chart.rows(); ++r)
            netAssets.consider(readers::codeText(chart.at(r, L::ccCode)), textOf(chart.at(r, L::ccName)));
        transfers.emplace(netAssets, period.startMonth, period.endMonth);
    }
    std::optional<accounting::VillageDistribution> distribution;
    if (run.distribution) {
        // One entry per chart row, without gaps, since the openings below find theirs at r -
        // kFirstDataRow.
        std::vector<accounting::VillageDistribution::ChartRow> rows;
        for (int r = L::kFirstDataRow; r <= chart.rows(); ++r) {
            const QString code = readers::codeText(chart.at(r, L::ccCode));
            double line = 0;
            const bool lined = code.size() == 4 && readers::cellNumber(chart.at(r, run.reportLineColumn), &line) &&
                               !isEmptyCell(chart.at(r, run.reportLineColumn));
            rows.push_back({code, textOf(chart.at(r, L::ccName)), textOf(chart.at(r, L::ccCategory)),
                            lined ? std::optional<double>(line) : std::nullopt});
        }
        distribution.emplace(rows, period.startMonth, period.endMonth);
        // Dropping it here also narrows the pass below, which reads all earlier years only while a
        // distribution exists.
        if (!distribution->applies()) distribution.reset();
        // the level-1 rows' openings, as the balance sheet takes them (a parent holds its sub-accounts')
        for (int r = L::kFirstDataRow; distribution && r <= chart.rows(); ++r) {
            if (rows[std::size_t(r - L::kFirstDataRow)].code.size() != 4) continue;
            common::Amount amounts[2];
            for (int k = 0; k < 2; ++k) {
                const int column = k == 0 ? L::ccOpenDebit : L::ccOpenCredit;
                double d = 0;
                const std::optional<common::Amount> a =
                    readers::cellNumber(chart.at(r, column), &d) ? common::voucherAmount(d) : std::nullopt;
                if (!a) {
                    sums.stop = readers::badOpeningMessage(chart, r, column);
                    return sums;
                }
                amounts[k] = *a;
            }
            // Openings are kept as debit less credit, the same direction in which voucher lines
            // are added.
            distribution->opening(readers::codeText(chart.at(r, L::ccCode)), amounts[0] - amounts[1]);
        }
    }
    readers::Rollup rollup(levelDigits);
    // Many voucher lines share a code, so the lookup is done once per distinct text, and a miss is
    // remembered as -1 too.
    QHash<QString, int> levelOne;   // code text -> account index or -1, per distinct code
    auto levelOneOf = [&](const sheet::CellValue& code) {
        // blanks around the digits are none of the code, as every report reads it
        const QString text = readers::codeText(code).trimmed();
        auto it = levelOne.constFind(text);
        if (it != levelOne.cend()) return *it;
        QString key;
        // 56010203 is looked up as 5601. The answer is -1 for a code under four characters, one
        // that gives no key, or one whose level-one account is not in the run.
        const int at = text.size() >= 4 && readers::keyText(text.left(4), &key) ? index.value(key, -1) : -1;
        levelOne.insert(text, at);
        return at;
    };

    int skipTo = 0;   // rows up to here belong to a closing voucher
    int emptyCodeRow = 0;
    std::optional<QString> cellStop;
    int badRow = 0, badColumn = 0;   // a 科目名称 or 摘 要 holding an error value
    // False can also mean that an error value was met; badRow is then set, and both search loops
    // test it before they go on.
    auto resultRow = [&](int k) {
        for (int column : {int(L::vcName), int(L::vcSummary)})
            if (vouchers.at(k, column).isError()) {
                badRow = k;
                badColumn = column;
                return false;
            }
        return isResultRow(run.closing, textOf(vouchers.at(k, L::vcName)), textOf(vouchers.at(k, L::vcSummary)), run.ownResult);
    };
    const readers::BadCell bad = readers::forEachVoucherLine(
        vouchers, rollup, readers::LineAmounts::Money,
        [&](int y, int m) {
            // For April to June 2025 this admits January to June 2025, with previousYear the same
            // months of 2024, and with a distribution every month of all earlier years.
            return ((y == period.year || (run.previousYear && y == period.year - 1)) && m <= period.endMonth) ||
                   (distribution && y < period.year);
        },
        [&](const readers::VoucherLine& line) -> int {
            const int r = line.row;
            // The first row serves as the voucher's identity for the distribution and the
            // transfers, because a 凭证号 may come again in another month.
            const int first = groups.first[std::size_t(r)], last = groups.last[std::size_t(r)];
            const bool previous = line.year != period.year;
            // blanks around the digits are none of the code, as the balance sheet reads it
            const bool hasCode = !isEmptyCell(vouchers.at(r, L::vcCode));
            const QString code = hasCode && (distribution || transfers) ? readers::codeText(vouchers.at(r, L::vcCode)).trimmed() : QString();
            // every line up to the end month, those of a closing voucher too: the voucher decides
            if (distribution && hasCode) distribution->add(QString::number(first), previous, line.month, code, line.debit - line.credit);
            // Drops lines that were admitted for the distribution alone, such as December 2024
            // when the period ends in June 2025.
            if (previous && !(run.previousYear && line.year == period.year - 1 && line.month <= period.endMonth)) return 0;
            // every line of the year, those of a closing voucher too: the transfer is measured per voucher
            if (transfers && !previous && hasCode)
                transfers->add(QString::number(first), line.month, code, textOf(vouchers.at(r, L::vcName)), line.debit - line.credit,
                               levelOneOf(vouchers.at(r, L::vcCode)) >= 0);
            // This has to follow the two add calls above, which need the closing voucher's lines
            // as well.
            if (r <= skipTo) return 0;
            // The column returned names the cell that ends the pass; 0 goes on to the next line.
            if (!hasCode) {
                emptyCodeRow = r;
                return L::vcCode;
            }
            // With a period of April to June, a March line counts for the year but not for the
            // period.
            const bool inPeriod = !previous && line.month >= period.startMonth && line.month <= period.endMonth;
            // Lines on other accounts end here, so a voucher is searched for a result row only
            // once it touches an account of the run.
            if (levelOneOf(vouchers.at(r, L::vcCode)) < 0) return 0;
            // A voucher with a row of the result account is a closing voucher, left out whole.

            int found = 0;
            bool upward = true;
            // The search goes from the line up to the voucher's first row and then down to its
            // last. It runs at the first line that touches one of the run's accounts, so nothing
            // of a closing voucher has been summed by the time it is recognised.
            for (int k = r; k >= first && !found && !badRow; --k)
                if (resultRow(k)) found = k;
            for (int k = r; k <= last && !found && !badRow; ++k)
                if (resultRow(k)) found = k, upward = false;
            if (badRow) {
                cellStop = errorCellMessage(L::kVoucherSheet, badRow, badColumn, vouchers.at(badRow, badColumn));
                return badColumn;
            }
            if (found) {
                const ClosingWarning w = warningOf(run.closing, textOf(vouchers.at(found, L::vcName)),
                                                   textOf(vouchers.at(found, L::vcSummary)));
                if (w != ClosingWarning::None) sums.notices << closingWarningText(w, found, upward);
                if (distribution) distribution->leaveOut(QString::number(first));
                // Skipping to the end of the voucher also keeps the warning to one per voucher.
                skipTo = last;
                return 0;
            }
            // Asked only after the closing test, so a line of another item can still reveal its
            // voucher as a closing one.
            if (run.takesItem && !run.takesItem(vouchers.at(r, L::vcItem))) return 0;
            // each amount to the cent as read, then summed exactly
            const common::Amount amount = line.debit - line.credit;
            bool isRestricted = false;
            if (!restricted.isEmpty()) {
                QString own;
                isRestricted = readers::keyText(vouchers.at(r, L::vcCode), &own) && restricted.contains(own);
            }
            // One line can feed several accounts: 560301 adds to 5603 and to 560301 if both have a
            // report line of their own. Keys that are no account of the run come back as -1.
            for (int at : line.code->indices([&](const QString& key) { return index.value(key, -1); })) {
                if (at < 0) continue;
                IncomeAccount& a = sums.accounts[std::size_t(at)];
                // Earlier-year amounts go to their own sum and never into the period, the year or
                // the restricted figures.
                if (previous) {
                    a.previous += amount;
                    continue;
                }
                if (inPeriod) a.period += amount;
                // Lines after the end month were not admitted, so this is the year up to the end
                // of the period.
                a.year += amount;
                if (isRestricted) {
                    if (inPeriod) a.restrictedPeriod += amount;
                    a.restrictedYear += amount;
                }
            }
            return 0;
        });
    // The visitor's own findings are tested ahead of bad, so the more exact message is the one
    // given.
    if (emptyCodeRow) {
        sums.stop = emptyCodeMessage(emptyCodeRow);
        return sums;
    }
    if (cellStop) {
        sums.stop = cellStop;
        return sums;
    }
    if (bad) {
        sums.stop = readers::badCellMessage(vouchers, bad);
        return sums;
    }
    // These amounts are added as they come, without the sign rules applied to accounts below, and
    // may share a line with accounts.
    if (distribution)
        for (const auto& [n, a] : distribution->lines()) {
            IncomeLine& l = sums.lines[double(n)];
            l.period += a.period;
            l.year += a.year;
        }
    if (transfers) {
        sums.transfer.period = transfers->period();
        sums.transfer.year = transfers->year();
    }
    for (const IncomeAccount& a : sums.accounts) {
        IncomeLine& l = sums.lines[a.line];
        bool debit = a.debitSide;
        if (run.sign == SignRule::CreditOnLine && a.line == run.creditLine) debit = false;
        // The side comes from the account coded with the first five characters. 5603 has only four
        // and finds itself, so it keeps its own side; 560301 looks for 56030 and counts as credit
        // when the run has no such account.
        if (run.sign == SignRule::ByFirstFive && a.line != run.ownSignLine) {
            // keys are the code's number form (" 560301"): take five characters of the code itself
            QString five;
            const int at = readers::keyText(a.key.trimmed().left(5), &five) ? index.value(five, -1) : -1;
            debit = at >= 0 && sums.accounts[std::size_t(at)].debitSide;
        }
        // Tested last, so it overrides both sign rules; a debitLine of 0 means there is none.
        if (run.debitLine && a.line == run.debitLine) debit = true;
        // Sums are debit less credit. Income of 500 on the credit side stands as -500 and is
        // turned into 500, while an expense of 300 on the debit side stays 300.
        auto signed_ = [debit](common::Amount x) { return debit ? x : -x; };
        l.period += signed_(a.period);
        l.year += signed_(a.year);
        l.previous += signed_(a.previous);
        l.restrictedPeriod += signed_(a.restrictedPeriod);
        l.restrictedYear += signed_(a.restrictedYear);
    }
    return sums;
}

} // namespace statements
