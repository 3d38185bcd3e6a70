/*
 * Supplies the repair panel's texts and answers its two buttons. The download button only shows a
 * message, while the folder button opens a subfolder of the program folder or says why it could
 * not.
 */
#include "app/core/repairtools.h"

#include "platform/sys/paths.h"
#include "platform/sys/shell.h"

#include <QDir>

namespace app {

namespace {
void tell(const ui::Talk& talk, const QString& text) { talk.tell(text, ui::vbOKOnly | ui::vbSystemModal); }
}

QString repairFolder() { return QDir(sys::programFolder()).filePath(QStringLiteral("控件注册02")); }

QStringList repairPanelLines() {
    return {QStringLiteral("    部分电脑在使用本软件对excel文件进行升级过程中，如"), QStringLiteral("果遇到以下错误提示，可以使用本软件提供的下载工具双击运"),
            QStringLiteral("进行修复。"), QStringLiteral("   “Office检测到本文件存在一个问题，要帮助保护您的计"),
            QStringLiteral("算机，不能打开此文件。”")};
}

void fetchRepairTools(const ui::Talk& talk) {
    tell(talk, QStringLiteral("提示：本软件使用自带的表格程序打开Excel数据文件，不会出现此错误，无需下载修复工具。"));
}

void openRepairFolder(const ui::Talk& talk) {
    const QString folder = repairFolder();
    // Tested first so that an absent folder and a computer without a file manager give different
    // messages.
    if (!QDir(folder).exists()) tell(talk, QStringLiteral("文件夹不存在"));
    else if (!sys::openInDefaultProgram(folder))
        tell(talk, QStringLiteral("提示：无法打开文件夹“%1”，电脑上没有可以打开它的文件管理器。").arg(QDir::toNativeSeparators(folder)));
}

} // namespace app
