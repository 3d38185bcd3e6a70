// 平衡检查: every voucher of 凭证表 balances. The amounts are read as their cells show them
// (the as-displayed read), so the workbook's PrecisionAsDisplayed is never switched on and no
// stored amount is rounded.

#include "workbook/check/voucher.h"

#include "platform/sheet/model.h"
#include "platform/ui/core/errortrap.h"
#include "workbook/check/voucherblock.h"
#include "sheetlayout/layout.h"
#include "sheetlayout/readers/cells.h"

#include <cmath>

namespace check {

namespace {

namespace L = layout;

constexpr double kTolerance = 0.001;

double amount(const sheet::CellValue& v) {
    double x = 0;
    return readers::cellNumber(v, &x) ? x : 0;   // text that is no number adds nothing
}

} // namespace

void balanceCheck(StepContext& ctx) {
    sheet::Worksheet* ws = ctx.workbook().findSheet(L::kVoucherSheet);
    if (!ws) ctx.fail(missingVoucherSheetText());
    ui::tryStep([&] { ws->Activate(); });
    const VoucherBlock block(*ws, L::vcCredit, VoucherBlock::Read::AsDisplayed, {L::vcDate, L::vcNumber, L::vcDebit, L::vcCredit});

    double debit = 0, credit = 0;
    int count = 0, reported = 0;
    bool rowThree = false;
    // upwards: a voucher's sums are complete at its first row
    for (int r = block.rows(); r >= L::kFirstDataRow; --r) {
        if (block.blank(r, L::vcDate) || block.at(r, L::vcDate).isError()) continue;
        debit += amount(block.at(r, L::vcDebit));
        credit += amount(block.at(r, L::vcCredit));
        // a line under an empty or unreadable date starts a voucher, so the topmost is tested too
        if (r > L::kFirstDataRow && block.sameVoucher(r, r - 1)) continue;
        if (std::fabs(debit - credit) > kTolerance) {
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
        debit = credit = 0;
    }
    if (count > 0) {
        ctx.mark(*ws, sheet::Area{reported, L::vcDebit, reported, L::vcDebit}, reported);
        QString text = QStringLiteral("     错误提示： 发现 凭证表 第 ") + QString::number(reported) +
                       QStringLiteral(" 行 所在的凭证组可能借贷不平，请检查确认。");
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
