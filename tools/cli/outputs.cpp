#include "tools/cli/outputs.h"

#include "platform/sheet/filelock.h"
#include "platform/sheet/model.h"
#include "platform/sheet/package.h"
#include "workbook/vouchers/numbering.h"

#include <QFileInfo>
#include <QRegularExpression>

namespace cli {

namespace {

sheet::SheetError notWritten(const sheet::FileInUseError& held) {
    return sheet::SheetError(held.message() + QStringLiteral("没有写出，请先在那里关闭它，或写到另一个输出文件。"));
}

} // namespace

void refuseUnwritable(const QString& out) {
    const QString full = QFileInfo(out).absoluteFilePath();
    if (const std::optional<sheet::LockOwner> owner = sheet::lockHolder(full))
        throw notWritten(sheet::FileInUseError(QFileInfo(out).fileName(), *owner));
    sheet::refuseReadOnlyTarget(full);
}

void saveAs(sheet::Workbook& wb, const QString& out) {
    // the save itself refuses a held file; the tools say what they did not write
    try {
        wb.SaveAs(out);
    } catch (const sheet::FileInUseError& e) {
        throw notWritten(e);
    }
}

QString missingVoucherText(int year, int month, const QString& number) {
    return QStringLiteral("没有找到凭证：%1年%2月 %3。").arg(year).arg(month).arg(number);
}

VoucherChoice chooseVoucher(int year, int month, const QString& given, const QStringList& monthNumbers) {
    const QString wanted = given.trimmed();
    if (monthNumbers.contains(wanted)) return {wanted, {}, QString()};
    static const QRegularExpression bare(QStringLiteral("^\\d+$"));
    QStringList held;
    if (bare.match(wanted).hasMatch()) {
        bool ok = false;
        const int number = wanted.toInt(&ok);
        for (const QString& no : monthNumbers) {
            const vouchers::numbering::VoucherNo parts = vouchers::numbering::parse(no);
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
