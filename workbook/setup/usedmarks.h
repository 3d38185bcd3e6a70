#pragma once
// The used marks of 科目设置表 column AA (标记是否为已使用科目): "已使用" for an account that
// a voucher line names, that has an opening balance, or that is an ancestor of such an
// account (by the account-code structure, at any depth); empty for every other account.

#include "platform/sheet/model.h"
#include "workbook/setup/cellwrites.h"

#include <QMap>
#include <QSet>
#include <QString>

namespace readers {
class SheetColumns;
}

namespace setup {

inline const QString kUsedMark = QStringLiteral("已使用");

// The keys (readers::codeKey) of the codes in a voucher code column, rows first..last.
QSet<QString> usedCodes(const readers::SheetColumns& vouchers, int first, int last);

// Column AA of 科目设置表 (read with A, P, Q and AA) from row 3 down, as the marks leave it.
// levelNumbers: the cumulative code lengths of the code structure (g_dicLevelNumber).
// Rows with an empty code or a code worth 0 keep their AA.
ColumnEdit decideUsedMarks(const readers::SheetColumns& chart, const QSet<QString>& used, const QMap<int, int>& levelNumbers);

// Command16_Click of the options window: hides it, tells what it does, attaches, loads the
// code structure, writes the changed AA cells and the header AA2, says "更新完成!" and shows
// the floating button. True when the marks were written. `as` is the options window's
// program state, whose voucher span it reads.
bool markUsedAccounts(app::AppState& as);

extern const QString kUsedMarksNotice;
extern const QString kUsedMarksHeader;

} // namespace setup
