/*
 * Runs the data check's rules over the workbook an import has filled and words the results for the
 * closing message. checkImportedSet hands one Findings collector to the chart, row, totals and
 * voucher checks in turn, so the order of those calls is the order of the texts. Openings that
 * cannot be split among journal-brought children go to a separate typed list instead. withSetCheck
 * then puts both lists under one shared limit, ahead of the import's own notes. A check whose
 * sheet is missing adds nothing.
 */
#include "import/setcheck.h"

#include "import/exportcheck.h"
#include "import/messages.h"
#include "platform/sheet/model.h"
#include "sheetlayout/layout.h"
#include "workbook/check/rules.h"
#include "workbook/check/structure.h"

#include <algorithm>

namespace import {

namespace {

using common::Amount;

// A value that Amount cannot represent becomes a zero amount here instead of stopping the check.
Amount amountOf(double v) { return Amount::fromDouble(v).value_or(Amount()); }

// Collects the findings, keeping the texts of the first ones shown.
struct Findings {
    SetCheck& out;
    void add(const QString& text) {
        // The count rises for every finding, the text is stored for the first kSetFindingsShown
        // only: 25 calls leave 20 texts and a count of 25, from which withSetCheck works out how
        // many it left unnamed.
        if (out.findingCount++ < kSetFindingsShown) out.findings << text;
    }
};

// Sorts each opening finding into one of two forms: an UnsplitOpening when the journal brought
// accounts below that code, otherwise a plain text. Descent is judged by code prefix at any depth:
// for parent 1002, both 100201 and 10020101 match, while 1002 itself fails the length test.
void chartFindings(sheet::Workbook& wb, const std::vector<AddedAccount>& brought, SetCheck& out, Findings& findings) {
    sheet::Worksheet* chart = wb.findSheet(layout::kChartSheet);
    if (!chart) return;
    std::vector<check::OpeningFinding> found = check::openingFindings(*chart);
    std::reverse(found.begin(), found.end());   // top down, as the user reads the sheet
    for (const check::OpeningFinding& f : found) {
        UnsplitOpening u;
        for (const AddedAccount& a : brought)
            if (a.code.size() > f.code.size() && a.code.startsWith(f.code)) u.brought.push_back(a);
        // f.net can be empty, so this test must stay ahead of the dereference below.
        if (u.brought.empty() || !f.net) {
            findings.add(check::openingFindingText(f.row, f.code, f.name));
            continue;
        }
        u.row = f.row;
        u.code = f.code;
        u.name = f.name;
        u.opening = amountOf(*f.net);
        u.listed = amountOf(f.children);
        // Not counted in findingCount, so whoever wants the total has to add the size of this
        // list.
        out.unsplit.push_back(std::move(u));
    }
}

// A row the export had as an account that is none where it stands (an item's code among the
// accounts, a level-1 account without report lines).
void rowFindings(sheet::Workbook& wb, int accountingSystem, Findings& findings) {
    sheet::Worksheet* chart = wb.findSheet(layout::kChartSheet);
    if (!chart) return;
    for (const QString& f : check::chartRowFindings(*chart, check::storedCodeStructure(wb).levelDigits, accountingSystem)) findings.add(f);
}

void totalsFinding(sheet::Workbook& wb, Findings& findings) {
    sheet::Worksheet* chart = wb.findSheet(layout::kChartSheet);
    if (!chart) return;
    const check::OpeningTotals totals = check::openingTotals(*chart);
    if (!totals.balanced()) findings.add(check::openingTotalsText(totals));
}

void voucherFindings(sheet::Workbook& wb, Findings& findings) {
    sheet::Worksheet* vouchers = wb.findSheet(layout::kVoucherSheet);
    if (!vouchers) return;
    {
        const check::VoucherBlock block(*vouchers, layout::vcNumber, check::VoucherBlock::Read::AsStored, {layout::vcDate, layout::vcNumber});
        const int last = block.lastLineRow();
        // Starts at the second data row, as the first has no earlier line to be out of order with.
        for (int r = layout::kFirstDataRow + 1; r <= last; ++r) {
            if (block.blank(r, layout::vcDate)) continue;
            const check::DateOrder order = check::dateOrder(block, r);
            if (order.yearBack) findings.add(check::yearBackText(r));
            if (order.monthBack) findings.add(check::monthBackText(r));
        }
    }
    // Needs both sheets; without the chart only this step is skipped, and the balance check below
    // still runs.
    if (sheet::Worksheet* chart = wb.findSheet(layout::kChartSheet))
        for (const int r : check::nonLeafLineRows(*chart, *vouchers)) findings.add(check::nonLeafText(r));
    std::vector<int> unbalanced = check::unbalancedVoucherRows(*vouchers);
    // Order matters before adding: once the limit is reached, later rows are counted but not
    // named.
    std::reverse(unbalanced.begin(), unbalanced.end());
    for (const int r : unbalanced) findings.add(check::unbalancedText(r));
}

QString accountsText(const std::vector<AddedAccount>& accounts) {
    QStringList names;
    for (std::size_t i = 0; i < accounts.size() && i < std::size_t(kNotesShown); ++i) names << accounts[i].code + QLatin1Char(' ') + accounts[i].name;
    QString out = names.join(QStringLiteral("、"));
    // Gives the number of all accounts, not of those left out.
    if (accounts.size() > std::size_t(kNotesShown)) out += QStringLiteral(" 等 %1 个").arg(accounts.size());
    return out;
}

QString unsplitText(const UnsplitOpening& u) {
    const QString parent = u.code + QLatin1Char(' ') + u.name;
    QString out = QStringLiteral("%1（科目设置表第 %2 行）：余额表给出其期初余额 %3，").arg(parent).arg(u.row).arg(balanceText(u.opening));
    if (u.listed.isZero())
        out += QStringLiteral("没有列出其下级科目");
    else
        out += QStringLiteral("所列下级科目的期初余额合计 %1").arg(balanceText(u.listed));
    // The amount still to be split is the opening less what the table listed: with 1000 and 600
    // the text names a difference of 400, and with nothing listed it speaks of the whole opening.
    out += QStringLiteral("；序时账用到的下级科目 %1 已添加到科目设置表，期初余额为 0。余额表没有说明%2如何分到这些下级科目："
                          "请在科目设置表中填入它们的期初余额（P、Q 列），使下级科目期初余额合计等于 %3 的期初余额 %4；填入之前，这些科目的余额都不含期初余额。")
               .arg(accountsText(u.brought), u.listed.isZero() ? QStringLiteral("这笔期初余额") : QStringLiteral("差额 %1 ").arg(balanceText(u.opening - u.listed)),
                    u.code, balanceText(u.opening));
    return out;
}

} // namespace

// rq.workbook must not be null; it is dereferenced unchecked.
SetCheck checkImportedSet(const SetCheckRequest& rq) {
    SetCheck out;
    Findings findings{out};
    chartFindings(*rq.workbook, rq.brought, out, findings);
    rowFindings(*rq.workbook, rq.accountingSystem, findings);
    totalsFinding(*rq.workbook, findings);
    voucherFindings(*rq.workbook, findings);
    return out;
}

QString withSetCheck(const QString& message, const SetCheck& check) {
    if (!check.found()) return message;
    QString out = QStringLiteral("导入结束，但导入后的账套通不过数据检查：");
    // the first ones of both lists, the parents first
    int shown = 0;
    for (const UnsplitOpening& u : check.unsplit)
        if (shown < kSetFindingsShown) {
            out += QStringLiteral("\n    ") + unsplitText(u);
            ++shown;
        }
    // Uses what the unsplit openings left of the limit: with 3 of them and 25 findings, 17
    // findings are named and the closing line reports 28 - 20 = 8 more.
    for (const QString& f : check.findings)
        if (shown < kSetFindingsShown) {
            // Adds the full stop only where the finding's text lacks one.
            out += QStringLiteral("\n    ") + f + (f.endsWith(QStringLiteral("。")) ? QString() : QStringLiteral("。"));
            ++shown;
        }
    const int all = int(check.unsplit.size()) + check.findingCount;
    if (all > shown) out += QStringLiteral("\n    另有 %1 处未列出。").arg(all - shown);
    out += QStringLiteral("\n科目和凭证已照导入的结果写入账套，以便查看；按以上所列改正后，可用【数据检查】再查。");
    // the notes after the head, when the message is headed as usual
    return out + (message.startsWith(text::kImportDone) ? message.mid(text::kImportDone.size()) : QStringLiteral("\n\n") + message);
}

} // namespace import
