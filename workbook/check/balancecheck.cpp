// 平衡检查: every voucher of 凭证表 balances. The amounts are read as their cells show them
// (the as-displayed read), so the workbook's PrecisionAsDisplayed is never switched on and no
// stored amount is rounded.

#include "workbook/check/voucher.h"

#include "platform/sheet/model.h"
#include "platform/ui/core/errortrap.h"
#include "workbook/check/rules.h"
#include "sheetlayout/layout.h"

namespace check {

namespace {
namespace L = layout;
} // namespace

void balanceCheck(StepContext& ctx) {
    sheet::Worksheet* ws = ctx.workbook().findSheet(L::kVoucherSheet);
    if (!ws) ctx.fail(missingVoucherSheetText());
    ui::tryStep([&] { ws->Activate(); });
    int count = 0, reported = 0;
    bool rowThree = false;
    for (const int r : unbalancedVoucherRows(*ws)) {
        ui::tryStep([&] { ws->Cells(r, L::vcDebit).Interior().setColor(kFindingColor); });
        if (r == L::kFirstDataRow) {
            rowThree = true;
            ui::tryStep([&] { ws->Cells(r, L::vcDebit).Select(); });
            ctx.inform(QStringLiteral("错误提示： 发现 凭证表 第三行 所在的凭证组可能借贷不平，请检查确认。"));
        } else {
            ++count;
            reported = r;
        }
    }
    if (count > 0) {
        ctx.mark(*ws, sheet::Area{reported, L::vcDebit, reported, L::vcDebit}, reported);
        QString text = QStringLiteral("     错误提示： 发现 ") + unbalancedText(reported) + QStringLiteral("，请检查确认。");
        if (count >= 2)
            text += QStringLiteral("    ") + vb::vbCrLf() + QStringLiteral(" ") + vb::vbCrLf() + QStringLiteral("     另外还有其他 ") +
                    QString::number(count - 1) +
                    QStringLiteral(" 处有借贷不平问题，请先检查处理以上位置后再重新运行本过程。") + vb::vbCrLf() + vb::vbCrLf() +
                    QStringLiteral("  ");
        ctx.inform(text);
    }
    // "完成检查，未发现问题。" only when it is true
    if (rowThree || count > 0) ctx.end(false);
}

} // namespace check
