/*
 * Reads the window's texts into checked column and row numbers, then turns those rows of the
 * source sheet into a chart and writes it over the account set. readChoice yields the
 * BalanceSheetChoice that importBalanceSheet takes in its request; the latter uses its numbers as
 * they are and checks the workbook and its sheets. Cells are copied into a ChartRequest,
 * buildChart judges them in memory, and writeImportedChart, the report lines and the chart repair
 * follow in that order, the last two using the accounting system the write gave back. The outcome
 * tells a caller whether writing had begun.
 */
#include "import/balancesheet.h"

#include "database/store/utilities.h"
#include "import/chartwrite.h"
#include "platform/sheet/model.h"
#include "platform/sheet/sheeterror.h"
#include "platform/vb/vb.h"
#include "sheetlayout/layout.h"
#include "sheetlayout/settingsrows.h"
#include "workbook/setup/reportlines.h"

#include <algorithm>
#include <cmath>

namespace import {

using sheet::CellValue;

namespace {

// XFD, the last column, counted from 1.
constexpr int kMaxSheetColumn = 16384;

// A column box: its leading letters name the column. False, with the message, when the text
// does not start with a letter or names no column of a sheet.
bool columnOf(const QString& text, const QString& boxName, int* out, QString* stop) {
    const QString t = text.trimmed();
    *out = 0;
    // An empty box succeeds with column 0, which means no column; the caller decides whether it
    // may do without one.
    if (t.isEmpty()) return true;
    qsizetype n = 0;
    while (n < t.size() && n < 4 && t.at(n).isLetter() && t.at(n).unicode() < 128) ++n;
    if (n == 0) {
        *stop = QStringLiteral("“%1”中的“%2”不是列位置，请从下拉列表中选择，或输入以列字母开头的列位置（如 C 列）。").arg(boxName, t);
        return false;
    }
    // The scan takes up to four ASCII letters, one more than a column can have: “AB 列” gives AB,
    // column 28, while four letters are set straight to a number out of range and refused below.
    const int column = n <= 3 ? store::ColumnLettersToNumber(t.left(n)) : kMaxSheetColumn + 1;
    if (column < 1 || column > kMaxSheetColumn) {
        *stop = QStringLiteral("“%1”中的列“%2”超出了工作表的列范围（A 至 XFD 列）。").arg(boxName, t.left(n));
        return false;
    }
    *out = column;
    return true;
}

QString boxTitle(const char16_t* label) { return QString::fromUtf16(label); }

sheet::Worksheet* setSheet(sheet::Workbook& wb, const QString& name) { return wb.findSheet(name); }

} // namespace

ChoiceResult readChoice(const BalanceSheetBoxes& b) {
    ChoiceResult r;
    auto refuse = [&](const QString& s) { r.stop = s; return r; };
    if (b.code == kNotChosen) return refuse(QStringLiteral("请先选择科目代码列位置，再使用此功能。"));
    if (b.name == kNotChosen) return refuse(QStringLiteral("请先选择科目名称列位置，再使用此功能。"));
    // Option 0 passes with no balance columns asked for, and the mode then stays None: accounts
    // are imported without opening balances.
    if (b.option == 1) {
        if (b.debit == kNotChosen) return refuse(QStringLiteral("请先选择借方余额列位置，再使用此功能。"));
        if (b.credit == kNotChosen) return refuse(QStringLiteral("请先选择贷方余额列位置，再使用此功能。"));
    } else if (b.option == 2) {
        if (b.direction == kNotChosen) return refuse(QStringLiteral("请先选择 余额方向 列位置，再使用此功能。"));
        if (b.balance == kNotChosen) return refuse(QStringLiteral("请先选择 余额 列位置，再使用此功能。"));
    }
    if (b.firstRow.trimmed().isEmpty()) return refuse(QStringLiteral("请先输入数据开始行位置，再使用此功能。"));
    if (b.lastRow.trimmed().isEmpty()) return refuse(QStringLiteral("请先输入数据结束行位置，再使用此功能。"));
    double first = 0, last = 0;
    // A NaN would slip through the range checks below, as neither < nor > holds for it, so it must
    // be caught before the conversion to int.
    if (!vb::parseNumber(b.firstRow, &first) || !std::isfinite(first)) return refuse(QStringLiteral("数据开始行位置输入为非数据，请重新输入。"));
    if (!vb::parseNumber(b.lastRow, &last) || !std::isfinite(last)) return refuse(QStringLiteral("数据结束行位置输入为非数据，请重新输入。"));
    // rounded as the spreadsheet rounds a row number: a half to the even neighbour
    first = std::nearbyint(first);
    last = std::nearbyint(last);
    // Checked after rounding: 0.5 becomes 0 and is refused, 2.5 becomes 2 and 3.5 becomes 4.
    if (first < 1 || first > kMaxSheetRow)
        return refuse(QStringLiteral("数据开始行位置 %1 超出了工作表的行范围（1 至 %2），请重新输入。").arg(vb::numberToString(first)).arg(kMaxSheetRow));
    if (last < 1 || last > kMaxSheetRow)
        return refuse(QStringLiteral("数据结束行位置 %1 超出了工作表的行范围（1 至 %2），请重新输入。").arg(vb::numberToString(last)).arg(kMaxSheetRow));
    if (last < first)
        return refuse(QStringLiteral("数据结束行位置 %1 在开始行位置 %2 之前，请重新输入。").arg(vb::numberToString(last), vb::numberToString(first)));

    BalanceSheetChoice& c = r.choice;
    c.sheetName = b.sheetName;
    c.firstRow = int(first);
    c.lastRow = int(last);
    QString stop;
    if (!columnOf(b.code, boxTitle(u"1、余额表科目代码列位置"), &c.codeColumn, &stop)) return refuse(stop);
    if (!columnOf(b.name, boxTitle(u"2、余额表科目名称列位置"), &c.nameColumn, &stop)) return refuse(stop);
    // columnOf accepts empty boxes, so the two columns an import can't do without are tested here;
    // an empty balance column stays 0 and is read as no amount.
    if (c.codeColumn == 0) return refuse(QStringLiteral("科目代码列位置为空，请先选择科目代码列位置，再使用此功能。"));
    if (c.nameColumn == 0) return refuse(QStringLiteral("科目名称列位置为空，请先选择科目名称列位置，再使用此功能。"));
    if (b.option == 1) {
        c.mode = BalanceMode::TwoColumns;
        if (!columnOf(b.debit, boxTitle(u"（1）借方余额列位置"), &c.debitColumn, &stop)) return refuse(stop);
        if (!columnOf(b.credit, boxTitle(u"（2）贷方余额列位置"), &c.creditColumn, &stop)) return refuse(stop);
    } else if (b.option == 2) {
        c.mode = BalanceMode::DirectionColumn;
        if (!columnOf(b.direction, boxTitle(u"（1）余额方向列位置"), &c.directionColumn, &stop)) return refuse(stop);
        if (!columnOf(b.balance, boxTitle(u"（2）余额列位置"), &c.balanceColumn, &stop)) return refuse(stop);
    }
    return r;
}

QString balanceImportQuestion(bool vouchersEntered) {
    const QString tail = QStringLiteral("\r\n\r\n     确认无误请点是继续导入，如需中断导入过程请选择否");
    if (vouchersEntered)
        return QStringLiteral("    提示：1、当前excel账套文件中的凭证表中已经录入过凭证，2、数据导入过程将使用余额表中数据覆盖当前打开的excel账套数据文件中的 科目设置表 中的所有数据。") + tail;
    return QStringLiteral("    数据导入过程将覆盖当前打开的excel账套数据文件中的 科目设置表 中的所有数据。") + tail;
}

// A name counts in three ways: as one of the fixed data sheets, as a sheet the given accounting
// system requires, or by the prefix of the chart templates. The first two compare the whole name.
bool isAccountSetSheet(const QString& name, int accountingSystem) {
    using namespace layout;
    static const QStringList data{kVoucherSheet, kChartSheet, kSettingsSheet, kItemSheet, kItemOpeningSheet,
                                  kFixedAssetSheet, kMemoSheet, kAllocationSheet, kHomeSheet, kLookupSheet};
    return data.contains(name) || requiredSheets(accountingSystem).contains(name) || name.startsWith(QStringLiteral("科目设置表模板"));
}

BalanceSheetResult importBalanceSheet(const BalanceSheetRequest& rq) {
    BalanceSheetResult out;
    out.accountingSystem = rq.accountingSystem;
    const BalanceSheetChoice& c = rq.choice;
    auto refuse = [&](const QString& s) { out.outcome = BalanceSheetResult::Refused; out.message = s; return out; };
    if (!rq.workbook) return refuse(QStringLiteral("没有打开的账套文件，请先打开账套。"));
    sheet::Workbook& wb = *rq.workbook;
    if (c.sheetName.isEmpty())
        return refuse(QStringLiteral("还没有确定要导入的余额表工作表：请先激活复制过来的余额表工作表，再点击“刷新”。"));
    sheet::Worksheet* source = setSheet(wb, c.sheetName);
    if (!source)
        return refuse(QStringLiteral("在当前账套文件中找不到工作表“%1”，它可能已被删除或改名。请激活要导入的余额表工作表后重新点击“刷新”。").arg(c.sheetName));
    if (isAccountSetSheet(c.sheetName, rq.accountingSystem))
        return refuse(QStringLiteral("工作表“%1”是账套自身的工作表，不能作为余额表导入。请激活复制过来的余额表工作表后重新点击“刷新”。").arg(c.sheetName));
    sheet::Worksheet* vouchers = wb.findSheet(layout::kVoucherSheet);
    if (!vouchers || !wb.findSheet(layout::kChartSheet) || !wb.findSheet(layout::kSettingsSheet) || !wb.findSheet(layout::kLookupSheet))
        return refuse(QStringLiteral("当前账套文件缺少 %1、%2、%3 或 %4 工作表，无法导入。")
                          .arg(layout::kVoucherSheet, layout::kChartSheet, layout::kSettingsSheet, layout::kLookupSheet));

    // Only the first data row is looked at: a date or a summary there counts as vouchers entered.
    // It changes the wording of the question, not what is imported.
    const bool entered = !vouchers->Cells(layout::kFirstDataRow, layout::vcDate).Value().isEmpty()
                      || !vouchers->Cells(layout::kFirstDataRow, layout::vcSummary).Value().isEmpty();
    if (!rq.talk.ask(balanceImportQuestion(entered), ui::vbYesNo, QStringLiteral("提示"))) {
        out.outcome = BalanceSheetResult::Declined;
        return out;
    }

    // everything is read and checked before the first write
    ChartRequest chart;
    chart.columns.sheet = c.sheetName;
    chart.columns.code = c.codeColumn;
    chart.columns.name = c.nameColumn;
    chart.rules.balances = c.mode;
    if (c.mode == BalanceMode::TwoColumns) {
        chart.columns.debit = c.debitColumn;
        chart.columns.credit = c.creditColumn;
    } else if (c.mode == BalanceMode::DirectionColumn) {
        // The single balance column travels in the debit slot; readOpening takes it from there and
        // moves it to the side the direction cell names.
        chart.columns.debit = c.balanceColumn;
        chart.columns.direction = c.directionColumn;
    }
    chart.accountingSystem = rq.accountingSystem;
    // Names are examined for a village chart only while the setting is not already 30, whether the
    // cell holds that as a number or as text.
    chart.rules.examineVillage = layout::settings::setting(wb, layout::settings::ChartSystem) != CellValue::number(30)
                              && layout::settings::settingText(wb, layout::settings::ChartSystem).trimmed() != QStringLiteral("30");
    const int used = source->UsedRange().area().r2;
    // Rows below the used range are not read, so an end row of 1048576 costs nothing. When the
    // start row is below it too, the chart gets no rows and buildChart stops with its message
    // about finding no account.
    const int last = std::min(c.lastRow, used);
    // a currency column over the rows tells apart an account's rows of two currencies
    chart.columns.currency = currencyColumn(*source, c.firstRow - 1, c.firstRow - 1, source->UsedRange().area().c2);
    if (last >= c.firstRow) {
        const SourceColumns& sc = chart.columns;
        const int right = std::max({sc.code, sc.name, sc.debit, sc.credit, sc.direction, sc.currency});
        // The block starts at column 1 so that sheet column numbers index it directly, and its row
        // 1 is the first data row: with a start at 5, r = 3 is sheet row 7. A column of 0 yields
        // an empty cell.
        const sheet::Block b = source->RangeOf(source->Cells(c.firstRow, 1), source->Cells(last, right)).Values();
        auto at = [&](int r, int col) { return col > 0 ? b(r, col) : CellValue(); };
        chart.rows.reserve(std::size_t(last - c.firstRow + 1));
        for (int r = 1; r <= b.rows(); ++r)
            chart.rows.push_back({c.firstRow + r - 1, at(r, sc.code), at(r, sc.name), at(r, sc.debit), at(r, sc.credit), at(r, sc.direction),
                                  at(r, sc.currency)});
    }
    const ChartResult built = buildChart(chart);
    if (!built.ok()) return refuse(built.stop);
    out.accounts = int(built.entries.size());
    out.structure = built.structure;

    // from here on the account set is written; the events stay off until the end
    sheet::Application* app = wb.Parent();
    // Puts the events setting back on every way out, returns and exceptions alike. The old value
    // must be captured here, before the next statement turns the events off.
    struct Events {
        sheet::Application* app;
        bool was;
        ~Events() { if (app) app->EnableEvents = was; }
    } events{app, app ? app->EnableEvents : true};
    if (app) app->EnableEvents = false;
    // Set ahead of the write, so each return from here on counts as written() even when the step
    // failed early.
    out.outcome = BalanceSheetResult::Stopped;
    auto stopped = [&](const QString& s) { out.message = QStringLiteral("导入未完成：%1").arg(s); return out; };
    ChartWriteRequest w;
    w.workbook = &wb;
    w.entries = &built.entries;
    w.structure = built.structure;
    w.village = built.village;
    w.accountingSystem = rq.accountingSystem;
    w.talk = rq.talk;
    ChartWriteResult written;
    try {
        written = writeImportedChart(w);
    } catch (const std::exception& e) {
        return stopped(QStringLiteral("写入科目设置表时出错：%1").arg(QString::fromUtf8(e.what())));
    }
    // Taken over before the check for a stop, so that a caller gets the system and structure the
    // write reports even after a partial run.
    out.accountingSystem = written.accountingSystem;
    out.codeStructure = written.codeStructure;
    out.skipped = written.skipped;
    if (!written.ok()) return stopped(written.stop);
    rq.talk.step(QStringLiteral("正在重设报表行次"));
    if (!setup::resetReportLines(&wb, out.accountingSystem, {}))
        return stopped(QStringLiteral("“智能重设报表行次”没有完成，科目设置表的报表行次需要手动设置。"));
    if (const QString s = runChartRepair(wb, out.accountingSystem, out.codeStructure, rq.talk); !s.isEmpty()) return stopped(s);
    try {
        if (sheet::Worksheet* items = wb.findSheet(layout::kItemSheet); items && items->Visible() == sheet::xlSheetVisible)
            items->setVisible(false);
        wb.Sheets(layout::kChartSheet)->Activate();
    } catch (const std::exception&) {
        // the last look of the sheets; the chart is in place
    }
    if (app) app->DisplayAlerts = app->ScreenUpdating = true;
    out.outcome = BalanceSheetResult::Completed;
    out.message = QStringLiteral("导入完成");
    return out;
}

} // namespace import
