/*
 * Builds 利润表 in its further forms along one path. A run first settles whether the form fits the
 * account set and whether the sheets it needs are there, then reads chart and voucher columns into
 * memory and has them summed into amounts keyed by line number. The line number standing in each
 * template row picks the amount for that row, so moving a line in the template needs no change
 * here. Amounts and headings go into a staged copy, which takes the output's place only in the
 * closing step. Stops and notices travel in the one outcome that the run fills and returns.
 */
#include "workbook/statements/incomevariants.h"

#include "accounting/income.h"
#include "platform/sheet/address.h"
#include "platform/sheet/model.h"
#include "platform/ui/core/errortrap.h"
#include "platform/vb/vb.h"
#include "sheetlayout/cells.h"
#include "sheetlayout/fitnumbers.h"
#include "sheetlayout/layout.h"
#include "sheetlayout/settingsrows.h"
#include "sheetlayout/readers/cells.h"
#include "sheetlayout/readers/sheets.h"
#include "sheetlayout/readers/vouchers.h"
#include "workbook/statements/incomestatement.h"
#include "workbook/statements/lines.h"

#include <optional>

namespace statements {

using sheet::CellValue;
using sheet::Worksheet;
namespace L = ::layout;

// One instance serves the whole program, created on the first call and handed out by reference, so
// that wiring done once is seen by every later caller. The hooks start empty, and calling an empty
// std::function throws, so a caller must test a hook that may not be wired.
IncomePanelHooks& incomePanelHooks() {
    static IncomePanelHooks h;
    return h;
}

// Collects the characters that may belong to a number and converts them at the end. "-1.5.2" gives
// -1.5, because the second point ends the collecting.
double decimalValue(const QString& text) {
    QString digits;
    bool point = false;
    for (const QChar ch : text) {
        // Blanks are skipped between digits too, so "10 20" reads 1020. A caller that has digits
        // after the code must cut the text first, as auxItemOf does.
        if (ch == QLatin1Char(' ') || ch == QLatin1Char('\t')) continue;
        // A sign counts only ahead of the first digit or point; later it falls through to the
        // break, so "12-3" reads 12.
        if (digits.isEmpty() && (ch == QLatin1Char('-') || ch == QLatin1Char('+'))) {
            digits += ch;
            continue;
        }
        // isDigit also accepts digits of other scripts, such as full-width ones; the bound of 128
        // keeps to ASCII, and any other digit ends the number.
        if (ch.isDigit() && ch.unicode() < 128) {
            digits += ch;
            continue;
        }
        if (ch == QLatin1Char('.') && !point) {
            point = true;
            digits += ch;
            continue;
        }
        break;
    }
    bool ok = false;
    const double v = digits.toDouble(&ok);
    // Nothing collected, or only a sign or a point, does not convert and gives 0, so a result of 0
    // does not tell "no number" from a written zero.
    return ok ? v : 0.0;
}

double decimalValue(const CellValue& v) {
    if (v.isNumber()) return v.asNumber();
    if (v.isText()) return decimalValue(v.asText());
    return 0;
}

AuxItem auxItemOf(const QString& entry) {
    // Four blanks part code and name. An entry without them is read whole for its code, and its
    // name becomes just the printed number.
    const int p = entry.indexOf(QStringLiteral("    "));
    AuxItem item;
    // Cutting before the conversion keeps digits of the name out of the code: "12    3号库" gives
    // 12, where the uncut text would read 123.
    item.code = decimalValue(p < 0 ? entry : entry.left(p));
    // Starting three characters after p keeps the last of the four blanks as the separator: in
    // "0012    甲" p is 4, the rest from 7 is " 甲", and the name becomes "12 甲".
    item.name = vb::numberToString(item.code) + (p < 0 ? QString() : entry.mid(p + 3));
    return item;
}

namespace {
// Both variants of oldFormatRun pass this list, in place of the single category 损益类 that the other
// two runs name.
const QStringList kOldFormatCategories = {QStringLiteral("损益类"),     QStringLiteral("损益类（限定性）"),
                                          QStringLiteral("事业收入类"), QStringLiteral("事业支出类"),
                                          QStringLiteral("经营收入类"), QStringLiteral("经营支出类")};
}

// The argument picks template, line range and sign handling together. incomeStatementOldFormat
// calls this twice, once for the form found in the workbook and once for the rules of the attached
// system, and the two answers may differ, so it must stay free of side effects.
IncomeRun oldFormatRun(bool nonProfitRules) {
    IncomeRun run;
    run.button = IncomeButton::OldFormat;
    run.outputSheet = kIncomeSheet;
    run.reportLineColumn = L::ccReportLine2;
    run.categories = {QString(), kOldFormatCategories};
    run.closing = ClosingVariant::OldFormat;
    // The activity statement starts one row lower and adds what the restricted columns and the
    // transfer row need; the other branch leaves those fields at the defaults of IncomeRun.
    if (nonProfitRules) {
        run.templateSheet = QStringLiteral("利润表模板11");
        run.lineNumberRange = QStringLiteral("B6:B26");
        run.firstLineRow = 6;
        run.restrictedCategory = QStringLiteral("损益类（限定性）");
        run.transferLine = true;
        run.endCell = QStringLiteral("I5");
    } else {
        run.templateSheet = QStringLiteral("利润表模板02");
        run.lineNumberRange = QStringLiteral("B5:B20");
        run.sign = SignRule::CreditOnLine;
        run.creditLine = 5;
    }
    return run;
}

IncomeRun smallEnterpriseRun() {
    IncomeRun run;
    run.button = IncomeButton::SmallEnterprise;
    run.templateSheet = QStringLiteral("利润表模板03");
    run.outputSheet = kIncomeSheet;
    run.reportLineColumn = L::ccReportLine3;
    run.categories = {QStringLiteral("损益类"), {}};
    run.closing = ClosingVariant::SmallEnterprise;
    run.debitLine = accounting::kInterestExpenseLine;
    run.previousYear = true;
    // Column E. The statement writes its previous-year amounts through this field.
    run.previousYearColumn = 5;
    run.endCell = QStringLiteral("G6");
    return run;
}

IncomeRun form04Run() {
    IncomeRun run;
    run.button = IncomeButton::Form04;
    run.templateSheet = QStringLiteral("利润表模板04");
    run.outputSheet = kIncomeSheet;
    run.reportLineColumn = L::ccReportLine4;
    run.categories = {QStringLiteral("损益类"), {}};
    run.closing = ClosingVariant::Form04;
    run.sign = SignRule::ByFirstFive;
    run.ownSignLine = 8;
    run.previousYear = true;
    // incomeStatement04 writes the previous-year amount to column 5 by number, so a change here
    // has to be made there as well.
    run.previousYearColumn = 5;
    // Bounds both the reading of the template's line numbers and the writing loop in
    // incomeStatement04; rows below 50 are not looked at.
    run.lastLineRow = 50;
    run.endCell = QStringLiteral("G3");
    return run;
}

namespace {

QString textOf(const CellValue& v) { return v.isText() ? v.asText() : readers::codeText(v); }
// A cell holding a text of length zero counts as empty too, as a formula may leave one behind.
bool isEmptyCell(const CellValue& v) { return v.isEmpty() || (v.isText() && v.asText().isEmpty()); }

// 净资产变动额 (line 45) of the activity statement as income (11) less expenses (35) plus the
// transfer row, in every column: the templates of older workbooks subtract the transfer in the
// restricted column, which now holds it negative. A template without those lines is left as it is.
void addTransferToNet(Worksheet* ws, const std::vector<std::optional<int>>& lineOfRow, int transferRow) {
    // Returns the first row carrying the line. 0 can stand for "not found" because sheet rows
    // start at 1 and the entries before the first template row hold no line.
    auto rowOf = [&](int line) {
        for (std::size_t r = 0; r < lineOfRow.size(); ++r)
            if (lineOfRow[r] == line) return int(r);
        return 0;
    };
    const int income = rowOf(11), expenses = rowOf(35), net = rowOf(45);
    if (!income || !expenses || !net) return;
    // C to H are the two groups of unrestricted, restricted and total. With unrestricted income
    // 100, expenses 70 and restricted income 80, a transfer of 30 gives 100-70+30 = 60 and 80-0-30
    // = 50, and the total column 180-70+0 = 110 agrees with their sum.
    for (int c = 3; c <= 8; ++c)
        ws->Cells(net, c).setFormula(
            QStringLiteral("=%1-%2+%3").arg(sheet::cellAddress(income, c), sheet::cellAddress(expenses, c), sheet::cellAddress(transferRow, c)));
}

} // namespace


QHash<QString, double> presetLines04(Worksheet* chartTemplate) {
    QHash<QString, double> table;
    // Without the preset sheet the table is empty, and fillReportLines04 goes on with its name
    // rules alone.
    if (!chartTemplate) return table;
    const readers::SheetColumns preset(*chartTemplate, {L::ccCode, L::ccLevel, L::ccName, L::ccCategory, L::ccReportLine4});
    for (int r = L::kFirstDataRow; r <= preset.rows(); ++r) {
        // The first empty code ends the chart; rows after a gap are not read.
        if (isEmptyCell(preset.at(r, L::ccCode))) break;
        double level = 0, line = 0;
        if (!readers::cellNumber(preset.at(r, L::ccLevel), &level) || level != 1) continue;
        if (textOf(preset.at(r, L::ccCategory)) != QStringLiteral("损益类")) continue;
        const QString name = textOf(preset.at(r, L::ccName));
        // A name enters the table only with a line, so when its first row has none, a later row of
        // the same name can still supply it. The separate test for emptiness keeps a blank cell
        // from being entered as a line.
        if (table.contains(name) || !readers::cellNumber(preset.at(r, L::ccReportLine4), &line) ||
            isEmptyCell(preset.at(r, L::ccReportLine4)))
            continue;
        table.insert(name, line);
    }
    return table;
}

// Works in two passes: the first only decides whether a fill is due, the second sets the lines in
// the chart block and notes the rows. Cells that already hold a line are left alone, and a chart
// without the trigger comes back unchanged even if interest sub-accounts lack theirs.
std::vector<int> fillReportLines04(readers::SheetColumns& chart, const QHash<QString, double>& presetLines) {
    std::vector<int> filled;
    const QString income = QStringLiteral("损益类");
    auto isLevelOne = [&](int r) {
        double level = 0;
        return readers::cellNumber(chart.at(r, L::ccLevel), &level) && level == 1;
    };
    // the trigger: a level-1 损益类 account (four characters) without its line
    bool trigger = false;
    for (int r = L::kFirstDataRow; r <= chart.rows() && !trigger; ++r) {
        if (isEmptyCell(chart.at(r, L::ccCode))) break;
        // The trigger goes by the length of the code, while the fill below goes by the level
        // column, so the two can judge the same row differently.
        trigger = readers::codeText(chart.at(r, L::ccCode)).size() == 4 && textOf(chart.at(r, L::ccCategory)) == income &&
                  isEmptyCell(chart.at(r, L::ccReportLine4));
    }
    if (!trigger) return filled;
    QString levelOneName;
    for (int r = L::kFirstDataRow; r <= chart.rows(); ++r) {
        // The fill also ends at an empty name, which the trigger pass does not look at.
        if (isEmptyCell(chart.at(r, L::ccCode)) || isEmptyCell(chart.at(r, L::ccName))) break;
        const QString name = textOf(chart.at(r, L::ccName));
        const bool open = textOf(chart.at(r, L::ccCategory)) == income && isEmptyCell(chart.at(r, L::ccReportLine4));
        std::optional<double> line;
        if (isLevelOne(r)) {
            // Remembered before the test for an open line, since a 财务费用 that already has its line
            // must still be known as the parent of the rows below it. This relies on sub-accounts
            // following their level-1 account.
            levelOneName = name;
            if (!open) continue;
            // The preset needs the exact name and goes first; the rules after it accept the words
            // anywhere in the name, and the first that fits decides. A name that fits none stays
            // without a line.
            if (presetLines.contains(name)) line = presetLines.value(name);
            else if (name.contains(QStringLiteral("资产减值损失"))) line = 14;
            else if (name.contains(QStringLiteral("其他业务支出"))) line = 2;
            else if (name.contains(QStringLiteral("以前年度损益调整"))) line = 50;
            else if (name.contains(QStringLiteral("税金及附加"))) line = 3;
        } else if (open && levelOneName == QStringLiteral("财务费用")) {
            // Sub-accounts are matched by the whole name, so 利息收入 gets 9 but a longer name
            // containing it gets nothing.
            if (name == QStringLiteral("利息收入")) line = 9;
            else if (name == QStringLiteral("利息费用") || name == QStringLiteral("利息支出") || name == QStringLiteral("利息")) line = 8;
        }
        if (!line) continue;
        chart.set(r, L::ccReportLine4, CellValue::number(*line));
        filled.push_back(r);
    }
    return filled;
}

namespace {

// Last row searched in the templates read to their end. It also sizes the vectors indexed by row,
// so the loops over them must not run past it.
constexpr int kLastTemplateRow = 200;

using Guard = ScreenSwitchesBack;

// A2 of the tax-filing forms: the taxpayer number, or `blanks` blanks, before the period.
void writeTaxpayerHeader(Worksheet* ws, const QString& taxpayer, int blanks, const accounting::ReportPeriod& p) {
    // With a taxpayer number the text grows well beyond the period alone, so wrapping is turned
    // off to keep it on one line. `blanks` matters only without a number, where it sets the indent
    // that each form asks for.
    if (!taxpayer.isEmpty()) {
        ws->RangeA1(QStringLiteral("A2")).setValue(CellValue::text(QStringLiteral(" 纳税人识别号： ") + taxpayer + vb::Space(17) + periodText(p)));
        ws->RangeA1(QStringLiteral("A2:C2")).setWrapText(false);
    } else {
        ws->RangeA1(QStringLiteral("A2")).setValue(CellValue::text(vb::Space(blanks) + periodText(p)));
    }
}

void writeText(Worksheet* ws, const QString& cell, const QString& text) { ws->RangeA1(cell).setValue(CellValue::text(text)); }

void writeAmount(Worksheet* ws, int row, int column, common::Amount amount) {
    // An amount that writesAmount turns down leaves the cell with what the template has there.
    if (writesAmount(amount)) ws->Cells(row, column).setValue(amount.toDouble());
}

// The line number of each template row (rows first..last), read before the old sheet goes.
std::vector<std::optional<int>> templateLines(Worksheet* tmpl, int first, int last) {
    // One entry more than the last row, so that the index is the row number itself; rows before
    // `first` and rows without a line number stay empty.
    std::vector<std::optional<int>> out(std::size_t(last + 1));
    for (int r = first; r <= last; ++r) {
        const std::optional<double> line = templateLine(tmpl->Cells(r, L::sfLine).Value());
        if (line) out[std::size_t(r)] = int(vb::CLng(vb::Variant(*line)));
    }
    return out;
}

const IncomeLine* lineOf(const IncomeSums& sums, const std::optional<int>& n) {
    if (!n) return nullptr;
    // The map is keyed by double. The line was made a whole number by templateLines, and an int
    // converts to double exactly, so the lookup by equality holds.
    const auto it = sums.lines.find(double(*n));
    return it == sums.lines.end() ? nullptr : &it->second;
}

// The item column is read only when the run filters by item, as takesItem is then tested against
// it.
std::vector<int> voucherColumns(bool item) {
    std::vector<int> c = incomeVoucherColumns();
    if (item) c.push_back(L::vcItem);
    return c;
}

// The sheets a run reads besides its template; the message of the first one missing.
std::optional<QString> missingSource(sheet::Workbook& wb, bool settings) {
    // The order here decides which missing sheet the message names when more than one is absent.
    QStringList names = {L::kChartSheet, L::kVoucherSheet};
    if (settings) names << L::kSettingsSheet;
    for (const QString& name : names)
        if (!wb.findSheet(name)) return incomeMissingSheetMessage(name, false);
    return std::nullopt;
}

// Called ahead of the test for a stop, so that notices reach the user from a stopped run too.
void keepNotices(const IncomeSums& sums, StatementOutcome& out) {
    for (const QString& notice : sums.notices) out.notices.push_back({notice, 0, runTitle()});
}

// The statement written in full: the staged copy replaces the old sheet. False (the old sheet
// kept, the stop in `out`) when the copy could not take the output's place; otherwise the
// outcome is completed and the workbook window comes forward.
bool finish(sheet::Application& application, L::StagedOutput& staged, const QString& notCopied, const QString& endCell,
            StatementOutcome& out) {
    // Fitting is done on the copy before the commit, so the sheet that takes the output's place is
    // already in its final shape.
    if (staged.sheet()) {
        fitUnitLine(*staged.sheet());
        // an amount wider than its column prints whole, smaller
        L::fitNumbers(*staged.sheet());
    }
    // Everything after this point concerns a sheet already in place. A failed commit returns with
    // only the stop set, leaving the outcome not completed; callers ignore the return value and
    // rely on `out`.
    if (!staged.commit()) {
        out.stop = notCopied;
        return false;
    }
    Worksheet* ws = staged.sheet();
    ui::tryStep([&] {
        ws->Activate();
        ws->RangeA1(endCell).Select();
    });
    application.Calculation = sheet::xlCalculationAutomatic;
    out.result = Result::Completed;
    out.showWorkbook = true;
    return true;
}

const QString kNotCopied = QStringLiteral("    提示：利润表模板未能复制，利润表没有生成。");
const QString kUpgrade11 = QStringLiteral(
    "提示，使用此功能前需要先对当前的excel数据文件进行升级，请使用墨枢财务软件中的 “凭证--常用选项或设置--数据导出”  功能对当前数据文件进行升级。");
const QString kUpgrade04 = QStringLiteral(
    " 提示： 当前功能需要使用最新版本的excel数据文件配合，请先使用小灵雀软件升级当前的excel数据文件到最新版本，再使用此功能。"
    "升级方法请打开小灵雀软件：凭证标签下--软件设置、软件升级--Excel文件升级向导--方案一");

// The tax-filing forms are small-enterprise forms: a government set has neither, and no upgrade
// brings them (its templates carry its own 收入费用表).
std::optional<QString> governmentRefusal(int system, const QString& form) {
    // An empty result means that the run may go on. It is asked before the search for templates,
    // since a government set would otherwise be told to upgrade its file.
    if (common::workbookSystemOrSmallEnterprise(system) != common::AccountingSystem::Government) return std::nullopt;
    return QStringLiteral("    提示：%1是小企业会计准则的报表，政府会计制度的账套没有这张报表，没有生成利润表。").arg(form) + vb::vbCrLf() +
           QStringLiteral("    政府会计制度的收入费用表（会政财02表）请使用报表标签中的“行政事业单位制度”按钮生成。");
}

// 利润表04 reads its lines from column AB, which a village set's chart leaves empty: told as
// the government set is, not sent to fill a column of another system's form.
std::optional<QString> villageRefusal(int system, const QString& form) {
    // Only 利润表04 asks this; the 小企业准则 form goes on for a village set.
    if (common::workbookSystemOrSmallEnterprise(system) != common::AccountingSystem::VillageCollective) return std::nullopt;
    return QStringLiteral("    提示：%1是小企业会计准则的报表，村集体经济组织会计制度的账套没有这张报表，没有生成利润表。").arg(form) + vb::vbCrLf() +
           QStringLiteral("    村集体经济组织会计制度的收益及收益分配表（村会02表）请使用报表标签中的“村集体制度”按钮生成。");
}

} // namespace

// Two facts steer the run: the form (C53) chooses the template, its line range and the message for
// a failed copy, while the rules (the attached system) choose the sums, the columns written, the
// headings and the cell selected at the end. Keep them apart when changing either.
StatementOutcome incomeStatementOldFormat(const IncomeRequest& rq) {
    StatementOutcome out;
    sheet::Application& application = *rq.application;
    runTrapped([&] {
        Guard guard(application);
        sheet::Workbook& wb = *rq.workbook;
        const int system = rq.system;
        const common::AccountingSystem rules = common::workbookSystemOrSmallEnterprise(system);
        if (rules == common::AccountingSystem::Government || rules == common::AccountingSystem::VillageCollective) {
            out.stop = QStringLiteral("    提示：原制度格式利润表只适用于小企业会计准则和民间非营利组织会计制度的账套，"
                                         "当前账套请使用报表标签中的“") +
                          (rules == common::AccountingSystem::Government ? QStringLiteral("行政事业单位制度") : QStringLiteral("村集体制度")) +
                          QStringLiteral("”按钮生成利润表。");
            return;
        }
        const bool nonProfitRules = rules == common::AccountingSystem::NonProfit;
        // Checked ahead of the other sheets because the next decision reads C53 from this one; the
        // later search for missing sources therefore leaves it out.
        if (!wb.findSheet(L::kSettingsSheet)) {
            out.stop = incomeMissingSheetMessage(L::kSettingsSheet, false);
            return;
        }
        // The form follows C53 as it stands; the rules follow the attached system.
        const bool nonProfitForm = decimalValue(layout::settings::setting(wb, layout::settings::AccountingSystem)) == 10;
        const QString templateName = oldFormatRun(nonProfitForm).templateSheet;
        Worksheet* tmpl = wb.findSheet(templateName);
        if (!tmpl) {
            out.stop = nonProfitForm ? kUpgrade11 : incomeMissingSheetMessage(templateName, true);
            return;
        }
        if (auto missing = missingSource(wb, false)) {
            out.stop = *missing;
            return;
        }
        const IncomeRun run = oldFormatRun(nonProfitRules);
        const IncomePeriod period{rq.period.year, rq.period.startMonth, rq.period.endMonth};
        IncomeSums sums;
        bool longVouchers20 = false, longVouchers200 = false;
        {
            Worksheet* voucherSheet = wb.findSheet(L::kVoucherSheet);
            const readers::SheetColumns chart(*wb.findSheet(L::kChartSheet), incomeChartColumns(run));
            const readers::SheetColumns vouchers = readers::voucherColumns(*voucherSheet, voucherColumns(false));
            sums = sumIncome(run, chart, vouchers, rq.levelDigits, period);
            // Both flags ask whether the voucher sheet reaches a given row, judged by its date
            // cell. They decide later whether the note in J8:J20 is cleared.
            longVouchers20 = !isEmptyCell(vouchers.at(20, L::vcDate));
            longVouchers200 = !isEmptyCell(voucherSheet->Cells(200, L::vcDate).Value());
        }
        keepNotices(sums, out);
        if (sums.stop) {
            out.stop = *sums.stop;
            return;
        }
        const QString taxpayer = layout::settings::settingText(wb, layout::settings::TaxpayerNumber);
        const std::vector<std::optional<int>> lineOfRow = templateLines(tmpl, 5, kLastTemplateRow);
        // The transfer row is recognised by its caption, not by its line number.
        std::vector<bool> transferRow(std::size_t(kLastTemplateRow + 1), false);
        for (int r = 5; r <= kLastTemplateRow; ++r)
            transferRow[std::size_t(r)] = textOf(tmpl->Cells(r, L::sfCaption).Value()).contains(kTransferCaption);

        // written into a copy of the template that replaces the old sheet once every write went through
        L::StagedOutput staged(wb, templateName, run.outputSheet);
        Worksheet* ws = staged.sheet();
        application.DisplayAlerts = true;
        application.ScreenUpdating = true;
        const QString notCopied = nonProfitForm ? kUpgrade11 : kNotCopied;
        if (!ws) {
            out.stop = notCopied;
            return;
        }
        const QString numberRange = oldFormatRun(nonProfitForm).lineNumberRange;
        // The range comes from the form and not from `run`, as it must match the template copied.
        // The format shows line numbers without decimals.
        ws->RangeA1(numberRange).setNumberFormat(QStringLiteral("0_ "));
        const QString note = QStringLiteral("J8:J20");
        if (nonProfitForm && longVouchers200) ws->RangeA1(note).ClearContents();

        const accounting::ReportPeriod& p = rq.period;
        if (!nonProfitRules) {
            for (int r = 5; r <= kLastTemplateRow; ++r)
                if (const IncomeLine* l = lineOf(sums, lineOfRow[std::size_t(r)])) {
                    writeAmount(ws, r, 3, l->period);
                    writeAmount(ws, r, 4, l->year);
                }
            writeTaxpayerHeader(ws, taxpayer, 38, p);
            if (p.quarter != 0) writeText(ws, QStringLiteral("C4"), QStringLiteral("本季金额"));
        } else {
            int transferAt = 0;
            for (int r = 6; r <= kLastTemplateRow; ++r) {
                // A row without a line number is passed over whole, so a transfer row needs its
                // number as well as its caption.
                if (!lineOfRow[std::size_t(r)]) continue;
                if (const IncomeLine* l = lineOf(sums, lineOfRow[std::size_t(r)])) {
                    // the whole amount, split when part of it is restricted
                    const std::pair<common::Amount, common::Amount> parts[] = {{l->period, l->restrictedPeriod},
                                                                               {l->year, l->restrictedYear}};
                    // The first pass fills from column C with the period, the second from column F
                    // with the year. A total of 500 with 200 restricted gives 300 in C and 200 in
                    // D; with nothing restricted, C takes 500 and D is untouched. The third column
                    // of each group is not written here.
                    for (int half = 0; half < 2; ++half) {
                        const auto [total, restricted] = parts[half];
                        if (!writesAmount(total)) continue;
                        const int c = half == 0 ? 3 : 6;
                        if (writesAmount(restricted)) {
                            writeAmount(ws, r, c, total - restricted);
                            ws->Cells(r, c + 1).setValue(restricted.toDouble());
                        } else {
                            ws->Cells(r, c).setValue(total.toDouble());
                        }
                    }
                }
                if (transferRow[std::size_t(r)]) {
                    // The transfer moves from the restricted column to the unrestricted one and
                    // leaves the total as it is: T, -T and their sum, numbers to the cent shown
                    // as ".00", so that every column adds its lines.
                    for (int c : {3, 6}) {
                        const common::Amount t = c == 3 ? sums.transfer.period : sums.transfer.year;
                        // Written without writeAmount's test, so a transfer of zero still puts
                        // numbers where the formula beside it adds them.
                        ws->Cells(r, c).setValue(t.toDouble());
                        ws->Cells(r, c + 1).setValue((-t).toDouble());
                        ws->Cells(r, c + 2).setFormula(QStringLiteral("=%1+%2").arg(sheet::cellAddress(r, c), sheet::cellAddress(r, c + 1)));
                        ws->Cells(r, c).Resize(1, 3).setNumberFormat(QStringLiteral(".00"));
                    }
                    // Should several rows carry the caption, the last one enters the net formulas.
                    transferAt = r;
                }
            }
            // Runs after the loop so that its formulas replace whatever the loop wrote into the
            // net row.
            if (transferAt) addTransferToNet(ws, lineOfRow, transferAt);
            writeText(ws, QStringLiteral("C2"), vb::Space(12) + periodText(p));
            if (p.quarter != 0) writeText(ws, QStringLiteral("C4"), QStringLiteral("本  季  数"));
            if (longVouchers20) ws->RangeA1(note).ClearContents();
        }
        writeText(ws, QStringLiteral("A3"), QStringLiteral(" 编制单位： ") + rq.unitName);
        finish(application, staged, notCopied, run.endCell, out);
    }, out.notices);
    return out;
}

namespace {

// Whether C55 swaps the first two amount columns: 1 as a number or as a text of that number.
bool swapsColumns(const CellValue& v) {
    double d = 0;
    return readers::cellNumber(v, &d) && d == 1;
}

} // namespace

// Serves the whole set or one item by the same path; the item changes only the voucher column
// read, the filter and the name in A3.
StatementOutcome incomeStatementSmallEnterprise(const IncomeRequest& rq) {
    StatementOutcome out;
    const bool itemMode = rq.itemCode.has_value();
    sheet::Application& application = *rq.application;
    runTrapped([&] {
        Guard guard(application);
        sheet::Workbook& wb = *rq.workbook;
        if (const auto refusal = governmentRefusal(rq.system, QStringLiteral("小企业准则利润表（会小企02表）"))) {
            out.stop = *refusal;
            return;
        }
        // This template is only asked for as a sign that the data file is recent enough; the
        // statement itself is copied from the template of its own run.
        if (!wb.findSheet(QStringLiteral("利润表模板04"))) {
            out.stop = kUpgrade04;
            return;
        }
        IncomeRun run = smallEnterpriseRun();
        // The run's constructor does not know the account set, so the result account is added
        // here, before anything is summed.
        run.ownResult = ownResultAccount(common::workbookSystemOrSmallEnterprise(rq.system));
        Worksheet* tmpl = wb.findSheet(run.templateSheet);
        if (!tmpl) {
            out.stop = incomeMissingSheetMessage(run.templateSheet, true);
            return;
        }
        if (auto missing = missingSource(wb, true)) {
            out.stop = *missing;
            return;
        }
        if (itemMode) {
            const double code = *rq.itemCode;
            // Comparing through decimalValue lets a number 1001 and a text "1001 客户甲" match the
            // same code. An empty cell reads 0 and so stays out for any other code. The code is
            // captured by value.
            run.takesItem = [code](const CellValue& v) { return decimalValue(v) == code; };
        }
        const IncomePeriod period{rq.period.year, rq.period.startMonth, rq.period.endMonth};
        IncomeSums sums;
        {
            const readers::SheetColumns chart(*wb.findSheet(L::kChartSheet), incomeChartColumns(run));
            const readers::SheetColumns vouchers = readers::voucherColumns(*wb.findSheet(L::kVoucherSheet), voucherColumns(itemMode));
            sums = sumIncome(run, chart, vouchers, rq.levelDigits, period);
        }
        keepNotices(sums, out);
        if (sums.stop) {
            out.stop = *sums.stop;
            return;
        }
        const bool swap = swapsColumns(layout::settings::setting(wb, layout::settings::SwapIncomeColumns));
        const QString taxpayer = layout::settings::settingText(wb, layout::settings::TaxpayerNumber);
        const std::vector<std::optional<int>> lineOfRow = templateLines(tmpl, 5, kLastTemplateRow);

        L::StagedOutput staged(wb, run.templateSheet, run.outputSheet);
        Worksheet* ws = staged.sheet();
        application.DisplayAlerts = true;
        application.ScreenUpdating = true;
        if (!ws) {
            out.stop = kNotCopied;
            return;
        }
        // Without the swap the year stands in C and the period in D; with it they change places,
        // and the two captions are rewritten to follow.
        const int periodColumn = swap ? 3 : 4, yearColumn = swap ? 4 : 3;
        if (swap) {
            writeText(ws, QStringLiteral("C4"), QStringLiteral("本月金额"));
            writeText(ws, QStringLiteral("D4"), QStringLiteral("本年累计金额"));
        }
        for (int r = 5; r <= kLastTemplateRow; ++r)
            if (const IncomeLine* l = lineOf(sums, lineOfRow[std::size_t(r)])) {
                writeAmount(ws, r, periodColumn, l->period);
                writeAmount(ws, r, yearColumn, l->year);
                writeAmount(ws, r, run.previousYearColumn, l->previous);
            }
        const accounting::ReportPeriod& p = rq.period;
        writeTaxpayerHeader(ws, taxpayer, 45, p);
        // Comes after the swap captions and goes by periodColumn, so for a quarter it replaces
        // 本月金额 in C4 when swapped and the caption in D4 otherwise.
        if (p.quarter != 0) ws->Cells(4, periodColumn).setValue(CellValue::text(QStringLiteral("本季金额")));
        writeText(ws, QStringLiteral("A3"), QStringLiteral(" 编制单位： ") + (itemMode ? rq.itemName : rq.unitName));
        finish(application, staged, kNotCopied, run.endCell, out);
    }, out.notices);
    return out;
}

// The one command here that also writes to 科目设置表. The missing lines are filled in memory first so
// that the sums already count them, and they reach the sheet only once the sums have passed
// without a stop.
StatementOutcome incomeStatement04(const IncomeRequest& rq) {
    StatementOutcome out;
    sheet::Application& application = *rq.application;
    runTrapped([&] {
        Guard guard(application);
        sheet::Workbook& wb = *rq.workbook;
        if (const auto refusal = governmentRefusal(rq.system, QStringLiteral("利润表04"))) {
            out.stop = *refusal;
            return;
        }
        if (const auto refusal = villageRefusal(rq.system, QStringLiteral("利润表04"))) {
            out.stop = *refusal;
            return;
        }
        IncomeRun run = form04Run();
        run.ownResult = ownResultAccount(common::workbookSystemOrSmallEnterprise(rq.system));
        Worksheet* tmpl = wb.findSheet(run.templateSheet);
        if (!tmpl) {
            out.stop = kUpgrade04;
            return;
        }
        if (auto missing = missingSource(wb, true)) {
            out.stop = *missing;
            return;
        }
        Worksheet* chartSheet = wb.findSheet(L::kChartSheet);
        const bool repairHeader = textOf(chartSheet->Cells(2, L::ccReportLine4).Value()) != kReportLine4Header;
        const IncomePeriod period{rq.period.year, rq.period.startMonth, rq.period.endMonth};
        IncomeSums sums;
        std::vector<int> filled;
        std::vector<double> filledLines;
        {
            readers::SheetColumns chart(*chartSheet, {L::ccCode, L::ccLevel, L::ccName, L::ccCategory, L::ccDirection, L::ccReportLine4});
            filled = fillReportLines04(chart, presetLines04(wb.findSheet(L::kChartTemplate01)));
            // The chart block ends with this scope, so the values are copied out for the later
            // write; entry i belongs to row filled[i].
            for (int r : filled) filledLines.push_back(chart.at(r, L::ccReportLine4).asNumber());
            const readers::SheetColumns vouchers(*wb.findSheet(L::kVoucherSheet), voucherColumns(false), readers::SheetColumns::Reading::InPlace);
            sums = sumIncome(run, chart, vouchers, rq.levelDigits, period);
        }
        keepNotices(sums, out);
        if (sums.stop) {
            out.stop = *sums.stop;
            return;
        }
        // Checks passed: 科目设置表 takes its header, formats and the lines the fill set.
        if (repairHeader)
            ui::tryStep([&] {
                chartSheet->Cells(2, L::ccReportLine4).setValue(CellValue::text(kReportLine4Header));
                // The copy has to come directly before the paste, which takes the formats of that
                // column for AB and AC and leaves their contents alone.
                chartSheet->Columns(L::ccUsedNote).Copy();
                chartSheet->RangeA1(QStringLiteral("AB:AC")).PasteSpecial(sheet::xlPasteFormats, sheet::xlPasteSpecialOperationNone,
                                                                        false, false);
            });
        for (std::size_t i = 0; i < filled.size(); ++i)
            ui::tryStep([&] { chartSheet->Cells(filled[i], L::ccReportLine4).setValue(filledLines[i]); });

        const QString taxpayer = layout::settings::settingText(wb, layout::settings::TaxpayerNumber);
        // Read to the same last row as the writing loop below, which indexes this vector by row;
        // the two bounds must change together.
        const std::vector<std::optional<int>> lineOfRow = templateLines(tmpl, 5, run.lastLineRow);
        L::StagedOutput staged(wb, run.templateSheet, run.outputSheet);
        Worksheet* ws = staged.sheet();
        application.DisplayAlerts = true;
        application.ScreenUpdating = true;
        if (!ws) {
            out.stop = kNotCopied;
            return;
        }
        for (int r = 5; r <= run.lastLineRow; ++r)
            if (const IncomeLine* l = lineOf(sums, lineOfRow[std::size_t(r)])) {
                // The order is fixed here: period, year and previous year in C, D and E. The
                // setting that swaps columns in the 小企业准则 form is not consulted.
                writeAmount(ws, r, 3, l->period);
                writeAmount(ws, r, 4, l->year);
                writeAmount(ws, r, 5, l->previous);
            }
        const accounting::ReportPeriod& p = rq.period;
        writeTaxpayerHeader(ws, taxpayer, 45, p);
        if (p.quarter != 0) writeText(ws, QStringLiteral("C4"), QStringLiteral("本季金额"));
        writeText(ws, QStringLiteral("A3"), QStringLiteral(" 编制单位： ") + rq.unitName);
        finish(application, staged, kNotCopied, run.endCell, out);
    }, out.notices);
    return out;
}

} // namespace statements
