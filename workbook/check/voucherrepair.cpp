// 格式修复2: the format repair of 凭证表. Range-wide operations throughout (replace, formats of
// whole columns and blocks, one fill-down); cells are read one by one only for the header test.

#include "workbook/check/voucher.h"

#include "platform/sheet/formula/formula.h"
#include "platform/sheet/lookedits.h"
#include "platform/sheet/model.h"
#include "platform/ui/core/errortrap.h"
#include "workbook/check/voucherblock.h"
#include "sheetlayout/cells.h"
#include "sheetlayout/layout.h"
#include "workbook/vouchers/bands.h"

#include <QElapsedTimer>
#include <cstdio>

namespace check {

namespace {

using sheet::Area;
using sheet::CellValue;
using sheet::Range;
using sheet::Worksheet;
namespace L = layout;

constexpr int U = L::vcFormatFlag;
constexpr std::int64_t kTitleFill = 15773696;    // red 0, green 176, blue 240
constexpr std::int64_t kHeaderFill = 5296274;    // red 146, green 208, blue 80
constexpr std::int64_t kBorderColor = -1003520;  // the title's blue with the top byte set
const QString kAmountFormat = QStringLiteral("#,##0.00_ ");
const QString kQuantityFormat = QStringLiteral("_ * #,##0.0000_ ;_ * -#,##0.0000_ ;_ * \"-\"??_ ;_ @_ ");
// Above this many rows the used range is trimmed in steps of a thousand rows first.
constexpr int kProbeFrom = 2000;
constexpr int kProbeStep = 1000;
constexpr int kProbeReach = 1200;

QString headerInRow3Text() {
    return QStringLiteral("错误提示：请检查是否在标题行之前插入了行，如有请恢复原状。") + blankLine() +
           QStringLiteral("凭证表中标题行的正确位置应该是第二行，请检查当前标题行是否因为插入行移到了第三行，请处理后重新执行数据检查功能。（标题行及之前位置禁止插入或删除行）");
}

// "Numeric" in this repair: a number or numeric text; empty counts, a date does not.
bool numeric(const Range& cell) { return isNumeric(cell.Value(), cell.IsDate()); }

Range rows(Worksheet& ws, int r1, int c1, int r2, int c2) { return Range(&ws, Area{r1, c1, r2, c2}); }

class VoucherRepair {
public:
    VoucherRepair(StepContext& ctx, Worksheet& ws) : ctx_(ctx), ws_(ws), app_(ctx.application()) {}

    void run() {
        stage(QStringLiteral("清除错误值"), [&] {
            ws_.Cells(1, 1).ReplaceEach({{QStringLiteral("#REF!"), QString()}, {QStringLiteral("#NUM!"), QString()}}, sheet::xlPart,
                                        sheet::xlByRows, false);
        });
        stage(QStringLiteral("恢复标题行"), [&] { defaultHeader(); });
        if (headerInRow3()) ctx_.stop(headerInRow3Text(), false);
        stage(QStringLiteral("删除多余行"), [&] {
            ws_.Activate();
            trim();
        });
        stage(QStringLiteral("调整表格区域"), [&] { resizeTable(); });
        stage(QStringLiteral("重设填充和边框"), [&] { fillsAndBorders(); });
        // typed dates become dates before the bands and column U read them
        stage(QStringLiteral("整理日期"), [&] {
            if (last_ < L::kFirstDataRow) return;
            const Range dates = rows(ws_, L::kFirstDataRow, L::vcDate, last_, L::vcDate);
            dates.ReplaceEach({{QStringLiteral("."), QStringLiteral("-")}, {QStringLiteral(" 星期*"), QString()}}, sheet::xlPart,
                              sheet::xlByRows, false);
        });
        stage(QStringLiteral("清除金额中的空格"), [&] {
            if (last_ < L::kFirstDataRow) return;
            rows(ws_, L::kFirstDataRow, L::vcDebit, last_, L::vcItem).Replace(QStringLiteral(" "), QString());
            rows(ws_, L::kFirstDataRow, L::vcCashFlow, last_, L::vcCashFlow).Replace(QStringLiteral(" "), QString());
        });
        stage(QStringLiteral("分色显示"), [&] { bands(); });
        stage(QStringLiteral("重建格式标识列"), [&] { bandColumn(); });
        stage(QStringLiteral("设置数字格式"), [&] {
            sheet::LookSeries together(ws_);
            ws_.ColumnsRange(L::vcDebit, L::vcForeignCredit).setNumberFormatLocal(kAmountFormat);
            ws_.Columns(L::vcUnitPrice).setNumberFormatLocal(kAmountFormat);
            const Range quantities = ws_.ColumnsRange(L::vcQuantityDebit, L::vcQuantityCredit);
            quantities.setStyle(QStringLiteral("Comma"));
            quantities.setNumberFormatLocal(kQuantityFormat);
            together.finish();
        });
    }

private:
    // Runs one stage; a failure ends the repair with a message that names the stage.
    template <class F> void stage(const QString& name, F&& f) {
        QString failure;
        try {
            QElapsedTimer clock;
            clock.start();
            f();
            if (timing_) std::fprintf(stderr, "    %s：%lld ms\n", qPrintable(name), clock.elapsed());
            return;
        } catch (const sheet::SheetError& e) {
            failure = e.message();
        } catch (const std::exception& e) {
            failure = QString::fromUtf8(e.what());
        }
        ctx_.fail(QStringLiteral("错误提示：  凭证表 格式修复 在“%1”这一步中途停止：%2").arg(name, failure) + vb::vbCrLf() + unsavedChangesText());
    }

    void defaultHeader() {
        auto is = [&](int c, const QString& name) { return ws_.Cells(L::kHeaderRow, c).Value() == CellValue::text(name); };
        if (!(is(1, QStringLiteral("列1")) && is(2, QStringLiteral("列2")) && is(3, QStringLiteral("列3")) &&
              is(4, QStringLiteral("列4")) && is(5, QStringLiteral("列5")) && is(U, QStringLiteral("列21"))))
            return;
        const Range a3 = ws_.Cells(3, L::vcDate);
        const QString year = layout::cellText(a3.Value(), a3.IsDate()).left(4);
        const bool line = !numeric(ws_.Cells(1, 1)) && isNumeric(CellValue::text(year), false) &&
                          !numeric(ws_.Cells(3, L::vcNumber)) && !numeric(ws_.Cells(3, L::vcSummary)) &&
                          numeric(ws_.Cells(3, L::vcCode));
        if (!line) return;
        const QStringList headers = L::voucherHeaders();
        for (int c = 1; c <= headers.size(); ++c) ws_.Cells(L::kHeaderRow, c).setValue(CellValue::text(headers[c - 1]));
    }

    bool headerInRow3() {
        return ws_.Cells(3, L::vcNumber).Text().contains(QStringLiteral("凭证号")) &&
               ws_.Cells(3, L::vcDebit).Text().contains(QStringLiteral("本币借方"));
    }

    // Rows below the last line go: a large used range first in steps of a thousand rows, then
    // everything from five rows below the last line. A row with text in A-D always stays.
    void trim() {
        int r = layout::lastFilledRow(ws_).value_or(1);
        const VoucherBlock lines(ws_, L::vcCode);
        const int n = lines.rows();
        last_ = lines.lastLineRow();
        if (r > kProbeFrom) {
            int p = kProbeFrom;
            while (p <= r + kProbeReach && p <= last_) p += kProbeStep;
            if (n > p) {
                // blank rows that only carry looks lose them in place: deleting them would move
                // nothing, but would make the sheet be read and written anew
                if (sheet::rowsHoldOnlyLooks(ws_, p, n, voucherTable())) ws_.RowsRange(p, n).ClearFormats();
                else ws_.RowsRange(p, n).Delete(sheet::xlShiftUp);
                r = p - 1;
            }
        }
        // the rows from five under the last line: only when something stands there (rows
        // below the last content are empty already, and a delete would move every formula)
        if (last_ + 6 <= r) ws_.RowsRange(last_ + 6, r + 10).Delete(sheet::xlShiftUp);
    }

    // The table holding B5, else the sheet's table with its header in row 2; -1 for none.
    int voucherTable() {
        const std::vector<sheet::TableInfo>& tables = ws_.ListObjects();
        for (std::size_t i = 0; i < tables.size(); ++i) {
            const Area& a = tables[i].ref;
            if (a.r1 <= 5 && a.r2 >= 5 && a.c1 <= L::vcNumber && a.c2 >= L::vcNumber) return int(i);
        }
        for (std::size_t i = 0; i < tables.size(); ++i)
            if (tables[i].ref.r1 == L::kHeaderRow) return int(i);
        return -1;
    }

    // The voucher table over the header row down to five rows under the last line.
    void resizeTable() {
        std::vector<sheet::TableInfo>& tables = ws_.ListObjects();
        const int chosen = voucherTable();
        if (chosen < 0) return;
        const Area want{L::kHeaderRow, L::vcDate, last_ + 5, U};
        const Area& now = tables[std::size_t(chosen)].ref;
        if (now.r1 != want.r1 || now.c1 != want.c1 || now.r2 != want.r2 || now.c2 != want.c2)
            ws_.resizeTable(chosen, Range(&ws_, want));
    }

    void fillsAndBorders() {
        // the whole sheet plain: no lines, the background's fill (a theme fill without tint),
        // set as column formats, never cell by cell; every edit below made in one pass
        sheet::LookSeries together(ws_);
        const Range all = ws_.ColumnsRange(1, std::max(U, ws_.UsedRange().ColumnsCount()));
        all.Borders().setLineStyle(sheet::xlLineStyleNone);
        for (int i : {sheet::xlDiagonalDown, sheet::xlDiagonalUp}) all.Borders(i).setLineStyle(sheet::xlLineStyleNone);
        all.Interior().setThemeColor(1);
        rows(ws_, L::kFirstDataRow, 1, last_ + 5, U).Interior().setColorIndex(sheet::xlColorIndexNone);
        rows(ws_, L::kTitleRow, 1, L::kTitleRow, U).Interior().setColor(kTitleFill);
        rows(ws_, L::kHeaderRow, 1, L::kHeaderRow, U).Interior().setColor(kHeaderFill);
        // every edge and inside line of the table, thin, in the title's blue
        rows(ws_, L::kHeaderRow, 1, last_ + 5, U).Borders().setLines(sheet::xlContinuous, sheet::xlThin, kBorderColor);
        together.finish();
    }

    // The workbook's band macro (skipped when the workbook has none), then the attachment
    // refreshed for the used rows, and the switches off again.
    void bands() {
        if (app_.hasProcedure(vouchers::kBandMacro)) ui::tryStep([&] { app_.Run(vouchers::kBandMacro); });
        if (ctx_.request().reattach) ui::tryStep([&] { ctx_.result().voucherUsedRows = ctx_.request().reattach(); });
        ctx_.switchesOff();
    }

    // U3 = 1, the band formula from U4 filled down over the used rows, nothing below them down
    // to 15 rows under the last line. Only cells that differ are written, in runs.
    void bandColumn() {
        const int end = std::max(4, ctx_.result().voucherUsedRows.value_or(ctx_.request().voucherUsedRows));
        const sheet::Range u3 = ws_.Cells(3, U);
        if (u3.HasFormula() || !(u3.Value() == CellValue::number(1))) u3.setValue(1.0);
        // A shared group of U whose master is the band formula of its row holds it in every row
        // of its area (its children are the master moved down), checked once at the far end and
        // known by the record its children share.
        std::uint32_t groupSlot = 0;   // the children's record judged last; forgotten after a write
        sheet::Area groupArea;
        bool groupRight = false;
        auto inRightGroup = [&](int r) {
            const std::uint32_t slot = ws_.cells.formulaOf(r, U);
            if (!slot) return false;
            if (slot != groupSlot) {
                namespace F = sheet::formula;
                sheet::Area g;
                const sheet::FormulaRec* m = ws_.sharedMasterOf(r, U, &g);
                groupSlot = slot;
                groupArea = g;
                groupRight = m && g.c1 == U && g.c2 == U && g.r1 >= 4 && '=' + m->text == layout::voucherBandFormula(g.r1) &&
                             '=' + F::translateFormula(m->text, F::Notation::A1, g.r1, U, g.r2 - g.r1, 0) ==
                                 layout::voucherBandFormula(g.r2);
            }
            return groupRight && r >= groupArea.r1 && r <= groupArea.r2;
        };
        auto fill = [&](int from, int to) {
            groupSlot = 0;
            ws_.Cells(from, U).setFormula(L::voucherBandFormula(from));
            // the formula only: each cell keeps its own band
            if (to > from) ws_.Cells(from, U).AutoFill(rows(ws_, from, U, to, U), sheet::xlFillValues);
        };
        int run = 0;
        QString expected;
        for (int r = 4; r <= end + 1; ++r) {
            const bool wrong = r <= end && !inRightGroup(r) &&
                               (layout::voucherBandFormula(r, expected), ws_.Cells(r, U).Formula() != expected);
            if (run && !wrong) {
                fill(run, r - 1);
                run = 0;
            } else if (wrong && !run) {
                run = r;
            }
        }
        const int clearTo = std::max(end, last_ + L::kVoucherRowsBelowLastLine);
        if (clearTo > end) {
            const Range below = rows(ws_, end + 1, U, clearTo, U);
            const sheet::Block b = below.Values();
            bool any = false;
            for (int i = 1; i <= b.rows() && !any; ++i) any = !b(i, 1).isEmpty() || below.Cells(i, 1).HasFormula();
            if (any) below.ClearContents();   // an empty cell cleared would still ask for a recalculation
        }
    }

    StepContext& ctx_;
    Worksheet& ws_;
    sheet::Application& app_;
    int last_ = L::kHeaderRow;   // the last voucher line
    const bool timing_ = qEnvironmentVariableIsSet("BOOKTOOL_TIMING");   // each stage's time on stderr
};

} // namespace

void voucherRepair(StepContext& ctx) {
    Worksheet* ws = ctx.workbook().findSheet(L::kVoucherSheet);
    if (!ws) ctx.fail(missingVoucherSheetText());
    // nothing changes unless the sheet can be written (the frame lifted a protection of ours)
    if (ws->ProtectContents()) ctx.fail(lockedSheetText(L::kVoucherSheet));
    // the fills, borders and number formats are set over again: a sheet that had them all
    // already is not changed by them, and its part is copied as stored on the save
    sheet::LookEdits looks(*ws);
    VoucherRepair(ctx, *ws).run();
}

} // namespace check
