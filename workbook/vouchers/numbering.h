#pragma once
// Voucher words and numbers of 凭证表: the configured word, the word "转-" the period-end
// vouchers may use instead, a 凭证号 taken apart, and the number a new voucher of a month
// gets. Pure rules over texts, so every command that numbers vouchers numbers them alike.

#include <QString>
#include <QStringList>

namespace sheet {
class Workbook;
}

namespace vouchers::numbering {

// The default word when 账套基础信息表 row 18 is empty.
inline const QString kDefaultWord = QStringLiteral("记-");
// The word of the period-end vouchers' second choice.
inline const QString kTransferWord = QStringLiteral("转-");

// The configured voucher word: the text of 账套基础信息表 row 18 (C20), "记-" when it is
// empty or the sheet is missing.
QString configuredWord(sheet::Workbook& wb);
// The word a period-end voucher uses: "转-" when that choice is made, else the configured one.
inline QString chosenWord(bool transfer, const QString& configured) { return transfer ? kTransferWord : configured; }

// A 凭证号 taken apart at its trailing digits: "记-05" -> {"记-", 5}, "转12" -> {"转", 12}.
// Blanks around the text are dropped. Without trailing digits the whole text is the word and
// the number is 0.
struct VoucherNo {
    QString word;
    int number = 0;
};
VoucherNo parse(const QString& voucherNo);
// The 凭证号 of word and number: "记-" + 5 -> "记-5".
inline QString compose(const QString& word, int number) { return word + QString::number(number); }

// The number of a 凭证号 under `word`: the whole number at the start of what follows the word
// (blanks skipped, a fraction rounded); 0 when the text does not begin with the word or no
// whole number follows it. "记-12" under "记-" -> 12, under "转-" -> 0.
int numberUnder(const QString& voucherNo, const QString& word);

// The number of a new voucher of `word` placed after a month's last line. `monthNumbers` are
// the 凭证号 texts of the month's lines in sheet order, the month's last line last (empty for a
// month without lines). The last line's number + 1, unless the month already holds that number
// under the word (a month not in number order); then the month's highest number under the
// word + 1, so no number repeats.
int nextNumber(const QString& word, const QStringList& monthNumbers);
// The same when the line the voucher follows is not the month's last one in sheet order, or
// lies in an earlier month (`lastLine` empty: the candidate is 1).
int nextNumber(const QString& word, const QString& lastLine, const QStringList& monthNumbers);

} // namespace vouchers::numbering
