#include "tools/cli/outputs.h"

#include "platform/sheet/filelock.h"
#include "platform/sheet/model.h"

#include <QFileInfo>

namespace cli {

void refuseHeldFile(const QString& out) {
    const std::optional<sheet::LockOwner> owner = sheet::lockHolder(out);
    if (!owner) return;
    throw sheet::SheetError(sheet::FileInUseError(QFileInfo(out).fileName(), *owner).message() +
                            QStringLiteral("没有写出，请先在那里关闭它，或写到另一个输出文件。"));
}

void saveAs(sheet::Workbook& wb, const QString& out) {
    refuseHeldFile(out);
    wb.SaveAs(out);
}

QString missingVoucherText(int year, int month, const QString& number) {
    return QStringLiteral("没有找到凭证：%1年%2月 %3。").arg(year).arg(month).arg(number);
}

} // namespace cli
