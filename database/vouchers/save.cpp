/*
 * Checks a voucher draft and writes it into 凭证表, one row per line. A draft first goes through
 * checkDraft, which needs no file and turns cell texts into typed lines with a date, number and
 * key. The saveVoucher that takes a connection then opens a transaction, compares those lines with
 * the stored accounts, items, closings and numbers, deletes the voucher being replaced, inserts
 * the new lines and commits. A refusal is an ordinary return value, and inside the transaction it
 * returns before the commit, so the order of checks, delete, inserts and commit must stay. The one
 * state kept between calls is the step hook, which is shared by the whole process.
 */
#include "database/vouchers/save.h"

#include "accounting/closing.h"
#include "database/store/schema.h"
#include "database/vouchers/itemcheck.h"
#include "platform/db/db.h"

#include <QFileInfo>
#include <QHash>
#include <QStringList>
#include <algorithm>
#include <limits>

namespace dbvouchers {

namespace {

using store::voucherFieldName;

// The hook lives in a function-local static, so it exists from the first call on, and setting and
// calling it go through the same object. It has no lock of its own.
std::function<void(WriteStep, int)>& writeStepHook() {
    static std::function<void(WriteStep, int)> h;
    return h;
}

// The test comes first because calling an empty std::function throws. A db::Error thrown by the
// hook is caught in saveVoucher like a real database failure; an exception of an unrelated type
// passes through to the caller.
void step(WriteStep s, int line) {
    if (writeStepHook()) writeStepHook()(s, line);
}

// Rows count from 1, so 0 can mean that no cell is named. The outcome has no key or number; the
// lambda `refused` in saveVoucher adds them once they are known.
SaveOutcome refuse(Refusal r, const QString& message, int row = 0, int column = 0) {
    SaveOutcome o;
    o.refusal = r;
    o.message = message;
    o.row = row;
    o.column = column;
    return o;
}

// The longest texts the fields of 凭证表 hold.
struct TextField {
    // The length is compared with QString::size(), which counts UTF-16 units: a character outside
    // the basic plane counts as two.
    int column;
    int length;
};
// The order here decides which cell is named when several texts of one row are too long: the
// summary before the code, the code before the name.
constexpr TextField kTextFields[] = {{ecSummary, 200}, {ecCode, 100}, {ecName, 200}, {ecItem, 200}};
// The cells whose text is stored as the number it denotes (汇率 is not stored).
constexpr int kNumberColumns[] = {ecForeignDebit, ecForeignCredit, ecQuantityDebit, ecQuantityCredit,
                                  ecUnitPrice, ecDebit, ecCredit};

// Digits after the point, trailing zeros aside ("1.50" has one).
int decimalsOf(const QString& text) {
    const QString t = cleanCellText(text).trimmed();
    const qsizetype point = t.indexOf(QLatin1Char('.'));
    if (point < 0) return 0;
    // `end` stops just behind the point at the lowest: "1.00" goes from 4 to 2 and gives 2 - 1 - 1
    // = 0, while "1.505" keeps 5 and gives 3.
    qsizetype end = t.size();
    while (end > point + 1 && t[end - 1] == QLatin1Char('0')) --end;
    return int(end - point - 1);
}

// Fills the message for a row that has an amount but is not complete. With both texts empty the
// two column names are joined by 和; with neither empty the result is empty.
QString missingParts(const DraftRow& r) {
    QStringList parts;
    if (r.cell(ecSummary).isEmpty()) parts << columnName(ecSummary);
    if (r.cell(ecCode).isEmpty()) parts << columnName(ecCode);
    return parts.join(QStringLiteral("和"));
}

db::Variant textOrNull(const QString& t) { return t.isEmpty() ? db::Variant::null() : db::Variant(t); }
// An empty cell becomes NULL and a typed 0 stays 0, so the two remain distinct in the table.
db::Variant numberOrNull(const std::optional<double>& v) { return v ? db::Variant(*v) : db::Variant::null(); }
// The amount is already in whole cents here. It is bound as a double, and RowCheck::amount rounds
// it to cents again when the row is read.
db::Variant amountOrNull(const std::optional<common::Amount>& a) {
    return a ? db::Variant(a->toDouble()) : db::Variant::null();
}

// The values are bound by position, so this order must match the value list in saveVoucher entry
// for entry, 19 in both. Swapping two fields of the same kind, such as debit and credit, would
// raise no error and store the amounts on the wrong side.
QString insertStatement() {
    static const store::VoucherField fields[] = {
        store::vfDate, store::vfVoucherNo, store::vfSummary, store::vfCode, store::vfName, store::vfDebit,
        store::vfCredit, store::vfForeignDebit, store::vfForeignCredit, store::vfQuantityDebit,
        store::vfQuantityCredit, store::vfUnitPrice, store::vfItem, store::vfProfitClosing, store::vfYear,
        store::vfMonth, store::vfWord, store::vfNumber, store::vfLine};
    QStringList names, marks;
    for (store::VoucherField f : fields) {
        names << db::quoteIdentifier(voucherFieldName(f));
        marks << QStringLiteral("?");
    }
    return QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
        .arg(db::quoteIdentifier(store::kVoucherTable), names.join(QLatin1Char(',')), marks.join(QLatin1Char(',')));
}

} // namespace

// Both texts go in through one arg call, so a "%2" inside a file name stays as it is instead of
// being replaced by the reason.
QString notSavedMessage(const QString& mdbPath, const QString& reason) {
    return QStringLiteral("凭证未保存（账套文件“%1”）：%2").arg(QFileInfo(mdbPath).fileName(), reason);
}

// The hook stays set until the next call; an empty function turns it off.
void setWriteStepHook(std::function<void(WriteStep, int)> hook) { writeStepHook() = std::move(hook); }

DateCheck checkVoucherDate(const QString& text) {
    DateCheck c;
    vb::DateValue d = 0;
    if (!vb::parseDate(text.trimmed(), &d)) {
        c.refusal = Refusal::NotADate;
        return c;
    }
    const int year = vb::Year(d);
    if (year < 1980 || year > 2101) {
        c.refusal = Refusal::DateRange;
        return c;
    }
    // The time of day is cut off, so "2024-05-06 13:30" is kept as the day 2024-05-06. On a
    // refusal the date stays 0.
    c.date = vb::Int(d);
    return c;
}

// A refusal that is not about the date gives an empty text.
QString dateMessage(Refusal refusal) {
    const QString tail = QStringLiteral("请按 yyyy-mm-dd 格式重新录入时间，可以在文本框内直接修改，或使用显示窗体选择。");
    if (refusal == Refusal::NotADate) return QStringLiteral("无效的日期格式，") + tail;
    if (refusal == Refusal::DateRange) return QStringLiteral("无效的日期格式或输入超限，") + tail;
    return QString();
}

// The 凭证号 is filled in last, after the two numbers, so a "%" followed by a digit in it is not
// taken for a place to fill.
QString voucherGoneMessage(const VoucherKey& key) {
    return QStringLiteral("异常提示：正在修改的%1年%2月份%3 号凭证已不存在（可能已被删除），修改没有保存。")
        .arg(key.year)
        .arg(key.month)
        .arg(key.voucherNo);
}

namespace {
// The closings stored before (or after) the end of year/month, in date order.
std::vector<VoucherKey> closingsOf(db::Connection& conn, int year, int month, bool after) {
    std::vector<VoucherKey> out;
    // DISTINCT gives one key per voucher, since the mark stands on its lines. For 2024/3 the
    // earlier side takes 2023/12 and 2024/3 itself, the later side 2024/4 and 2025/1. Both
    // conditions have three places in the order year, year, month, so one parameter list serves
    // either.
    db::Recordset rs(conn,
                     QStringLiteral("SELECT DISTINCT 年, 月, 凭证号 FROM 凭证表 WHERE 损益结转=1 AND %1 ORDER BY 年, 月, 凭证号")
                         .arg(after ? QStringLiteral("(年>? OR (年=? AND 月>?))") : QStringLiteral("(年<? OR (年=? AND 月<=?))")),
                     {db::Variant(year), db::Variant(year), db::Variant(month)});
    for (; !rs.Eof(); rs.MoveNext())
        out.push_back({int(vb::CLng(rs.Field(0))), int(vb::CLng(rs.Field(1))), rs.Field(2).isNull() ? QString() : vb::CStr(rs.Field(2))});
    return out;
}
} // namespace

// The given month itself is included, so a closing already stored for it is found too.
std::vector<VoucherKey> storedClosings(db::Connection& conn, int year, int month) { return closingsOf(conn, year, month, false); }

// Only closings after the month are passed on, in date order; the wording, and the empty text when
// there are none, come from laterClosingRefusal.
QString laterClosingMessage(db::Connection& conn, int year, int month) {
    std::vector<vouchers::closing::StoredClosing> later;
    for (const VoucherKey& k : closingsOf(conn, year, month, true)) later.push_back({k.year, k.month, k.voucherNo});
    return vouchers::closing::laterClosingRefusal(year, month, later);
}

// Expects at least one key. Two of them read "2024年3月份记-5 号凭证、2024年3月份记-6 号凭证".
QString closedSinceMessage(const std::vector<VoucherKey>& since) {
    QStringList named;
    for (const VoucherKey& k : since) named << QStringLiteral("%1年%2月份%3 号凭证").arg(k.year).arg(k.month).arg(k.voucherNo);
    return QStringLiteral("异常提示：本次损益结转计算之后，已经保存了损益结转凭证：%1（可能是其他用户或程序同时进行了结转）。"
                          "本次生成的结转凭证没有保存，以免重复结转。请先核对上述结转凭证，需要时重新进行损益结转。")
        .arg(named.join(QStringLiteral("、")));
}

QString voucherUnderModificationMessage(const VoucherKey& key) {
    return QStringLiteral("提示：%1年%2月份%3 号凭证正在凭证录入页中修改，不能删除。请先在凭证录入页保存修改或点击 清 空 "
                          "放弃修改后再删除。")
        .arg(key.year)
        .arg(key.month)
        .arg(key.voucherNo);
}

std::optional<qint32> voucherNumber(const QString& text) {
    const QString t = text.trimmed();
    // Ten digits are enough for the largest qint32 and far from overflowing toLongLong. The bound
    // counts leading zeros as well, so eleven characters are refused even when they are worth 5.
    if (t.isEmpty() || t.size() > 10) return std::nullopt;
    // Plain ASCII digits alone pass: a sign, a point, an inner blank or a full-width digit refuses
    // the text.
    for (QChar c : t)
        if (c < QLatin1Char('0') || c > QLatin1Char('9')) return std::nullopt;
    const qint64 v = t.toLongLong();
    // "0" fails the lower bound; "2147483648" has ten digits and passes the tests above, but fails
    // the upper one.
    if (v < 1 || v > std::numeric_limits<qint32>::max()) return std::nullopt;
    return qint32(v);
}

// `out` is written only when the whole draft has passed, and may be null when the verdict alone is
// wanted. The first failing check returns, so a later check can rely on the earlier ones.
SaveOutcome checkDraft(const VoucherDraft& draft, CheckedVoucher* out) {
    // 1. the date box
    const DateCheck date = checkVoucherDate(draft.date);
    if (!date.ok()) return refuse(date.refusal, dateMessage(date.refusal));
    // 2. the number box
    const std::optional<qint32> number = voucherNumber(draft.number);
    if (!number) {
        return refuse(Refusal::Number,
                      draft.number.trimmed().isEmpty()
                          ? QStringLiteral("异常提示：凭证号为空，请录入大于等于1的整数后再保存。")
                          : QStringLiteral("异常提示：凭证号“%1”无效，凭证号应为大于等于1的整数，请修改后再保存。").arg(draft.number));
    }
    // 3. the voucher is the run of complete rows; what stands after it would be lost
    const std::vector<DraftRow>& rows = draft.rows;
    const int n = validLineCount(rows);
    // With rows 1 and 2 complete and row 3 holding a summary alone, n is 2, `stop` is rows[2] and
    // stopRow is 3. If all rows are complete there is no such row, and indexing rows[n] would run
    // past the end.
    if (n < int(rows.size())) {
        const DraftRow& stop = rows[std::size_t(n)];
        const int stopRow = n + 1;
        // In the stopping row itself just the two amounts are looked at: a code without an amount
        // passes here, and the row is not saved.
        for (int column : {ecDebit, ecCredit}) {
            if (!stop.cell(column).isEmpty())
                return refuse(Refusal::IncompleteAmount,
                              QStringLiteral("异常提示：第%1行【%2】有金额，但缺少%3，请补全后再保存。")
                                  .arg(stopRow)
                                  .arg(columnName(column), missingParts(stop)),
                              stopRow, column);
        }
        for (int r = n + 1; r < int(rows.size()); ++r) {
            // The range starts behind the summary and relies on the order of the column constants
            // from ecCode to ecCredit; a column moved out of that range would no longer be
            // noticed.
            for (int column = ecCode; column <= ecCredit; ++column) {
                if (rows[std::size_t(r)].cell(column).isEmpty()) continue;
                return refuse(Refusal::ContentBelow,
                              QStringLiteral("异常提示：第%1行不是完整的凭证行（每行至少录入摘要、科目代码、借方或贷方金额），"
                                             "其下第%2行【%3】的内容不会保存。请补全第%1行，或删除多余的内容后再保存。")
                                  .arg(stopRow)
                                  .arg(r + 1)
                                  .arg(columnName(column)),
                              r + 1, column);
            }
        }
    }
    // 4. two lines at least
    if (n < 2)
        return refuse(Refusal::LineCount, QStringLiteral("录入的有效凭证小于两行，不能保存。请每行凭证至少录入摘要、科目代码、借方或贷方金额。"));
    // 5. texts and numbers
    CheckedVoucher v;
    for (int i = 0; i < n; ++i) {
        const DraftRow& r = rows[std::size_t(i)];
        const int row = i + 1;
        for (const TextField& f : kTextFields) {
            const QString& t = r.cell(f.column);
            if (t.size() > f.length)
                return refuse(Refusal::TextLength,
                              QStringLiteral("异常提示：第%1行【%2】超过%3个字符（现有%4个），请缩短后再保存。")
                                  .arg(row)
                                  .arg(columnName(f.column))
                                  .arg(f.length)
                                  .arg(t.size()),
                              row, f.column);
        }
        VoucherLine line;
        line.summary = r.cell(ecSummary);
        line.code = r.cell(ecCode);
        line.name = r.cell(ecName);
        line.item = r.cell(ecItem);
        for (int column : kNumberColumns) {
            const QString& t = r.cell(column);
            // An empty cell leaves its optional without a value, which is later stored as NULL.
            if (t.isEmpty()) continue;
            const std::optional<double> value = cellNumber(t);
            if (!value)
                return refuse(Refusal::NotANumber,
                              QStringLiteral("异常提示：第%1行【%2】“%3”不是数字，请修改后再保存。").arg(row).arg(columnName(column), t),
                              row, column);
            switch (column) {
            case ecForeignDebit: line.foreignDebit = value; break;
            case ecForeignCredit: line.foreignCredit = value; break;
            case ecQuantityDebit: line.quantityDebit = value; break;
            case ecQuantityCredit: line.quantityCredit = value; break;
            case ecUnitPrice: line.unitPrice = value; break;
            // What remains of kNumberColumns here is ecDebit and ecCredit. A column added to that
            // list without a case of its own would end up in the credit amount.
            default: {
                const std::optional<common::Amount> a = common::voucherAmount(*value);
                // The decimals are counted on the text, because voucherAmount rounds to cents and
                // would hide them: "12.345" is refused, "12.340" counts as two and passes. This
                // test comes before the range test, so it decides the message when both fail.
                if (decimalsOf(t) > 2)
                    return refuse(Refusal::Decimals,
                                  QStringLiteral("异常提示：第%1行【%2】%3的小数超过两位，请修改后再保存。").arg(row).arg(columnName(column), t),
                                  row, column);
                if (!a)
                    return refuse(Refusal::Decimals,
                                  QStringLiteral("异常提示：第%1行【%2】%3超出了金额的范围，请修改后再保存。").arg(row).arg(columnName(column), t),
                                  row, column);
                (column == ecDebit ? line.debit : line.credit) = a;
            }
            }
        }
        v.lines.push_back(std::move(line));
    }
    // 6. the balance, to the cent
    try {
        // The difference is kept as an Amount, not a double, so sums such as 0.10 + 0.20 against
        // 0.30 come to exactly zero. A line with both a debit and a credit counts on both sides.
        common::Amount difference;
        for (const VoucherLine& l : v.lines) {
            if (l.debit) difference += *l.debit;
            if (l.credit) difference -= *l.credit;
        }
        if (!difference.isZero())
            return refuse(Refusal::Balance,
                          QStringLiteral("凭证借贷方不平，请检查后再保存。差额：  ") + vb::numberToString(difference.toDouble()));
    } catch (const common::AmountOverflow& e) {
        // A sum too large to compute is reported as a balance refusal, since no difference can be
        // given.
        return refuse(Refusal::Balance, QStringLiteral("异常提示：凭证的金额合计") + e.message());
    }
    v.date = date.date;
    v.number = *number;
    // Year and month come from the date and the 凭证号 from the parsed number, so "05" and "5" give
    // the same key and meet in the duplicate check.
    v.key = {vb::Year(v.date), vb::Month(v.date), voucherNoText(*number)};
    if (out) *out = std::move(v);
    return {};
}

// `o` starts as the outcome of checkDraft and gets its key, number and line count after the
// commit. Refusals on the way are built separately, so they report no lines written.
SaveOutcome saveVoucher(db::Connection& conn, const VoucherDraft& draft, common::AccountingSystem system,
                        const VoucherKey* replacing) {
    CheckedVoucher v;
    SaveOutcome o = checkDraft(draft, &v);
    if (!o.saved()) return o;
    // Captures by reference: the rule it copies is the one known at the moment of the refusal, and
    // is empty for refusals before the rule was worked out.
    const auto refused = [&](Refusal r, const QString& message, int row = 0, int column = 0) {
        SaveOutcome x = refuse(r, message, row, column);
        x.key = v.key;
        x.number = v.number;
        x.rule = o.rule;
        return x;
    };
    try {
        // the checks that read the file and the writing see one state of it
        db::Transaction tx(conn);
        // 7. the accounts, with their classes for the rule (a code stored twice: its first row)
        QStringList codes;
        // Each code is asked for once, however many lines use it. The list cannot be empty, as
        // checkDraft demands two lines.
        for (const VoucherLine& l : v.lines)
            if (!codes.contains(l.code)) codes << l.code;
        QStringList marks;
        db::Params params;
        for (const QString& c : codes) {
            marks << QStringLiteral("?");
            params.push_back(db::Variant(c));
        }
        QHash<QString, QString> category;
        QHash<QString, QString> auxClass;
        db::Recordset chart(conn,
                            QStringLiteral("SELECT 科目编码, 科目类别, 辅助核算类别 FROM 科目设置表 WHERE 科目编码 IN (%1)").arg(marks.join(QLatin1Char(','))) +
                                store::kSortCodeOrder,
                            params);
        for (; !chart.Eof(); chart.MoveNext()) {
            const QString code = vb::CStr(chart.Field(0));
            // The skip guards both maps, so the category and the item class of a code come from
            // the same row.
            if (category.contains(code)) continue;
            category.insert(code, chart.Field(1).isNull() ? QString() : vb::CStr(chart.Field(1)));
            auxClass.insert(code, chart.Field(2).isNull() ? QString() : vb::CStr(chart.Field(2)));
        }
        std::vector<RuleLine> ruleLines;
        for (std::size_t i = 0; i < v.lines.size(); ++i) {
            const VoucherLine& l = v.lines[i];
            const auto found = category.constFind(l.code);
            if (found == category.constEnd())
                return refused(Refusal::UnknownAccount,
                               QStringLiteral("异常提示：第%1行【科目代码】%2不在科目设置表中，请修改后再保存。").arg(i + 1).arg(l.code),
                               int(i) + 1, ecCode);
            // One entry per voucher line: the account name as the draft has it, with the category
            // from 科目设置表.
            ruleLines.push_back({l.name, found.value()});
        }
        // A second pass, so an unknown code on any line is reported before a parent account on an
        // earlier one.
        for (std::size_t i = 0; i < v.lines.size(); ++i) {
            const QString& code = v.lines[i].code;
            // "1002" is a parent when "100201" is stored: the first four characters agree and the
            // code is longer. The length test keeps the account from matching itself. Comparing
            // with substr, unlike LIKE, gives no character of the code a special meaning.
            const bool parent = !conn.scalar(QStringLiteral("SELECT 1 FROM 科目设置表 WHERE substr(科目编码, 1, ?)=? AND length(科目编码)>? LIMIT 1"),
                                             {db::Variant(int(code.size())), db::Variant(code), db::Variant(int(code.size()))})
                                     .isNull();
            if (parent)
                return refused(Refusal::ParentAccount,
                               QStringLiteral("异常提示：第%1行【科目代码】%2已有下级科目，不是末级科目，凭证只能记在末级科目上，请改为其下级科目后再保存。")
                                   .arg(i + 1)
                                   .arg(code),
                               int(i) + 1, ecCode);
        }
        // the items: a line of an account that keeps items names one of them or none, or its
        // amount would add to the account and to no row of its items; a line of an account that
        // keeps none names none, or the item's ledger would count what no item row holds
        std::optional<accounting::AuxItems> items;
        for (std::size_t i = 0; i < v.lines.size(); ++i) {
            const VoucherLine& l = v.lines[i];
            const std::optional<QChar> cls = accounting::auxCategory(auxClass.value(l.code));
            if (l.item.trimmed().isEmpty()) continue;
            // Read at the first line that names an item and kept for the rest; a voucher without
            // items does not read them.
            if (!items) items = readAuxItems(conn);
            if (const accounting::ItemFault fault = items->judge(cls, l.item); fault != accounting::ItemFault::None)
                return refused(Refusal::Item,
                               QStringLiteral("异常提示：第%1行【辅助核算代码】").arg(i + 1) +
                                   accounting::itemFaultText(fault, l.item, l.code, cls) + QStringLiteral("，请修改后再保存。"),
                               int(i) + 1, ecItem);
        }
        // 8. the voucher rule
        const ClosingRule rule = closingRule(ruleLines, system);
        // Set before the refusal below, so that the lambda passes the rule on to the caller.
        o.rule = rule;
        if (rule == ClosingRule::ProfitAgainstBalance || rule == ClosingRule::ProfitMixed)
            return refused(Refusal::Rule, closingRuleMessage(rule));
        // a computed closing closes what its balances held: a closing stored since they were
        // read has closed it already (read under the write lock, so no second one slips in)
        if (draft.closingBasis && !replacing && rule == ClosingRule::Closing) {
            // A closing without a basis, or one that replaces a stored voucher, does not come
            // here.
            const ClosingBasis& basis = *draft.closingBasis;
            std::vector<VoucherKey> since;
            // If the basis for 2024/3 knew only 记-9 of 2024/2 and 记-12 of 2024/3 is now stored as
            // well, 记-12 is what lands in `since` and refuses the save.
            for (const VoucherKey& k : storedClosings(conn, basis.year, basis.month))
                if (std::find(basis.closings.begin(), basis.closings.end(), k) == basis.closings.end()) since.push_back(k);
            if (!since.empty()) return refused(Refusal::ClosedSince, closedSinceMessage(since));
            if (const QString later = laterClosingMessage(conn, basis.year, basis.month); !later.isEmpty())
                return refused(Refusal::LaterClosing, later);
        }
        // 9. the number free in its month, by 凭证号 and by 凭证字 and 凭证号码
        db::Params dup{db::Variant(v.key.year), db::Variant(v.key.month), db::Variant(v.key.voucherNo),
                       db::Variant(voucherWordField()), db::Variant(v.number)};
        // The brackets around the OR keep both number tests within the year and month, as AND
        // binds tighter. The parameters follow the question marks from left to right.
        QString sql = QStringLiteral("SELECT 1 FROM 凭证表 WHERE 年=? AND 月=? AND (凭证号=? OR (凭证字=? AND 凭证号码=?))");
        if (replacing) {
            // Without this a voucher saved again under its own number would find its own rows and
            // be refused. The three values must be appended after the five above.
            sql += QStringLiteral(" AND NOT (年=? AND 月=? AND 凭证号=?)");
            dup.insert(dup.end(), {db::Variant(replacing->year), db::Variant(replacing->month), db::Variant(replacing->voucherNo)});
        }
        if (!conn.scalar(sql + QStringLiteral(" LIMIT 1"), dup).isNull()) {
            // The message speaks of the changed date and number just when the new key differs from
            // the old one.
            const bool moved = replacing && !(*replacing == v.key);
            return refused(Refusal::Duplicate,
                           moved ? QStringLiteral("异常提示：当前月份的凭证号已经存在，请检查修改后的日期和凭证号是否已经存在，再重新保存。")
                                 : QStringLiteral("异常提示：当前凭证号已经存在，请检查当前凭证是否已经保存过。"));
        }
        // 10. a voucher deleted while it was being modified stays deleted
        if (replacing && conn.scalar(QStringLiteral("SELECT 1 FROM 凭证表 WHERE 年=? AND 月=? AND 凭证号=? LIMIT 1"),
                                     {db::Variant(replacing->year), db::Variant(replacing->month), db::Variant(replacing->voucherNo)})
                             .isNull())
            return refused(Refusal::Gone, voucherGoneMessage(*replacing));
        // the writing: the old voucher goes only together with the new lines
        if (replacing) {
            // Removes every line of the old voucher by its key, so the new one may have more or
            // fewer lines.
            conn.execute(QStringLiteral("DELETE FROM 凭证表 WHERE 年=? AND 月=? AND 凭证号=?"),
                         {db::Variant(replacing->year), db::Variant(replacing->month), db::Variant(replacing->voucherNo)});
            step(WriteStep::OldVoucherDeleted, 0);
        }
        const QString insert = insertStatement();
        // The mark is worked out afresh from the lines being saved, also for a modification. It
        // goes on each line of a closing, and closingsOf later finds the voucher by it.
        const db::Variant closing = rule == ClosingRule::Closing ? db::Variant(1) : db::Variant::null();
        for (std::size_t i = 0; i < v.lines.size(); ++i) {
            const VoucherLine& l = v.lines[i];
            // The order is that of the fields in insertStatement.
            conn.execute(insert, {db::Variant::date(v.date), db::Variant(v.key.voucherNo), db::Variant(l.summary),
                                  db::Variant(l.code), db::Variant(l.name), amountOrNull(l.debit), amountOrNull(l.credit),
                                  numberOrNull(l.foreignDebit), numberOrNull(l.foreignCredit),
                                  numberOrNull(l.quantityDebit), numberOrNull(l.quantityCredit),
                                  numberOrNull(l.unitPrice), textOrNull(l.item), closing, db::Variant(v.key.year),
                                  db::Variant(v.key.month), db::Variant(voucherWordField()), db::Variant(v.number),
                                  db::Variant(int(i) + 1)});
            step(WriteStep::LineWritten, int(i) + 1);
        }
        // Until here a return or an exception leaves the stored voucher as it was; the outcome is
        // filled in below, after the commit has succeeded.
        tx.commit();
    } catch (const db::Error& e) {
        return refused(Refusal::Database, notSavedMessage(conn.path(), e.message()));
    }
    o.key = v.key;
    o.number = v.number;
    o.lines = int(v.lines.size());
    return o;
}

// The draft is checked once here without keeping the result and again in the call below, which
// needs the typed lines.
SaveOutcome saveVoucher(const QString& mdbPath, const VoucherDraft& draft, common::AccountingSystem system,
                        const VoucherKey* replacing) {
    // a refused page is told so even when the file cannot be opened
    SaveOutcome pre = checkDraft(draft, nullptr);
    if (!pre.saved()) return pre;
    try {
        db::Connection conn(mdbPath, store::accountSetRequirements());
        return saveVoucher(conn, draft, system, replacing);
    } catch (const db::Error& e) {
        // Reached mainly when opening fails, as the inner saveVoucher turns a db::Error from its
        // transaction into an outcome itself. The path comes from the argument, since there may be
        // no connection to ask, and the outcome has no key.
        return refuse(Refusal::Database, notSavedMessage(mdbPath, e.message()));
    }
}

} // namespace dbvouchers
