// The two formats' engines on the same books give the same balances: the sample account set
// as a workbook and as a database file, and the generated book of booktool and dbtool from the
// same arguments, every month, with and without item rows, to the cent.

#include "app/core/appstate.h"
#include "app/core/attach.h"
#include "app/core/codestructure.h"
#include "database/books/ui/edge.h"
#include "platform/sheet/model.h"
#include "platform/ui/core/dialogs.h"
#include "support/test_env.h"
#include "workbook/balances/engine.h"

#include <QDir>
#include <QFileInfo>
#include <gtest/gtest.h>

namespace {

using balances::BalanceReport;
using balances::BalanceRow;

// Paths are taken relative to the directory in ZT_BIN_DIR; when the variable is unset they resolve
// against the working directory.
QString binFile(const QString& name) { return QDir(qEnvironmentVariable("ZT_BIN_DIR")).filePath(name); }

// The workbook side: the workbook open once, its code structure loaded.
struct WorkbookSide {
    // Closed by the destructor. A copy of this struct would hold the same pointer and close the
    // workbook a second time, so keep one object per opened workbook.
    sheet::Workbook* wb = nullptr;
    // Copied out of the program state right after loading, because building a DatabaseSide
    // afterwards loads another file's settings into that same state. Each run works from these
    // copies and does not depend on which side was built last.
    QMap<int, int> levelDigits, levelNumber;
    explicit WorkbookSide(const QString& path) {
        wb = app::spreadsheetApplication().Open(path);
        app::LoadCodeStructure(*wb);
        levelDigits = app::state().params.g_dicLevelDigits;
        levelNumber = app::state().params.g_dicLevelNumber;
    }
    ~WorkbookSide() {
        if (wb) wb->Close(false);
    }
    BalanceReport run(const balances::BalanceRequest& asked) const {
        // The caller's request carries no level maps. They are filled in on a copy, so the same
        // request can go to the database side unchanged.
        balances::BalanceRequest rq = asked;
        rq.levelDigits = levelDigits;
        rq.levelNumber = levelNumber;
        return balances::computeAccountBalances(*wb, rq);
    }
};

// Runs the edge once to capture a complete request for the file, then answers each question by
// changing a copy of that request and computing straight from the path. After construction no run
// reads the program state here.
struct DatabaseSide {
    QString path;
    dbbooks::DbBalanceRequest base;
    explicit DatabaseSide(const QString& p) : path(p) {
        ui::ScriptedAnswerer quiet;
        app::state().params.g_mdbPath = p;
        // Set before the edge runs and reset only after the request has been captured, so both
        // steps see -1 and later code sees 0.
        app::state().flags.g_statementRun = -1;
        // The edge loads the file's settings into the program state; its request is the base.
        dbbooks::runDbAccountBalances();
        base = dbbooks::dbBalanceRequest(app::state());
        app::state().flags.g_statementRun = 0;
    }
    BalanceReport run(const balances::BalanceRequest& asked) const {
        // Starting from a fresh copy each time keeps one month's choices out of the next. Only the
        // five fields below follow the question; everything else stays as the file's own settings
        // gave it.
        dbbooks::DbBalanceRequest rq = base;
        rq.balance.year = asked.year;
        rq.balance.month = asked.month;
        rq.balance.items = asked.items;
        rq.balance.crossYear = asked.crossYear;
        rq.balance.keepEmpty = asked.keepEmpty;
        const dbbooks::DbBalanceResult r = dbbooks::computeDbAccountBalances(path, rq);
        // A stop is recorded without ending the run; the report still goes back, and expectSame
        // then refuses it if it is not ok. The message is read only when a failure is present.
        EXPECT_EQ(r.stop, dbbooks::DbBalanceStop::None) << (r.report.failure ? r.report.failure->message.toStdString() : "");
        return r.report;
    }
};

// Keys, kinds, codes, items, names, sides and figures of every row, the total and the result
// account; the indentation and the total label are each format's own.
void expectSame(const BalanceReport& wb, const BalanceReport& db, const std::string& what) {
    SCOPED_TRACE(what);
    ASSERT_TRUE(wb.ok()) << wb.failure->message.toStdString();
    ASSERT_TRUE(db.ok()) << db.failure->message.toStdString();
    // Must hold before the loop, which indexes both lists with one counter.
    ASSERT_EQ(db.rows.size(), wb.rows.size());
    for (std::size_t i = 0; i < wb.rows.size(); ++i) {
        const BalanceRow& a = wb.rows[i];
        const BalanceRow& b = db.rows[i];
        // A differing key leaves the helper at once, since after a shifted row all further
        // comparisons would be noise. The ASSERT returns from this function only, so the calling
        // test goes on with its next month.
        ASSERT_EQ(b.key, a.key) << "row " << i;
        EXPECT_EQ(b.kind, a.kind) << a.key.toStdString();
        EXPECT_EQ(b.code, a.code) << a.key.toStdString();
        EXPECT_EQ(b.item, a.item) << a.key.toStdString();
        EXPECT_EQ(b.name, a.name) << a.key.toStdString();
        EXPECT_EQ(b.debitSide, a.debitSide) << a.key.toStdString();
        EXPECT_EQ(b.figures, a.figures) << a.key.toStdString();
    }
    EXPECT_EQ(db.total, wb.total);
    EXPECT_EQ(db.result.profitCode, wb.result.profitCode);
    EXPECT_EQ(db.result.unrestrictedLines, wb.result.unrestrictedLines);
}

balances::BalanceRequest asked(int year, int month, bool items, bool crossYear = false, bool keepEmpty = false) {
    balances::BalanceRequest rq;
    rq.year = year;
    rq.month = month;
    rq.items = items;
    rq.crossYear = crossYear;
    rq.keepEmpty = keepEmpty;
    return rq;
}

// Names the failing combination in the trace. The flags print as digits: March 2025 with items
// gives "2025-3 items 1 cross 0 empty 0".
std::string label(const balances::BalanceRequest& rq) {
    return QStringLiteral("%1-%2 items %3 cross %4 empty %5")
        .arg(rq.year)
        .arg(rq.month)
        .arg(rq.items)
        .arg(rq.crossYear)
        .arg(rq.keepEmpty)
        .toStdString();
}

} // namespace

TEST(DbBalanceIdentity, SampleAccountSetInBothFormats) {
    ui::ScriptedAnswerer answers;
    const WorkbookSide wb(binFile(QStringLiteral("templates/示例账套.xlsx")));
    const DatabaseSide db(binFile(QStringLiteral("templates/shilizhangtao.mdb")));
    bool sawItems = false;
    for (int month = 1; month <= 3; ++month)
        for (bool items : {true, false}) {
            const balances::BalanceRequest rq = asked(2025, month, items);
            const BalanceReport a = wb.run(rq);
            expectSame(a, db.run(rq), label(rq));
            // Looking at the workbook's rows is enough, because expectSame has already compared
            // the kinds with the database's.
            for (const BalanceRow& r : a.rows) sawItems |= r.kind == balances::RowKind::Item;
        }
    // Together with the row count below, this keeps the test from passing on two equally empty
    // reports.
    EXPECT_TRUE(sawItems);
    EXPECT_GT(wb.run(asked(2025, 3, true)).rows.size(), 40u);
}

TEST(DbBalanceIdentity, GeneratedBooksEveryMonth) {
    ui::ScriptedAnswerer answers;
    zt::test::ScratchDir dir;
    const QString xlsx = dir.file(QStringLiteral("book.xlsx")), mdb = dir.file(QStringLiteral("book.mdb"));
    // Shared by both tools so that the books agree; only the value after --system differs, 0 for
    // booktool and 1 for dbtool.
    const QStringList size{QStringLiteral("2000"), QStringLiteral("12000"), QStringLiteral("--years"), QStringLiteral("2"),
                           QStringLiteral("--system")};
    QString out;
    ASSERT_EQ(zt::test::runTool(QStringLiteral("booktool"), QStringList{QStringLiteral("generate"), xlsx} + size + QStringList{QStringLiteral("0")}, &out), 0)
        << out.toStdString();
    ASSERT_EQ(zt::test::runTool(QStringLiteral("dbtool"), QStringList{QStringLiteral("generate"), mdb} + size + QStringList{QStringLiteral("1")}, &out), 0)
        << out.toStdString();
    const WorkbookSide wb(xlsx);
    const DatabaseSide db(mdb);
    // Two years, twelve months, with and without items: 48 comparisons on the two sides opened
    // once above.
    for (int year : {2024, 2025})
        for (int month = 1; month <= 12; ++month)
            for (bool items : {true, false}) {
                const balances::BalanceRequest rq = asked(year, month, items);
                expectSame(wb.run(rq), db.run(rq), label(rq));
            }
    // Both options, and a year without lines after the book's two.
    for (const balances::BalanceRequest& rq :
         {asked(2025, 6, true, true, false), asked(2024, 12, true, false, true), asked(2025, 2, false, true, true),
          asked(2026, 4, true), asked(2026, 4, false, true, true)})
        expectSame(wb.run(rq), db.run(rq), label(rq));
}
