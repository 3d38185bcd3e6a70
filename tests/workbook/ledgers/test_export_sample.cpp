// End to end on the sample account set: the bulk export holds one ledger per used account,
// 总目录 lists them with links that reach them, and LibreOffice opens the file.

#include "standin_page.h"
#include "fixture.h"

#include "app/core/appstate.h"
#include "app/core/attach.h"
#include "app/core/codestructure.h"
#include "app/core/ledgerpage.h"
#include "platform/sheet/model.h"
#include "platform/ui/core/dialogs.h"
#include "sheetlayout/layout.h"
#include "workbook/ledgers/ui/handlers.h"
#include "workbook/ledgers/accounts.h"
#include "workbook/ledgers/builder.h"
#include "workbook/ledgers/export.h"
#include "support/test_env.h"

#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

namespace ledgertest {
namespace {

using zt::test::cellText;

using Page = StandInPage;

TEST(LedgerExportSample, OneLedgerPerUsedAccountWithWorkingLinks) {
    zt::test::resetAll();
    const QString path = QDir(qEnvironmentVariable("ZT_BIN_DIR")).filePath(QStringLiteral("templates/示例账套.xlsx"));
    ASSERT_TRUE(QFileInfo::exists(path)) << path.toStdString();
    QTemporaryDir dir;
    ui::ScriptedAnswerer answers;
    ledgers::registerExportMacros(app::spreadsheetApplication());
    sheet::Workbook* wb = app::spreadsheetApplication().Open(path);
    app::attachWorkbook(wb);
    app::AttachSpreadsheet();
    app::LoadCodeStructure(*wb);
    Page page;
    ledgersui::openLedgerPage(app::state(), page);
    // What `booktool accounts FILE used` lists.
    const QStringList used = ledgers::accountLines(readers::SheetColumns(*wb->Sheets(layout::kChartSheet), ledgers::listChartColumns()),
                                                   readers::SheetColumns(*wb->Sheets(layout::kVoucherSheet), {layout::vcCode}),
                                                   app::state().link.g_lastVoucherRow, true);
    // An empty list would let the loop below pass without checking anything.
    ASSERT_GT(used.size(), 20);
    const QString file = ledgersui::exportLedgers(app::state(), page, dir.path());
    ASSERT_FALSE(file.isEmpty()) << answers.lastMessage().toStdString();
    // Found by file name among the application's open workbooks, so these checks read the model in
    // memory, not the saved file.
    sheet::Workbook* out = app::spreadsheetApplication().Workbooks(QFileInfo(file).fileName());
    ASSERT_TRUE(out);
    ASSERT_EQ(out->SheetCount(), used.size() + 1);
    EXPECT_EQ(out->ActiveSheet()->Name(), QStringLiteral("总目录"));
    sheet::Worksheet& toc = *out->Sheets(1);
    // Fatal on a mismatch, because the loop indexes this list without a bounds check.
    ASSERT_EQ(toc.Hyperlinks().size(), std::size_t(used.size()));
    for (int i = 0; i < used.size(); ++i) {
        SCOPED_TRACE(used[i].toStdString());
        // Sheets count from 1 and 总目录 is the first, so used[0] is on sheet 2, named 明细账1.
        sheet::Worksheet* ws = out->Sheets(i + 2);
        EXPECT_EQ(ws->Name(), QStringLiteral("明细账%1").arg(i + 1));
        // The account's own ledger, and the link of its line reaches that sheet.
        EXPECT_TRUE(cellText(*ws, 3, 1).contains(ledgers::accountCodeOf(used[i]))) << cellText(*ws, 3, 1).toStdString();
        const QString location = toc.Hyperlinks()[std::size_t(i)].location;
        // Keeps the part before the exclamation mark and drops quotes: '明细账1'!A1 gives 明细账1.
        // Comparing pointers proves the link finds this very sheet.
        EXPECT_TRUE(out->findSheet(location.section(QLatin1Char('!'), 0, 0).remove(QLatin1Char('\''))) == ws) << location.toStdString();
        EXPECT_EQ(cellText(toc, 4 + i, 2), ws->Name());
    }
    // LibreOffice opens the file (turns it into a PDF).
    const QString soffice = QStandardPaths::findExecutable(QStringLiteral("soffice"));
    if (soffice.isEmpty()) GTEST_SKIP() << "LibreOffice is not installed";
    QProcess lo;
    // A profile of its own in the temporary directory keeps the run apart from a LibreOffice the
    // user has open.
    lo.start(soffice, {QStringLiteral("--headless"), QStringLiteral("-env:UserInstallation=file://") + dir.path() + QStringLiteral("/lo"),
                       QStringLiteral("--convert-to"), QStringLiteral("pdf"), QStringLiteral("--outdir"), dir.path(), file});
    ASSERT_TRUE(lo.waitForFinished(zt::test::kProcessWaitMs));
    // The PDF itself is the evidence, as the exit code is not looked at.
    EXPECT_TRUE(QFileInfo::exists(QDir(dir.path()).filePath(QFileInfo(file).completeBaseName() + QStringLiteral(".pdf"))))
        << lo.readAllStandardError().toStdString();
}

} // namespace
} // namespace ledgertest
