#include "audit/samplingpaper.h"

#include "audit/sampling.h"
#include "platform/sheet/model.h"
#include "platform/sheet/units.h"
#include "workbook/ledgers/output.h"

#include <algorithm>
#include <cmath>

namespace audit {

using sheet::CellValue;

QString noPaperTemplateMessage() {
    return QStringLiteral("未找到【抽凭底稿】工作表。\n账套文件没有抽凭底稿模板，请先用“Excel数据文件升级”把账套升级到当前模板。");
}

namespace {

// Ledger columns: A month, C 凭证号, D 摘要, E 借方, F 贷方; the counter account where the
// ledger has one (counterAccountColumn).
constexpr int kMonth = 1, kVoucher = 3, kSummary = 4, kDebit = 5, kCredit = 6;

bool blank(const CellValue& v) { return v.isEmpty() || (v.isText() && v.asText().isEmpty()); }

double amountOf(const CellValue& v) { return v.isNumber() ? v.asNumber() : 0; }

struct Line {
    int row = 0;                  // of 明细账
    double debit = 0, credit = 0;
    bool drawn = false;           // drawn at random on either side
};

// One side's choice. `order` is the lines' order left by the previous side's ranking: the
// ranking is stable, so equal amounts keep it.
void chooseSide(std::vector<Line>& lines, std::vector<int>& order, bool credit, bool skip, int threshold,
                RandomSource& random, PaperSide& side) {
    auto amount = [&](int i) { return credit ? lines[std::size_t(i)].credit : lines[std::size_t(i)].debit; };
    for (const Line& l : lines) {
        const double a = credit ? l.credit : l.debit;
        if (a != 0) ++side.lines;
        side.total += common::Amount::of(a);
    }
    const int n = side.lines;
    if (skip || n == 0) return;
    std::stable_sort(order.begin(), order.end(), [&](int a, int b) { return std::fabs(amount(a)) > std::fabs(amount(b)); });
    const int k = mustSampleCount(n);
    side.mustSample = k;
    for (int i = 0; i < k; ++i) side.listed.push_back(lines[std::size_t(order[std::size_t(i)])].row);
    if (n <= 6) return;
    // candidates: ranks k + 1 to n at or above the threshold, not drawn by the other side
    std::vector<int> candidates;
    for (int i = k; i < n; ++i) {
        const int l = order[std::size_t(i)];
        if (amount(l) >= threshold && !lines[std::size_t(l)].drawn) candidates.push_back(l);
    }
    const int draws = std::min(2 * k, n - k);
    for (int j = 0; j < draws && !candidates.empty(); ++j) {
        const std::size_t pick = std::min(std::size_t(double(candidates.size()) * random.next()), candidates.size() - 1);
        Line& l = lines[std::size_t(candidates[pick])];
        l.drawn = true;
        side.listed.push_back(l.row);
        ++side.drawn;
        candidates.erase(candidates.begin() + std::ptrdiff_t(pick));
    }
}

// Writes one side's table starting at `first` (10 debit, 18 credit) of the paper, its total
// into `totalCell`; a side without lines loses its eight rows.
void writeSide(sheet::Worksheet& paper, const sheet::Block& ledger, int counter, const PaperSide& side, bool credit, int first,
               const QString& totalCell) {
    const int m = int(side.listed.size());
    if (m == 0) {
        paper.deleteRows(first, kPaperTableRows);
        return;
    }
    const sheet::Range total = paper.RangeA1(totalCell);
    total.setValue(CellValue::number(side.total.toDouble()));
    // a total wider than its column shows as ####: the column widens to it, never narrows
    const double width = total.ColumnWidth();
    total.AutoFit();
    if (total.ColumnWidth() < width) total.setColumnWidth(width);
    // seven or more lines: the table grows from its sixth row, whose format the new rows take
    if (side.lines >= 7) paper.insertRows(first + 5, m - 5);
    sheet::Block values(m, 5);
    for (int i = 0; i < m; ++i) {
        const int r = side.listed[std::size_t(i)];
        values(i + 1, 1) = ledger(r, kMonth);
        values(i + 1, 2) = ledger(r, kVoucher);
        values(i + 1, 3) = ledger(r, kSummary);
        if (counter > 0) values(i + 1, 4) = ledger(r, counter);
        values(i + 1, 5) = ledger(r, credit ? kCredit : kDebit);
    }
    paper.RangeOf(paper.Cells(first, 2), paper.Cells(first + m - 1, 6)).setValues(values);
    const int last = first + m - 1;
    if (m > 2) paper.RangeOf(paper.Cells(first + 2, 1), paper.Cells(last, 1)).setFormulaR1C1(QStringLiteral("=(R[-1]C) + 1"));
    if (m == 1) paper.Cells(first + 1, 1).setValue(CellValue());
    if (m >= 2) paper.RangeOf(paper.Cells(first + 1, 10), paper.Cells(last, 14)).setValue(CellValue::text(QStringLiteral("√")));
}

} // namespace

SamplingPaperResult writeSamplingPaper(sheet::Workbook& wb, const SamplingPaperRequest& request, RandomSource& random) {
    SamplingPaperResult result;
    auto stop = [&](const QString& message) {
        result.end = PaperEnd::Stopped;
        result.message = message;
        return result;
    };
    // ---- every check before anything is copied
    sheet::Worksheet* ledgerSheet = wb.findSheet(ledgers::kDetailSheet);
    if (!ledgerSheet) return stop(noLedgerSheetMessage());
    sheet::Worksheet* templ = wb.findSheet(kSamplingPaperTemplate);
    if (!templ) return stop(noPaperTemplateMessage());
    result.templateSheet = templ;
    const int lastRow = std::max(ledgerSheet->UsedRange().area().r2, 5);
    const int counter = counterAccountColumn(*ledgerSheet);
    const sheet::Block ledger = ledgerSheet->RangeOf(ledgerSheet->Cells(1, 1), ledgerSheet->Cells(lastRow, std::max(kCredit, counter))).Values();
    if (std::optional<QString> fault = checkThreeColumnLedger(ledger)) return stop(*fault);

    // ---- the choice, in memory: the lines with a 凭证号, credit side first
    std::vector<Line> lines;
    for (int r = 6; r <= ledger.rows(); ++r)
        if (!blank(ledger(r, kVoucher))) lines.push_back({r, amountOf(ledger(r, kDebit)), amountOf(ledger(r, kCredit))});
    std::vector<int> order(lines.size());
    for (std::size_t i = 0; i < order.size(); ++i) order[i] = int(i);
    try {
        chooseSide(lines, order, true, request.skipCredit, request.threshold, random, result.credit);
        chooseSide(lines, order, false, request.skipDebit, request.threshold, random, result.debit);
    } catch (const common::AmountOverflow& e) {
        return stop(QStringLiteral("【明细账】的发生额合计超出金额范围：%1").arg(e.message()));
    }

    // ---- the paper: a copy right after the template; a failure takes it away again
    sheet::Worksheet* const wasActive = wb.ActiveSheet();
    sheet::Worksheet* paper = nullptr;
    try {
        paper = templ->Copy(nullptr, templ);
        paper->setVisible(sheet::xlSheetVisible);
        // the credit table lies below the debit table: written first, it leaves the debit rows in place
        writeSide(*paper, ledger, counter, result.credit, true, kPaperCreditRow, QStringLiteral("H7"));
        writeSide(*paper, ledger, counter, result.debit, false, kPaperDebitRow, QStringLiteral("F7"));
        sheet::PageSetup ps = paper->PageSetup();
        ps.setBottomMargin(sheet::InchesToPoints(0.36));
        ps.setFooterMargin(sheet::InchesToPoints(0.25));
    } catch (const sheet::SheetError& e) {
        const QString name = paper ? paper->Name() : kSamplingPaperTemplate;
        if (paper) {
            sheet::Application* app = paper->application();
            const bool alerts = app ? app->DisplayAlerts : true;
            if (app) app->DisplayAlerts = false;
            wb.deleteSheet(paper);
            if (app) app->DisplayAlerts = alerts;
            if (wasActive && wb.indexOf(wasActive) >= 0) wb.setActiveSheet(wasActive);
        }
        return stop(QStringLiteral("生成【%1】时出错：%2\n未完成的底稿已删除，账套没有保存。").arg(name, e.message()));
    }
    result.paper = paper;

    // ---- the save; a failed one leaves the paper for the user to save
    try {
        if (request.save) request.save(wb);
        else wb.Save();
    } catch (const sheet::SheetError& e) {
        result.end = PaperEnd::NotSaved;
        const QString file = wb.FullName().isEmpty() ? wb.Name() : wb.FullName();
        result.message = QStringLiteral("【%1】已生成，但账套文件“%2”没有保存：%3\n底稿留在账套中，请另行保存。").arg(paper->Name(), file, e.message());
    }
    return result;
}

} // namespace audit
