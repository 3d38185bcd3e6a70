// The hint's matching, the backup rotation, and the backup on saving an account set.

#include "fixture.h"

#include "workbook/vouchers/accounts.h"
#include "workbook/vouchers/backup.h"
#include "workbook/vouchers/entry.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace vouchertest;

namespace {

// The codes overlap on purpose: 2202 is an account and also sits inside 112202, and 0201 occurs
// inside three leaves. Adding or renaming an account here can change the lists expected below.
vouchers::AccountList sampleChart() {
    return vouchers::AccountList::fromChart({{QStringLiteral("1002"), QStringLiteral("银行存款")},
                                             {QStringLiteral("100201"), QStringLiteral("工商银行")},
                                             {QStringLiteral("1122"), QStringLiteral("应收账款")},
                                             {QStringLiteral("112202"), QStringLiteral("山东客户")},
                                             {QStringLiteral("2202"), QStringLiteral("应付账款")},
                                             {QStringLiteral("220201"), QStringLiteral("上海华东机电设备有限公司")},
                                             {QStringLiteral("6602"), QStringLiteral("管理费用")},
                                             {QStringLiteral("660201"), QStringLiteral("差旅费")},
                                             {QStringLiteral("660202"), QStringLiteral("办公费")}});
}

// Each match carries an index into accounts(), and the codes keep the order in which matchAccounts
// returned them, so the comparisons check the ranking as well as the selection.
QStringList codes(const vouchers::AccountList& list, const QString& typed, int threshold) {
    QStringList out;
    for (const auto& m : vouchers::matchAccounts(list, typed, threshold)) out << list.accounts()[std::size_t(m.index)].code;
    return out;
}

// The threshold is the lowest score a match may have. At 100 the typed code 6602 and its leaves
// still pass, while 华东机电, only part of a name, drops out. 管费 passes at 30 but not at 60, because
// its characters are in 管理费用 but not side by side.
TEST(HintMatching, CodesNamesAndPartsOfNames) {
    const vouchers::AccountList list = sampleChart();
    struct Case {
        const char* typed;
        int threshold;
        QStringList expected;
    } const cases[] = {
        {"6602", 30, {"6602", "660201", "660202"}},          // the typed code, then its leaves
        {"2202", 30, {"2202", "220201", "112202"}},          // not the code that holds it
        {"0201", 30, {"100201", "220201", "660201"}},        // inside a code
        {"华东机电", 30, {"220201"}},                          // part of a supplier's name
        {"应付", 30, {"220201", "2202"}},                      // equal scores: the leaf first
        {"差旅", 30, {"660201"}},
        {"管费", 30, {"660201", "660202", "6602"}},           // characters in order
        {"管费", 60, {}},                                     // below a stricter threshold
        {"6602", 100, {"6602", "660201", "660202"}},
        {"华东机电", 100, {}},
        {"", 30, {}},
        {"xyz", 30, {}},
    };
    for (const Case& c : cases) {
        QStringList expected;
        for (const QString& s : c.expected) expected << s;
        EXPECT_EQ(codes(list, QString::fromUtf8(c.typed), c.threshold), expected) << c.typed << " " << c.threshold;
    }
}

TEST(Backup, KeepsTheLastTwentyDatedCopiesAndNeverAPart) {
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("账套.xlsx"));
    const QString folder = dir.filePath(QStringLiteral("备份"));
    QString error;
    // nothing to keep before the first save
    EXPECT_TRUE(vouchers::backupBeforeSave(file, folder, QDateTime::currentDateTime(), 20, &error));
    EXPECT_TRUE(vouchers::backupsOf(file, folder).isEmpty());
    const QDateTime start(QDate(2025, 3, 1), QTime(9, 0, 0));
    // The 23 copies are one minute apart, from 09:00 to 09:22, and hold the texts 0 to 22. With a
    // limit of 20 the three oldest go, leaving 09:03 as the first and 09:22, holding 22, as the
    // last.
    for (int i = 0; i < 23; ++i) {
        QFile f(file);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(QByteArray::number(i));
        // Closing writes the buffered bytes to disk; the backup works from the path and could
        // otherwise copy an empty file.
        f.close();
        ASSERT_TRUE(vouchers::backupBeforeSave(file, folder, start.addSecs(i * 60), 20, &error)) << error.toStdString();
    }
    const QStringList kept = vouchers::backupsOf(file, folder);
    ASSERT_EQ(kept.size(), 20);
    EXPECT_EQ(kept.first(), QStringLiteral("账套_20250301_090300.xlsx"));
    EXPECT_EQ(kept.last(), QStringLiteral("账套_20250301_092200.xlsx"));
    // Copies lie in a subfolder named after the file without its extension.
    QFile last(QDir(folder + QStringLiteral("/账套")).filePath(kept.last()));
    ASSERT_TRUE(last.open(QIODevice::ReadOnly));
    EXPECT_EQ(last.readAll(), QByteArray("22"));
    EXPECT_TRUE(QDir(folder + QStringLiteral("/账套")).entryList({QStringLiteral("*.part")}, QDir::Files).isEmpty());
}

TEST(Backup, SavingAnAccountSetKeepsThePreviousFileUnlessSwitchedOff) {
    VoucherBook b;
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("备份测试.xlsx"));
    b.wb->SaveAs(path);   // the first save has nothing to keep
    const QString folder = vouchers::backupFolder();
    // The backup folder does not depend on the temporary directory, so copies from an earlier run
    // may still be there. They are removed to make the count after Save exactly one.
    QDir(folder + QStringLiteral("/备份测试")).removeRecursively();
    b.type(3, 3, QStringLiteral("第二次"));
    b.wb->Save();
    EXPECT_EQ(vouchers::backupsOf(path, folder).size(), 1);
    // The folder is removed again so that the last check can tell whether the save with row 93 on
    // created it anew.
    QDir(folder + QStringLiteral("/备份测试")).removeRecursively();
    b.setting(93, QStringLiteral("1"));
    b.wb->Save();
    EXPECT_TRUE(vouchers::backupsOf(path, folder).isEmpty());
    EXPECT_FALSE(QDir(folder + QStringLiteral("/备份测试")).exists());
}

} // namespace
