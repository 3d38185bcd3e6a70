// The statement pages of a government unit's and a village collective's database set: a page
// whose form the set's chart does not feed refuses, naming the system and where its own
// statements come from, before anything is computed or written; the small-enterprise pages of
// a village set (会小企01表, 会小企02表, 会小企03表) compute as for a small enterprise.
#include "database/statements/systemforms.h"
#include "support/test_env.h"

#include <QFile>
#include <algorithm>
#include <gtest/gtest.h>

using dbstatements::StatementPrint;

TEST(SystemForms, WhichPagesEachSystemHas) {
    const struct {
        int system;
        std::vector<StatementPrint> refused;
        const char* names;
    } cases[] = {
        {1, {}, ""},
        {10, {}, ""},
        {20, {std::begin(dbstatements::kAllStatementPrints), std::end(dbstatements::kAllStatementPrints)}, "会政财01表"},
        {30,
         {StatementPrint::NonProfitBalanceSheet, StatementPrint::ActivityFirstLayout, StatementPrint::ActivitySecondLayout,
          StatementPrint::NonProfitCashFlow},
         "村会01表"},
    };
    for (const auto& c : cases)
        for (StatementPrint kind : dbstatements::kAllStatementPrints) {
            const bool refused = std::find(c.refused.begin(), c.refused.end(), kind) != c.refused.end();
            const std::optional<QString> why = dbstatements::systemRefusal(kind, c.system);
            ASSERT_EQ(why.has_value(), refused) << c.system << " " << int(kind);
            if (!why) continue;
            EXPECT_TRUE(why->contains(c.system == 20 ? QStringLiteral("政府会计制度") : QStringLiteral("村集体经济组织会计制度")));
            EXPECT_TRUE(why->contains(QString::fromUtf8(c.names))) << why->toStdString();
            EXPECT_TRUE(why->contains(QStringLiteral("dbtool to-workbook")));
            EXPECT_TRUE(why->contains(QStringLiteral("复制账套到Excel文件")));
        }
}

// Through the tool: a refused form writes no file and ends with 1 and the reason; a government
// set's 会小企02表 no longer reads as an empty period.
TEST(SystemForms, TheToolRefusesWithTheReason) {
    zt::test::ScratchDir dir;
    qputenv("ZHANGTAO_HOME", dir.path().toUtf8());
    const struct {
        const char* system;
        const char* kind;
        bool refused;
    } cases[] = {
        {"20", "bs-se", true}, {"20", "bs-np", true}, {"20", "is-se", true}, {"20", "is-np1", true}, {"20", "is-np2", true},
        {"20", "cf-se", true}, {"20", "cf-np", true}, {"30", "bs-np", true}, {"30", "is-np1", true}, {"30", "is-np2", true},
        {"30", "cf-np", true}, {"30", "bs-se", false}, {"30", "is-se", false}, {"30", "cf-se", false},
    };
    // each set with a voucher of income in January
    for (const auto& [system, income] : {std::pair{"20", "4001"}, std::pair{"30", "500101"}}) {
        const QString mdb = dir.file(QStringLiteral("s%1.mdb").arg(system)), json = dir.file(QStringLiteral("v%1.json").arg(system));
        QString out;
        ASSERT_EQ(zt::test::runTool(QStringLiteral("dbtool"), {QStringLiteral("new"), mdb, QString::fromLatin1(system)}, &out), 0)
            << out.toStdString();
        QFile f(json);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(QStringLiteral(R"({"日期": "2025-01-20", "凭证号码": "1", "lines": [
            {"摘要": "收入", "科目代码": "1001", "借方金额": "1,000.00"},
            {"摘要": "收入", "科目代码": "%1", "贷方金额": "1,000.00"}]})")
                    .arg(QString::fromLatin1(income))
                    .toUtf8());
        f.close();
        ASSERT_EQ(zt::test::runTool(QStringLiteral("dbtool"), {QStringLiteral("save-voucher"), mdb, json}, &out), 0) << out.toStdString();
    }
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.system) + " " + c.kind);
        const QString target = dir.file(QStringLiteral("%1-%2.tsv").arg(c.system, c.kind));
        QString out;
        const int code = zt::test::runTool(QStringLiteral("dbtool"),
                                           {QStringLiteral("statement"), dir.file(QStringLiteral("s%1.mdb").arg(c.system)),
                                            QStringLiteral("2025"), QStringLiteral("1"), QString::fromLatin1(c.kind), target},
                                           &out);
        if (!c.refused) {
            EXPECT_EQ(code, 0) << out.toStdString();
            EXPECT_TRUE(QFile::exists(target));
            continue;
        }
        EXPECT_EQ(code, 1) << out.toStdString();
        EXPECT_FALSE(QFile::exists(target));
        EXPECT_TRUE(out.contains(QStringLiteral("不适用于")) && out.contains(QStringLiteral("dbtool to-workbook"))) << out.toStdString();
        EXPECT_FALSE(out.contains(QStringLiteral("已保存"))) << out.toStdString();
        EXPECT_FALSE(out.contains(QStringLiteral("无损益类凭证数据"))) << out.toStdString();
    }
}
