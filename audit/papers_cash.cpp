/*
 * Fills the cash and bank papers: balance summary, bank account list, bank confirmation letter and
 * the two voucher check tables. Which parts are made depends on whether the level-1 account names
 * mention cash or bank deposits. writeBalances has to run first, since it enters the cash and bank
 * rows in the run's accountRow, where the bank list and checkTable look them up. Both check tables
 * come from one template sheet, which is copied before either is filled.
 */
#include "audit/papers_cash.h"

#include "audit/frame.h"
#include "audit/papersteps.h"
#include "common/amount.h"

#include <QDate>

namespace audit {

using layout::btClosingDebit;
using layout::btName;
using sheet::CellValue;

namespace {

// This word and the next serve twice: as text searched for in account names and as keys in
// accountRow.
const QString kCash = QStringLiteral("现金");
const QString kBank = QStringLiteral("银行存款");
const QStringList kOtherFunds = {QStringLiteral("其他货币资金"), QStringLiteral("支付宝"), QStringLiteral("微信"),
                                 QStringLiteral("其它货币资金")};

// A match anywhere in the name is enough; an empty name matches none of the words.
bool holdsAny(const QString& name, const QStringList& words) {
    for (const QString& w : words)
        if (name.contains(w)) return true;
    return false;
}

// ZA1's three lines from the asset section: every account of a kind adds its closing balance,
// the first of 现金 and of 银行存款 keeps the key.
void writeBalances(PaperRun& run, int familyRow) {
    const BalanceSnapshot& s = run.snapshot;
    // An empty optional means no such account was found, which is different from a zero balance:
    // the first leaves the template cell alone, the second writes 0.
    std::optional<common::Amount> cash, bank, other;
    auto add = [](std::optional<common::Amount>& sum, common::Amount v) { sum = sum.value_or(common::Amount()) + v; };
    for (int r = familyRow; r <= s.rowCount; ++r) {
        const QString code = s.code(r);
        // The scan ends at the first code starting with 2 or higher, such as 2001. Empty codes and
        // codes starting with a non-digit do not end it.
        if (!code.isEmpty() && code[0].isDigit() && code[0] > QLatin1Char('1')) break;
        // Sub-accounts are skipped because their level-1 account's balance already contains them;
        // adding 100201 to 1002 would count it twice.
        if (!s.levelOne(r) || !code.startsWith(QLatin1Char('1'))) continue;
        const QString name = s.name(r);
        const common::Amount closing = s.amount(r, btClosingDebit);
        if (name.contains(kCash)) {
            // Later cash accounts still add to the sum, but the check table samples the ledger of
            // this one row.
            if (!run.accountRow.Exists(kCash)) run.accountRow.Add(kCash, r);
            add(cash, closing);
        }
        if (name.contains(kBank)) {
            if (!run.accountRow.Exists(kBank)) run.accountRow.Add(kBank, r);
            add(bank, closing);
        }
        if (holdsAny(name, kOtherFunds)) add(other, closing);
    }
    sheet::Worksheet& za1 = steps::paper(run, QStringLiteral("ZA1"), steps::missingTemplateSheet());
    if (cash) za1.RangeA1(QStringLiteral("B11")).setValue(cash->toDouble());
    if (bank) za1.RangeA1(QStringLiteral("B12")).setValue(bank->toDouble());
    if (other) {
        za1.RangeA1(QStringLiteral("A13")).setValue(CellValue::text(QStringLiteral("其他货币资金")));
        za1.RangeA1(QStringLiteral("B13")).setValue(other->toDouble());
    }
}

// ZA3-1: one line per sub-account of every level, numbered on past the ready rows.
void writeBankList(PaperRun& run, int bankRow) {
    sheet::Worksheet& ws = steps::paper(run, QStringLiteral("ZA3-1"), steps::missingTemplateSheet());
    std::vector<ScheduleRow> rows = scheduleRows(run.snapshot.values, bankRow, run.snapshot.rowCount);
    const int n = int(rows.size());
    // the ready rows already carry 1 to 12; numbers go on from the first row the insertion moved
    GrowTable(ws, {kBankListRows, 16, n > kBankListRows, 5, 11, {}}, n);
    // Without sub-accounts the bank account itself becomes the only line, at depth 1 so that it
    // reads as a direct entry.
    if (rows.empty()) rows.push_back({bankRow, 1});
    WriteSchedule(ws, run.snapshot.values, rows, 12, {{2, btName}, {5, btClosingDebit}}, 10);
    ws.RangeA1(QStringLiteral("O19")).setValue(CellValue::text(QStringLiteral("如果需要根据当前明细表生成函证，")));
    ws.RangeA1(QStringLiteral("O20")).setValue(CellValue::text(QStringLiteral("请先将需要生成函证的明细行标记颜色（B列），")));
    ws.RangeA1(QStringLiteral("O21")).setValue(CellValue::text(QStringLiteral("再使用墨枢底稿软件上的生成函证功能?")));
}

void writeBankLetter(PaperRun& run, int currentYear) {
    sheet::Worksheet& ws = steps::paper(run, QStringLiteral("ZA3-5"), steps::missingTemplateSheet());
    const LetterRecord record = steps::letterRecord(run);
    // The text has to end with the words asking for the reply to be sent to, because the address
    // line in A6 continues the sentence.
    const QString request =
        QStringLiteral("按照中国注册会计师审计准则的要求，应当询证本公司与贵行的存款、借款往来等事项。下列数据出自本公司账簿记录，如与贵行记录相符，"
                       "请在本函下端“信息证明无误”处签章证明；如有不符，请在“信息不符”处列明不符项目。如存在与本公司有关的未列入本函的其它项目，"
                       "请在“信息不符”处列出这些项目的金额及详细资料。有关询证费用可直接从本公司存款账户中收取。回函请直接寄至");
    // Passing closing words is what makes composeLetter produce the cut-off line for A9.
    const LetterLines l = composeLetter(record, request, currentYear, QStringLiteral("，本公司与贵行相关的信息列示如下："));
    const std::pair<const char*, QString> cells[] = {{"A5", l.opening}, {"A6", l.address}, {"A7", l.telephone}, {"A8", l.contact},
                                                     {"A9", l.cutOff},  {"G82", l.date},   {"B94", l.date},     {"H94", l.date}};
    for (const auto& [cell, t] : cells) ws.RangeA1(QString::fromLatin1(cell)).setValue(CellValue::text(t));
}

// The ledger of the key's account sampled into its check table; false: the audit year failed.
bool checkTable(PaperRun& run, const QString& key, const QString& progress, int threshold, sheet::Worksheet& table, bool rowFormat,
                const QString& title) {
    // True also covers having nothing to sample, that is, no account under the key or a ledger
    // without lines. In those cases the table keeps its template heading, as the title is written
    // after the sampling.
    run.say(progress);
    if (!steps::auditYearPasses(run)) return false;
    if (!run.accountRow.Exists(key)) return true;
    steps::requestYearLedger(run, run.accountRow.value(key), steps::kRowLedger);
    if (!steps::ledgerHasLines(run)) return true;
    steps::sampleInto(run, threshold, table, rowFormat);
    table.RangeA1(QStringLiteral("A2")).setValue(CellValue::text(title));
    return true;
}

} // namespace

// The current year goes into the letter's date lines; the overload takes it as a parameter, so a
// caller can fix it.
void fillPapersCash(PaperRun& run) { fillPapersCash(run, QDate::currentDate().year()); }

void fillPapersCash(PaperRun& run, int currentYear) {
    // Declared first so that its destructor runs on every way out, including the early returns
    // after the switches are turned off below.
    const steps::SwitchesOnAtEnd end(run);
    run.say(QStringLiteral("正在填写货币资金底稿"));
    const QString& accounts = run.snapshot.paperAccounts;
    const bool cash = accounts.contains(kCash), bank = accounts.contains(kBank);
    // ZA3-6 is shown for a bank-only set too, since the bank table is copied from it; the original
    // is deleted further down.
    if (cash && bank)
        steps::show(run, {"ZA", "ZA1", "ZA2", "ZA3-1", "ZA3-2", "ZA3-3", "ZA3-4", "ZA3-5", "ZA3-6", "ZA3-7"}, steps::missingTemplateSheet());
    else if (cash)
        steps::show(run, {"ZA", "ZA1", "ZA2", "ZA3-6"}, steps::missingTemplateSheet());
    else if (bank)
        steps::show(run, {"ZA", "ZA1", "ZA3-1", "ZA3-2", "ZA3-3", "ZA3-4", "ZA3-5", "ZA3-6", "ZA3-7"}, steps::missingTemplateSheet());
    writeBalances(run, run.accountRow.value(QStringLiteral("货币资金")));
    // The key is tested as well as the name, because a matching name may stand outside the rows
    // writeBalances scans.
    if (bank && run.accountRow.Exists(kBank)) writeBankList(run, run.accountRow.value(kBank));
    if (bank) writeBankLetter(run, currentYear);
    sheet::Worksheet& cashTable = steps::paper(run, QStringLiteral("ZA3-6"), steps::missingTemplateSheet());
    // Copied before the cash lines are sampled, so the bank table starts from the unfilled
    // template.
    sheet::Worksheet& bankTable = steps::copyPaperSheet(cashTable, QStringLiteral("ZA3-62"));
    steps::setSwitches(run, false);
    if (cash && !checkTable(run, kCash, QStringLiteral("正在生成现金明细账及凭证抽查底稿"), 150, cashTable, true,
                            QStringLiteral("货币资金(现金）收支检查情况表")))
        return;
    // Deleted only now that the copy exists; cashTable must not be used after this.
    if (!cash) run.papers->deleteSheet(&cashTable);
    if (bank && !checkTable(run, kBank, QStringLiteral("正在生成银行存款明细账及凭证抽查底稿"), 350, bankTable, false,
                            QStringLiteral("货币资金(银行存款）收支检查情况表")))
        return;
    if (!bank) run.papers->deleteSheet(&bankTable);
}

} // namespace audit
