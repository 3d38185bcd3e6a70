/*
 * Opens workbooks in the application's shared spreadsheet instance, either bare or followed by the
 * attach steps and the code structure load, and ends the process without teardown.
 */
#include "tools/booktool/openbook.h"

#include "app/core/attach.h"
#include "app/core/codestructure.h"
#include "platform/sheet/model.h"
#include "platform/sheet/sheeterror.h"

#include <QFileInfo>
#include <cstdio>
#include <cstdlib>

namespace booktool {

sheet::Workbook* openExisting(const QString& file) {
    if (!QFileInfo::exists(file)) throw sheet::SheetError(QStringLiteral("找不到账套文件“%1”。").arg(file));
    return app::spreadsheetApplication().Open(file);
}

sheet::Workbook* openAccountSet(const QString& file) {
    sheet::Workbook* wb = openExisting(file);
    app::attachWorkbook(wb);
    app::AttachSpreadsheet();
    app::LoadCodeStructure(*wb);
    return wb;
}

void savedAndDone() {
    // _Exit skips stdio flushing and destructors, so buffered output would be lost without these
    // two calls.
    std::fflush(stdout);
    std::fflush(stderr);
    std::_Exit(0);
}

} // namespace booktool
