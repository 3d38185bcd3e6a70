// The project record: the date boxes' completion as the user types, the record file read and
// written on the work drive with the templates fetched beside it one per load, and the
// failures named with their file.
#include "support/test_env.h"

#include "audit/record.h"
#include "platform/sheet/model.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>

using zt::test::ScratchDir;

namespace {

// The box's text after each typed character, as the change event leaves it.
QString typed(const QString& keys) {
    QString t;
    for (QChar k : keys) t = audit::completeDate(t + k);
    return t;
}

audit::AuditInfo someRecord() {
    audit::AuditInfo info;
    for (int f = 0; f < audit::afFieldCount; ++f) info.fields[std::size_t(f)] = vb::Variant(QStringLiteral("值%1").arg(f));
    info[audit::afCutOffDate] = vb::Variant(QStringLiteral("2025年3月31日"));
    return info;
}

// A download server that was asked and did not answer.
net::FetchResult failing(const QString&, const QString& folder, const QString& name) {
    net::FetchResult r;
    r.path = QDir(folder).filePath(name);
    r.message = QStringLiteral("服务器无应答");
    r.server = true;
    return r;
}

QString cell(const QString& path, int row) {
    sheet::Application app;
    return app.Open(path)->Sheets(1)->Cells(row, 2).Text();
}

} // namespace

TEST(ProjectRecord, DatesCompletedWhileTyping) {
    const std::pair<const char*, const char*> cases[] = {
        {"20231231", "2023年12月31日"}, {"202335", "2023年3月5"}, {"20231.", "2023年1月"}, {"2023", "2023年"},
        {"20230", "2023年0"},           {"20233", "2023年3月"},   {"2023.", "2023年月"},   {"2023.12", "2023年月12日"},
        {"", ""},                       {"abc", "abc"},
    };
    for (const auto& [keys, expected] : cases) EXPECT_EQ(typed(QString::fromUtf8(keys)), QString::fromUtf8(expected)) << keys;
    // pasted at once, every separator becomes 年; a whole date stays
    EXPECT_EQ(audit::completeDate(QStringLiteral("2023-1-5")), QStringLiteral("2023年1年5"));
    EXPECT_EQ(audit::completeDate(QStringLiteral("2023年12月31日")), QStringLiteral("2023年12月31日"));
}

TEST(ProjectRecord, LoadFetchesTheRecordAndOneTemplatePerLoad) {
    ScratchDir drive;
    audit::LoadRequest q{drive.path(), QString(), {}};
    audit::LoadResult first = audit::loadRecord(q);
    ASSERT_TRUE(first.read) << first.message.toStdString();
    EXPECT_EQ(first.fetched, (QStringList{audit::kRecordFile, QStringLiteral("01digao.xlsx")}));
    EXPECT_EQ(audit::loadRecord(q).fetched, QStringList{QStringLiteral("02digao.xlsx")});
    for (int i = 3; i <= 6; ++i) audit::loadRecord(q);
    const audit::LoadResult all = audit::loadRecord(q);
    EXPECT_TRUE(all.fetched.isEmpty());
    EXPECT_TRUE(all.read);
    // the record missing from an existing folder comes back (else saving would write nothing)
    QFile::remove(audit::recordPath(drive.path()));
    EXPECT_EQ(audit::loadRecord(q).fetched, QStringList{audit::kRecordFile});
}

TEST(ProjectRecord, UnitNameWinsOrComesFromTheRecordAndDefaultsFillTheBoxes) {
    ScratchDir drive;
    const audit::AuditInfo info = someRecord();
    ASSERT_EQ(audit::saveRecord(drive.path(), info, QStringLiteral("记录里的单位")), QString());
    // the record is read back field by field
    audit::LoadResult fromRecord = audit::loadRecord({drive.path(), QString(), {}});
    ASSERT_TRUE(fromRecord.read);
    EXPECT_EQ(fromRecord.unitName, QStringLiteral("记录里的单位"));
    for (int f = 0; f < audit::afFieldCount; ++f) EXPECT_EQ(fromRecord.info.text(audit::AuditField(f)), info.text(audit::AuditField(f))) << f;
    EXPECT_EQ(cell(audit::recordPath(drive.path()), 21), QStringLiteral("值12"));
    // the account set's unit name is written into B2 at load
    const audit::LoadResult fromBook = audit::loadRecord({drive.path(), QStringLiteral("账套单位"), {}});
    EXPECT_EQ(fromBook.unitName, QStringLiteral("账套单位"));
    EXPECT_EQ(cell(audit::recordPath(drive.path()), 2), QStringLiteral("账套单位"));
    // the boxes' two defaults stand in for empty fields only
    audit::AuditInfo empty;
    const auto boxes = audit::boxTexts(empty, QString());
    EXPECT_EQ(boxes[1], QStringLiteral("财务报表审计"));
    EXPECT_EQ(boxes[12], QStringLiteral("审计部"));
    EXPECT_EQ(boxes[0], QString());
    EXPECT_EQ(audit::boxTexts(info, QStringLiteral("甲"))[1], QStringLiteral("值0"));
}

TEST(ProjectRecord, FailuresNameTheirFileAndReason) {
    ScratchDir drive;
    // a failed fetch ends the load before the record is read
    const audit::LoadResult r = audit::loadRecord({drive.path(), QStringLiteral("甲"), failing});
    EXPECT_FALSE(r.read);
    EXPECT_EQ(r.message, audit::fetchFailedMessage() + QStringLiteral("\n服务器无应答"));
    // saving without a record fetches it; a failed fetch is named
    const QString saved = audit::saveRecord(drive.path(), someRecord(), QStringLiteral("甲"), failing);
    EXPECT_TRUE(saved.contains(QDir::toNativeSeparators(audit::recordPath(drive.path()))));
    EXPECT_TRUE(saved.contains(QStringLiteral("服务器无应答")));
    // a record that is no workbook cannot be read or saved
    QDir().mkpath(audit::templateFolder(drive.path()));
    QFile f(audit::recordPath(drive.path()));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("not a workbook");
    f.close();
    const QString broken = audit::saveRecord(drive.path(), someRecord(), QStringLiteral("甲"));
    EXPECT_TRUE(broken.startsWith(QStringLiteral("审计项目信息文件"))) << broken.toStdString();
    EXPECT_FALSE(audit::loadRecord({drive.path(), QString(), {}}).read);
}

TEST(ProjectRecord, CutOffYearAgainstTheLastVoucherYear) {
    audit::AuditInfo info = someRecord();
    EXPECT_FALSE(audit::cutOffAfterVouchers(info, 2025));
    EXPECT_TRUE(audit::cutOffAfterVouchers(info, 2024));
    EXPECT_FALSE(audit::cutOffAfterVouchers(info, 2026));
}
