/*
 * Shifts the numbers of selected voucher lines and renames their attachment folders in two phases.
 * planRenumber reads the sheet and the folder names, refuses whatever would collide, and returns a
 * plan holding the old and new cells and an ordered list of renames. renumberVouchers carries that
 * plan out, folders before cells, inside one command frame. The renames must run in the order
 * planned, because one may need the name that an earlier one gives up.
 */
#include "workbook/setup/renumber.h"

#include "platform/sheet/model.h"
#include "platform/ui/core/errortrap.h"
#include "platform/vb/vb.h"
#include "sheetlayout/cells.h"
#include "sheetlayout/layout.h"
#include "sheetlayout/readers/sheets.h"
#include "workbook/vouchers/numbering.h"
#include "workbook/vouchers/voucherlist.h"

#include <QDir>
#include <QFileInfo>
#include <QHash>
#include <QSet>
#include <algorithm>
#include <cmath>
#include <optional>

namespace setup {

using sheet::CellValue;

namespace {

// Characters a folder name cannot hold (the voucher word becomes part of one).
const QString kReservedCharacters = QStringLiteral("\\/:*?\"<>|");

// "yyyy-mm" of a date cell; empty when it holds no date.
QString yearMonthOf(const readers::SheetColumns& cols, int r) {
    // The zero padding matters because the result serves both as a comparison key and as part of
    // the folder lookup: March 2024 gives "2024-03". An unreadable date is treated like a missing
    // one, which takes the line out of the month and folder checks without stopping the command.
    const CellValue& v = cols.at(r, layout::vcDate);
    if (layout::isBlank(v)) return QString();
    try {
        const double d = layout::cellDate(v, cols.isDate(r, layout::vcDate), QString());
        return QStringLiteral("%1-%2").arg(vb::Year(d), 4, 10, QLatin1Char('0')).arg(vb::Month(d), 2, 10, QLatin1Char('0'));
    } catch (const sheet::SheetError&) {
        return QString();
    }
}

// Up to five items of a list, then "……".
QString listed(const QStringList& items) {
    // With seven items the first five are shown, followed by the total of 7.
    QString s = items.mid(0, 5).join(QStringLiteral("；"));
    if (items.size() > 5) s += QStringLiteral("；……（共 %1 处）").arg(items.size());
    return s;
}

[[noreturn]] void refuse(const QString& why) {
    // The text tells the user that neither numbers nor folders were changed, so call this only
    // before the first change or after the renames have been undone.
    throw ui::CommandStop(QStringLiteral("提示：%1\r\n凭证号和附件扫描文件夹都未作修改。").arg(why));
}

} // namespace

int shiftAmount(const QString& typed) {
    double v = 0;
    if (!vb::parseNumber(typed, &v) || !std::isfinite(v)) return 0;
    // The clamp comes before the conversion because a double beyond the range of int has no
    // defined result there. Typed 2.5 gives 2, and 3.5 gives 4.
    return int(std::clamp(vb::Round(v), -1e9, 1e9));
}

RenumberPlan planRenumber(sheet::Workbook& wb, int first, int last, int shift, const QString& attachmentBase) {
    sheet::Worksheet* vouchers = &requiredSheet(wb, layout::kVoucherSheet);
    if (first > last) std::swap(first, last);
    first = std::max(first, 1);
    const QString word = vouchers::numbering::configuredWord(wb);
    for (const QChar c : word)
        if (kReservedCharacters.contains(c))
            refuse(QStringLiteral("账套基础信息表 C20 的凭证字“%1”含有“%2”，不能用作附件扫描文件夹名的一部分，请先在软件设置中改正凭证字。")
                       .arg(word, QString(c)));

    const readers::SheetColumns cols(*vouchers, {layout::vcDate, layout::vcNumber});
    RenumberPlan plan;
    // Both number vectors start at this row, so sheet row r sits at index r - first; the write at
    // the end and the changed-row list rely on that.
    plan.firstRow = first;
    plan.numbers.column = layout::vcNumber;
    const int lastRead = std::min(last, cols.rows());
    for (int r = first; r <= lastRead; ++r) plan.numbers.before.push_back(cols.at(r, layout::vcNumber));
    // Starting from a copy means that lines without the voucher word keep their cell exactly as it
    // was.
    plan.numbers.after = plan.numbers.before;

    // the selected lines of the word, in the order the shift runs
    struct Line {
        int row;
        QString yearMonth, oldNo, newNo;
        int newNumber;
    };
    std::vector<Line> lines;
    QStringList belowOne;
    for (int r = first; r <= lastRead; ++r) {
        const QString old = layout::cellText(cols.at(r, layout::vcNumber));
        if (!old.startsWith(word)) continue;
        const int n = vouchers::numbering::numberUnder(old, word) + shift;
        // With a shift of -2, number 5 becomes 3, while number 2 would become 0 and is refused.
        // The lines are gathered first so that one message can name several of them.
        if (n < 1) {
            belowOne << QStringLiteral("第 %1 行 %2").arg(r).arg(old);
            continue;
        }
        lines.push_back({r, yearMonthOf(cols, r), old, vouchers::numbering::compose(word, n), n});
    }
    if (!belowOne.isEmpty())
        refuse(QStringLiteral("以下凭证的凭证号加上 %1 后小于 1：%2。").arg(shift).arg(listed(belowOne)));
    // The order matters for the folders. Where numbers rise down the sheet, a shift of -1 handles
    // 5 to 4 before 6 to 5, so 5 is already free; a positive shift needs the reverse and starts at
    // the bottom.
    if (shift < 0) std::sort(lines.begin(), lines.end(), [](const Line& a, const Line& b) { return a.row < b.row; });
    else std::sort(lines.begin(), lines.end(), [](const Line& a, const Line& b) { return a.row > b.row; });

    // a new number must not meet a voucher of the same month outside the selection
    QHash<QString, int> outside;   // "yyyy-mm|number" -> its first row
    for (int r = layout::kFirstDataRow; r <= cols.rows(); ++r) {
        if (r >= first && r <= last) continue;
        const QString no = layout::cellText(cols.at(r, layout::vcNumber));
        if (!no.startsWith(word)) continue;
        const QString ym = yearMonthOf(cols, r);
        if (ym.isEmpty()) continue;
        // The key uses the parsed number, not the cell text, so two spellings that numberUnder
        // reads as the same number still meet. Rows come in ascending order, so the first one
        // found is the one the message names.
        const QString key = ym + QLatin1Char('|') + QString::number(vouchers::numbering::numberUnder(no, word));
        if (!outside.contains(key)) outside.insert(key, r);
    }
    QStringList clashes;
    // Only the rows outside need checking: the same shift is added to each selected line, so two
    // different numbers within the selection cannot become equal.
    for (const Line& l : lines) {
        if (l.yearMonth.isEmpty()) continue;
        const auto it = outside.constFind(l.yearMonth + QLatin1Char('|') + QString::number(l.newNumber));
        if (it != outside.constEnd())
            clashes << QStringLiteral("第 %1 行 %2 改为 %3 后与未选中的第 %4 行（%5）重号").arg(l.row).arg(l.oldNo, l.newNo).arg(*it).arg(l.yearMonth);
    }
    if (!clashes.isEmpty()) refuse(QStringLiteral("同一月份的凭证号会重复：%1。请把这些凭证一起选中后再整理。").arg(listed(clashes)));

    // protected rows
    std::vector<int> written;
    // A line whose text stays the same is not held against a protected row. The rows are sorted
    // again because a shift of zero or more left the lines in descending order.
    for (const Line& l : lines)
        if (l.oldNo != l.newNo) written.push_back(l.row);
    std::sort(written.begin(), written.end());
    refuseLockedVoucherRows(wb, written, layout::vcNumber, QStringLiteral("整理凭证号"));

    // folders: each voucher's folder moves once, at its first line in the shift's order; a
    // target must be free, or be freed by a rename that runs before it
    if (!attachmentBase.isEmpty()) {
        // This set plays the renames through in memory: each planned move takes out the old path
        // and adds the new one, so later lines are tested against the folders as they will stand
        // by then.
        QSet<QString> present;
        const QDir scans(QDir(attachmentBase).filePath(QStringLiteral("附件扫描")));
        for (const QString& name : scans.entryList(QDir::Dirs | QDir::NoDotAndDotDot)) present.insert(scans.filePath(name));
        QSet<QString> moved;
        QStringList blocked;
        for (const Line& l : lines) {
            if (l.yearMonth.isEmpty() || l.oldNo == l.newNo) continue;
            QString from, to, message;
            if (!vouchers::attachmentFolder(attachmentBase, l.yearMonth, l.oldNo, &from, &message) ||
                !vouchers::attachmentFolder(attachmentBase, l.yearMonth, l.newNo, &to, &message))
                refuse(QStringLiteral("第 %1 行：%2").arg(l.row).arg(message));
            // The lines of one voucher share a folder, so only the first line moves it.
            // Remembering the source also protects a reused name: after 5 to 6 and then 4 to 5,
            // another line numbered 5 must not move the folder that came from 4.
            if (moved.contains(from) || !present.contains(from)) continue;
            moved.insert(from);
            // With folders 5 and 6 and a shift of 1, 6 to 7 is planned first and takes 6 out of
            // the set, so 5 to 6 finds its target free. If 6 were not selected, its folder would
            // block the move.
            if (present.contains(to)) {
                blocked << QStringLiteral("第 %1 行 %2 的文件夹“%3”已存在").arg(l.row).arg(l.newNo, QFileInfo(to).fileName());
                continue;
            }
            present.remove(from);
            present.insert(to);
            plan.renames.emplace_back(from, to);
        }
        if (!blocked.isEmpty()) refuse(QStringLiteral("附件扫描文件夹无法改名：%1。").arg(listed(blocked)));
    }

    for (const Line& l : lines) plan.numbers.after[std::size_t(l.row - first)] = CellValue::text(l.newNo);
    // The comparison is by cell value, over the whole selected range, and gives ascending sheet
    // rows; the report takes its first and last row from the two ends.
    for (std::size_t i = 0; i < plan.numbers.after.size(); ++i)
        if (plan.numbers.before[i] != plan.numbers.after[i]) plan.rowsChanged.push_back(first + int(i));
    return plan;
}

bool renumberVouchers(sheet::Workbook* wb, int first, int last, int shift, bool folders, const std::function<void()>& beforeMessage,
                      const ui::Talk& talk) {
    QString report;
    const bool done = ui::runCommand([&] {
        if (!wb) throw ui::CommandStop(QStringLiteral("提示：没有打开的账套文件。"));
        // A workbook without a path has no place to look for scans, so the empty base makes the
        // plan skip the folders while the numbers are still shifted.
        const QString base = folders && !wb->Path().isEmpty() ? QDir::fromNativeSeparators(wb->Path()) : QString();
        const RenumberPlan plan = planRenumber(*wb, first, last, shift, base);
        // the folders first, all or none: a rename the file system refuses undoes the others
        std::vector<std::pair<QString, QString>> renamed;
        for (const auto& [from, to] : plan.renames) {
            if (QDir().rename(from, to)) {
                renamed.emplace_back(from, to);
                continue;
            }
            // The undo runs backwards because a later rename may occupy a name that an earlier one
            // gave up. After 6 to 7 and 5 to 6, folder 6 must return to 5 before 7 can return to
            // 6.
            for (auto it = renamed.rbegin(); it != renamed.rend(); ++it) QDir().rename(it->second, it->first);
            refuse(QStringLiteral("附件扫描文件夹“%1”无法改名为“%2”（可能正被其他程序使用）。").arg(QFileInfo(from).fileName(), QFileInfo(to).fileName()));
        }
        sheet::Worksheet& vouchers = *wb->findSheet(layout::kVoucherSheet);
        sheet::Application* application = wb->Parent();
        // The previous setting is kept and put back on both the normal and the failing path, so a
        // caller that had already switched events off finds them still off.
        const bool events = application->EnableEvents;
        application->EnableEvents = false;
        try {
            writeChanged(vouchers, plan.firstRow, plan.numbers);
        } catch (...) {
            application->EnableEvents = events;
            throw;
        }
        application->EnableEvents = events;
        report = QStringLiteral("完成。");
        if (!plan.rowsChanged.empty())
            report += QStringLiteral("\r\n修改了 %1 行凭证的凭证号（第 %2 至 %3 行）").arg(plan.rowsChanged.size()).arg(plan.rowsChanged.front()).arg(plan.rowsChanged.back());
        else
            report += QStringLiteral("\r\n选中的行中没有需要修改的凭证号");
        report += QStringLiteral("，重命名了 %1 个附件扫描文件夹。").arg(plan.renames.size());
    });
    // This step runs after a refusal too; only the report depends on success.
    if (beforeMessage) beforeMessage();
    if (done) talk.tell(report, ui::vbOKOnly | ui::vbSystemModal);
    return done;
}

} // namespace setup
