#pragma once
// Which lines of the line table reach the ledger sheet and how: the whole voucher span or
// the chosen years (with the balance carried into an opening row), eight columns on 明细账
// or fourteen on 数量金额明细账, the detail ledger or the general ledger; and the heading.

#include "workbook/ledgers/lines.h"
#include "workbook/ledgers/sheetlayout.h"

#include "platform/sheet/model.h"

namespace ledgers {

inline const QString kDetailSheet = QStringLiteral("明细账");
inline const QString kQuantitySheet = QStringLiteral("数量金额明细账");
inline const QString kDetailTemplate = QStringLiteral("明细账模板");
inline const QString kQuantityTemplate = QStringLiteral("数量金额明细账模板");

struct OutputRequest {
    int format = ThreeColumn;       // the format the sheet is written in (1, 2 or 3)
    bool generalLedger = false;     // 总分类账; formats 2 and 3 are always detail ledgers
    int startYear = 0, endYear = 0;
    int endMonth = 0;               // 1-11: endYear only up to this month; else the whole of it
    int firstVoucherYear = 0, lastVoucherYear = 0, lastVoucherMonth = 0;
    QString unitName;
    int auxCategory = 0;            // not 0: the detail ledger on 明细账 names the item
    QString itemName;
    // The multi-column ledger (format 4 on 明细账): its child columns and fill mode.
    const MultiColumns* multi = nullptr;
    // The lines are the chosen years' already (buildLines cut them): not cut again.
    bool linesChosen = false;
};

// The finished sheet in memory.
struct LedgerSheet {
    QString sheetName, templateName;
    int columns = 8;                // 8 on 明细账, 14 on 数量金额明细账
    sheet::Block block;             // the rows from A6
    QString title, unit, account, periodCell, period, measure /* K3 */, year /* A4 */;
    bool foreignCaptions = false;   // format 3 captions of row 5
    // The multi-column ledger: -1 in the other formats, else the number of child columns
    // (I onwards), their names for row 5 (none on the general ledger) and the caption of I4
    // (empty: the template's).
    int childColumns = -1;
    QStringList childNames;
    QString childCaption;
    bool generalLedger = false;
    bool chosenYears = false;
    int entries = 0;                // the rows of the line table the sheet shows
    int lastRow() const { return block.rows() + kFirstEntryRow - 1; }
};

// Whether the request ends its last year before December (endMonth 1-11).
bool cutsMonths(const OutputRequest& r);
// Whether the years chosen are the whole voucher span, to the end of its last year.
bool wholeSpan(const OutputRequest& r);
// "期间： 2024年1月 至 2025年3月".
QString periodText(const OutputRequest& r);
// The month the whole span runs to in `lastYear`: that of 凭证表's latest line when it falls in
// that year (a voucher typed after later ones does not end it), else `lastMonth`.
int lastMonthOf(const readers::LineSpan& lines, int lastYear, int lastMonth);
// The exchange rate of an amount and a foreign amount: empty without a foreign amount.
sheet::CellValue exchangeRate(const sheet::CellValue& amount, const sheet::CellValue& foreign);

// The rows of the chosen years: every entry of those years up to month `endMonth` of the end
// year, after an opening row that carries a balance not 0 from before the start year.
std::vector<LedgerLine> chosenYears(const std::vector<LedgerLine>& lines, int startYear, int endYear, int endMonth = 12);

LedgerSheet layoutLedger(const std::vector<LedgerLine>& lines, const LedgerAccount& account, const OutputRequest& r);

} // namespace ledgers
