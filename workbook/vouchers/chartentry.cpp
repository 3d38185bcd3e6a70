#include "workbook/vouchers/chartentry.h"

#include "platform/sheet/model.h"
#include "sheetlayout/cells.h"
#include "sheetlayout/layout.h"
#include "sheetlayout/macros.h"
#include "sheetlayout/readers/cells.h"

#include <algorithm>
#include <vector>

namespace vouchers {

using sheet::Area;
using sheet::CellValue;
using sheet::Worksheet;

namespace {

namespace L = layout;

constexpr int kOpeningColumns[] = {L::ccOpenDebit, L::ccOpenCredit, L::ccOpenForeignDebit,
                                   L::ccOpenForeignCredit, L::ccOpenQuantityDebit, L::ccOpenQuantityCredit};

// The marks by which an account keeps items, a currency and quantities: a sub-account taking
// the parent's openings keeps them as the parent did.
constexpr int kMarkColumns[] = {L::ccAuxFlag, L::ccAuxClass, L::ccAuxClass2, L::ccCurrency, L::ccRate, L::ccQuantityFlag, L::ccUnit};

QString codeAt(Worksheet& ws, int r) { return readers::codeText(ws.Cells(r, L::ccCode).Value2()).trimmed(); }

// An amount that counts: a number other than 0, or a text that is not empty and not 0.
bool holdsAmount(const CellValue& v) {
    double n = 0;
    if (readers::cellNumber(v, &n)) return n != 0;
    return !v.isEmpty() && !v.asText().trimmed().isEmpty();
}

bool holdsOpening(Worksheet& ws, int r) {
    for (int c : kOpeningColumns)
        if (holdsAmount(ws.Cells(r, c).Value2())) return true;
    return false;
}

// The rows of 项目核算科目期初余额表 that hold `code`'s item openings.
std::vector<int> itemOpeningRows(Worksheet* openings, const QString& code) {
    std::vector<int> rows;
    if (!openings) return rows;
    const int last = openings->cells.maxRow();
    for (int r = L::kFirstDataRow; r <= last; ++r)
        if (readers::codeText(openings->Cells(r, L::ioCode).Value2()).trimmed() == code) rows.push_back(r);
    return rows;
}

} // namespace

QStringList chartSheetChanged(Worksheet& ws, const Area& area) {
    QStringList said;
    // one row's code, as a user types or pastes it; whole rows inserted or deleted hold
    // nothing typed yet, and commands that write the chart in blocks bring their own openings
    if (area.c1 > L::ccCode || area.c2 < L::ccCode || area.r1 != area.r2) return said;
    if (area.c1 <= 1 && area.c2 >= sheet::kMaxCols) return said;
    const int last = ws.cells.maxRow();
    if (last < L::kFirstDataRow) return said;
    std::vector<QString> codes;
    codes.reserve(std::size_t(last - L::kFirstDataRow + 1));
    for (int r = L::kFirstDataRow; r <= last; ++r) codes.push_back(codeAt(ws, r));
    const auto codeOf = [&](int r) -> const QString& { return codes[std::size_t(r - L::kFirstDataRow)]; };
    sheet::Application& application = *ws.application();
    const bool events = application.EnableEvents;
    application.EnableEvents = false;
    for (int r = std::max(area.r1, L::kFirstDataRow); r <= std::min(area.r2, last); ++r) {
        const QString& code = codeOf(r);
        if (code.isEmpty() || holdsOpening(ws, r)) continue;
        // the parent: the longest other code the new one begins with
        int parent = 0;
        for (int p = L::kFirstDataRow; p <= last; ++p) {
            const QString& c = codeOf(p);
            if (p != r && !c.isEmpty() && c.size() < code.size() && code.startsWith(c) && (!parent || c.size() > codeOf(parent).size()))
                parent = p;
        }
        if (!parent) continue;
        Worksheet* openings = ws.Parent() ? ws.Parent()->findSheet(L::kItemOpeningSheet) : nullptr;
        const std::vector<int> itemRows = itemOpeningRows(openings, codeOf(parent));
        if (!holdsOpening(ws, parent) && itemRows.empty()) continue;
        // only the first sub-account takes over: the parent was a leaf until this row
        const QString& p = codeOf(parent);
        bool otherChild = false;
        for (int q = L::kFirstDataRow; q <= last && !otherChild; ++q)
            otherChild = q != r && q != parent && codeOf(q).size() > p.size() && codeOf(q).startsWith(p);
        if (otherChild) continue;
        try {
            for (int c : kOpeningColumns) {
                const sheet::Range from = ws.Cells(parent, c);
                if (!from.Value2().isEmpty()) ws.Cells(r, c).setValue(from.Value2());
            }
            // the item rows under the parent would be no leaf's: they follow the openings
            for (int row : itemRows) openings->Cells(row, L::ioCode).setValue(ws.Cells(r, L::ccCode).Value2());
            said << QStringLiteral("上级科目 %1 的期初余额已转入新科目 %2。").arg(p, code);
            // what the row already says is the user's
            bool marked = false;
            for (int c : kMarkColumns) {
                const CellValue from = ws.Cells(parent, c).Value2();
                if (layout::isBlank(from) || !layout::isBlank(ws.Cells(r, c).Value2())) continue;
                ws.Cells(r, c).setValue(from);
                marked = true;
            }
            if (marked) said << QStringLiteral("新科目 %1 随上级科目 %2 取得其辅助核算、外币和数量核算的设置。").arg(code, p);
        } catch (const sheet::SheetError&) {
            // a protected row keeps what it holds
        }
    }
    application.EnableEvents = events;
    return said;
}

void registerChartProcedure(sheet::Application& app, ::ui::Talk talk) {
    layout::registerChangeProcedure(app, layout::WorkbookKind::AccountSet, L::kChartSheet, [talk](Worksheet& ws, const Area& area) {
        const QStringList said = chartSheetChanged(ws, area);
        if (!said.isEmpty()) talk.tell(said.join(QStringLiteral("\r\n")), ::ui::vbInformation);
    });
}

} // namespace vouchers
