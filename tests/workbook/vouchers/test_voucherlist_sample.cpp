// End to end on the sample account set: the voucher list, every voucher in the viewer, the
// voucher filter, and booktool's voucher commands.

#include "app/core/appstate.h"
#include "app/core/attach.h"
#include "platform/sheet/model.h"
#include "platform/vb/vb.h"
#include "sheetlayout/layout.h"
#include "workbook/vouchers/voucherlist.h"
#include "support/test_env.h"

#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QSet>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// Both tests find the sample workbook through ZT_BIN_DIR. With the variable unset the path is
// relative to the working directory, which the existence check at the start of the list test then
// catches.
QString samplePath() { return QDir(qEnvironmentVariable("ZT_BIN_DIR")).filePath(QStringLiteral("templates/示例账套.xlsx")); }

// Takes the list's formatted amounts: "10,000.00" loses its comma and becomes 1000000, and an
// empty cell counts as 0. The rounding matters because 0.29 * 100 falls just below 29 in floating
// point. Whole cents can be summed and compared exactly.
qint64 cents(const QString& amount) { return amount.isEmpty() ? 0 : qRound64(QString(amount).remove(QLatin1Char(',')).toDouble() * 100); }

} // namespace

TEST(VoucherListSample, ListViewerAndVoucherFilter) {
    app::resetState();
    ASSERT_TRUE(QFileInfo::exists(samplePath()));
    sheet::Workbook* wb = app::spreadsheetApplication().Open(samplePath());
    readers::SheetColumns t = vouchers::readVoucherTable(*wb, vouchers::listColumns());
    const vouchers::TreeResult tree = vouchers::buildTree(t);
    EXPECT_EQ(tree.failedRow, 0);
    int months = 0;
    // Nodes are counted as months by the length of their key alone, seven characters as in
    // 2025-01.
    for (const auto& n : tree.nodes) months += n.key.size() == 7;
    EXPECT_EQ(months, 3);
    const auto list = vouchers::fullList(t);
    ASSERT_EQ(list.size(), 269u);

    // Every voucher: the viewer's totals are the sums of its lines in the list, without warning.
    QHash<QString, std::pair<qint64, qint64>> sums;
    QStringList order;
    for (const QStringList& row : list) {
        // A voucher is identified by month and number together, for example 2025-01|记-1, the same
        // parts buildViewer() asks for. The number alone could join vouchers of different months.
        const QString key = row[1].left(7) + QLatin1Char('|') + row[2];
        // QHash has no fixed iteration order, so the keys are also kept in the order the list
        // first shows them.
        if (!sums.contains(key)) order << key;
        sums[key].first += cents(row[6]);
        sums[key].second += cents(row[7]);
    }
    for (const QString& key : order) {
        SCOPED_TRACE(key.toStdString());
        // Takes the key apart again: 2025-01|记-1 gives year 2025, month 1 and, after the bar, 记-1.
        const auto v = vouchers::buildViewer(t, key.left(4).toInt(), key.mid(5, 2).toInt(), key.section(QLatin1Char('|'), 1));
        ASSERT_GE(v.lines, 1);
        EXPECT_EQ(cents(v.rows.back()[4]), sums[key].first);
        EXPECT_EQ(cents(v.rows.back()[5]), sums[key].second);
        EXPECT_TRUE(v.warning.isEmpty());
    }

    // 筛选2: whole vouchers only, each once.
    readers::SheetColumns work = vouchers::readVoucherTable(*wb, vouchers::listColumns());
    // The filter gets a table read separately, so `t` stays as it was for the buildViewer() calls
    // that check the result.
    const auto filtered = vouchers::filterVouchers(work, QStringLiteral("管理费用"));
    QHash<QString, int> counted;
    for (const QStringList& row : filtered) ++counted[row[1].left(7) + QLatin1Char('|') + row[2]];
    // With no rows the loop below would pass without checking a voucher.
    ASSERT_FALSE(counted.isEmpty());
    for (auto it = counted.begin(); it != counted.end(); ++it) {
        const auto v = vouchers::buildViewer(t, it.key().left(4).toInt(), it.key().mid(5, 2).toInt(), it.key().section(QLatin1Char('|'), 1));
        // A voucher cut short by the filter would count fewer rows than the viewer has lines, a
        // repeated one more.
        EXPECT_EQ(it.value(), v.lines) << it.key().toStdString();
    }
    app::spreadsheetApplication().closeWorkbook(wb);
}

TEST(VoucherListSample, Booktool) {
    const QString tool = QDir(qEnvironmentVariable("ZT_BIN_DIR")).filePath(QStringLiteral("booktool"));
    ASSERT_TRUE(QFileInfo::exists(tool));
    QTemporaryDir dir;
    const QString out = dir.filePath(QStringLiteral("导出.xlsx"));
    // Runs booktool to its end and returns its standard output only. Each call overwrites the exit
    // code, so a code has to be checked before the next run.
    auto run = [&](const QStringList& args, int* code) {
        QProcess p;
        p.start(tool, args);
        p.waitForFinished(zt::test::kProcessWaitMs);
        *code = p.exitCode();
        return QString::fromUtf8(p.readAllStandardOutput());
    };
    int code = 0;
    const QStringList filter = {QStringLiteral("vouchers"), samplePath(), QStringLiteral("--lines"), QStringLiteral("管理费用")};
    const QStringList lines = run(filter, &code).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    EXPECT_EQ(code, 0);
    ASSERT_FALSE(lines.isEmpty());
    EXPECT_TRUE(lines[0].startsWith(QStringLiteral("1\t2025-")));
    // an export's result is the file: the list is not printed as well
    EXPECT_EQ(run(filter + QStringList{QStringLiteral("--export"), out}, &code), QString());
    EXPECT_EQ(code, 0);
    sheet::Workbook* wb = app::spreadsheetApplication().Open(out);
    // Sheets count from 1, so this is the last sheet of the export.
    sheet::Worksheet* ws = wb->Sheets(wb->SheetCount());
    // One row per line printed by the unexported run, plus the heading row.
    EXPECT_EQ(ws->UsedRange().RowsCount(), lines.size() + 1);
    EXPECT_EQ(ws->Cells(1, 2).Text(), QStringLiteral("日期"));
    app::spreadsheetApplication().closeWorkbook(wb);

    const QString voucher = run({QStringLiteral("voucher"), samplePath(), QStringLiteral("2025-01"), QStringLiteral("记-1")}, &code);
    EXPECT_EQ(code, 0);
    EXPECT_TRUE(voucher.startsWith(QStringLiteral("2025  年  1  月  2 日"))) << voucher.toStdString();
    EXPECT_TRUE(voucher.contains(QStringLiteral("10,000.00\t10,000.00"))) << voucher.toStdString();

    EXPECT_EQ(run({QStringLiteral("search"), samplePath(), QStringLiteral("1"), QStringLiteral("1"), QStringLiteral("凭证号")}, &code).trimmed(),
              QStringLiteral("B2"));
    EXPECT_EQ(run({QStringLiteral("search"), samplePath(), QStringLiteral("3"), QStringLiteral("1"), QStringLiteral("没有的文字")}, &code).trimmed(),
              QStringLiteral("无查找结果"));
    // There is no month 13: nothing may reach standard output, and the exit code must be 2.
    EXPECT_EQ(run({QStringLiteral("voucher"), samplePath(), QStringLiteral("2025-13"), QStringLiteral("记-1")}, &code), QString());
    EXPECT_EQ(code, 2);
}
