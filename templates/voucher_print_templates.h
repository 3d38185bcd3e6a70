#pragma once
// The print-format voucher templates: 凭证打印模板 and 凭证打印模板02-06 (blocks of a printed
// bookkeeping voucher, 记账凭证, stacked down to row 4320 for the print commands to fill), the
// voucher cover templates 凭证封面模板01/02/03/06, and the print workbook pingzhengdayin.xlsm
// in which the database format prints its vouchers.

#include "sheetlayout/voucherprint.h"

#include <QString>
#include <QStringList>
#include <array>

namespace sheet { class Worksheet; }

namespace tpl {

using layout::kPrintWorkbook;
inline const QString kPrintWorkbookNotes = QStringLiteral("说明");

// The paper of a print template: its blocks fall on page boundaries at perPage blocks a page.
struct PrintPaper {
    QString name;
    int paperSize;       // xlPaperA4, xlPaperA5, xlPaperB5
    int orientation;     // xlPortrait, xlLandscape
    int perPage;
};
const std::array<PrintPaper, 6>& printPapers();

// One template sheet of the six (the name chooses the geometry); throws for another name.
void pingzhengdayinmuban(sheet::Worksheet& ws, const QString& name);
// One cover template of the four.
void pingzhengfengmianmuban(sheet::Worksheet& ws, const QString& name);

// The print workbook: 说明 (visible, first), the six print templates and 账套基础信息表 with
// an empty C17, written into `folder`; returns its path.
QString writePrintWorkbook(const QString& folder);

} // namespace tpl
