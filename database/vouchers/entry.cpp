/*
 * Holds the basic readings of a typed voucher: column names, voucher numbers, cleaned cell texts,
 * cell numbers and the count of rows that form the voucher. cellNumber builds on cleanCellText, so
 * both ignore the same characters.
 */
#include "database/vouchers/entry.h"

#include <cmath>

namespace dbvouchers {

// The names stand in the order of EntryColumn, with the row number at 0; a new column needs its
// place in both.
QString columnName(int column) {
    static const char* const names[] = {"序号",     "摘要",     "科目代码", "科目名称", "辅助核算代码",
                                        "外币借方", "外币贷方", "汇率",     "数量借方", "数量贷方",
                                        "单价",     "借方金额", "贷方金额"};
    return column >= 0 && column < ecColumnCount ? QString::fromUtf8(names[column]) : QString();
}

bool DraftRow::anyIn(int first, int last) const {
    for (int c = first; c <= last; ++c)
        if (!cell(c).isEmpty()) return true;
    return false;
}

QString voucherWordField(const QString& word) { return word + QLatin1Char('-'); }

QString voucherNoText(qint64 number, const QString& word) { return voucherWordField(word) + QString::number(number); }

QString cleanCellText(const QString& text) {
    QString t = text;
    t.remove(QLatin1Char('\r'));
    t.remove(QLatin1Char('\n'));
    t.remove(QLatin1Char(','));
    return t;
}

std::optional<double> cellNumber(const QString& text) {
    const QString t = cleanCellText(text).trimmed();
    int i = 0;
    const int n = int(t.size());
    if (i < n && (t[i] == QLatin1Char('-') || t[i] == QLatin1Char('+'))) ++i;
    int digits = 0;
    bool point = false;
    for (; i < n; ++i) {
        const QChar c = t[i];
        if (c >= QLatin1Char('0') && c <= QLatin1Char('9')) {
            ++digits;
        } else if (c == QLatin1Char('.') && !point) {
            point = true;
        } else {
            return std::nullopt;
        }
    }
    // Catches a lone sign or point, and the empty text.
    if (digits == 0) return std::nullopt;
    bool ok = false;
    const double v = t.toDouble(&ok);
    if (!ok || !std::isfinite(v)) return std::nullopt;
    return v == 0 ? 0.0 : v;   // no "-0"
}

// Counting ends at the first incomplete row: with rows 1, 2 and 4 filled and row 3 blank the
// result is 2.
int validLineCount(const std::vector<DraftRow>& rows) {
    int n = 0;
    for (const DraftRow& r : rows) {
        if (r.cell(ecSummary).isEmpty() || r.cell(ecCode).isEmpty() ||
            (r.cell(ecDebit).isEmpty() && r.cell(ecCredit).isEmpty()))
            break;
        ++n;
    }
    return n;
}

} // namespace dbvouchers
