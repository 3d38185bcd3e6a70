/*
 * Puts finished statements into a new, unsaved workbook in two ways: by copying chosen report
 * sheets, or by generating a range of months and moving the results. Both ways hand back an
 * ExportOutcome whose message is set on every path, while its book stays null unless the copy or
 * move succeeded, so callers judge success by the book. plan() alone decides which statements a
 * range needs, in what order and under what names. exportYearReports runs them one by one and
 * renames each output sheet at once, because the next statement of that kind is written under the
 * same sheet name.
 */
#include "workbook/statements/export.h"

#include "platform/sheet/model.h"
#include "workbook/statements/cashflow.h"

#include <algorithm>

namespace statements {

const std::vector<CurrentReport>& currentReports() {
    // Captions carry a leading blank and may differ from the sheet name, as with 当前明细账 for 明细账, so
    // a sheet has to be looked up by the second text.
    static const std::vector<CurrentReport> list = {
        {QStringLiteral(" 科目余额表"), QStringLiteral("科目余额表")},
        {QStringLiteral(" 科目汇总表"), QStringLiteral("科目汇总表")},
        {QStringLiteral(" 当前明细账"), QStringLiteral("明细账")},
        {QStringLiteral(" 资产负债表"), QStringLiteral("资产负债表")},
        {QStringLiteral(" 利润表"), QStringLiteral("利润表")},
        {QStringLiteral(" 现金流量表"), QStringLiteral("现金流量表")},
    };
    return list;
}

ExportWindowHooks& exportWindowHooks() {
    // One instance serves the whole program. returnToPanel is empty until it is set, and calling
    // an empty std::function throws, so a caller has to test it first.
    static ExportWindowHooks h;
    return h;
}

QString exportDoneMessage() { return QStringLiteral("报表导出已经完成并处于打开状态，请用户自行保存到需要的位置。"); }
QString missingReportMessage(const QString& sheet) {
    return QStringLiteral(" 提示： 当前数据文件中未找到 %1 工作表，请先生成%1后，再选定此表执行导出功能。").arg(sheet);
}
QString nothingChosenMessage() { return QStringLiteral("请先选择要导出的报表"); }
QString exportInputMessage() { return QStringLiteral("年度或月份录入有误，请重新录入。"); }
QString governmentSetMessage() {
    return QStringLiteral("全年报表导出生成的是小企业会计准则的资产负债表、利润表和现金流量表，政府会计制度账套不能使用此功能；"
                          "请在报表页面生成报表后，用“当前报表导出”转存。");
}

ExportOutcome exportCurrentReports(sheet::Workbook& wb, const QStringList& sheets) {
    ExportOutcome out;
    // Set before the checks, so on failure this holds the names asked for, not sheets that were
    // copied.
    out.sheets = sheets;
    if (sheets.isEmpty()) {
        out.message = nothingChosenMessage();
        return out;
    }
    // All names are checked ahead of the copy, so one sheet deleted or renamed since it was chosen
    // stops the export before anything is made.
    for (const QString& name : sheets)
        if (!wb.findSheet(name)) {
            out.message = QStringLiteral("当前数据文件中已没有 %1 工作表，报表没有导出。请先生成%1后再导出。").arg(name);
            return out;
        }
    try {
        out.book = wb.CopySheetsNamed(sheets);
    } catch (const std::exception& e) {
        out.message = QStringLiteral("报表未能复制到新文件（%1），没有生成新文件。").arg(QString::fromUtf8(e.what()));
        return out;
    }
    out.message = exportDoneMessage();
    return out;
}

namespace {

// One statement of the year's export.
struct Item {
    YearBox box;
    int month;      // the month whose turn it is
    int quarter;    // 0 for a month's statement
    QString name;
};

std::vector<Item> plan(int first, int last, const std::array<bool, 5>& boxes) {
    std::vector<Item> items;
    const QString bs = QStringLiteral("资产负债表"), is = QStringLiteral("利润表"), cf = QStringLiteral("现金流量表");
    for (int m = first; m <= last; ++m) {
        // A quarter is due only in its last month: month 6 gives 2, month 5 gives 0. Months 3 to 3
        // with all boxes ticked therefore plan 资产负债表3, 利润表3, 利润表Q1, 现金流量表3 and 现金流量表Q1, the
        // quarter reaching back before the range.
        const int q = m % 3 == 0 ? m / 3 : 0;
        const QString mm = QString::number(m), qq = QStringLiteral("Q") + QString::number(q);
        if (boxes[MonthlyBalance]) items.push_back({MonthlyBalance, m, 0, bs + mm});
        if (boxes[MonthlyIncome]) items.push_back({MonthlyIncome, m, 0, is + mm});
        if (boxes[QuarterlyIncome] && q) items.push_back({QuarterlyIncome, m, q, is + qq});
        if (boxes[MonthlyCashFlow]) items.push_back({MonthlyCashFlow, m, 0, cf + mm});
        if (boxes[QuarterlyCashFlow] && q) items.push_back({QuarterlyCashFlow, m, q, cf + qq});
    }
    return items;
}

QString progressText(const Item& i) {
    switch (i.box) {
    case MonthlyBalance: return QStringLiteral("正在生成 %1 月份资产负债表...").arg(i.month);
    case MonthlyIncome: return QStringLiteral("正在生成 %1 月份利润表...").arg(i.month);
    case QuarterlyIncome: return QStringLiteral("正在生成 %1 季度利润表...").arg(i.quarter);
    case MonthlyCashFlow: return QStringLiteral("正在生成 %1 月份现金流量表...").arg(i.month);
    case QuarterlyCashFlow: return QStringLiteral("正在生成 %1 季度现金流量表...").arg(i.quarter);
    }
    return QString();
}

QString describe(const Item& i) {
    switch (i.box) {
    case MonthlyBalance: return QStringLiteral("%1 月份资产负债表").arg(i.month);
    case MonthlyIncome: return QStringLiteral("%1 月份利润表").arg(i.month);
    case QuarterlyIncome: return QStringLiteral("%1 季度利润表").arg(i.quarter);
    case MonthlyCashFlow: return QStringLiteral("%1 月份现金流量表").arg(i.month);
    case QuarterlyCashFlow: return QStringLiteral("%1 季度现金流量表").arg(i.quarter);
    }
    return QString();
}

// A whole number typed as such: blanks around it allowed, nothing else.
bool wholeNumber(const QString& text, int* out) {
    bool ok = false;
    // Blanks around the digits are trimmed, while an empty text or 3.5 fails and leaves *out as it
    // was.
    const int v = text.trimmed().toInt(&ok);
    if (ok) *out = v;
    return ok;
}

} // namespace

QStringList yearExportNames(int firstMonth, int lastMonth, const std::array<bool, 5>& boxes) {
    QStringList names;
    for (const Item& i : plan(firstMonth, lastMonth, boxes)) names << i.name;
    return names;
}

ExportOutcome exportYearReports(sheet::Workbook& wb, const YearExportRequest& request, const ReportContext& context,
                                const StatementProcedures& procedures, const std::function<void(const QString&)>& progress) {
    ExportOutcome out;
    int year = 0, first = 0, last = 0;
    if (std::none_of(request.boxes.begin(), request.boxes.end(), [](bool b) { return b; })) {
        out.message = nothingChosenMessage();
        return out;
    }
    if (!wholeNumber(request.year, &year) || !wholeNumber(request.firstMonth, &first) || !wholeNumber(request.lastMonth, &last) ||
        year < 1900 || year > 9999 || first < 1 || first > 12 || last < 1 || last > 12 || first > last) {
        out.message = exportInputMessage();
        return out;
    }
    if (context.system == 20) {
        out.message = governmentSetMessage();
        return out;
    }
    const std::vector<Item> items = plan(first, last, request.boxes);
    // A name already taken would get in the way of the renaming below, so it is looked for before
    // the first statement runs.
    for (const Item& i : items)
        if (wb.findSheet(i.name)) {
            out.message = QStringLiteral("当前数据文件中已有名为 %1 的工作表，导出的报表要用这个名字。请先将它改名或删除，再导出。").arg(i.name);
            return out;
        }
    // Months 4 to 5 with only quarterly boxes ticked end here.
    if (items.empty()) {
        out.message = QStringLiteral("所选月份中没有要生成的报表（季度报表只在 3、6、9、12 月生成），没有导出。");
        return out;
    }

    QStringList moved;
    for (const Item& i : items) {
        if (progress) progress(progressText(i));
        // Quarter 2 runs from month 3 * 2 - 2 = 4 to month 3 * 2 = 6; a month's statement starts
        // and ends in its own month with quarter 0.
        const accounting::ReportPeriod period{year, i.quarter ? 3 * i.quarter - 2 : i.month, i.quarter ? 3 * i.quarter : i.month,
                                              i.quarter};
        const bool balance = i.box == MonthlyBalance;
        const bool income = i.box == MonthlyIncome || i.box == QuarterlyIncome;
        const StatementProcedure& run = balance ? procedures.balanceSheet : income ? procedures.incomeStatement : procedures.cashFlow;
        const QString output = balance ? kBalanceSheet : income ? QStringLiteral("利润表") : kCashFlowSheet;
        const Result r = run ? run(period) : Result::Stopped;
        // Looked up only after a completed run, since an earlier sheet of that name may still
        // stand when the run stopped and must not pass for this statement.
        sheet::Worksheet* ws = r == Result::Completed ? wb.findSheet(output) : nullptr;
        if (ws) {
            try {
                ws->setName(i.name);
            } catch (const std::exception&) {
            }
        }
        // A refused rename is swallowed above, and this comparison of names decides; the loop goes
        // on, so one failed statement does not cost the others.
        if (!ws || ws->Name() != i.name) {
            out.stopped << describe(i);
            continue;
        }
        moved << i.name;
    }
    out.sheets = moved;
    const QString stoppedList = out.stopped.join(QStringLiteral("、"));
    if (moved.isEmpty()) {
        out.message = QStringLiteral("以下报表没有生成：%1。没有可导出的报表，未生成新文件。").arg(stoppedList);
        return out;
    }
    try {
        out.book = wb.MoveSheetsNamed(moved);
    } catch (const std::exception& e) {
        out.message = QStringLiteral("报表已生成，但未能移到新文件（%1），生成的报表仍在当前数据文件中。").arg(QString::fromUtf8(e.what()));
        return out;
    }
    out.message = out.stopped.isEmpty()
                      ? exportDoneMessage()
                      : QStringLiteral("报表导出已完成，但以下报表没有生成，新文件中没有它们：%1。新文件处于打开状态，请用户自行保存到需要的位置。")
                            .arg(stoppedList);
    return out;
}

} // namespace statements
