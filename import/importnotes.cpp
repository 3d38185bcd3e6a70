/*
 * Collects what the user should look at after an import and puts it into words. The
 * unbalancedVouchers overloads feed journal lines one by one to the same accumulator, which groups
 * neighbouring lines into vouchers and keeps those whose sides differ. itemColumns names the
 * header columns that look like auxiliary items. completionMessage turns the notes into text,
 * cutting its lists at kNotesShown, while writeNotesSheet writes four of those lists in full.
 * needsNotesSheet tells whether one of these four is longer than the message shows.
 */
#include "import/importnotes.h"

#include <algorithm>

#include "import/headerfinder.h"
#include "import/messages.h"
#include "platform/sheet/address.h"
#include "platform/sheet/model.h"

namespace import {

namespace {

QString dayText(vb::DateValue d) { return d > 0 ? vb::Format(d, QStringLiteral("yyyy-mm-dd")) : QString(); }

// Debits over credits: "差额 0.01（借方大于贷方）".
QString differenceText(const UnbalancedVoucher& v) {
    // The sign is put into words and the amount is shown without it: debit 100.00 against credit
    // 100.01 gives 差额 0.01（贷方大于借方）.
    const common::Amount d = v.debit - v.credit;
    return QStringLiteral("差额 %1（%2）")
        .arg((d.cents() < 0 ? -d : d).standardText(), d.cents() > 0 ? QStringLiteral("借方大于贷方") : QStringLiteral("贷方大于借方"));
}

// The line that closes a shortened list: empty up to and including kNotesShown entries, and with
// three more than that it reports 3.
QString more(std::size_t count) {
    return count > std::size_t(kNotesShown) ? QStringLiteral("\n    另有 %1 项未列出。").arg(count - std::size_t(kNotesShown)) : QString();
}

// An empty side counts as zero, and so does a number that cannot be turned into an amount. Summing
// in Amount keeps binary rounding of doubles from making a balanced voucher look unbalanced.
common::Amount cents(const std::optional<double>& v) {
    if (!v) return {};
    return common::Amount::fromDouble(*v).value_or(common::Amount());
}

// The vouchers whose sides differ, the lines taken one at a time in 凭证表's order.
class UnbalancedVouchers {
public:
    void add(const JournalLine& line);
    // Closes the last voucher; the vouchers found, in order.
    std::vector<UnbalancedVoucher> take();

private:
    void close();
    int monthOf(vb::DateValue d);
    std::vector<UnbalancedVoucher> found_;
    // The voucher being summed; it means something only while `any_` is true.
    UnbalancedVoucher open_;
    bool any_ = false;
    // the months of the last two days asked: a journal's lines come a day at a time
    vb::DateValue days_[2] = {0, 0};
    // 0 marks a slot not filled yet, as a real month is 1 to 12.
    int months_[2] = {0, 0};
    int nextDay_ = 0;
};

void UnbalancedVouchers::close() {
    if (any_ && open_.debit != open_.credit) found_.push_back(open_);
}

int UnbalancedVouchers::monthOf(vb::DateValue d) {
    // Two slots are enough for the two dates `add` compares, the new line's and the open
    // voucher's. A miss overwrites the slots in turn.
    for (int i : {0, 1})
        if (days_[i] == d && months_[i]) return months_[i];
    const int month = vb::Month(d);
    days_[nextDay_] = d;
    months_[nextDay_] = month;
    nextDay_ ^= 1;
    return month;
}

void UnbalancedVouchers::add(const JournalLine& l) {
    // A line joins the open voucher when both have a date, their months agree and the number is
    // the same; 记-1 on the 3rd and 记-1 on the 5th of one month are one voucher. A line without a
    // date starts a voucher of its own. Only the voucher still open is looked at, so lines of one
    // voucher must stand together: if another comes between them, the rest is summed as a new one.
    const bool same = any_ && l.date > 0 && open_.date > 0 && monthOf(l.date) == monthOf(open_.date) && l.number == open_.number;
    if (!same) {
        close();
        // The voucher keeps the date, number and row of its first line; later lines add to the two
        // sums alone.
        open_ = {l.date, l.number, l.row, {}, {}};
        any_ = true;
    }
    open_.debit = open_.debit + cents(l.debit);
    open_.credit = open_.credit + cents(l.credit);
}

std::vector<UnbalancedVoucher> UnbalancedVouchers::take() {
    // The last voucher has no following line to close it, so without this call its difference
    // would be lost.
    close();
    any_ = false;
    std::vector<UnbalancedVoucher> out = std::move(found_);
    found_.clear();
    return out;
}

} // namespace

QString unbalancedVoucherText(const UnbalancedVoucher& v) {
    // Each `arg` call fills the lowest markers still left: the first takes %1 to %3, the row %4,
    // the last %5 to %7. Reordering the calls would put values in the wrong places.
    return QStringLiteral("%1 %2（%3第 %4 行起）：借方 %5，贷方 %6，%7")
        .arg(dayText(v.date), v.number, text::kStagedJournalSheet)
        .arg(v.firstRow)
        .arg(v.debit.standardText(), v.credit.standardText(), differenceText(v));
}

std::vector<UnbalancedVoucher> unbalancedVouchers(const std::vector<JournalLine>& lines) {
    UnbalancedVouchers found;
    for (const JournalLine& l : lines) found.add(l);
    return found.take();
}

std::vector<UnbalancedVoucher> unbalancedVouchers(const JournalLines& lines) {
    UnbalancedVouchers found;
    lines.forEach([&](const JournalLine& l) { found.add(l); });
    return found.take();
}

QStringList itemColumns(const sheet::Worksheet& ws, bool balanceTable, const SheetMoves* moves) {
    QStringList out;
    // The header must be sought by the rule for the kind of sheet; the journal's rule looks for
    // journal headings in merged cells, the balance table's for a row with many captions.
    const HeaderPlace h = findHeader(ws, balanceTable ? MergedRule::BalanceHeading : MergedRule::AnyMerged);
    const int last = std::min(ws.UsedRange().area().c2, 80);
    // the auxiliary items exports name by their kind: 客户, 供应商, 部门, 职员 …
    static const QStringList kinds{QStringLiteral("客户"), QStringLiteral("供应商"), QStringLiteral("部门"),  QStringLiteral("职员"),
                                   QStringLiteral("员工"), QStringLiteral("个人"),   QStringLiteral("往来单位"), QStringLiteral("存货")};
    for (int c = 1; c <= last; ++c)
        for (int r = h.topRow(); r <= h.bottomRow(); ++r) {
            const QString t = headerText(ws, r, c);
            // A kind counts at the start of the caption alone: 客户名称 is an item column, 是否客户 is
            // not. 项目 is held to the same, and not where the caption also mentions 现金流量.
            const bool kind = std::any_of(kinds.begin(), kinds.end(), [&](const QString& k) { return t.startsWith(k); });
            // the preparation's own flag column is no item column
            const bool item = t != QStringLiteral("是否辅助核算代码") &&
                              (t.contains(QStringLiteral("辅助")) || t.contains(QStringLiteral("核算项目")) || t.contains(QStringLiteral("核算维度")) ||
                               (t.startsWith(QStringLiteral("项目")) && !t.contains(QStringLiteral("现金流量"))) || kind);
            if (!item) continue;
            // The column is named by the letter it has in the user's sheet, where the moves know
            // one; otherwise by its present letter.
            const int given = moves ? moves->originalColumn(c) : c;
            out << QStringLiteral("%1 %2 列“%3”").arg(ws.Name(), sheet::columnName(given > 0 ? given : c), t);
            // One matching caption is enough, so a column with a two-row header is listed once, by
            // its upper match.
            break;
        }
    return out;
}

// Weighs the same four lists writeNotesSheet writes. A list of exactly kNotesShown entries fits
// the message and asks for no sheet.
bool needsNotesSheet(const ImportNotes& n) {
    const std::size_t shown = std::size_t(kNotesShown);
    return n.splitRows.size() > shown || n.unbalanced.size() > shown || n.added.size() > shown || n.addedWithoutFigures.size() > shown;
}

// Builds the message block by block, each left out when its notes are empty. `sheetWritten` is
// taken from the caller, so it should be true only once writeNotesSheet has run, or the last line
// points to a sheet that is not there.
QString completionMessage(const ImportNotes& n, bool sheetWritten) {
    QString out = text::kImportDone + text::totalRowsLeftOut(n.balanceTotalRows, n.journalTotalRows);
    if (!n.postingDate.isEmpty()) out += QStringLiteral("\n\n") + text::postingDateUsed(n.postingDate);
    if (!n.splitRows.empty()) {
        QStringList rows;
        for (std::size_t i = 0; i < n.splitRows.size() && i < std::size_t(kNotesShown); ++i) rows << QString::number(n.splitRows[i]);
        out += QStringLiteral("\n\n%1中有 %2 行同时有借方和贷方金额，每行已拆为同一凭证的两行（先借方，后贷方）：第 %3 行%4。")
                   .arg(text::kStagedJournalSheet)
                   .arg(n.splitRows.size())
                   .arg(rows.join(QStringLiteral("、")), n.splitRows.size() > std::size_t(kNotesShown) ? QStringLiteral("等") : QString());
    }
    if (!n.unbalanced.empty()) {
        out += QStringLiteral("\n\n有 %1 张凭证借贷不平，已照原样导入，请检查：").arg(n.unbalanced.size());
        for (std::size_t i = 0; i < n.unbalanced.size() && i < std::size_t(kNotesShown); ++i)
            out += QStringLiteral("\n    ") + unbalancedVoucherText(n.unbalanced[i]);
        out += more(n.unbalanced.size());
    }
    // Appends to `out` by reference, so the order of the two calls below is the order in the
    // message.
    auto accounts = [&](const std::vector<AddedAccount>& list, const QString& heading) {
        if (list.empty()) return;
        out += heading.arg(list.size());
        for (std::size_t i = 0; i < list.size() && i < std::size_t(kNotesShown); ++i) out += QStringLiteral("\n    %1 %2").arg(list[i].code, list[i].name);
        out += more(list.size());
    };
    accounts(n.added, QStringLiteral("\n\n凭证用到而余额表中没有的 %1 个科目已添加到科目设置表，请检查其名称、类别和余额方向："));
    accounts(n.addedWithoutFigures, QStringLiteral("\n\n余额表中没有金额的行在整理时已删去，凭证用到其中 %1 个科目，已按凭证添加到科目设置表，请检查其名称、类别和余额方向："));
    // Marked rows, rows without a code and unread columns share one paragraph; whichever are
    // present are joined by ；.
    if (n.itemRows > 0 || !n.itemColumns.isEmpty() || !n.uncodedRows.isEmpty()) {
        QStringList where;
        if (n.itemRows > 0)
            where << QStringLiteral("%1中 %2 行标为辅助核算明细（【是否辅助核算代码】列为“是”），已按科目导入").arg(text::kStagedBalanceSheet).arg(n.itemRows);
        if (!n.uncodedRows.isEmpty())
            where << QStringLiteral("%1中 %2 行没有科目代码（%3%4），不是科目，没有导入")
                         .arg(text::kStagedBalanceSheet)
                         .arg(n.uncodedRows.size())
                         .arg(n.uncodedRows.mid(0, kNotesShown).join(QStringLiteral("、")), n.uncodedRows.size() > kNotesShown ? QStringLiteral(" 等") : QString());
        if (!n.itemColumns.isEmpty()) where << n.itemColumns.join(QStringLiteral("、")) + QStringLiteral("没有读取");
        out += QStringLiteral("\n\n辅助核算明细没有导入：%1。项目核算表和凭证表的项目列保持为空，科目余额表中不会有按辅助核算项目列出的行；需要时请在导入后建立项目并补录。")
                   .arg(where.join(QStringLiteral("；")));
    }
    if (sheetWritten) out += QStringLiteral("\n\n完整清单见本账套的工作表【%1】。").arg(kNotesSheet);
    return out;
}

void writeNotesSheet(sheet::Workbook& wb, const ImportNotes& n) {
    // The sheet of an earlier import is removed first, which frees its name and keeps old entries
    // from staying below a shorter new list.
    if (sheet::Worksheet* old = wb.findSheet(kNotesSheet)) wb.deleteSheet(old);
    sheet::Worksheet* ws = wb.addSheet(kNotesSheet, nullptr, wb.Sheets(wb.SheetCount()));
    const QStringList header{QStringLiteral("事项"),     QStringLiteral("序时账行"), QStringLiteral("日期"),
                             QStringLiteral("凭证号"),   QStringLiteral("科目代码"), QStringLiteral("科目名称"),
                             QStringLiteral("借方合计"), QStringLiteral("贷方合计"), QStringLiteral("差额")};
    const int cols = int(header.size());
    // One header row and one row per entry: 2 split rows, 1 unbalanced voucher and 3 added
    // accounts make 7. The loops below advance `r` once per entry, so a list added there must be
    // counted here too, or the writing runs past the block.
    const int rows = 1 + int(n.splitRows.size() + n.unbalanced.size() + n.added.size() + n.addedWithoutFigures.size());
    sheet::Block b(rows, cols);
    for (int c = 1; c <= cols; ++c) b(1, c) = sheet::CellValue::text(header[c - 1]);
    int r = 1;
    for (const int row : n.splitRows) {
        b(++r, 1) = sheet::CellValue::text(QStringLiteral("借贷两方拆为两行"));
        b(r, 2) = sheet::CellValue::number(row);
    }
    for (const UnbalancedVoucher& v : n.unbalanced) {
        b(++r, 1) = sheet::CellValue::text(QStringLiteral("凭证借贷不平"));
        b(r, 2) = sheet::CellValue::number(v.firstRow);
        // A voucher without a date leaves the cell empty; a 0 would show as a meaningless day.
        if (v.date > 0) {
            b(r, 3) = sheet::CellValue::number(v.date);
            b.setDate(r, 3, true);
        }
        b(r, 4) = sheet::CellValue::text(v.number);
        b(r, 7) = sheet::CellValue::number(v.debit.toDouble());
        b(r, 8) = sheet::CellValue::number(v.credit.toDouble());
        // Debit minus credit with its sign, so a voucher with larger credits shows a negative
        // figure here, unlike in the message.
        b(r, 9) = sheet::CellValue::number((v.debit - v.credit).toDouble());
    }
    // The lists are paired by pointer, so neither is copied; both fill the same columns and differ
    // in the first column's text.
    for (const auto& [list, what] : {std::pair{&n.added, QStringLiteral("科目设置表新增科目")},
                                     std::pair{&n.addedWithoutFigures, QStringLiteral("科目设置表新增科目（余额表中该行没有金额）")}})
        for (const AddedAccount& a : *list) {
            b(++r, 1) = sheet::CellValue::text(what);
            b(r, 5) = sheet::CellValue::text(a.code);
            b(r, 6) = sheet::CellValue::text(a.name);
        }
    ws->RangeOf(ws->Cells(1, 1), ws->Cells(rows, cols)).setValues(b);
    ws->RangeOf(ws->Cells(1, 1), ws->Cells(1, cols)).Font().setBold(true);
    ws->RangeOf(ws->Cells(2, 3), ws->Cells(rows, 3)).setNumberFormat(QStringLiteral("yyyy-mm-dd"));
    ws->RangeOf(ws->Cells(2, 7), ws->Cells(rows, 9)).setNumberFormat(QStringLiteral("#,##0.00"));
    // Comes last, as the widths depend on the values, the bold header and the number formats set
    // above.
    ws->RangeOf(ws->Cells(1, 1), ws->Cells(rows, cols)).AutoFit();
}

} // namespace import
