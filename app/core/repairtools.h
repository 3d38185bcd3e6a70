#pragma once
// The Office file-repair panel that the upgrade window and the database-to-workbook window
// both carry: its texts, its folder and its two buttons. The program opens workbooks with its
// own spreadsheet, which never refuses a file the way Office does, so nothing is fetched.

#include "platform/ui/core/talk.h"

#include <QString>
#include <QStringList>

namespace app {

// The program folder's 控件注册02.
QString repairFolder();
// Label8-Label12 of the panel, top to bottom.
QStringList repairPanelLines();
// 下载修复工具: says through `talk` that no repair is needed.
void fetchRepairTools(const ui::Talk& talk);
// 打开修复工具所在文件夹: the folder in the default program, or "文件夹不存在" told through `talk`.
void openRepairFolder(const ui::Talk& talk);

} // namespace app
