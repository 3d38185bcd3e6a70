// Voucher rows with values no reader can take: every reader of 凭证表 (the balance engine,
// the voucher list, the ledger, the two statement readers and the print) stops on the same
// row with a message naming the file, the voucher, the line and the column; nothing is read
// as empty and no row falls out of its period unseen.

#include "database/books/engine.h"
#include "database/books/fixture.h"
#include "database/books/ledgerdb.h"
#include "database/statements/cashflow.h"
#include "database/statements/income.h"
#include "database/vouchers/lines.h"
#include "database/vouchers/print.h"
#include "database/vouchers/rowcheck.h"
#include "platform/db/db.h"

#include <gtest/gtest.h>
#include <functional>

using bookstest::Book;

namespace {

// A book whose voucher 记-1 (line 1) books an expense of 10,000 against cash (记-2) in
// January 2025.
struct RowBook : Book {
    RowBook() {
        account(QStringLiteral("1001"), QStringLiteral("库存现金"), QStringLiteral("借"), 20000);
        account(QStringLiteral("3103"), QStringLiteral("本年利润"), QStringLiteral("贷"), 0, 20000, QString(), db::Variant(25));
        account(QStringLiteral("6602"), QStringLiteral("管理费用"));
        c->execute(QStringLiteral("UPDATE 科目设置表 SET 科目类别='损益类' WHERE 科目编码='6602'"));
        c->execute(QStringLiteral("UPDATE 科目设置表 SET 归属报表项目3=14 WHERE 科目编码='6602'"));
        line(2025, 1, db::Variant(QStringLiteral("6602")), 10000, 0);
        line(2025, 1, db::Variant(QStringLiteral("1001")), 0, 10000);
    }
    void spoil(const QString& column, const QString& literal) {
        c->execute(QStringLiteral("UPDATE 凭证表 SET %1=%2 WHERE 凭证号='记-1'").arg(column, literal));
    }
};

// Each reader as a command runs it; the stop's message, empty when the reader read on.
struct Reader {
    const char* name;
    std::function<QString(const QString& path)> run;
};

QString caught(const std::function<void()>& f) {
    try {
        f();
    } catch (const db::Error& e) {
        return e.message();
    }
    return QString();
}

const std::vector<Reader>& allReaders() {
    static const std::vector<Reader> all = {
        {"balance engine",
         [](const QString& path) {
             dbbooks::DbBalanceRequest rq;
             rq.balance.year = 2025;
             rq.balance.month = 3;
             rq.balance.levelDigits = {{4, 4}, {6, 2}, {8, 2}, {10, 2}};
             const dbbooks::DbBalanceResult r = dbbooks::computeDbAccountBalances(path, rq);
             if (r.stop == dbbooks::DbBalanceStop::None) return QString();
             EXPECT_TRUE(r.report.rows.empty());
             return r.report.failure ? r.report.failure->message : QStringLiteral("?");
         }},
        {"voucher list",
         [](const QString& path) {
             return caught([&] {
                 db::Connection c(path, store::accountSetRequirements());
                 dbvouchers::readVoucherLines(c, 2025);
             });
         }},
        {"ledger",
         [](const QString& path) {
             return caught([&] {
                 db::Connection c(path, store::accountSetRequirements());
                 dbbooks::readLedgerLines(c, QStringLiteral("6602"), 2025, QString(), true);
             });
         }},
        {"income statement", [](const QString& path) { return caught([&] { dbstatements::readIncomeVoucherLines(path, 2025, 3); }); }},
        {"cash-flow statement", [](const QString& path) { return caught([&] { dbstatements::readCashVoucherLines(path, 2025, 3); }); }},
        {"cash-flow statement as it streams",
         [](const QString& path) {
             return caught([&] { dbstatements::readCashFlowSums(dbstatements::CashFlowForm::SmallEnterprise, path, 2025, {1, 3, 0}); });
         }},
        {"print",
         [](const QString& path) {
             QString problem;
             const QString stop = caught([&] {
                 const std::vector<dbvouchers::VoucherKey> keys = dbvouchers::monthVoucherKeys(path, 2025, 1);
                 problem = dbvouchers::preparePrintByKeys(path, keys).refusal;
             });
             return stop.isEmpty() ? problem : stop;
         }},
    };
    return all;
}

} // namespace

TEST(VoucherRows, GoodRowsReadEverywhere) {
    RowBook b;
    for (const Reader& r : allReaders()) EXPECT_EQ(r.run(b.path), QString()) << r.name;
    db::Connection c(b.path, store::accountSetRequirements());
    const std::vector<dbvouchers::StoredLine> lines = dbvouchers::readVoucherLines(c, 2025);
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0].debit, common::Amount::fromCents(1000000));
}

TEST(VoucherRows, AValueNoReaderCanTakeStopsEveryReaderNamingItsPlace) {
    struct Case {
        const char* column;
        const char* literal;
        QStringList said;   // besides the file, the voucher, the line and the column
    };
    const QString notAmount = QStringLiteral("不是有效的金额"), range = QStringLiteral("超出可计算的范围（绝对值须小于 1 万亿）"),
                  notDate = QStringLiteral("不是有效的日期");
    const Case cases[] = {
        {"本币借方", "'一万元'", {notAmount, QStringLiteral("“一万元”")}},
        {"本币借方", "x'31303030ff'", {notAmount}},
        {"本币借方", "1e308", {range}},
        {"本币借方", "9e999", {range}},
        {"本币借方", "9223372036854775807", {range}},
        // one limit with the workbook's, whatever the form the value is stored in
        {"本币借方", "1e12", {range, QStringLiteral("“1000000000000”")}},
        {"本币借方", "1000000000000", {range}},
        {"本币贷方", "'-1000000000000.00'", {range}},
        {"本币贷方", "-1e300", {range}},
        {"日期", "'二〇二五年'", {notDate}},
        {"日期", "'2025-02-30'", {notDate, QStringLiteral("2025-02-30")}},
        {"日期", "1e308", {notDate}},
        {"日期", "-1e9", {notDate}},
        {"日期", "''", {QStringLiteral("【日期】为空")}},
        {"年", "'二〇二五'", {QStringLiteral("不是有效的年度")}},
        {"年", "1e18", {QStringLiteral("不是有效的年度"), QStringLiteral("1000000000000000000")}},
        {"年", "0", {QStringLiteral("不是有效的年度")}},
        {"月", "13", {QStringLiteral("不是有效的月份"), QStringLiteral("“13”")}},
        {"月", "'一月'", {QStringLiteral("不是有效的月份")}},
    };
    for (const Case& k : cases) {
        const QString column = QString::fromUtf8(k.column);
        SCOPED_TRACE((column + QLatin1Char(' ') + QString::fromUtf8(k.literal)).toStdString());
        RowBook b;
        b.spoil(column, QString::fromUtf8(k.literal));
        for (const Reader& r : allReaders()) {
            SCOPED_TRACE(r.name);
            const QString m = r.run(b.path);
            ASSERT_FALSE(m.isEmpty()) << "read on as if nothing were wrong";
            for (const QString& part : QStringList{QStringLiteral("“账套.mdb”"), QStringLiteral("凭证表"), QStringLiteral("记-1"),
                                                   QStringLiteral("第 1 行"), QStringLiteral("【%1】").arg(column)} +
                                           k.said)
                EXPECT_TRUE(m.contains(part)) << part.toStdString() << " in " << m.toStdString();
            for (const char* engineText : {"amount out of range", "类型不匹配", "溢出", "1899"})
                EXPECT_FALSE(m.contains(QString::fromUtf8(engineText))) << m.toStdString();
        }
    }
}

// What a blank amount, a number stored as text and the stored date forms read as.
TEST(VoucherRows, TheFormsAValueMayTake) {
    using dbvouchers::StoredValue;
    dbvouchers::RowCheck check(QStringLiteral("/tmp/x.mdb"));
    auto text = [](const char* t) {
        StoredValue v;
        v.kind = StoredValue::Kind::Text;
        v.utf8 = QByteArray(t);
        return v;
    };
    EXPECT_EQ(check.amount(store::vfDebit, text("  ")), std::nullopt);
    EXPECT_EQ(check.amount(store::vfDebit, text(" 12.345 ")), common::Amount::fromCents(1234));   // half to even
    EXPECT_EQ(check.amount(store::vfDebit, StoredValue::of(vb::Variant(qint64(-7)))), common::Amount::fromCents(-700));
    EXPECT_FALSE(check.refused());
    EXPECT_EQ(check.date(text("2024-02-29")), vb::DateSerial(2024, 2, 29));
    EXPECT_EQ(check.date(text("2024-02-29 12:00:00")), vb::DateSerial(2024, 2, 29) + 0.5);
    EXPECT_EQ(check.date(text("2024/3/5")), vb::DateSerial(2024, 3, 5));
    EXPECT_EQ(check.date(StoredValue::of(vb::Variant(45000.0))), 45000.0);
    EXPECT_FALSE(check.refused());
    EXPECT_EQ(check.date(text("2023-02-29")), 0);
    EXPECT_TRUE(check.refused());
    check.nextRow();
    EXPECT_EQ(check.whole(store::vfLine, text("3")), 3);
    EXPECT_EQ(check.whole(store::vfLine, StoredValue::of(vb::Variant(2.5))), std::nullopt);
    EXPECT_TRUE(check.refused());
}

// A 科目代码 longer than the code structure allows (here 4-2-2-2) names no account: the balance
// engine stops on its row, naming the file, the voucher and the code, whatever its length.
TEST(VoucherRows, ACodeLongerThanTheStructureStopsTheBalance) {
    for (const QString& code : {QStringLiteral("66020101010"), QString(100000, QLatin1Char('6'))}) {
        SCOPED_TRACE(code.size());
        RowBook b;
        b.spoil(QStringLiteral("科目代码"), QStringLiteral("'%1'").arg(code));
        const QString m = allReaders().front().run(b.path);
        for (const QString& part : {QStringLiteral("“账套.mdb”"), QStringLiteral("记-1"), QStringLiteral("【科目代码】“%1").arg(code.left(11)),
                                    QStringLiteral("有 %1 位，超过了科目代码结构允许的 10 位").arg(code.size())})
            EXPECT_TRUE(m.contains(part)) << part.toStdString() << " in " << m.toStdString();
    }
    RowBook b;
    b.spoil(QStringLiteral("科目代码"), QStringLiteral("'6602010101'"));
    EXPECT_FALSE(allReaders().front().run(b.path).contains(QStringLiteral("科目代码结构"))) << "ten digits are allowed";
}

// A 科目代码 that is no account's code (a letter, a blank inside, full-width digits, as a file
// edited by hand holds) stops every report that reads the line, naming it, by the one rule of a
// line's code: the income statement no longer prints without it while the balance sheet
// refuses it. Blanks around the digits are no part of the code, in every report alike.
TEST(VoucherRows, ACodeThatIsNotDigitsStopsEveryReportNamingItsLine) {
    // the ledger too, whatever the code's first characters: it reads every line by the rule
    struct Case {
        const char* code;
    };
    const Case cases[] = {{"6602x"}, {"6602 01"}, {"６６０２"}, {"66O2"}};
    std::vector<Reader> reports;
    for (const Reader& r : allReaders())
        if (QString::fromUtf8(r.name) != QStringLiteral("voucher list") && QString::fromUtf8(r.name) != QStringLiteral("print")) reports.push_back(r);
    reports.push_back({"activity statement", [](const QString& path) { return caught([&] { dbstatements::readActivityVoucherLines(path, 2025, 3); }); }});
    for (const Case& k : cases) {
        const QString code = QString::fromUtf8(k.code);
        SCOPED_TRACE(code.toStdString());
        RowBook b;
        b.spoil(QStringLiteral("科目代码"), QStringLiteral("'%1'").arg(code));
        for (const Reader& r : reports) {
            SCOPED_TRACE(r.name);
            const QString m = r.run(b.path);
            for (const QString& part : {QStringLiteral("“账套.mdb”"), QStringLiteral("2025年1月 凭证 记-1 第 1 行"),
                                        QStringLiteral("【科目代码】“%1”不是科目代码").arg(code)})
                EXPECT_TRUE(m.contains(part)) << part.toStdString() << " in " << m.toStdString();
        }
    }
    // blanks around the digits: the account 6602 in every report, the income statement too
    RowBook b;
    b.spoil(QStringLiteral("科目代码"), QStringLiteral("' 6602 '"));
    for (const Reader& r : reports) EXPECT_EQ(r.run(b.path), QString()) << r.name;
    const std::vector<accounting::ResultVoucherLine> lines = dbstatements::readIncomeVoucherLines(b.path, 2025, 3);
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0].code, QStringLiteral("6602"));
}
