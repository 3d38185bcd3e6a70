// dbtool check on lines a chart changed under them: an item left on an account that keeps none
// (saved so by an older version, or left there when the account lost its items), and a line
// whose account was deleted from 科目设置表. Each is named by its voucher and line; the balance
// table stops on the second, so the check that passes a set must not pass it.

#include "accounting/chart.h"
#include "fixture.h"
#include "support/test_env.h"

#include <gtest/gtest.h>

using namespace dbvoucherstest;

namespace {

void item(db::Connection& c, const QString& code, int level) {
    c.execute(QStringLiteral("INSERT INTO 项目核算表 (项目代码, 级次, 项目名称, 排序代码) VALUES (?,?,'项目',?)"),
              {Variant(code), Variant(level), Variant(accounting::sortCode(code))});
}

void account(db::Connection& c, const QString& code, const QString& auxClass = QString()) {
    c.execute(QStringLiteral("INSERT INTO 科目设置表 (科目编码, 科目级次, 科目名称, 科目类别, 余额方向, 辅助核算类别, 排序代码) "
                             "VALUES (?,2,'新','资产类','借',?,?)"),
              {Variant(code), auxClass.isEmpty() ? Variant::null() : Variant(auxClass), Variant(accounting::sortCode(code))});
}

// Voucher 记-7 of March 2025: a debit on `code` with `item`, its credit on 4001.
void voucher(db::Connection& c, const QString& code, const QString& item) {
    addRaw(c, {QStringLiteral("2025-03-02"), QStringLiteral("记-7"), QStringLiteral("记-"), Variant(7), 1, code, QStringLiteral("名称"), 100});
    addRaw(c, {QStringLiteral("2025-03-02"), QStringLiteral("记-7"), QStringLiteral("记-"), Variant(7), 2, QStringLiteral("4001"),
               QStringLiteral("实收资本"), 0, 100});
    if (!item.isNull())
        c.execute(QStringLiteral("UPDATE 凭证表 SET 核算项目=? WHERE 凭证号='记-7' AND 凭证行号=1"), {Variant(item)});
}

} // namespace

TEST(DataCheck, NamesLinesTheChartNoLongerHolds) {
    struct Case {
        const char* what;
        std::function<void(db::Connection&)> change;
        int exit;
        QStringList said;   // parts of what the check prints
    };
    const QString place = QStringLiteral("2025年3月 凭证 记-7 第 1 行：");
    const Case cases[] = {
        {"an item on an account that keeps none", [](db::Connection& c) { voucher(c, QStringLiteral("1001"), QStringLiteral("1001")); }, 3,
         {QStringLiteral("凭证表中有 1 行的核算项目不是其科目的核算项目"),
          place + QStringLiteral("核算项目“1001”所在的科目 1001 不核算项目（科目设置表中没有它的辅助核算类别）")}},
        {"the same with blanks around the code", [](db::Connection& c) { voucher(c, QStringLiteral(" 1001 "), QStringLiteral("1001")); }, 3,
         {place + QStringLiteral("核算项目“1001”所在的科目 1001 不核算项目")}},
        {"a blank is no item", [](db::Connection& c) { voucher(c, QStringLiteral("1001"), QStringLiteral(" ")); }, 0, {QStringLiteral("完好。")}},
        {"an item its account keeps", [](db::Connection& c) {
             account(c, QStringLiteral("112201"), QStringLiteral("1客户核算"));
             voucher(c, QStringLiteral("112201"), QStringLiteral("1001"));
         }, 0, {QStringLiteral("完好。")}},
        {"an account deleted after its line", [](db::Connection& c) {
             account(c, QStringLiteral("100202"));
             voucher(c, QStringLiteral("100202"), QString());
             c.execute(QStringLiteral("DELETE FROM 科目设置表 WHERE 科目编码='100202'"));
         }, 3,
         {QStringLiteral("凭证表中有 1 行的科目不在科目设置表中"), place + QStringLiteral("科目代码“100202”在科目设置表中不存在"),
          QStringLiteral("或在会计科目页增加缺少的科目")}},
        {"a code that is no code", [](db::Connection& c) { voucher(c, QStringLiteral("10O1"), QString()); }, 3,
         {place + QStringLiteral("科目代码“10O1”不是有效的科目代码")}},
        // a line without a code is named by its amount: the lines are read for it though every
        // code the lines hold is in the chart
        {"a line without a code or an amount", [](db::Connection& c) {
             voucher(c, QStringLiteral("1001"), QString());
             addRaw(c, {QStringLiteral("2025-03-02"), QStringLiteral("记-7"), QStringLiteral("记-"), Variant(7), 3, QStringLiteral(""), QStringLiteral("名称")});
         }, 0, {QStringLiteral("完好。")}},
        {"a line without a code with an amount", [](db::Connection& c) {
             voucher(c, QStringLiteral("1001"), QString());
             addRaw(c, {QStringLiteral("2025-03-02"), QStringLiteral("记-7"), QStringLiteral("记-"), Variant(7), 3, QStringLiteral(" "), QStringLiteral("名称"), 0, 5});
         }, 3,
         {QStringLiteral("凭证表中有 1 行的科目不在科目设置表中"), QStringLiteral("2025年3月 凭证 记-7 第 3 行：有金额，但没有科目代码")}},
        {"both at once", [](db::Connection& c) {
             voucher(c, QStringLiteral("1001"), QStringLiteral("1001"));
             c.execute(QStringLiteral("UPDATE 凭证表 SET 科目代码='4009' WHERE 凭证行号=2"));
         }, 3,
         {QStringLiteral("2025年3月 凭证 记-7 第 2 行：科目代码“4009”在科目设置表中不存在"),
          place + QStringLiteral("核算项目“1001”所在的科目 1001 不核算项目")}},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        zt::test::ScratchDir dir;
        const QString path = newAccountSet(dir, 1);
        {
            db::Connection c(path);
            item(c, QStringLiteral("1"), 1);
            item(c, QStringLiteral("1001"), 2);
            k.change(c);
        }
        QString out;
        EXPECT_EQ(zt::test::runTool(QStringLiteral("dbtool"), {QStringLiteral("check"), path}, &out), k.exit) << out.toStdString();
        for (const QString& part : k.said) EXPECT_TRUE(out.contains(part)) << part.toStdString() << " in " << out.toStdString();
    }
}
