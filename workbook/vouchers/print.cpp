/*
 * Takes a selection in 凭证表 to a filled print sheet, either as a preview or sent straight to the
 * printer. planPrint does the checking and reads the vouchers without changing the workbook's
 * sheets; fillPreview and printNow then write from that plan, so a refused selection leaves the
 * previous print sheet alone. The plan also carries two results for the caller to act on, stop and
 * tooMany, which the writing functions do not test themselves. Other refusals leave as
 * ui::CommandStop.
 */
#include "workbook/vouchers/print.h"

#include "platform/sheet/model.h"
#include "platform/ui/core/errortrap.h"
#include "platform/vb/vb.h"
#include "sheetlayout/cells.h"
#include "sheetlayout/layout.h"
#include "sheetlayout/settingsrows.h"
#include "sheetlayout/voucherprint.h"
#include "sheetlayout/readers/cells.h"
#include "sheetlayout/readers/sheets.h"
#include "workbook/vouchers/printblocks.h"

#include <cmath>

namespace vouchers {

using sheet::CellValue;
using sheet::Workbook;
using sheet::Worksheet;
namespace L = layout;
namespace S = layout::settings;
using namespace print;

PaperStyle paperStyle(const CellValue& c22, bool oneClick) {
    double d = 0;
    if (!readers::cellNumber(c22, &d)) d = 1;
    return paperStyle(d == std::floor(d) && d >= 1 && d <= 7 ? int(d) : 1, oneClick);
}

QString noVouchersMessage() {
    return QStringLiteral("凭证表或选中区域中尚未录入凭证，请先录入凭证后，或先在凭证表中选中有凭证数据的区域再使用此功能。");
}
QString noSelectionMessage() {
    return QStringLiteral("选中区域中尚未录入凭证，请先在凭证表中选中有凭证数据的区域再使用此功能。");
}
QString emptySelectionMessage() {
    return QStringLiteral("提示： 凭证表中当前选中区域无数据，如需要生成打印凭证，请直接在凭证表中选中要生成凭证的数据行。");
}
QString adviceMessage() {
    const QString br = vb::vbCrLf();
    return QStringLiteral("   你好，需要打印预览的凭证总行数限制建议不要超过200行。") + br +
           QStringLiteral("   超过后生成的凭证可能会发生没到框线格式等错误。") + br +
           QStringLiteral("   如果确认要继续生成凭证请点击本页 [确定] 按钮，如需中断后重新从凭证表中选择凭证范围请点击 [取消]。") + br + br;
}
QString refusalMessage() {
    return QStringLiteral("   你好，需要打印预览的凭证总行数限制为不超过200行") + vb::vbCrLf() +
           QStringLiteral("   请重新选择需要打印的凭证区域，超出限制部分可以重新执行本过程。");
}
QString runTitle() { return QStringLiteral("墨枢财务软件，运行提示！"); }
QString hintText() {
    return QStringLiteral("提示： 如需选择其他凭证打印模板，请通过墨枢小灵雀软件上【设置】标签-【软件设置】按钮-新窗口中的【凭证打印纸选项】按钮进行设置。");
}
QString missingTemplateMessage(const QString& templateName) {
    return QStringLiteral("提示：当前账套文件中没有凭证打印模板工作表【%1】（较早版本的账套文件没有这个模板），无法生成打印凭证，"
                          "原有的凭证打印表保持不变。请升级账套文件，或在【凭证打印纸选项】中选择其他打印纸样式。")
        .arg(templateName);
}
QString printFailedMessage(const QString& cause) {
    return QStringLiteral("提示：凭证没有打印出来：%1。已生成的工作表【凭证打印】保留在账套中，可以在表格窗口中预览后再打印。").arg(cause);
}

namespace {

constexpr int kMaxPrintRows = 200;

// The array position is all that tells the five roles apart later, so the order of rows must stay
// in step with what the print blocks expect.
std::array<QString, 5> signatories(Workbook& wb) {
    std::array<QString, 5> s;
    const int rows[5] = {S::SignSupervisor, S::SignBookkeeper, S::SignReviewer, S::SignCashier, S::SignMaker};
    for (int i = 0; i < 5; ++i) s[std::size_t(i)] = S::settingText(wb, rows[i]);
    return s;
}

// 科目设置表 from row 3 to the first empty code: code -> unit of measure (a repeated code
// keeps the last).
QHash<QString, QString> unitsOf(Workbook& wb) {
    QHash<QString, QString> units;
    Worksheet* chart = wb.findSheet(L::kChartSheet);
    if (!chart) return units;
    const readers::SheetColumns t(*chart, {L::ccCode, L::ccUnit});
    for (int r = L::kFirstDataRow; r <= t.rows() && !layout::isBlank(t.at(r, L::ccCode)); ++r)
        units.insert(readers::codeKey(t.at(r, L::ccCode)), layout::cellText(t.at(r, L::ccUnit)));
    return units;
}

Worksheet& voucherSheet(Workbook& wb) {
    Worksheet* ws = wb.findSheet(L::kVoucherSheet);
    if (!ws) throw ui::CommandStop(QStringLiteral("提示：当前账套文件中找不到工作表【凭证表】，无法生成打印凭证。"));
    return *ws;
}

// The vouchers of rows span (whole vouchers, checked), in sheet order.
std::vector<PrintVoucher> vouchersOf(const VoucherRows& t, const VoucherRuns& runs, const RowSpan& span) {
    std::vector<PrintVoucher> out;
    for (int g = span.first; g <= span.last;) {
        // At least 1, because the loop advances by this count and a count of 0 would never end it.
        const int c = std::max(1, runs.countOf(g));
        PrintVoucher v;
        v.date = layout::cellDate(t.at(g, L::vcDate), t.isDate(g, L::vcDate), QStringLiteral("凭证表 A%1").arg(g));
        v.number = layout::cellText(t.at(g, L::vcNumber), t.isDate(g, L::vcNumber));
        v.attachments = layout::cellText(t.at(g, L::vcAttachments), t.isDate(g, L::vcAttachments));
        for (int s = g; s < g + c; ++s) v.lines.push_back(printLine([&](int column) { return t.at(s, column); }));
        out.push_back(std::move(v));
        g += c;
    }
    return out;
}

} // namespace

// Without units the map stays empty and the chart is not read.
PrintTexts printTexts(Workbook& wb, bool withUnits) {
    PrintTexts t;
    if (withUnits) t.units = unitsOf(wb);
    t.signatories = signatories(wb);
    return t;
}

// Two refusals with different messages: the first when row 3 has neither date nor summary, so the
// table counts as empty, the second when the selection starts on a row without a date. The row is
// raised to at least 1 so that the cell address is valid.
void checkPreviewStart(Workbook& wb, int selFirstRow) {
    Worksheet& vs = voucherSheet(wb);
    if (layout::isBlank(vs.Cells(3, L::vcDate).Value()) && layout::isBlank(vs.Cells(3, L::vcSummary).Value()))
        throw ui::CommandStop(noVouchersMessage());
    if (layout::isBlank(vs.Cells(std::max(1, selFirstRow), L::vcDate).Value())) throw ui::CommandStop(noSelectionMessage());
}

// The order of the checks decides which message the user sees: the selection first, then the
// content of its rows, and the template last.
PrintPlan planPrint(Workbook& wb, const SelectionRequest& rq, bool oneClick) {
    Worksheet& vs = voucherSheet(wb);
    int first = rq.firstRow, last = rq.lastRow;
    if (oneClick) {
        // a selection from the title rows is refused, not moved down
        if (first < L::kFirstDataRow || layout::isBlank(vs.Cells(first, L::vcDate).Value()))
            throw ui::CommandStop(emptySelectionMessage());
    } else {
        // The preview is more lenient than the one-click print: a selection of rows 1 to 10 is
        // taken as 3 to 10, while one lying wholly in the title rows is refused.
        if ((first >= L::kFirstDataRow && layout::isBlank(vs.Cells(first, L::vcDate).Value())) ||
            (first < L::kFirstDataRow && last < L::kFirstDataRow))
            throw ui::CommandStop(emptySelectionMessage());
        first = std::max(first, L::kFirstDataRow);
    }
    PrintPlan plan;
    plan.style = paperStyle(S::setting(wb, S::PaperStyle), oneClick);
    // Cuts off the empty tail of a selection, such as a whole column. A selection starting below
    // the last voucher row ends up with last before first and is refused next.
    if (last > rq.lastVoucherRow) last = rq.lastVoucherRow;
    if (last < first) throw ui::CommandStop(emptySelectionMessage());
    VoucherRows rows;
    VoucherRuns runs;
    // Rows are added so that no voucher is printed in part. The check that follows uses the
    // widened span, as a fault may sit in a row the user did not select.
    plan.span = widenSelection(vs, first, last, rq.voucherUsedRows, &rows, &runs);
    const QString fault = checkPrintRows(rows, plan.span.first, plan.span.last);
    if (!fault.isEmpty()) throw ui::CommandStop(fault);
    // Reported through stop instead of thrown; the plan then carries its span and style but no
    // vouchers.
    if (!wb.findSheet(plan.style.templateName)) {
        plan.stop = missingTemplateMessage(plan.style.templateName);
        return plan;
    }
    plan.vouchers = vouchersOf(rows, runs, plan.span);
    // Counts the widened span, not the selection: 199 selected rows that widen to 202 are too
    // many, while exactly 200 are not.
    plan.tooMany = plan.span.size() > kMaxPrintRows;
    return plan;
}

Worksheet& makePrintSheet(Workbook& wb, const PaperStyle& style) {
    Worksheet* ws = L::CopyTemplateSheet(wb, style.templateName, L::kPrintSheet, L::Placement::BeforeActive);
    // Repeats the template test of planPrint at the moment of copying, so the reference returned
    // refers to an existing sheet.
    if (!ws) throw ui::CommandStop(missingTemplateMessage(style.templateName));
    return *ws;
}

void fillPreview(Workbook& wb, Worksheet& out, const PrintPlan& plan, const PrintTexts& texts, const QString& unitName,
                 int voucherUsedRows) {
    sheet::Application& xl = *wb.Parent();
    out.Activate();
    xl.DisplayAlerts = false;
    BlockSetup setup;
    setup.blockRows = plan.style.blockRows;
    setup.lineRows = plan.style.lineRows;
    setup.unitName = unitName;
    setup.signatories = texts.signatories;
    setup.units = texts.units;
    // The hint below is written after the blocks, so the fill cannot overwrite it.
    fillPrintSheet(out, plan.vouchers, setup, brandMarkHidden(wb), plan.style.breakEveryBlock);
    // in the first block, which every style's blocks reach
    if (voucherUsedRows < kMaxPrintRows) out.RangeA1(QStringLiteral("H15")).setValue(CellValue::text(hintText()));
    xl.ScreenUpdating = true;
    ui::tryStep([&] { out.RangeA1(QStringLiteral("G1")).Select(); });
    xl.Calculation = sheet::xlCalculationAutomatic;
}

// Returns the failure text, or an empty string when printing went through. Unlike fillPreview it
// fills plain blocks with spaced dates and hands over no units, so texts.units has no effect here.
QString printNow(Workbook& wb, const PrintPlan& plan, const PrintTexts& texts, const QString& unitName) {
    Worksheet& vs = voucherSheet(wb);
    Worksheet& out = makePrintSheet(wb, plan.style);
    vs.Activate();
    BlockSetup setup;
    setup.blockRows = plan.style.blockRows;
    setup.lineRows = plan.style.lineRows;
    setup.plain = true;
    setup.dateForm = DateForm::Spaced;
    setup.unitName = unitName;
    setup.signatories = texts.signatories;
    fillPrintSheet(out, plan.vouchers, setup, brandMarkHidden(wb), false);
    wb.Parent()->DisplayAlerts = true;
    QString failed;
    try {
        out.PrintOut(1);
    } catch (const sheet::SheetError& e) {
        failed = printFailedMessage(e.message());
    }
    vs.Activate();
    return failed;
}

} // namespace vouchers
