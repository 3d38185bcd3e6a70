#include "tools/cli/outputs.h"

#include "platform/sheet/filelock.h"
#include "platform/sheet/model.h"

#include <QFileInfo>

namespace cli {

namespace {

sheet::SheetError notWritten(const sheet::FileInUseError& held) {
    return sheet::SheetError(held.message() + QStringLiteral("没有写出，请先在那里关闭它，或写到另一个输出文件。"));
}

} // namespace

void refuseHeldFile(const QString& out) {
    if (const std::optional<sheet::LockOwner> owner = sheet::lockHolder(out))
        throw notWritten(sheet::FileInUseError(QFileInfo(out).fileName(), *owner));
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

} // namespace cli
