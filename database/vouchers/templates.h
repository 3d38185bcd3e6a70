#pragma once
// Summary templates (常用摘要表) and voucher templates (凭证模板表) of a database account set:
// the period variables of a summary, the lists and their item texts, the checks of the
// windows in their order with their messages, and the writes (each all or nothing, bound
// parameters only). The windows (Form8048, Form8052) hold no rule of their own.

#include "common/amount.h"
#include "database/vouchers/entry.h"

#include <QString>
#include <optional>
#include <vector>

namespace dbvouchers {

// The four period variables of a summary — （x）月份, （x-1）月份, （x）季度, （x-1）季度 —
// replaced by the month or quarter of the voucher date text. Matching is exact (full-width
// brackets, lower-case x); on a date text that is no date the text stays as it is.
QString bianliangtihuan(const QString& text, const QString& voucherDateText);
// Whether the text holds one of the four variables.
bool hasPeriodVariable(const QString& text);

// ---- Summary templates -------------------------------------------------------------------

struct Summary {
    qint64 number = 0;   // 序号
    QString text;        // 摘要
    bool operator==(const Summary&) const = default;
};

// 常用摘要表 in 序号 order.
std::vector<Summary> listSummaries(const QString& mdbPath);
// The list item: 序号 as "000", three blanks, 摘要.
QString summaryItemText(const Summary& s);

// The checks of 保存增加 / 保存修改 in order; an empty text when the input passes, with its
// number in `number`. The number is the leading number of the box (12abc gives 12); one with a
// fraction (5.5) is out of range, as are 0, 1000 and -5.
QString summaryInputRefusal(const QString& numberText, const QString& summaryText, qint64* number);

void addSummary(const QString& mdbPath, const Summary& s);
// The stored row `old` (every row with that number and that exact text) replaced by `now`,
// in one transaction.
void replaceSummary(const QString& mdbPath, const Summary& old, const Summary& now);
// Removes every row with that number and that exact text.
int deleteSummary(const QString& mdbPath, const Summary& s);

// ---- Voucher templates -------------------------------------------------------------------

struct TemplateEntry {
    qint64 number = 0;   // 模板序号
    QString name;        // 模板名称
    bool operator==(const TemplateEntry&) const = default;
};

struct TemplateLine {
    QString summary, code, name;
    std::optional<common::Amount> debit, credit;   // none: no amount stored
    bool operator==(const TemplateLine&) const = default;
};

// The templates of 凭证模板表 (first lines, 模板序号 ≥ 1) in number order.
std::vector<TemplateEntry> listTemplates(const QString& mdbPath);
// The list item: 模板序号 as "000", three blanks, 模板名称.
QString templateItemText(const TemplateEntry& t);
// The lines of template `number` in line order.
std::vector<TemplateLine> templateLines(const QString& mdbPath, qint64 number);
// Removes every line of template `number`; the lines removed.
int deleteTemplate(const QString& mdbPath, qint64 number);
// The numbers 1-999 no template uses, ascending.
std::vector<int> freeTemplateNumbers(const QString& mdbPath);

// An amount as the grids show it ("Standard": 1,500.00, 0.00); empty for none.
QString templateAmountText(const std::optional<common::Amount>& amount);
// The template written into the entry grid on the voucher date: rows 1 … n with their
// summaries' variables replaced, amounts in the "Standard" format, other cells empty.
std::vector<DraftRow> templateEntryRows(const std::vector<TemplateLine>& lines, const QString& voucherDateText);

// The checks of 当前凭证存为模板 on the entry grid's first two rows; empty when they pass.
QString gridTemplateRefusal(const std::vector<DraftRow>& rows);
// The entry grid's lines as a template takes them: rows up to the first with an empty 摘要,
// 科目代码 or 科目名称 (at most 1,000), amounts as the cells read ("1,500.00" gives 1500; one
// beyond the amounts the system computes with is left off).
std::vector<TemplateLine> gridTemplateLines(const std::vector<DraftRow>& rows);
// A stored voucher's lines as a template takes them, up to the first line without 摘要.
std::vector<TemplateLine> storedTemplateLines(const QString& mdbPath, const VoucherKey& key);

// The checks of 保存到凭证模板 in order; empty when they pass. `amounts`: none when neither
// 是 nor 否 is chosen.
QString saveTemplateRefusal(std::optional<int> number, const QString& name, std::optional<bool> amounts);
// Stores the lines as template `number` in one transaction: 凭证号 记-n, 凭证号码 n, 凭证行号
// 1 … n, 日期 2024-3-3, 年 2024, 月 3, 凭证字 记; 模板序号 and 模板名称 on the first line only;
// 科目名称 up to its first 【; amounts only `withAmounts`.
void saveTemplate(const QString& mdbPath, int number, const QString& name, const std::vector<TemplateLine>& lines,
                  bool withAmounts);

} // namespace dbvouchers
