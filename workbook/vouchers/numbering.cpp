/*
 * Takes voucher number texts apart and picks the number a new voucher gets. Both forms of
 * nextNumber read texts through numberUnder, so vouchers under another word neither raise nor
 * block a number. Only configuredWord touches the workbook; the rest works on its arguments alone.
 */
#include "workbook/vouchers/numbering.h"

#include "platform/sheet/model.h"
#include "platform/vb/vb.h"
#include "sheetlayout/settingsrows.h"

#include <QRegularExpression>
#include <QSet>

#include <algorithm>
#include <cmath>

namespace vouchers::numbering {

QString configuredWord(sheet::Workbook& wb) {
    try {
        const QString w = layout::settings::settingText(wb, layout::settings::VoucherWord).trimmed();
        return w.isEmpty() ? kDefaultWord : w;
    } catch (const sheet::SheetError&) {
        return kDefaultWord;
    }
}

VoucherNo parse(const QString& voucherNo) {
    // The lazy first group leaves the whole run of trailing digits to the second; a greedy one
    // would split "记-05" into "记-0" and 5.
    static const QRegularExpression re(QStringLiteral("^(.*?)(\\d+)$"));
    const QString t = voucherNo.trimmed();
    const auto m = re.match(t);
    if (!m.hasMatch()) return {t, 0};
    bool ok = false;
    const int n = m.captured(2).toInt(&ok);
    // Digits too long for an int give number 0, with the word kept.
    return {m.captured(1), ok ? n : 0};
}

int numberUnder(const QString& voucherNo, const QString& word) {
    const QString t = voucherNo.trimmed();
    if (word.isEmpty() || !t.startsWith(word)) return 0;
    // A sign after the word is no number of it ("记" before "记-12" reads nothing): only a
    // leading digit counts.
    const QString rest = t.mid(word.size()).trimmed();
    if (rest.isEmpty() || !rest.at(0).isDigit()) return 0;
    const double v = std::round(vb::Val(rest));
    // The upper bound keeps the cast, and the + 1 in nextNumber, within int.
    return v > 0 && v < 1e9 ? int(v) : 0;
}

int nextNumber(const QString& word, const QStringList& monthNumbers) {
    return nextNumber(word, monthNumbers.isEmpty() ? QString() : monthNumbers.last(), monthNumbers);
}

int nextNumber(const QString& word, const QString& lastLine, const QStringList& monthNumbers) {
    const int candidate = numberUnder(lastLine, word) + 1;
    QSet<int> taken;
    int highest = 0;
    for (const QString& no : monthNumbers) {
        const int n = numberUnder(no, word);
        if (n <= 0) continue;
        taken.insert(n);
        highest = std::max(highest, n);
    }
    return taken.contains(candidate) ? highest + 1 : candidate;
}

} // namespace vouchers::numbering
