#include "import/journal.h"

#include "import/chart.h"
#include "accounting/codestructure.h"
#include "import/messages.h"
#include "import/totalrows.h"
#include "platform/sheet/address.h"
#include "platform/sheet/model.h"
#include "workbook/layout/cells.h"
#include "workbook/layout/layout.h"
#include "workbook/readers/cells.h"
#include "workbook/readers/sheets.h"

#include <cmath>
#include <set>

namespace import {

namespace {

bool isNumeric(const QString& s) {
    double d = 0;
    return !s.trimmed().isEmpty() && vb::parseNumber(s, &d);
}

QString withoutPoints(QString s) { return s.remove(QLatin1Char('.')); }

QString cellName(int row, int column) { return sheet::columnName(column) + QString::number(row); }

QString badCell(int row, int column, const QString& shown, const QString& why) {
    return QStringLiteral("%1 工作表 %2 单元格“%3”%4，导入已停止，账套未作任何改动。")
        .arg(text::kStagedJournalSheet, cellName(row, column), shown, why);
}

// y-m-d (a time after a blank ignored) as a day of the calendar; 2023-13-05 is none.
std::optional<vb::DateValue> dayOf(const QString& text) {
    const QStringList parts = text.trimmed().section(QLatin1Char(' '), 0, 0).split(QLatin1Char('-'));
    if (parts.size() != 3) return std::nullopt;
    int n[3];
    for (int i = 0; i < 3; ++i) {
        bool ok = false;
        n[i] = parts[i].trimmed().toInt(&ok);
        if (!ok) return std::nullopt;
    }
    if (n[0] < 1900 || n[0] > 9999 || n[1] < 1 || n[1] > 12 || n[2] < 1 || n[2] > vb::DaysInMonth(n[0], n[1]))
        return std::nullopt;
    return vb::DateSerial(n[0], n[1], n[2]);
}

// The date text as the journal writes it: "." and "/" as "-", 20230105 as 2023-01-05.
QString dashed(QString t) {
    t.replace(QLatin1Char('.'), QLatin1Char('-')).replace(QLatin1Char('/'), QLatin1Char('-'));
    if (!t.contains(QLatin1Char('-')) && t.size() == 8) t = t.left(4) + QLatin1Char('-') + t.mid(4, 2) + QLatin1Char('-') + t.right(2);
    return t;
}

class Converter {
public:
    Converter(const readers::SheetColumns& cols, const ImportColumnMap& m) : cols_(cols), m_(m) {}

    sheet::CellValue at(int r, int c) const { return c > 0 ? cols_.at(r, c) : sheet::CellValue(); }

    // Fills the line's date; a stop message otherwise.
    QString date(int r, JournalLine& line, const JournalLine* previous) const {
        if (m_.jnlDateCol > 0) {
            bool isDate = false;
            const sheet::CellValue v = cols_.at(r, m_.jnlDateCol, &isDate);
            if (layout::isBlank(v)) {
                if (!previous)
                    return QStringLiteral("%1 工作表第 %2 行是第一条凭证行，但日期（%3）为空，导入已停止，账套未作任何改动。")
                        .arg(text::kStagedJournalSheet)
                        .arg(r)
                        .arg(cellName(r, m_.jnlDateCol));
                line.date = previous->date;
                return {};
            }
            if (v.isError()) return badCell(r, m_.jnlDateCol, layout::cellText(v), QStringLiteral("是错误值"));
            if (isDate) {
                line.date = std::floor(v.asNumber());
                return {};
            }
            const QString t = dashed(layout::cellText(v).trimmed());
            if (const auto d = dayOf(t)) {
                line.date = *d;
                return {};
            }
            // a number under no date format is a day as 凭证表 reads one
            if (v.isNumber() && v.asNumber() >= 1 && v.asNumber() < 2958466) {
                line.date = std::floor(v.asNumber());
                return {};
            }
            return badCell(r, m_.jnlDateCol, layout::cellText(v), QStringLiteral("不是有效的日期"));
        }
        const bool yearColumn = m_.jnlYearCol > 0 && m_.jnlYearCol < 150;
        const sheet::CellValue month = at(r, m_.jnlMonthCol), day = at(r, m_.jnlDayCol);
        const sheet::CellValue year = yearColumn ? at(r, m_.jnlYearCol) : sheet::CellValue();
        if (layout::isBlank(month) || layout::isBlank(day) || (yearColumn && layout::isBlank(year)))
            return QStringLiteral("错误提示： 发现 序时账导入用 工作表中第 %1 行，年月日列有填写不完整情况，请补充完整后重新运行本过程。").arg(r);
        const QString y = yearColumn ? layout::cellText(year).trimmed() : QString::number(m_.jnlYearCol);
        const QString t = y + QLatin1Char('-') + layout::cellText(month).trimmed() + QLatin1Char('-') + layout::cellText(day).trimmed();
        if (const auto d = dayOf(t)) {
            line.date = *d;
            return {};
        }
        return QStringLiteral("%1 工作表第 %2 行的年月日“%3”不是有效的日期，导入已停止，账套未作任何改动。")
            .arg(text::kStagedJournalSheet)
            .arg(r)
            .arg(t);
    }

    QString number(int r, JournalLine& line, const JournalLine* previous) const {
        QString n;
        if (m_.jnlVoucherNoCol > 0) {
            const sheet::CellValue v = at(r, m_.jnlVoucherNoCol);
            if (v.isError()) return badCell(r, m_.jnlVoucherNoCol, layout::cellText(v), QStringLiteral("是错误值"));
            if (layout::isBlank(v)) {
                if (previous) n = previous->number;
            } else {
                n = layout::cellText(v);
            }
        } else if (m_.jnlVoucherTypeCol > 0) {
            const sheet::CellValue word = at(r, m_.jnlVoucherTypeCol), no = at(r, m_.jnlVoucherNumberCol);
            if (word.isError()) return badCell(r, m_.jnlVoucherTypeCol, layout::cellText(word), QStringLiteral("是错误值"));
            if (no.isError()) return badCell(r, m_.jnlVoucherNumberCol, layout::cellText(no), QStringLiteral("是错误值"));
            if (layout::isBlank(word)) {
                if (previous) n = previous->number;
            } else if (m_.jnlVoucherNumberCol > 0) {
                n = layout::cellText(word) + QLatin1Char('-') + layout::cellText(no);
            }
        }
        if (n.isEmpty() || isNumeric(n)) n = QStringLiteral("记-") + n;
        line.number = n.remove(QLatin1Char(' '));
        return {};
    }

    QString amounts(int r, JournalLine& line) const {
        auto amount = [&](int c, std::optional<double>& out) -> QString {
            const sheet::CellValue v = at(r, c);
            if (layout::isBlank(v)) return {};
            double d = 0;
            if (v.isError()) return badCell(r, c, layout::cellText(v), QStringLiteral("是错误值"));
            if (!readers::cellNumber(v, &d)) return badCell(r, c, layout::cellText(v), QStringLiteral("不是金额"));
            out = d;
            return {};
        };
        if (m_.jnlDirectionCol > 0 && m_.jnlDebitCol > 0) {
            std::optional<double> a;
            if (QString stop = amount(m_.jnlDebitCol, a); !stop.isEmpty()) return stop;
            (readSide(at(r, m_.jnlDirectionCol)) == Side::Debit ? line.debit : line.credit) = a;
        } else if (m_.jnlDebitCol > 0 && m_.jnlCreditCol > 0) {
            std::optional<double> debit, credit;
            if (QString stop = amount(m_.jnlDebitCol, debit); !stop.isEmpty()) return stop;
            if (QString stop = amount(m_.jnlCreditCol, credit); !stop.isEmpty()) return stop;
            if (debit && *debit != 0) {
                line.debit = debit;
                // a line with both amounts keeps both; the caller splits it in two
                if (credit && *credit != 0) line.credit = credit;
            } else {
                line.credit = credit;
            }
        }
        return {};
    }

private:
    const readers::SheetColumns& cols_;
    const ImportColumnMap& m_;
};

} // namespace

QString widenedCode(const QString& code) { return code.left(2) + QLatin1Char('0') + code.mid(2); }

JournalResult convertJournal(const JournalRequest& rq) {
    JournalResult out;
    const ImportColumnMap& m = rq.columns;
    std::set<int> wanted;
    for (int c : {m.jnlDateCol, m.jnlVoucherNoCol, m.jnlSummaryCol, m.jnlAccountCodeCol, m.jnlAccountNameCol, m.jnlDebitCol,
                  m.jnlCreditCol, m.jnlDirectionCol, m.jnlVoucherTypeCol, m.jnlVoucherNumberCol, m.jnlMonthCol, m.jnlDayCol})
        if (c > 0) wanted.insert(c);
    if (m.jnlYearCol > 0 && m.jnlYearCol < 150) wanted.insert(m.jnlYearCol);
    // read in place: the sheet is only read, and a large journal is not copied
    const readers::SheetColumns cols(const_cast<sheet::Worksheet&>(*rq.journal), std::vector<int>(wanted.begin(), wanted.end()),
                                     readers::SheetColumns::Reading::InPlace);
    const Converter conv(cols, m);
    const bool sharedName = m.jnlAccountNameCol == m.jnlAccountCodeCol;
    auto passedOver = [&](int r) {
        for (int c : {m.jnlAccountCodeCol, m.jnlAccountNameCol, m.jnlSummaryCol})
            if (isTotalCaption(layout::cellText(conv.at(r, c)))) {
                ++out.totalRows;
                return;
            }
    };
    // rows without a code (blank rows, day and month totals) are passed over wherever they stand
    for (int r = std::max(1, m.stagedFirstDataRow); r <= cols.rows(); ++r) {
        const sheet::CellValue codeCell = conv.at(r, m.jnlAccountCodeCol);
        if (layout::isBlank(codeCell)) {
            passedOver(r);
            continue;
        }
        if (codeCell.isError()) {
            out.stop = badCell(r, m.jnlAccountCodeCol, layout::cellText(codeCell), QStringLiteral("是错误值"));
            break;
        }
        JournalLine line;
        line.row = r;
        QString code = layout::cellText(codeCell).trimmed();
        if (code.isEmpty()) continue;
        if (const qsizetype space = code.indexOf(QLatin1Char(' ')); space >= 0) {
            if (sharedName) line.name = code.split(QLatin1Char(' ')).value(1);
            code = code.left(space);
        }
        if (!isNumeric(withoutPoints(code))) {
            for (qsizetype k = 3; k < code.size(); ++k) {
                if (code[k].isDigit() && code[k].unicode() < 128) continue;
                if (sharedName) line.name = code.mid(k);
                code = code.left(k);
                break;
            }
        }
        code = withoutPoints(code);
        // a row whose code is no number is no voucher line (totals, notes)
        if (!accounting::allDigits(code)) {
            passedOver(r);
            continue;
        }
        const JournalLine* previous = out.lines.empty() ? nullptr : &out.lines.back();
        if (QString stop = conv.date(r, line, previous); !stop.isEmpty()) {
            out.stop = stop;
            break;
        }
        if (m.jnlVoucherNoCol > 0 || m.jnlVoucherTypeCol > 0 || m.jnlVoucherNumberCol > 0) {
            if (QString stop = conv.number(r, line, previous); !stop.isEmpty()) {
                out.stop = stop;
                break;
            }
        }
        if (m.jnlSummaryCol > 0) {
            const sheet::CellValue s = conv.at(r, m.jnlSummaryCol);
            line.summary = layout::isBlank(s) ? (previous ? previous->summary : QString()) : layout::cellText(s);
        }
        // leading zeros are not kept, as a number cell would not keep them
        while (code.size() > 1 && code.startsWith(QLatin1Char('0'))) code.remove(0, 1);
        line.code = code;
        if (!sharedName) {
            QString name = vb::Trim(layout::cellText(conv.at(r, m.jnlAccountNameCol)));
            if (name.startsWith(code)) {
                name = name.mid(code.size());
                if (name.startsWith(QLatin1Char('\\'))) name.remove(0, 1);
            }
            line.name = name;
        }
        if (QString stop = conv.amounts(r, line); !stop.isEmpty()) {
            out.stop = stop;
            break;
        }
        if (line.debit && line.credit) {
            // one row of both a debit and a credit: two lines of its voucher, the debit first
            JournalLine credit = line;
            line.credit.reset();
            credit.debit.reset();
            out.splitRows.push_back(r);
            out.lines.push_back(std::move(line));
            out.lines.push_back(std::move(credit));
            continue;
        }
        out.lines.push_back(std::move(line));
    }
    if (out.ok() && rq.widen)
        for (JournalLine& line : out.lines) line.code = widenedCode(line.code);
    // a code longer than the structure's longest would go on as an account no level holds
    const QMap<int, int> levels = accounting::codeStructureTables(rq.structure).levelNumber;
    if (out.ok() && !levels.isEmpty()) {
        const int longest = levels.lastKey();
        for (const JournalLine& line : out.lines) {
            if (line.code.size() <= longest) continue;
            out.stop = badCell(line.row, m.jnlAccountCodeCol, layout::cellText(conv.at(line.row, m.jnlAccountCodeCol)).trimmed(),
                               QStringLiteral("的科目代码 %1 有 %2 位，长于科目代码结构 %3 中最长的科目代码（%4 位）")
                                   .arg(line.code)
                                   .arg(line.code.size())
                                   .arg(structureText(rq.structure))
                                   .arg(longest));
            break;
        }
    }
    if (!out.ok()) out.lines.clear();
    return out;
}

void writeJournalLines(sheet::Worksheet& vouchers, const std::vector<JournalLine>& lines) {
    if (lines.empty()) return;
    const int n = int(lines.size());
    sheet::Block b(n, layout::vcCredit);
    for (int i = 0; i < n; ++i) {
        const JournalLine& l = lines[std::size_t(i)];
        const int r = i + 1;
        b(r, layout::vcDate) = sheet::CellValue::number(l.date);
        b.setDate(r, layout::vcDate, true);
        b(r, layout::vcNumber) = sheet::CellValue::text(l.number);
        if (!l.summary.isEmpty()) b(r, layout::vcSummary) = sheet::CellValue::text(l.summary);
        b(r, layout::vcCode) = readers::numberCode(l.code) ? sheet::CellValue::number(l.code.toDouble())
                                                           : sheet::CellValue::text(l.code);
        if (!l.name.isEmpty()) b(r, layout::vcName) = sheet::CellValue::text(l.name);
        if (l.debit) b(r, layout::vcDebit) = sheet::CellValue::number(*l.debit);
        if (l.credit) b(r, layout::vcCredit) = sheet::CellValue::number(*l.credit);
    }
    vouchers.RangeOf(vouchers.Cells(layout::kFirstDataRow, 1), vouchers.Cells(layout::kFirstDataRow + n - 1, layout::vcCredit)).setValues(b);
}

} // namespace import
