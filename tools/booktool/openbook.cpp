#include "tools/booktool/openbook.h"

#include "app/core/attach.h"
#include "app/core/codestructure.h"
#include "platform/sheet/model.h"
#include "platform/sheet/sheeterror.h"

#include <QFileInfo>

namespace booktool {

sheet::Workbook* openAccountSet(const QString& file) {
    if (!QFileInfo::exists(file)) throw sheet::SheetError(QStringLiteral("找不到账套文件“%1”。").arg(file));
    sheet::Workbook* wb = app::spreadsheetApplication().Open(file);
    app::attachWorkbook(wb);
    app::AttachSpreadsheet();
    app::LoadCodeStructure(*wb);
    return wb;
}

} // namespace booktool
