#pragma once
// 打印 of the voucher query page without widgets: the selected list rows widened to whole
// vouchers, the vouchers' lines read by their keys into a print request, the print workbook
// opened (or reused) and 凭证打印 built in it. dbtool print-vouchers runs the same reading and
// printing.

#include "database/vouchers/entry.h"
#include "database/vouchers/printdb.h"
#include "database/vouchers/query.h"
#include "platform/ui/core/talk.h"

#include <QString>
#include <QStringList>
#include <limits>
#include <vector>

namespace sheet {
class Application;
class Workbook;
}

namespace dbvouchers {

inline constexpr int kMaxPrintLines = 200;

inline const QString kPrintNothingSelected =
    QStringLiteral("提示：请在先在表格中选中要打印的凭证起止行，再使用此功能，可以选择多行多个凭证。");
inline const QString kPrintNoData = QStringLiteral("提示：选择范围内没有数据，请重新选择。");
inline const QString kPrintTooManyLines = QStringLiteral("提示：一次选择的打印凭证行不可以超过200行，请重新选择。");

// The list rows first .. last (1-based) that a selection from grid row `row` to `rowSel`
// prints, widened to whole vouchers, and their vouchers in list order; `refusal` holds the
// message when nothing prints. The two rows may come in either order; empty rows below the
// list are dropped.
struct PrintSelection {
    QString refusal;
    int first = 0, last = 0;
    std::vector<VoucherKey> keys;
};
PrintSelection printSelection(const VoucherList& list, int row, int rowSel);

// The lines of the vouchers `keys` of the account set read in canonical order into a print
// request with the settings the print reads (unit, signatures, paper style, the path). A
// voucher that no longer exists is left out. `lines` counts the lines read; `refusal` holds
// the message (and the request is empty) when none is left, more than `lineLimit` are (the
// list's 200; dbtool prints a whole month, the sheet making room for every block), a value
// cannot be read or a voucher's line numbers do not run 1 .. n. Throws db::Error.
struct PrintPreparation {
    DatabasePrintRequest request;
    int lines = 0;
    QString refusal;
};
inline constexpr int kNoPrintLineLimit = std::numeric_limits<int>::max();
PrintPreparation preparePrintByKeys(const QString& mdbPath, const std::vector<VoucherKey>& keys,
                                    int lineLimit = kMaxPrintLines);

// The vouchers of a month in list order.
std::vector<VoucherKey> monthVoucherKeys(const QString& mdbPath, int year, int month);

// The print of the vouchers: their lines read, the print workbook fetched and opened (or the
// open one reused), the hide-brand-mark setting copied, 凭证打印 built. Every stop shows its
// message and keeps an earlier 凭证打印. The print workbook is left marked saved whatever the
// print did: closing it asks nothing, and no print is ever written into the template. The
// caller shows the workbook opened and brings it to the front when the print was made.
// Throws db::Error.
struct PrintOutcome {
    sheet::Workbook* opened = nullptr;   // the print workbook; none when it could not be had
    bool made = false;                   // 凭证打印 was built in it
    sheet::Workbook* book() const { return made ? opened : nullptr; }
};
PrintOutcome printVouchers(sheet::Application& xl, const QString& mdbPath, const std::vector<VoucherKey>& keys,
                          const ui::Talk& talk, int lineLimit = kMaxPrintLines);

} // namespace dbvouchers
