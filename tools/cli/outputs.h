#pragma once
// What booktool and dbtool share about the files they write and the records they name.
#include <QString>
#include <QStringList>

namespace sheet {
class Workbook;
}

namespace cli {

// Throws a SheetError, before a command works, when its save as `out` would be refused: a living
// program has that workbook open for editing (its lock beside the file; the message names who),
// the permissions of the file or of its folder keep it read-only, or its folder is not there.
// The tools never write over a workbook a user works in, and never say they completed work they
// then cannot keep.
void refuseUnwritable(const QString& out);

// Whether `a` and `b` name one existing file, by whatever path (a link, a relative path, "./").
bool sameFile(const QString& a, const QString& b);
// The refusal of an OUT that names the account set `file` itself, where the command writes
// another file (papers, a ledger, a print, an export): the set would be lost under it.
QString outputIsTheSetText(const QString& out, const QString& file);
// `wb` saved as `out`; a held `out` is refused as refuseUnwritable does.
void saveAs(sheet::Workbook& wb, const QString& out);

// `text` as a message quotes it: control characters, line and paragraph separators and the
// invisible format characters (the direction overrides among them) shown escaped ("\n",
// "\t", "\u202E"), so that what the message shows is what is stored.
QString shownEscaped(const QString& text);

// The message of a voucher that the book does not hold.
QString missingVoucherText(int year, int month, const QString& number);

// The voucher a NUMBER argument names among `monthNumbers`, the 凭证号 of the month's vouchers
// as the book holds them: the 凭证号 itself ("记-30"), or a bare number (30) that the month
// holds under one voucher word only. Otherwise no voucher, and the message says why: none
// held, or which words hold that number.
struct VoucherChoice {
    QString number;        // the 凭证号 as held; empty when none is chosen
    QStringList several;   // the 凭证号 that hold a bare number under different words
    QString message;
};
VoucherChoice chooseVoucher(int year, int month, const QString& given, const QStringList& monthNumbers);
// How a NUMBER argument is written, for the tools' usage lines (a literal, so that the
// command tables can join it to theirs).
#define ZT_VOUCHER_NUMBER_FORM "凭证号写作 记-30，当月只有一种凭证字时也可只写 30"

} // namespace cli
