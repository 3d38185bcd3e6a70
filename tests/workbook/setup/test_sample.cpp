// The chart tools on the sample account set.
#include "app/core/appstate.h"
#include "app/core/attach.h"
#include "platform/sheet/model.h"
#include "platform/ui/core/dialogs.h"
#include "sheetlayout/cells.h"
#include "sheetlayout/layout.h"
#include "sheetlayout/readers/cells.h"
#include "sheetlayout/readers/sheets.h"
#include "workbook/setup/ui/commands.h"
#include "workbook/setup/usedmarks.h"

#include <QDir>
#include <QSet>
#include <gtest/gtest.h>

namespace {

// Every account with voucher lines or an opening is marked, and so is each account whose code
// begins its code; every other account is not.
TEST(SetupSample, UsedMarksCoverLinesOpeningsAndAncestors) {
    const QString path = QDir(qEnvironmentVariable("ZT_BIN_DIR")).filePath(QStringLiteral("templates/示例账套.xlsx"));
    ASSERT_TRUE(QFileInfo::exists(path)) << path.toStdString();
    app::resetState();
    sheet::Workbook* wb = app::spreadsheetApplication().Open(path);
    app::attachWorkbook(wb);
    ui::ScriptedAnswerer answers;
    ASSERT_TRUE(setup::markUsedAccounts(app::state()));

    const readers::SheetColumns lines(*wb->Sheets(layout::kVoucherSheet), {layout::vcCode});
    QSet<QString> used;
    // Blank codes are skipped here and the loop runs on, while the chart loop below ends at its
    // first blank code. Codes are compared as trimmed text, so a number and the same code kept as
    // text count as one.
    for (int r = layout::kFirstDataRow; r <= lines.rows(); ++r)
        if (!layout::isBlank(lines.at(r, layout::vcCode))) used.insert(readers::codeText(lines.at(r, layout::vcCode)).trimmed());
    // The chart is read only after the marking, since the used-note column has to show its result.
    const readers::SheetColumns chart(*wb->Sheets(layout::kChartSheet),
                                      {layout::ccCode, layout::ccOpenDebit, layout::ccOpenCredit, layout::ccUsedNote});
    QStringList codes;
    for (int r = layout::kFirstDataRow; r <= chart.rows() && !layout::isBlank(chart.at(r, layout::ccCode)); ++r) {
        const QString code = readers::codeText(chart.at(r, layout::ccCode)).trimmed();
        codes << code;
        // An entry on either side is enough for an opening.
        if (!layout::isBlank(chart.at(r, layout::ccOpenDebit)) || !layout::isBlank(chart.at(r, layout::ccOpenCredit))) used.insert(code);
    }
    // Guards against an empty or cut-off chart, on which the comparison below would pass without
    // testing anything.
    ASSERT_GT(codes.size(), 100);
    int marked = 0;
    for (int i = 0; i < codes.size(); ++i) {
        bool expected = false;
        // A code is a prefix of itself and of its descendants: with 100201 used, 1002 and 100201
        // are expected to be marked, but 100202 is not.
        for (const QString& u : used) expected = expected || u.startsWith(codes[i]);
        // Adding i to the first data row finds the right row because the chart loop collected
        // codes without gaps.
        const bool isMarked = chart.at(layout::kFirstDataRow + i, layout::ccUsedNote) == sheet::CellValue::text(setup::kUsedMark);
        EXPECT_EQ(isMarked, expected) << codes[i].toStdString();
        marked += isMarked;
    }
    // Shows that marks were really written, not merely that none were expected.
    EXPECT_GT(marked, 20);
    wb->Close(false);
    app::resetState();
}

} // namespace
