#include "workbook/statements/cashflow.h"

#include "accounting/codestructure.h"
#include "common/accountingsystem.h"
#include "platform/ui/core/talk.h"
#include "platform/ui/core/errortrap.h"
#include "platform/vb/vb.h"
#include "workbook/balances/engine.h"
#include "sheetlayout/codestructure.h"
#include "sheetlayout/fitnumbers.h"
#include "sheetlayout/layout.h"
#include "sheetlayout/settingsrows.h"
#include "sheetlayout/readers/cells.h"
#include "sheetlayout/readers/vouchers.h"
#include "workbook/statements/cashflowitems.h"
#include "workbook/statements/lines.h"

#include <cmath>
#include <vector>

namespace statements {

using common::Amount;
using sheet::CellValue;
using sheet::Worksheet;
namespace L = ::layout;
namespace S = layout::settings;

namespace {

using accounting::kNoEffectItem;

QString rowText(int row) { return QString::number(row); }

bool emptyCell(const CellValue& v) { return v.isEmpty() || (v.isText() && v.asText().isEmpty()); }

} // namespace

QString cashFlowMissingCodeMessage(int row) {
    return QStringLiteral("提示：    凭证表第  ") + rowText(row) +
           QStringLiteral("  行，科目代码 未录入，运行结束。请补充完整后再次运行。");
}

QString cashFlowEmptyItemMessage(int row, CashFlowKind kind) {
    QString text = QStringLiteral("错误提示： 凭证表第 ") + rowText(row) +
                   QStringLiteral(" 行，科目为现金流量科目，但 Q 列应指定现金流量项目未指定，请输入正确的现金流量项目后重新运行本过程。");
    if (kind == CashFlowKind::NonProfit)
        text += vb::vbCrLf() +
                QStringLiteral("[或者请检查是否在软件中设置了凭证表保护，如果有凭证表保护，请在软件--凭证--1、常用设置软件升级--凭证表保护  中取消保护，再重新生成现金流量表。]");
    return text;
}

QString cashFlowNotNumericMessage(int row) {
    return QStringLiteral("错误提示： 凭证表第 ") + rowText(row) +
           QStringLiteral(" 行，  Q 列现金流量项目指定有误（非数字），请输入正确的现金流量流量后重新运行本过程。");
}

QString cashFlowRangeMessage(int row, CashFlowKind kind) {
    const QString range = kind == CashFlowKind::NonProfit ? QStringLiteral("1-55") : QStringLiteral("1-18");
    return QStringLiteral("错误提示： 凭证表第 ") + rowText(row) + QStringLiteral(" 行，  Q 列现金流量项目指定有误（指定所属现金流量表项目行次取值在") +
           range + QStringLiteral("之间，不可超限。），请输入正确的现金流量项目后重新运行本过程。");
}

QString cashFlowNoEffectMessage() {
    return QStringLiteral("你好，发现本期现金流量选项中，对现金流量无影响的选项的累计数不为0，需要检查复核。（对现金流量无影响的现金流量借贷抵消后应为0.）");
}

QString cashFlowMissingSheetMessage(const QString& name, bool isTemplate) {
    if (isTemplate)
        return QStringLiteral("    提示：当前账套文件中没有现金流量表的模板工作表【%1】，无法生成现金流量表。").arg(name) + vb::vbCrLf() +
               QStringLiteral("    这是较早版本的excel数据文件，请在设置标签中升级数据文件后再生成现金流量表。");
    return QStringLiteral("    提示：当前账套文件中找不到工作表【%1】，无法生成现金流量表，请检查账套文件。").arg(name);
}

namespace {

// Every item of the form at zero.
CashFlowSums emptySums(CashFlowKind kind) {
    CashFlowSums out;
    if (kind == CashFlowKind::NonProfit) {
        for (int i = 1; i <= 55; ++i) out.period[i] = out.year[i] = Amount();
    } else {
        for (int i = 1; i <= 18; ++i) out.period[i] = out.year[i] = Amount();
        out.period[kNoEffectItem] = Amount();
    }
    return out;
}

// A cash line of the period (or one without a code) whose cells read, into the sums; false
// when it stops them. `item` is cashFlowItemOf its 现金流量 cell.
bool addCashLine(CashFlowSums& out, CashFlowKind kind, const CashFlowPeriod& p, int row, int month, bool hasCode, Amount debit,
                 Amount credit, std::int8_t item) {
    const bool nonProfit = kind == CashFlowKind::NonProfit;
    auto stop = [&](const QString& text, bool showQ = false) {
        out.stop = text;
        out.showColumnQ = showQ;
        return false;
    };
    if (!nonProfit && debit.isZero() && credit.isZero()) return true;
    if (!hasCode) return stop(cashFlowMissingCodeMessage(row));
    if (item == kItemEmpty) return stop(cashFlowEmptyItemMessage(row, kind), !nonProfit);
    if (item == kItemNotNumeric) return stop(cashFlowNotNumericMessage(row), !nonProfit);
    if (item == kItemOutOfRange) return stop(cashFlowRangeMessage(row, kind), !nonProfit);
    // each amount to the cent, then summed exactly
    const Amount net = debit - credit;
    if (out.year.count(item)) out.year[item] += net;
    if (month >= p.startMonth && month <= p.endMonth) out.period[item] += net;
    return true;
}

// The sums of the lines in rows [from, to), or the stop at the first of them that does not read.
CashFlowSums sumCashFlowRows(const readers::SheetColumns& vouchers, CashFlowKind kind, common::AccountingSystem system,
                             const CashFlowPeriod& p, int from, int to) {
    CashFlowSums out = emptySums(kind);
    auto stop = [&](const QString& text) {
        out.stop = text;
        return out;
    };
    for (int r = from; r < to; ++r) {
        int year = 0, month = 0;
        const readers::LineDate date = readers::voucherDate(vouchers, r, &year, &month);
        if (date == readers::LineDate::Empty) continue;
        if (date != readers::LineDate::Read) return stop(readers::badCellMessage(vouchers, {r, L::vcDate}));
        // every line of the report year up to the end month counts, in whatever order they stand
        if (year != p.year || month > p.endMonth) continue;

        const CellValue& code = vouchers.at(r, L::vcCode);
        const bool noCode = emptyCell(code);
        if (!noCode) {
            double prefix = 0;
            if (!codePrefix(code, &prefix))
                return stop(readers::badCellMessage(vouchers, {r, L::vcCode}));
            if (!accounting::isCashPrefix(system, prefix)) continue;
        }
        double amounts[2] = {0, 0};
        for (int i = 0; i < 2; ++i) {
            const int c = i == 0 ? L::vcDebit : L::vcCredit;
            if (!readers::voucherNumber(vouchers.at(r, c), &amounts[i]))
                return stop(readers::badCellMessage(vouchers, {r, c}));
        }
        if (!addCashLine(out, kind, p, r, month, !noCode, Amount::of(amounts[0]), Amount::of(amounts[1]),
                         cashFlowItemOf(vouchers.at(r, L::vcCashFlow), kind)))
            return out;
    }
    return out;
}

} // namespace

CashFlowSums sumCashFlowItems(const readers::SheetColumns& vouchers, CashFlowKind kind, common::AccountingSystem system,
                              const CashFlowPeriod& p) {
    // A long table is summed in parts side by side, each with a reader of its own; the parts'
    // sums are added, and the upper part's stop is the one told.
    std::vector<CashFlowSums> done = readers::readLinesInParts<CashFlowSums>(
        vouchers, [&](const readers::SheetColumns& reader, int from, int to) { return sumCashFlowRows(reader, kind, system, p, from, to); });
    for (const CashFlowSums& part : done)
        if (part.stop) return part;
    CashFlowSums out = std::move(done[0]);
    for (std::size_t k = 1; k < done.size(); ++k) {
        for (const auto& [item, sum] : done[k].period) out.period[item] += sum;
        for (const auto& [item, sum] : done[k].year) out.year[item] += sum;
    }
    return out;
}

CashFlowSums sumCashFlowLines(const CashFlowReadLines& read, CashFlowKind kind, const CashFlowPeriod& p) {
    CashFlowSums out = emptySums(kind);
    for (std::size_t i = 0; i < read.lines.size(); ++i) {
        const accounting::CashFlowRow& l = read.lines[i];
        // the lines read past the last dated row are none of the scan's
        if (l.month == 0 || read.year[i] != p.year || l.month > p.endMonth) continue;
        if (l.hasCode && !l.cash) continue;
        if (!addCashLine(out, kind, p, read.rowOf[i], l.month, l.hasCode, l.debit, l.credit, read.item[i])) return out;
    }
    return out;
}

namespace {

// Screen switches and the calculation mode come back however the command ends.
class Guard {
public:
    explicit Guard(sheet::Application& application) : a_(application) {}
    ~Guard() {
        a_.DisplayAlerts = true;
        a_.ScreenUpdating = true;
        a_.Calculation = sheet::xlCalculationAutomatic;
    }
    Guard(const Guard&) = delete;
    Guard& operator=(const Guard&) = delete;

private:
    sheet::Application& a_;
};

bool settingIs(sheet::Workbook& wb, int n, double value) {
    const CellValue v = S::setting(wb, n);
    double d = 0;
    return !emptyCell(v) && readers::cellNumber(v, &d) && d == value;
}

// A column Q the user has narrowed to nothing becomes visible again, so the cell a message
// names can be seen.
void showColumnQ(Worksheet& vouchers) {
    ui::tryStep([&] {
        const sheet::Range q = vouchers.Columns(L::vcCashFlow);
        if (q.ColumnWidth() == 0) q.setColumnWidth(10);
    });
}

struct Form {
    CashFlowKind kind;
    bool followsSystem;   // the small-enterprise command: a non-profit set gets its own form
    QString templateName;
    int lastRow;
    int swapSetting;
    L::Placement placement;
};

// The lines of the form: receipts written as summed, payments negated, others not at all.
int signOf(CashFlowKind kind, int line) {
    static const std::vector<int> seIn = {1, 2, 8, 9, 10, 14, 15}, seOut = {3, 4, 5, 6, 11, 12, 16, 17, 18};
    static const std::vector<int> npIn = {1, 2, 3, 4, 5, 8, 25, 26, 27, 30, 45, 48},
                                  npOut = {14, 15, 16, 19, 35, 36, 39, 51, 52, 55};
    const bool np = kind == CashFlowKind::NonProfit;
    auto has = [&](const std::vector<int>& v) { return std::find(v.begin(), v.end(), line) != v.end(); };
    if (has(np ? npIn : seIn)) return 1;
    if (has(np ? npOut : seOut)) return -1;
    return 0;
}

// A form whose template the system's sets do not carry by design: a government unit's carry
// neither, a village collective's only the small-enterprise one. No upgrade would bring it.
std::optional<QString> formRefusal(common::AccountingSystem system, const Form& f) {
    using common::AccountingSystem;
    if (system != AccountingSystem::Government && !(system == AccountingSystem::VillageCollective && f.kind == CashFlowKind::NonProfit))
        return std::nullopt;
    return QStringLiteral("    提示：%1的现金流量表不适用于%2的账套，没有生成现金流量表。")
        .arg(f.kind == CashFlowKind::NonProfit ? QStringLiteral("民非格式（会民非03表）") : QStringLiteral("小企业准则格式（会小企03表）"),
             common::systemName(system));
}

const Form kNonProfitForm{CashFlowKind::NonProfit, false, kCashFlowTemplate10, 40, S::SwapNonProfitCashFlowColumns,
                          L::Placement::BeforeActive};

CashFlowOutcome runForm(const CashFlowRequest& rq, Form f) {
    CashFlowOutcome out;
    out.stopButtons = ui::vbSystemModal;
    WriteClock writing;
    sheet::Application& application = *rq.application;
    runTrapped([&] {
        Guard guard(application);
        sheet::Workbook& wb = *rq.workbook;

        // Sheets first: without them nothing is marked, computed or replaced.
        if (!wb.findSheet(L::kSettingsSheet)) {
            out.stop = cashFlowMissingSheetMessage(L::kSettingsSheet, false);
            return;
        }
        // the set's system, read once: it chooses the form and the cash accounts
        const common::AccountingSystem system = cashAccountsSystem(wb);
        if (f.followsSystem && system == common::AccountingSystem::NonProfit) f = kNonProfitForm;
        if (const std::optional<QString> refusal = formRefusal(system, f)) {
            out.stop = *refusal;
            return;
        }
        const bool nonProfit = f.kind == CashFlowKind::NonProfit;
        Worksheet* tmpl = wb.findSheet(f.templateName);
        if (!tmpl) {
            out.stop = cashFlowMissingSheetMessage(f.templateName, true);
            return;
        }
        QStringList sources = {L::kVoucherSheet};
        if (!nonProfit) sources << L::kChartSheet;
        for (const QString& name : sources)
            if (!wb.findSheet(name)) {
                out.stop = cashFlowMissingSheetMessage(name, false);
                return;
            }
        Worksheet* voucherSheet = wb.findSheet(L::kVoucherSheet);
        const bool swap = settingIs(wb, f.swapSetting, 1);

        // The identification is a finished step of its own: what it wrote stays whatever follows.
        CashFlowReadLines lines;
        const CashFlowRun marked = markCashFlowColumn(wb, f.kind, &lines);
        if (!marked.ok) {
            if (!marked.refused) {
                out.stop = marked.message;
                return;
            }
            // nothing written: the scan below stops at the first line still without an item
            out.notices.push_back({marked.message, ui::vbSystemModal, runTitle()});
        }

        const accounting::ReportPeriod period = rq.period;
        // the lines the marking read, with the items it wrote, are the scan's
        CashFlowSums sums = sumCashFlowLines(lines, f.kind, {period.year, period.startMonth, period.endMonth});
        lines = {};
        if (sums.stop) {
            if (sums.showColumnQ) showColumnQ(*voucherSheet);
            out.stop = *sums.stop;
            return;
        }

        CashBalances cash;
        if (!nonProfit) {
            // movements between cash accounts must cancel out within the period, to the cent
            if (!sums.period[kNoEffectItem].isZero()) {
                out.stop = cashFlowNoEffectMessage();
                return;
            }
            // the engine's messages are kept for the handler; a failure ends the command
            auto balancesUpTo = [&](int month) {
                // the code structure read afresh, for the program to keep as its own
                out.codeStructure.emplace();
                layout::readCodeStructure(wb, *out.codeStructure);
                QString structure = S::settingText(wb, S::CodeStructure);
                if (structure.isEmpty()) structure = accounting::kDefaultCodeStructure;
                const accounting::CodeStructureTables levels = accounting::codeStructureTables(structure);
                balances::BalanceRequest request = rq.balance;
                request.month = month;
                request.levelDigits = levels.levelDigits;
                request.levelNumber = levels.levelNumber;
                balances::BalanceReport report = balances::computeAccountBalances(wb, request);
                return keepRunNotices(wb, report, out.notices) ? std::optional(std::move(report)) : std::nullopt;
            };
            const std::optional<balances::BalanceReport> report = balancesUpTo(period.endMonth);
            if (!report) return;
            cash = cashBalances(*report);
            if (period.quarter > 0) {
                // the cash at the quarter's start: the balances once more up to its first month
                const std::optional<balances::BalanceReport> start = balancesUpTo(3 * period.quarter - 2);
                if (!start) return;
                cash.periodOpening = cashBalances(*start).periodOpening;
            }
        }

        // The template's line numbers, read before the old sheet goes.
        std::vector<std::optional<int>> lineOfRow(std::size_t(f.lastRow + 1));
        for (int r = 5; r <= f.lastRow; ++r) {
            const std::optional<double> line = templateLine(tmpl->Cells(r, L::sfLine).Value());
            if (line) lineOfRow[std::size_t(r)] = int(vb::CLng(vb::Variant(*line)));
        }

        // Everything is known: the statement is written into a copy of the template, which
        // replaces the old sheet only once every write went through; a failed write ends the
        // command with its message and the old sheet stays.
        writing.start();
        L::StagedOutput staged(wb, f.templateName, kCashFlowSheet, f.placement);
        Worksheet* ws = staged.sheet();
        application.DisplayAlerts = true;
        application.ScreenUpdating = true;
        const QString notCopied = QStringLiteral("    提示：现金流量表模板未能复制，现金流量表没有生成。");
        if (!ws) {
            out.stop = notCopied;
            return;
        }
        if (nonProfit) ws->RangeA1(QStringLiteral("B5:B40")).setNumberFormat(QStringLiteral("0_ "));
        if (swap) {
            ws->RangeA1(QStringLiteral("C4")).setValue(CellValue::text(QStringLiteral("本月金额")));
            ws->RangeA1(QStringLiteral("D4")).setValue(CellValue::text(QStringLiteral("本年累计金额")));
        }
        const int yearColumn = swap ? 4 : 3, periodColumn = swap ? 3 : 4;
        application.ScreenUpdating = false;
        auto put = [&](int r, Amount year, Amount periodAmount) {
            ws->Cells(r, yearColumn).setValue(year.toDouble());
            ws->Cells(r, periodColumn).setValue(periodAmount.toDouble());
        };
        for (int r = 5; r <= f.lastRow; ++r) {
            const std::optional<int>& line = lineOfRow[std::size_t(r)];
            if (!line) continue;
            if (!nonProfit && *line == 21) {
                put(r, cash.yearOpening, cash.periodOpening);
                continue;
            }
            if (!nonProfit && *line == 22) {
                put(r, cash.closing, cash.closing);
                continue;
            }
            const int sign = signOf(f.kind, *line);
            if (sign == 0) continue;
            const Amount y = sums.year[*line], p = sums.period[*line];
            put(r, sign < 0 ? -y : y, sign < 0 ? -p : p);
        }
        application.ScreenUpdating = true;

        if (nonProfit) {
            ws->RangeA1(QStringLiteral("B2")).setValue(CellValue::text(QStringLiteral(" ") + periodText(period)));
        } else {
            const QString taxpayer = S::settingText(wb, S::TaxpayerNumber);
            if (!taxpayer.isEmpty()) {
                ws->RangeA1(QStringLiteral("A2")).setValue(
                    CellValue::text(QStringLiteral(" 纳税人识别号： ") + taxpayer + vb::Space(23) + periodText(period)));
                ws->RangeA1(QStringLiteral("A2:C2")).setWrapText(false);
            } else {
                ws->RangeA1(QStringLiteral("A2")).setValue(CellValue::text(vb::Space(50) + periodText(period)));
            }
        }
        if (period.quarter > 0) ws->Cells(4, periodColumn).setValue(CellValue::text(QStringLiteral("本季金额")));
        ws->RangeA1(QStringLiteral("A3")).setValue(CellValue::text(QStringLiteral(" 编制单位： ") + rq.unitName));
        fitUnitLine(*ws);
        // an amount wider than its column prints whole, smaller
        L::fitNumbers(*ws);
        if (!staged.commit()) {
            out.stop = notCopied;
            return;
        }
        ui::tryStep([&] {
            ws->Activate();
            ws->RangeA1(nonProfit ? QStringLiteral("E5") : QStringLiteral("F3")).Select();
        });
        out.result = Result::Completed;
        out.showWorkbook = true;
    }, out.notices);
    return out;
}

} // namespace

CashFlowOutcome cashFlowStatement(const CashFlowRequest& request) {
    return runForm(request, {CashFlowKind::SmallEnterprise, true, kCashFlowTemplate01, 29, S::SwapSmallCashFlowColumns, L::Placement::AfterActive});
}

CashFlowOutcome nonProfitCashFlowStatement(const CashFlowRequest& request) { return runForm(request, kNonProfitForm); }

} // namespace statements
