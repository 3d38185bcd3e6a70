/*
 * Turns the rows of the chart and of 凭证表 into the grid rows, title and caption of one account's
 * ledger. The account is resolved first, because its direction decides the sign of every balance
 * that follows. Its lines are then read, put in date order and run through one pass that keeps the
 * balance and inserts the totals. The balance is worked out over the whole voucher table, and the
 * requested years are cut out afterwards, so a later year starts from the right amount. Unreadable
 * input leaves as a PreviewError before any result is returned, so a caller gets a complete
 * preview or none.
 */
#include "workbook/vouchers/ledgerpreview.h"

#include "accounting/chart.h"
#include "accounting/ledger.h"
#include "platform/sheet/address.h"
#include "platform/sheet/sheeterror.h"
#include "platform/vb/vb.h"
#include "sheetlayout/cells.h"
#include "sheetlayout/layout.h"
#include "sheetlayout/readers/cells.h"
#include "sheetlayout/readers/chart.h"
#include "sheetlayout/readers/vouchers.h"

#include <QHash>

namespace vouchers {

namespace L = ::layout;
using sheet::CellValue;

namespace {

QString cellAddress(int column, int row) { return sheet::columnName(column) + QString::number(row); }

// An amount cell of a matching line: empty is 0, a number or numeric text its value in cents.
common::Amount amountOf(const readers::SheetColumns& vouchers, int row, int column) {
    double v = 0;
    if (!readers::cellNumber(vouchers.at(row, column), &v))
        throw PreviewError(QStringLiteral("    提示：凭证表 %1 单元格的金额“%2”不是数字，明细账预览已停止，请改正后重新点击科目。")
                               .arg(cellAddress(column, row), readers::codeText(vouchers.at(row, column))));
    // A cell can read as a number and still not fit an Amount. That case has its own message, so
    // the user is not told that a numeric cell is no number.
    if (const std::optional<common::Amount> a = common::Amount::fromDouble(v)) return *a;
    throw PreviewError(QStringLiteral("    提示：凭证表 %1 单元格的金额“%2”超出可计算的范围，明细账预览已停止，请改正后重新点击科目。")
                           .arg(cellAddress(column, row), readers::codeText(vouchers.at(row, column))));
}

// An opening cell of 科目设置表 in cents.
common::Amount openingOf(const readers::SheetColumns& chart, int row, int column) {
    double x = 0;
    // within the limit of a voucher amount, as every reader of the openings takes them
    if (!readers::voucherNumber(chart.at(row, column), &x)) throw PreviewError(readers::badOpeningMessage(chart, row, column));
    return common::Amount::of(x);
}

// A blank cell and one that cellDate rejects end in the same message. The SheetError is swallowed
// on purpose, so that callers see a PreviewError naming the cell.
double dateOf(const readers::SheetColumns& vouchers, int row) {
    const CellValue& a = vouchers.at(row, L::vcDate);
    if (!layout::isBlank(a)) {
        try {
            return layout::cellDate(a, vouchers.isDate(row, L::vcDate), QString());
        } catch (const sheet::SheetError&) {
        }
    }
    throw PreviewError(QStringLiteral("    提示：凭证表 %1 单元格的日期“%2”无法识别，明细账预览已停止，请改正后重新点击科目。")
                           .arg(cellAddress(L::vcDate, row), layout::cellText(a, vouchers.isDate(row, L::vcDate))));
}

// The month key of the whole preview: lines belong to the same month when these texts are equal,
// and yearOf reads the year back from the first four characters.
QString yearMonthOf(double date) { return vb::Format(date, QStringLiteral("yyyy-mm")); }

int yearOf(const QString& yearMonth) { return int(vb::Val(yearMonth.left(4))); }

// The zero rule of a running balance: 平 and an empty cell at 0.
void setBalance(PreviewLine& line, common::Amount balance, const QString& direction) {
    // A negative balance keeps the account's own side: a 借 account that is 50 below zero shows 借
    // and -50.00, not 贷 and 50.00.
    if (balance.isZero()) {
        line.direction = QStringLiteral("平");
        line.balance = common::Amount();
    } else {
        line.direction = direction;
        line.balance = balance;
    }
}

} // namespace

// buildPreview loads the chart with this list, so a further chart column used by resolveAccount or
// buildPreviewLines has to be added here too.
std::vector<int> previewChartColumns() {
    return {L::ccCode, L::ccLevel, L::ccName, L::ccDirection, L::ccOpenDebit, L::ccOpenCredit};
}
std::vector<int> previewVoucherColumns() {
    return {L::vcDate, L::vcNumber, L::vcSummary, L::vcCode, L::vcDebit, L::vcCredit};
}

// Walks the chart down to the account's own row, collecting the levels and names of its family on
// the way, since the full name is built from the rows above. For code 100201 the family is 1002:
// row 1002 gives level1Name, row 100201 gives display and direction. Codes are compared by numeric
// value, so a code typed as text matches one typed as a number.
PreviewAccount resolveAccount(const readers::SheetColumns& chart, const QString& code) {
    PreviewAccount a;
    a.code = code;
    const double family = vb::Val(code.left(4));
    const double own = vb::Val(code);
    std::vector<std::pair<int, QString>> levelAndName;
    for (int r = L::kFirstDataRow; r <= chart.rows(); ++r) {
        const CellValue& c = chart.at(r, L::ccCode);
        if (layout::isBlank(c)) break;
        const QString rowCode = readers::codeText(c);
        if (vb::Val(rowCode.left(4)) != family) continue;
        double level = 0;
        // A row without a whole level from 1 to 6 has no place in the name path and is left out of
        // it.
        if (!readers::cellNumber(chart.at(r, L::ccLevel), &level) || level < 1 || level > 6 || level != std::floor(level))
            continue;
        const QString name = readers::codeText(chart.at(r, L::ccName));
        levelAndName.emplace_back(int(level), name);
        // Tested before the own-row case, which leaves the loop: for a level-1 account both apply
        // to the same row.
        if (level == 1 && vb::Val(rowCode) == family) a.level1Name = name;
        if (vb::Val(rowCode) == own) {
            // The row's own entry was added last, so back() is its full name. When no full name
            // can be built, the bare name stands in.
            const auto full = accounting::fullNames(levelAndName).back();
            a.display = rowCode + QStringLiteral("  ") + full.value_or(name);
            a.direction = readers::codeText(chart.at(r, L::ccDirection));
            break;
        }
    }
    return a;
}

// Works in three steps: the opening lines, then the matching voucher lines read and sorted, then
// one pass over them for balances and totals. Since reading is finished before the pass begins, a
// bad cell stops the preview before anything is summed.
std::vector<PreviewLine> buildPreviewLines(const readers::SheetColumns& chart, const readers::SheetColumns& vouchers,
                                           const PreviewAccount& account, int firstVoucherYear) {
    const double own = vb::Val(account.code);
    const int n = int(account.code.size());
    // Exactly 借 makes balances debit minus credit; with any other text they are credit minus
    // debit.
    const bool debitSide = account.direction == QStringLiteral("借");

    // Opening lines; they stand in the month of the voucher table's earliest line.
    std::vector<PreviewLine> openings;
    for (int r = L::kFirstDataRow; r <= chart.rows(); ++r) {
        const CellValue& c = chart.at(r, L::ccCode);
        // A blank code is passed over here, whereas resolveAccount ends its scan at one.
        if (layout::isBlank(c) || vb::Val(readers::codeText(c)) != own) continue;
        const CellValue& p = chart.at(r, L::ccOpenDebit);
        const CellValue& q = chart.at(r, L::ccOpenCredit);
        if (layout::isBlank(p) && layout::isBlank(q)) continue;
        const common::Amount dr = openingOf(chart, r, L::ccOpenDebit);
        const common::Amount cr = openingOf(chart, r, L::ccOpenCredit);
        PreviewLine line;
        line.kind = PreviewLine::Opening;
        line.day = 1;
        line.summary = kOpeningText;
        line.direction = debitSide ? QStringLiteral("借") : QStringLiteral("贷");
        // The opening is netted to the account's side: 500.00 debit and 200.00 credit give 300.00
        // for a 借 account and -300.00 for the other side.
        line.balance = debitSide ? dr - cr : cr - dr;
        openings.push_back(line);
    }

    // The account's lines as typed (a cell that does not read stops here, in sheet order), then
    // in date order: a voucher typed after later ones goes to its date.
    readers::LineSpan span;
    std::vector<PreviewLine> read;
    std::vector<int> days;
    // Remembers the verdict for each code text, so a code repeated over many lines is parsed once.
    // An invalid code throws at its first row and never gets in.
    QHash<QString, bool> matches;
    for (int r = L::kFirstDataRow; r <= vouchers.rows(); ++r) {
        // Called before the account filter, because the opening month comes from the earliest line
        // of the whole table and not of this account. Without an opening line nobody needs the
        // span.
        if (!openings.empty()) span.see(vouchers, r);
        const CellValue& d = vouchers.at(r, L::vcCode);
        if (layout::isBlank(d)) continue;
        const QString code = readers::codeText(d);
        auto hit = matches.constFind(code);
        if (hit == matches.constEnd()) {
            // the reports' reading of a line's code: blanks around it aside, a code that is not
            // digits stops the preview as it stops them
            const accounting::LineCode line = accounting::lineCode(code);
            // This stops the preview even when the line may belong to another account, since a
            // code that cannot be read cannot be ruled out either.
            if (line.kind == accounting::LineCode::Kind::Invalid)
                throw PreviewError(QStringLiteral("    提示：凭证表 %1 单元格的科目代码“%2”不是有效的科目代码，明细账预览已停止，请改正后重新点击科目。")
                                       .arg(cellAddress(L::vcCode, r), layout::shortText(code)));
            // Descendants match by prefix: under account 1002 the line code 100201 hits, because
            // its first four digits read 1002, and 1001 does not. The prefix length is the length
            // of account.code, so that code must come without blanks around it.
            hit = matches.insert(code, line.code.size() >= n && vb::Val(line.code.left(n)) == own);
        }
        if (!*hit) continue;
        // Dates and amounts are parsed from here on for matching lines alone, so an unreadable
        // amount of another account does not stop this preview.
        const double date = dateOf(vouchers, r);
        PreviewLine line;
        line.debit = amountOf(vouchers, r, L::vcDebit);
        line.credit = amountOf(vouchers, r, L::vcCredit);
        line.yearMonth = yearMonthOf(date);
        line.day = vb::Day(date);
        line.voucherNo = layout::cellText(vouchers.at(r, L::vcNumber));
        line.summary = layout::cellText(vouchers.at(r, L::vcSummary));
        // Keys and lines are pushed in step: the key at an index belongs to the line at the same
        // index in read.
        days.push_back(accounting::dayKey(vb::Year(date), vb::Month(date), line.day));
        read.push_back(std::move(line));
    }
    // Must come before the totals pass, which closes a month as soon as the month text changes;
    // unsorted lines would close the same month more than once.
    accounting::putInLedgerOrder(days, read);

    std::vector<PreviewLine> lines;
    common::Amount balance;
    const QString openingMonth = span.found() ? yearMonthOf(span.first().date) : QStringLiteral("%1-01").arg(firstVoucherYear);
    for (PreviewLine& o : openings) {
        o.yearMonth = openingMonth;
        // The running balance starts from the opening, and is taken before the line is moved away.
        balance = o.balance;
        lines.push_back(std::move(o));
    }

    common::Amount monthDebit, monthCredit, yearDebit, yearCredit;
    // Totals follow a month unless the only line so far is an opening line.
    auto totalsDue = [&] { return !lines.empty() && !(lines.size() == 1 && lines[0].kind == PreviewLine::Opening); };
    // Closes the month of the last line in lines, so it has to run before the next month's line is
    // added. The month sums restart every time, the year sums only when the year changes or no
    // line follows. With 100.00 debit in January and 50.00 in February, February shows 50.00 for
    // the month and 150.00 for the year.
    auto appendTotals = [&](const QString& nextYearMonth) {
        // A copy, not a reference: the push_back calls below may reallocate the vector.
        const QString ym = lines.back().yearMonth;
        PreviewLine month;
        month.kind = PreviewLine::MonthTotal;
        month.yearMonth = ym;
        month.summary = kMonthTotalText;
        month.debit = monthDebit;
        month.credit = monthCredit;
        setBalance(month, balance, account.direction);
        lines.push_back(month);
        monthDebit = monthCredit = common::Amount();
        // The year total shares month, direction and balance with the month total, so only its
        // kind, text and sums are replaced.
        PreviewLine year = month;
        year.kind = PreviewLine::YearTotal;
        year.summary = kYearTotalText;
        year.debit = yearDebit;
        year.credit = yearCredit;
        lines.push_back(year);
        if (nextYearMonth.isEmpty() || yearOf(ym) != yearOf(nextYearMonth)) yearDebit = yearCredit = common::Amount();
    };

    for (PreviewLine& line : read) {
        // The totals of the finished month go in before this line touches the sums or the balance.
        // An opening in 2024-01 followed by a first line in 2024-03 gets no January totals.
        if (totalsDue() && lines.back().yearMonth != line.yearMonth) appendTotals(line.yearMonth);
        // Copied out because the line is moved into lines before the sums are updated.
        const common::Amount f = line.debit, g = line.credit;
        // From a balance of 300.00, a debit of 100.00 and a credit of 50.00 lead to 350.00 on the
        // debit side and to 250.00 on the other.
        balance = debitSide ? balance + f - g : balance - f + g;
        setBalance(line, balance, account.direction);
        lines.push_back(std::move(line));
        monthDebit += f;
        monthCredit += g;
        yearDebit += f;
        yearCredit += g;
    }
    // No later line closes the last month, so it is closed here. An account without lines gets no
    // totals.
    if (totalsDue()) appendTotals(QString());
    return lines;
}

std::vector<PreviewLine> yearWindow(const std::vector<PreviewLine>& lines, int startYear, int endYear,
                                    int firstVoucherYear, int lastVoucherYear) {
    // The full span keeps the chart's own opening line, so nothing has to be carried forward.
    if (startYear == firstVoucherYear && endYear == lastVoucherYear) return lines;
    std::vector<PreviewLine> out;
    const PreviewLine* before = nullptr;   // the last line before the start year
    bool opened = false;
    auto openingFrom = [](const PreviewLine& carried, const QString& yearMonth) {
        PreviewLine o;
        o.kind = PreviewLine::Opening;
        o.yearMonth = yearMonth;
        o.day = 1;
        o.summary = kOpeningText;
        o.direction = carried.direction;
        o.balance = carried.balance;
        return o;
    };
    for (const PreviewLine& line : lines) {
        const int y = yearOf(line.yearMonth);
        if (y < startYear) {
            before = &line;
            continue;
        }
        if (y > endYear) continue;
        // Done once, ahead of the first line kept, and dated in that line's month. If 2023 closes
        // at 300.00 借 and the window's first line is in 2024-03, an opening of 300.00 借 stands on
        // day 1 of 2024-03.
        if (!opened && before && !before->balance.isZero())
            out.push_back(openingFrom(*before, line.yearMonth));
        opened = true;
        out.push_back(line);
    }
    // Reached when no line falls within the years. The balance is still shown, in January of the
    // start year, provided no line lies after the end year either. Testing before first also
    // ensures that lines is not empty when back() is called.
    if (!opened && before && before == &lines.back() && !before->balance.isZero())
        out.push_back(openingFrom(*before, QStringLiteral("%1-01").arg(startYear, 4, 10, QLatin1Char('0'))));
    return out;
}

QString amountText(common::Amount v) { return v.isZero() ? QString() : vb::Format(v.toDouble(), QStringLiteral("#,##0.00")); }

QStringList gridRows(const std::vector<PreviewLine>& lines, bool general) {
    QStringList rows;
    int counter = 0;
    for (const PreviewLine& l : lines) {
        // A filled number cell marks a voucher line, which the general mode drops. The counter
        // moves after this test, so the row numbers have no gaps.
        if (general && !l.voucherNo.isEmpty()) continue;
        rows << QStringList{QString::number(++counter), l.yearMonth, l.day ? QString::number(l.day) : QString(), l.voucherNo,
                            l.summary, amountText(l.debit), amountText(l.credit), l.direction, amountText(l.balance)}
                    .join(QLatin1Char('\t'));
    }
    // Eight tabs make the same nine cells as above, and the numbering runs on: after 12 lines
    // these rows are 13 to 16.
    for (int i = 0; i < 4; ++i) rows << QString::number(++counter) + QString(8, QLatin1Char('\t'));
    return rows;
}

QString ledgerTitle(const PreviewAccount& account, bool general) {
    return account.level1Name + QStringLiteral("  ") + (general ? QStringLiteral("总分类账") : QStringLiteral("明细账"));
}

QString accountCaption(const PreviewAccount& account) { return QStringLiteral("科目名称：    ") + account.display; }

Preview buildPreview(const readers::SheetColumns& chart, const readers::SheetColumns& vouchers, const PreviewRequest& request) {
    Preview p;
    p.account = resolveAccount(chart, request.code);
    const std::vector<PreviewLine> lines = buildPreviewLines(chart, vouchers, p.account, request.firstVoucherYear);
    // The years are cut before the rows are numbered, so the first row shown is number 1.
    p.rows = gridRows(yearWindow(lines, request.startYear, request.endYear, request.firstVoucherYear, request.lastVoucherYear),
                      request.general);
    p.title = ledgerTitle(p.account, request.general);
    p.caption = accountCaption(p.account);
    return p;
}

Preview buildPreview(sheet::Workbook& wb, const PreviewRequest& request) {
    sheet::Worksheet* chart = wb.findSheet(L::kChartSheet);
    sheet::Worksheet* vouchers = wb.findSheet(L::kVoucherSheet);
    // Both sheets are checked before either is dereferenced below; when both are missing, the
    // chart is the one named.
    for (auto [ws, name] : {std::pair{chart, L::kChartSheet}, std::pair{vouchers, L::kVoucherSheet}})
        if (!ws) throw PreviewError(QStringLiteral("    提示：当前账套文件中找不到工作表【%1】，无法预览明细账，请检查账套文件。").arg(name));
    return buildPreview(readers::SheetColumns(*chart, previewChartColumns()),
                        readers::SheetColumns(*vouchers, previewVoucherColumns()), request);
}

// Opening and total rows carry no voucher number and are refused at once. For "2024-03" and "5"
// the text parsed is "2024-03-5", giving year 2024 and month 3. On false, out is left untouched.
bool viewerRequestOf(const QString& yearMonth, const QString& day, const QString& voucherNo, ViewerRequest* out) {
    if (voucherNo.isEmpty()) return false;
    vb::DateValue date = 0;
    if (!vb::parseDate(yearMonth + QLatin1Char('-') + day, &date)) return false;
    out->yearMonth = yearMonth;
    out->date = date;
    out->year = int(vb::Val(yearMonth.left(4)));
    out->month = int(vb::Val(yearMonth.right(2)));
    out->voucherNo = voucherNo;
    return true;
}

} // namespace vouchers
