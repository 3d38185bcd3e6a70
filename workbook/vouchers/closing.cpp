#include "workbook/vouchers/closing.h"

#include "app/core/appstate.h"
#include "app/core/attach.h"
#include "app/core/cells.h"
#include "app/core/hooks.h"
#include "common/amount.h"
#include "platform/sheet/model.h"
#include "platform/sys/process.h"
#include "platform/ui/core/dialogs.h"
#include "platform/ui/core/errortrap.h"
#include "platform/vb/vb.h"
#include "workbook/balances/engine.h"
#include "workbook/layout/layout.h"
#include "workbook/readers/cells.h"
#include "workbook/vouchers/closinghooks.h"
#include "workbook/vouchers/numbering.h"

#include <QRandomGenerator>

namespace vouchers {

PeriodEndHooks& periodEndHooks() {
    static PeriodEndHooks h;
    return h;
}

} // namespace vouchers

namespace vouchers::closing {

using balances::BalanceRow;
using common::AccountingSystem;
using common::Amount;

namespace {

const QString kIncome = QStringLiteral("收入类");
const QString kExpense = QStringLiteral("费用类");
const QString kProfitLoss = QStringLiteral("损益类");
const QString kRestricted = QStringLiteral("损益类（限定性）");

enum class Result { Profit, Surplus, Restricted };

QString requiredMessage(const QString& account) {
    return QStringLiteral("错误提示： 发现科目设置表中没有损益结转必需的科目： %1 科目，请在科目设置表中添加此科目后再运行本过程。").arg(account);
}

// The message of a missing result account.
QString missingMessage(Result which, AccountingSystem system) {
    switch (which) {
    case Result::Surplus: return requiredMessage(QStringLiteral("本期盈余"));
    case Result::Restricted:
        return QStringLiteral("错误提示： 发现科目设置表中没有损益结转可能用到的科目： 限定性净资产 科目，建议保留或增加此科目。");
    case Result::Profit: break;
    }
    switch (system) {
    case AccountingSystem::NonProfit:
        return QStringLiteral("错误提示： 发现科目设置表中没有损益结转必需的科目： 非限定性净资产 科目，请在科目设置表中添加此科目后再重新运行本过程。");
    case AccountingSystem::VillageCollective: return requiredMessage(QStringLiteral("本年收益"));
    case AccountingSystem::SmallEnterprise:
    case AccountingSystem::Government: break;
    }
    return requiredMessage(QStringLiteral("本年利润"));
}

struct Draft {
    NewLine line;
    bool header = false;
    Result result = Result::Profit;
};

Amount amountOf(const NewLine& l) { return Amount::of(l.debit.value_or(0)) - Amount::of(l.credit.value_or(0)); }

// One pass over the balance rows: a group per level-1 row the pass takes, a detail line per
// leaf with a balance that `detail` accepts.
class Pass {
public:
    Pass(const LineListInput& in, std::vector<Draft>& drafts) : in_(in), drafts_(drafts) {}

    template <class Opens, class Header, class Detail>
    bool run(Opens&& opens, Header&& header, Detail&& detail) {
        const std::vector<BalanceRow>& rows = in_.report->rows;
        bool any = false;
        for (std::size_t i = 0; i < rows.size(); ++i) {
            const BalanceRow& row = rows[i];
            if (!opens(row)) continue;
            if (row.key.size() == 5) {
                close();
                Draft d = header(row);
                d.header = true;
                d.line.summary = QStringLiteral("结转%1月份").arg(in_.month) + d.line.summary;
                drafts_.push_back(d);
                header_ = int(drafts_.size()) - 1;
            }
            // An item row is a leaf of its account whatever the lengths of the item codes
            // after it (" 5001 1122" before " 5001 1150002").
            const bool leaf = i + 1 >= rows.size() || rows[i + 1].key.size() <= row.key.size() || isItemRow(row);
            const Amount debit = row.figures.closingDebit, credit = row.figures.closingCredit;
            const bool balance = !debit.isZero() || !credit.isZero();
            QString summary;
            if (!leaf || !balance || !detail(row, &summary)) continue;
            Draft d;
            d.line.summary = QStringLiteral("%1月份").arg(in_.month) + summary;
            d.line.code = row.code;
            if (isItemRow(row)) d.line.item = row.item;
            if (row.direction.trimmed() == QStringLiteral("借")) {
                d.line.credit = debit.toDouble();
                total_ -= debit;
            } else {
                d.line.debit = credit.toDouble();
                total_ += credit;
            }
            drafts_.push_back(d);
            details_ = true;
            any = true;
        }
        close();
        return any;
    }

private:
    // A group without lines loses its header; otherwise the header balances the group.
    void close() {
        if (header_ < 0) return;
        if (!details_) {
            drafts_.erase(drafts_.begin() + header_);
        } else {
            NewLine& h = drafts_[std::size_t(header_)].line;
            if (total_ >= Amount()) h.credit = total_.toDouble();
            else h.debit = (-total_).toDouble();
        }
        header_ = -1;
        details_ = false;
        total_ = Amount();
    }

    // An item row, or the unclassified row of an account with items (its lines carry no item).
    bool isItemRow(const BalanceRow& row) const { return in_.items && row.kind != balances::RowKind::Account; }

    const LineListInput& in_;
    std::vector<Draft>& drafts_;
    int header_ = -1;
    bool details_ = false;
    Amount total_;
};

// The write order of step 14: a line on the credit side that starts a group waits until the
// lines after it have brought the running sum back to zero.
std::vector<NewLine> writeOrder(const std::vector<NewLine>& lines) {
    std::vector<NewLine> out;
    out.reserve(lines.size());
    Amount sum;
    const NewLine* held = nullptr;
    std::size_t next = 0;
    while (out.size() < lines.size()) {
        if (held && sum.isZero()) {
            out.push_back(*held);
            held = nullptr;
            continue;
        }
        if (!held && sum.isZero() && next < lines.size() && amountOf(lines[next]) < Amount()) {
            held = &lines[next];
            sum += amountOf(*held);
            ++next;
        }
        if (next < lines.size()) {
            out.push_back(lines[next]);
            sum += amountOf(lines[next]);
            ++next;
        } else if (held) {
            out.push_back(*held);
            held = nullptr;
        }
    }
    return out;
}

} // namespace

QString nothingToCloseMessage() {
    return QStringLiteral("提示： 未找到需要结转的损益科目余额，可能已经结转过或损益科目在结转前无余额。");
}

QString completionMessage(const QString& yearText, const QString& monthText, const QString& number) {
    return QStringLiteral("自动结转损益完成， 凭证号为 ;  ") + yearText + QStringLiteral(" 年") + monthText +
           QStringLiteral(" 月份 ") + number + QStringLiteral(" 号。");
}

LineList buildLineList(const LineListInput& in) {
    LineList out;
    const std::optional<AccountingSystem> system = common::systemOfWorkbookCode(in.systemCode);
    if (!system) {
        out.refusal = QStringLiteral("提示：账套基础信息表 C53 中的会计制度代码为“%1”，不是空、10、20、30 中的一个，"
                                     "无法确定损益结转的科目，没有生成结转凭证。请改正后重新执行。")
                          .arg(in.systemCode);
        return out;
    }
    std::vector<Draft> drafts;
    // Pass 1: income, expense and profit-and-loss accounts into their result accounts.
    Pass(in, drafts).run(
        [](const BalanceRow& r) {
            const QString c = r.category.trimmed();
            return c == kIncome || c == kExpense || c == kProfitLoss;
        },
        [&](const BalanceRow& r) {
            Draft d;
            d.result = r.category.trimmed() == kProfitLoss ? Result::Profit : Result::Surplus;
            d.line.summary = r.name.trimmed();
            d.line.code = d.result == Result::Profit ? in.report->result.profitCode : in.report->result.surplusCode;
            return d;
        },
        [](const BalanceRow& r, QString* summary) {
            const QString c = r.category.trimmed();
            *summary = c == kIncome ? QStringLiteral("收入结转") : c == kExpense ? QStringLiteral("费用结转") : QStringLiteral("损益结转");
            return true;
        });

    // The result account the system cannot close without.
    const Result required = *system == AccountingSystem::Government ? Result::Surplus : Result::Profit;
    const balances::ResultAccount& result = in.report->result;
    if ((required == Result::Surplus ? result.surplusCode : result.profitCode).isEmpty()) {
        out.refusal = missingMessage(required, *system);
        return out;
    }
    // Pass 2 (non-profit): the restricted accounts into 限定性净资产.
    if (*system == AccountingSystem::NonProfit) {
        out.restrictedLines = Pass(in, drafts).run(
            [](const BalanceRow& r) {
                const QString c = r.category.trimmed();
                return c == kProfitLoss || c == kRestricted;
            },
            [&](const BalanceRow& r) {
                Draft d;
                d.result = Result::Restricted;
                d.line.summary = r.name.trimmed() + QStringLiteral("（限定性）");
                d.line.code = result.restrictedCode;
                return d;
            },
            [](const BalanceRow& r, QString* summary) {
                *summary = QStringLiteral("损益结转（限定性）");
                return r.category.trimmed() == kRestricted;
            });
        if (result.restrictedCode.isEmpty()) {
            // Without the account, restricted lines would close into a header without a code.
            if (out.restrictedLines) {
                out.refusal = missingMessage(Result::Restricted, *system);
                return out;
            }
            out.warnings << missingMessage(Result::Restricted, *system);
        }
    }
    // A header of a category whose result account the chart lacks would carry no code.
    for (const Draft& d : drafts)
        if (d.header && d.line.code.isEmpty()) {
            out.refusal = missingMessage(d.result, *system);
            return out;
        }
    if (drafts.empty()) {
        out.refusal = nothingToCloseMessage();
        return out;
    }
    std::vector<NewLine> lines;
    lines.reserve(drafts.size());
    for (const Draft& d : drafts) lines.push_back(d.line);
    out.lines = writeOrder(lines);
    return out;
}

bool securitySuiteAllows(const std::function<int()>& draw) {
    const int n = draw ? draw() : int(QRandomGenerator::global()->bounded(100));
    if (n > 90 || sys::FindProcessId(QStringLiteral("360tray.exe")) == 0) return true;
    const QString text = QStringLiteral("    当前功能已被360拦截或破坏，如继续运行可能会造成计算错误，\r\n"
                                        "    建议卸载360安全卫士和电脑管家后再试。\r\n\r\n    是否要继续运行当前功能？");
    return ui::MsgBox(text, ui::vbYesNo, QStringLiteral("    提示")) == ui::vbYes;
}

namespace {

bool readPeriod(const QString& yearText, const QString& monthText, int* year, int* month) {
    bool okYear = false, okMonth = false;
    *year = yearText.trimmed().toInt(&okYear);
    *month = monthText.trimmed().toInt(&okMonth);
    return okYear && okMonth && *year >= 1900 && *year <= 9999 && *month >= 1 && *month <= 12;
}

void say(const QString& text) { ui::MsgBox(text, ui::vbOKOnly | ui::vbSystemModal); }

// The closing computes balances with or without item rows; the report tab's item detail is on
// again afterwards, however the run ends.
class AuxDetail {
public:
    AuxDetail(app::RunFlags& flags, bool items) : flags_(flags) { flags_.g_showAuxDetail = items ? 1 : 0; }
    ~AuxDetail() { flags_.g_showAuxDetail = 1; }
    AuxDetail(const AuxDetail&) = delete;
    AuxDetail& operator=(const AuxDetail&) = delete;
private:
    app::RunFlags& flags_;
};

} // namespace

void jumpToMonth(const QString& yearText, const QString& monthText) {
    int year = 0, month = 0;
    if (!readPeriod(yearText, monthText, &year, &month)) return;
    ui::tryStep([&] {
        sheet::Workbook* wb = app::attachedWorkbook();
        sheet::Worksheet* ws = wb ? wb->findSheet(layout::kVoucherSheet) : nullptr;
        if (!ws) return;
        const int n = ws->UsedRange().RowsCount();
        int t = layout::kHeaderRow;
        if (n >= layout::kFirstDataRow) {
            const sheet::Block a = ws->Cells(1, 1).Resize(n, 1).Values();
            for (int r = n; r >= layout::kFirstDataRow && t == layout::kHeaderRow; --r) {
                if (app::isBlank(a(r, 1))) continue;
                try {
                    const vb::DateValue d = app::cellDate(a(r, 1), a.isDate(r, 1), QString());
                    if (vb::Year(d) == year && vb::Month(d) == month) t = r;
                } catch (const std::exception&) {
                    // a cell that is no date is passed over
                }
            }
        }
        sheet::Application& xl = *ws->application();
        xl.EnableEvents = false;
        ws->Activate();
        ws->Cells(t + 30, layout::vcSummary).Select();
        if (t > 6) ws->Cells(t - 5, layout::vcSummary).Select();
        ws->Cells(t, layout::vcSummary).Select();
        xl.ScreenUpdating = true;
        xl.EnableEvents = true;
    });
}

Outcome runClosing(app::AppState& as, const Request& rq, const Progress& progress) {
    Outcome out;
    auto line = [&](double x2) { if (progress.line) progress.line(x2); };
    auto status = [&](const QString& t) { if (progress.status) progress.status(t); };
    int year = 0, month = 0;
    if (!readPeriod(rq.yearText, rq.monthText, &year, &month)) {
        say(QStringLiteral("提示：结转期间“%1 年 %2 月”无效，请在“年”中选择四位数字的年度，在“月”中选择 1 到 12 的月份。")
                .arg(rq.yearText.trimmed(), rq.monthText.trimmed()));
        return out;
    }
    if (!securitySuiteAllows(periodEndHooks().draw)) return out;

    const AuxDetail aux(as.flags, rq.items);
    {
        ui::runCommand([&] {
            sheet::Workbook* wb = app::attachedWorkbook();
            if (!wb) throw ui::CommandStop(QStringLiteral("提示：没有打开的账套文件，不能结转损益。"));
            const AccountNames names = AccountNames::read(*wb);
            jumpToMonth(rq.yearText, rq.monthText);
            status(QStringLiteral("  开始进行损益结转计算..."));

            // the report period follows the closing's month, as the period-end window sets it
            as.period.g_reportYear = year;
            as.period.g_reportEndMonth = month;
            line(1200);
            sheet::Workbook& book = balances::attachWithCodeStructure(as, true);
            // the engine's message shown, the cell pointed at: partial rows are not closed
            const balances::BalanceReport report = balances::computeAccountBalances(book, balances::balanceRequest(as));
            if (!balances::showRunMessages(book, report)) return;
            line(2650);

            LineListInput input;
            input.report = &report;
            // the passes follow C53 as attached, the result accounts the engine found by C54;
            // the initialisation and the import write both, and the copies carry both over
            input.systemCode = as.params.g_accountingSystem;
            input.month = month;
            input.items = rq.items;
            LineList list = buildLineList(input);
            line(5250);
            for (const QString& w : list.warnings) say(w);
            if (!list.refusal.isEmpty()) throw ui::CommandStop(list.refusal);

            sheet::Worksheet* ws = wb->findSheet(layout::kVoucherSheet);
            if (!ws) throw ui::CommandStop(QStringLiteral("提示：账套文件中没有工作表“凭证表”，不能结转损益。"));
            const VoucherRows rows = VoucherRows::read(*ws, as.link.g_lastVoucherRow);
            const int anchor = rows.anchor(year, month, false);
            if (!anchor)
                throw ui::CommandStop(QStringLiteral("提示：凭证表中没有 %1 年 %2 月及以前月份的凭证，结转凭证没有可写入的位置，没有生成凭证。")
                                          .arg(year)
                                          .arg(month));
            const QString word = numbering::chosenWord(rq.transfer, rq.word);
            NewVoucher v;
            v.anchor = anchor;
            v.date = vb::LastDayOfMonth(year, month);
            v.number = numbering::compose(word, rows.nextNumber(word, anchor, year, month));
            v.items = rq.items;
            v.lines = std::move(list.lines);
            for (NewLine& l : v.lines) l.name = names.of(l.code);
            line(5450);
            insertVoucher(*wb, v);
            out = {true, v.number, anchor + 1};
            line(6480);
            say(completionMessage(rq.yearText, rq.monthText, v.number));
            if (list.restrictedLines && report.result.restrictedHasChildren)
                say(QStringLiteral("  提示：   用户在 限定性净资产 一级科目下增设了下级明细科目，但本软件与限定性收支有关的损益结转到了 "
                                   "限定性净资产 一级科目，需要用户根据需要手动修改到 限定性净资产 的 明细科目。"));
        });
    }
    line(6480);
    status(QStringLiteral("  完成损益结转。"));
    return out;
}

} // namespace vouchers::closing
