/*
 * Checks output files before and during a save, and turns user input and stored text into what
 * messages can show. The checks throw a SheetError with a text for the user, so a command can stop
 * before its work. The voucher choice throws nothing: it returns either a number or a message.
 */
#include "tools/cli/outputs.h"

#include "platform/sheet/filelock.h"
#include "platform/sheet/model.h"
#include "platform/sheet/package.h"
#include "workbook/vouchers/numbering.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

#if defined(Q_OS_UNIX)
#include <sys/stat.h>
#endif

namespace cli {

namespace {

// Returns a plain SheetError, so handlers for that type show the holder's message together with
// the advice.
sheet::SheetError notWritten(const sheet::FileInUseError& held) {
    return sheet::SheetError(held.message() + QStringLiteral("没有写出，请先在那里关闭它，或写到另一个输出文件。"));
}

} // namespace

void refuseUnwritable(const QString& out) {
    // Made absolute first, so that a bare file name gets the current folder as its parent to test.
    const QString full = QFileInfo(out).absoluteFilePath();
    // the save would find no folder only after the command's work
    if (const QString folder = QFileInfo(full).absolutePath(); !QFileInfo(folder).isDir())
        throw sheet::SheetError(QStringLiteral("“%1”无法写入：文件夹“%2”不存在，没有写入任何内容。请先建立这个文件夹，或写到另一个文件夹。")
                                    .arg(QDir::toNativeSeparators(out), QDir::toNativeSeparators(folder)));
    if (const std::optional<sheet::LockOwner> owner = sheet::lockHolder(full))
        throw notWritten(sheet::FileInUseError(QFileInfo(out).fileName(), *owner));
    sheet::refuseReadOnlyTarget(full);
}

// Still needed after refuseUnwritable, since another program can take the file while the command
// works.
void saveAs(sheet::Workbook& wb, const QString& out) {
    // the save itself refuses a held file; the tools say what they did not write
    try {
        wb.SaveAs(out);
    } catch (const sheet::FileInUseError& e) {
        throw notWritten(e);
    }
}

bool sameFile(const QString& a, const QString& b) {
    const QFileInfo x(a), y(b);
    // An output that does not exist yet cannot be the set, and canonicalFilePath() would be empty
    // for it.
    if (!x.exists() || !y.exists()) return false;
    if (x.canonicalFilePath() == y.canonicalFilePath()) return true;
#if defined(Q_OS_UNIX)
    // a hard link is the same file under another name
    struct stat sx {}, sy {};
    // An inode number is unique only within its device, so both must match.
    if (::stat(QFile::encodeName(a).constData(), &sx) == 0 && ::stat(QFile::encodeName(b).constData(), &sy) == 0)
        return sx.st_dev == sy.st_dev && sx.st_ino == sy.st_ino;
#endif
    return false;
}

QString outputIsTheSetText(const QString& out, const QString& file) {
    // Both names go into one arg() call, so a "%2" inside the first name is not taken for a
    // placeholder.
    return QStringLiteral("输出文件“%1”就是账套文件“%2”本身：这个命令写出另一个文件，写到账套上会替换账套的全部内容，所以没有做任何事。请另选一个输出文件。")
        .arg(QDir::toNativeSeparators(out), QDir::toNativeSeparators(file));
}

QString shownEscaped(const QString& text) {
    QString out;
    out.reserve(text.size());
    // Goes by whole code points, so a character stored as a surrogate pair is judged and escaped
    // as one.
    for (const uint u : text.toUcs4()) {
        const char32_t c = u;
        switch (QChar::category(c)) {
        case QChar::Other_Control:
        case QChar::Other_Format:
        case QChar::Separator_Line:
        case QChar::Separator_Paragraph:
            break;
        default:
            out += QString::fromUcs4(&c, 1);
            // Goes on to the next character; only the categories that break out of the switch
            // reach the escapes below.
            continue;
        }
        if (c == U'\n') out += QStringLiteral("\\n");
        else if (c == U'\t') out += QStringLiteral("\\t");
        else if (c == U'\r') out += QStringLiteral("\\r");
        else if (c > 0xFFFF) out += QStringLiteral("\\U") + QString::number(u, 16).toUpper().rightJustified(8, QLatin1Char('0'));
        else out += QStringLiteral("\\u") + QString::number(u, 16).toUpper().rightJustified(4, QLatin1Char('0'));
    }
    return out;
}

QString missingVoucherText(int year, int month, const QString& number) {
    return QStringLiteral("没有找到凭证：%1年%2月 %3。").arg(year).arg(month).arg(number);
}

VoucherChoice chooseVoucher(int year, int month, const QString& given, const QStringList& monthNumbers) {
    const QString wanted = given.trimmed();
    // An exact match wins before any reading as a bare number.
    if (monthNumbers.contains(wanted)) return {wanted, {}, QString()};
    static const QRegularExpression bare(QStringLiteral("^\\d+$"));
    QStringList held;
    if (bare.match(wanted).hasMatch()) {
        bool ok = false;
        const int number = wanted.toInt(&ok);
        for (const QString& no : monthNumbers) {
            const vouchers::numbering::VoucherNo parts = vouchers::numbering::parse(no);
            // With 记-30 and 收-30 in the month, "30" gathers both and chooses neither. Digits too
            // large for an int leave ok false, so nothing is held. A repeated entry counts once,
            // or it would look like two vouchers.
            if (ok && number > 0 && !parts.word.isEmpty() && parts.number == number && !held.contains(no)) held << no;
        }
    }
    if (held.size() == 1) return {held.first(), {}, QString()};
    if (held.isEmpty()) return {QString(), {}, missingVoucherText(year, month, wanted)};
    return {QString(), held, QStringLiteral("%1年%2月有 %3 张号码为 %4 的凭证：%5。请连同凭证字写出要哪一张，如 %6。")
                           .arg(year)
                           .arg(month)
                           .arg(held.size())
                           .arg(wanted, held.join(QStringLiteral("、")), held.first())};
}

} // namespace cli
