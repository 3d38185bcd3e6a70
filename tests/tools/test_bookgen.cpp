// booktool generate and dbtool generate of the same arguments write the same book: the same
// chart rows with their openings, items and quantity settings, the same items and item
// openings, and the same voucher lines in order with their account names, items, quantities
// and cash-flow items, the database marking exactly the closing vouchers' lines; the data check
// passes them.

#include "database/store/schema.h"
#include "platform/db/db.h"
#include "platform/sheet/model.h"
#include "support/test_env.h"

#include <QDir>
#include <QProcess>
#include <QRegularExpression>
#include <cmath>
#include <map>
#include <gtest/gtest.h>

namespace {

QString tool(const char* name) { return QDir(qEnvironmentVariable("ZT_BIN_DIR")).filePath(QString::fromUtf8(name)); }

int run(const QString& program, const QStringList& args, QString* output = nullptr) {
    QProcess p;
    p.setProcessChannelMode(QProcess::MergedChannels);
    p.start(program, args);
    if (!p.waitForFinished(zt::test::kProcessWaitMs)) return -1;
    if (output) *output = QString::fromUtf8(p.readAll());
    return p.exitCode();
}

qint64 cents(double v) { return std::llround(v * 100); }

struct Account {
    QString code, name, category, direction;
    int level = 0;
    qint64 openDebit = 0, openCredit = 0;
    QString auxFlag, auxClass, quantityFlag, unit;
    qint64 openQuantity = 0;   // ten-thousandths
    bool operator==(const Account&) const = default;
};

struct Line {
    double date = 0;
    QString number, summary, code, name;
    qint64 debit = 0, credit = 0;
    qint64 quantityDebit = 0, quantityCredit = 0, unitPrice = 0;
    QString item;
    int cashFlow = 0;
    bool operator==(const Line&) const = default;
};

struct Item {
    QString code, name;
    int level = 0;
    bool operator==(const Item&) const = default;
};

struct ItemOpening {
    QString account, item, itemName;
    qint64 debit = 0, credit = 0;
    bool operator==(const ItemOpening&) const = default;
};

std::ostream& operator<<(std::ostream& os, const Account& a) { return os << a.code.toStdString() << " " << a.name.toStdString(); }
std::ostream& operator<<(std::ostream& os, const Line& l) {
    return os << l.number.toStdString() << " " << l.code.toStdString() << " " << l.name.toStdString() << " " << l.debit
              << "/" << l.credit << " "
              << l.item.toStdString() << " " << l.quantityDebit << "/" << l.quantityCredit << " " << l.cashFlow;
}
std::ostream& operator<<(std::ostream& os, const Item& i) { return os << i.code.toStdString() << " " << i.name.toStdString(); }
std::ostream& operator<<(std::ostream& os, const ItemOpening& o) {
    return os << o.account.toStdString() << "/" << o.item.toStdString() << " " << o.debit << "/" << o.credit;
}

QString text(const sheet::CellValue& v) {
    if (v.isNumber()) return QString::number(qint64(v.asNumber()));
    return v.isText() ? v.asText() : QString();
}
qint64 money(const sheet::CellValue& v) { return v.isNumber() ? cents(v.asNumber()) : 0; }
qint64 money(const db::Variant& v) { return v.isNumber() ? cents(v.number()) : 0; }
QString str(const db::Variant& v) { return v.isNull() || v.isEmpty() ? QString() : vb::CStr(v); }
qint64 quantity(double v) { return std::llround(v * 10000); }
qint64 quantity(const sheet::CellValue& v) { return v.isNumber() ? quantity(v.asNumber()) : 0; }
qint64 quantity(const db::Variant& v) { return v.isNumber() ? quantity(v.number()) : 0; }
// the item tables keep amounts as text
qint64 moneyText(const db::Variant& v) { return str(v).isEmpty() ? 0 : cents(str(v).toDouble()); }

} // namespace

TEST(GeneratedBooks, BothWritersGiveTheSameBookForEverySystem) {
    zt::test::ScratchDir dir;
    struct Case { int workbookSystem, storeSystem; bool cashItems; };
    const Case cases[] = {{0, 1, true}, {10, 10, false}, {20, 20, true}, {30, 30, false}};
    const QRegularExpression closing(QStringLiteral("^结转\\d+月损益(（限定性）)?$"));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.storeSystem);
        const QStringList more = c.cashItems ? QStringList{QStringLiteral("--cash-items")} : QStringList();
        const QString xlsx = dir.file(QStringLiteral("book%1.xlsx").arg(c.workbookSystem));
        const QString mdb = dir.file(QStringLiteral("book%1.mdb").arg(c.storeSystem));
        QString log;
        ASSERT_EQ(run(tool("booktool"), QStringList{QStringLiteral("generate"), xlsx, QStringLiteral("150"), QStringLiteral("900"),
                                         QStringLiteral("--system"), QString::number(c.workbookSystem), QStringLiteral("--year"),
                                         QStringLiteral("2023"), QStringLiteral("--years"), QStringLiteral("2")} + more, &log), 0)
            << log.toStdString();
        ASSERT_EQ(run(tool("dbtool"), QStringList{QStringLiteral("generate"), mdb, QStringLiteral("150"), QStringLiteral("900"),
                                       QStringLiteral("--system"), QString::number(c.storeSystem), QStringLiteral("--year"),
                                       QStringLiteral("2023"), QStringLiteral("--years"), QStringLiteral("2")} + more, &log), 0)
            << log.toStdString();

        // the data check finds nothing to say about a generated book
        EXPECT_EQ(run(tool("booktool"), {QStringLiteral("check"), xlsx, dir.file(QStringLiteral("checked%1.xlsx").arg(c.workbookSystem))}, &log), 0)
            << log.toStdString();

        sheet::Application app;
        sheet::Workbook* wb = app.Open(xlsx);
        ASSERT_NE(wb, nullptr);
        sheet::Worksheet* chartSheet = wb->Sheets(QStringLiteral("科目设置表"));
        std::vector<Account> bookChart;
        for (int r = 3;; ++r) {
            const QString code = text(chartSheet->Cells(r, 1).Value());
            if (code.isEmpty()) break;
            bookChart.push_back({code, text(chartSheet->Cells(r, 3).Value()), text(chartSheet->Cells(r, 4).Value()),
                                 text(chartSheet->Cells(r, 5).Value()), int(chartSheet->Cells(r, 2).Value().asNumber()),
                                 money(chartSheet->Cells(r, 16).Value()), money(chartSheet->Cells(r, 17).Value()),
                                 text(chartSheet->Cells(r, 6).Value()), text(chartSheet->Cells(r, 7).Value()),
                                 text(chartSheet->Cells(r, 11).Value()), text(chartSheet->Cells(r, 12).Value()),
                                 quantity(chartSheet->Cells(r, 20).Value())});
        }
        sheet::Worksheet* itemSheet = wb->Sheets(QStringLiteral("项目核算表"));
        std::vector<Item> bookItems;
        for (int r = 3; !text(itemSheet->Cells(r, 1).Value()).isEmpty(); ++r)
            bookItems.push_back({text(itemSheet->Cells(r, 1).Value()), text(itemSheet->Cells(r, 3).Value()),
                                 int(itemSheet->Cells(r, 2).Value().asNumber())});
        sheet::Worksheet* openingSheet = wb->Sheets(QStringLiteral("项目核算科目期初余额表"));
        std::vector<ItemOpening> bookOpenings;
        for (int r = 3; !text(openingSheet->Cells(r, 1).Value()).isEmpty(); ++r)
            bookOpenings.push_back({text(openingSheet->Cells(r, 1).Value()), text(openingSheet->Cells(r, 6).Value()),
                                    text(openingSheet->Cells(r, 7).Value()), money(openingSheet->Cells(r, 8).Value()),
                                    money(openingSheet->Cells(r, 9).Value())});
        sheet::Worksheet* voucherSheet = wb->Sheets(QStringLiteral("凭证表"));
        std::vector<Line> bookLines;
        std::vector<bool> bookClosing;
        for (int r = 3;; ++r) {
            const sheet::CellValue date = voucherSheet->Cells(r, 1).Value();
            if (!date.isNumber()) break;
            bookLines.push_back({date.asNumber(), text(voucherSheet->Cells(r, 2).Value()), text(voucherSheet->Cells(r, 3).Value()),
                                 text(voucherSheet->Cells(r, 4).Value()), text(voucherSheet->Cells(r, 5).Value()),
                                 money(voucherSheet->Cells(r, 6).Value()),
                                 money(voucherSheet->Cells(r, 7).Value()), quantity(voucherSheet->Cells(r, 10).Value()),
                                 quantity(voucherSheet->Cells(r, 11).Value()), money(voucherSheet->Cells(r, 12).Value()),
                                 text(voucherSheet->Cells(r, 13).Value()), int(money(voucherSheet->Cells(r, 17).Value()) / 100)});
            bookClosing.push_back(closing.match(bookLines.back().summary).hasMatch());
        }

        db::Connection conn(mdb, store::accountSetRequirements());
        std::vector<Account> dbChart;
        for (db::Recordset rs = db::Recordset::table(conn, store::kAccountTable); !rs.Eof(); rs.MoveNext())
            dbChart.push_back({str(rs.Field(0)), str(rs.Field(2)), str(rs.Field(3)), str(rs.Field(4)),
                               int(vb::Val(str(rs.Field(1)))), money(rs.Field(15)), money(rs.Field(16)), str(rs.Field(5)),
                               str(rs.Field(6)), str(rs.Field(10)), str(rs.Field(11)), quantity(rs.Field(19))});
        std::vector<Item> dbItems;
        for (db::Recordset rs(conn, QStringLiteral("SELECT * FROM 项目核算表") + store::kItemOrder); !rs.Eof(); rs.MoveNext())
            dbItems.push_back({str(rs.Field(0)), str(rs.Field(2)), int(rs.Field(1).number())});
        std::vector<ItemOpening> dbOpenings;
        for (db::Recordset rs = db::Recordset::table(conn, store::kItemOpeningTable); !rs.Eof(); rs.MoveNext())
            dbOpenings.push_back({str(rs.Field(0)), str(rs.Field(5)), str(rs.Field(6)), moneyText(rs.Field(7)), moneyText(rs.Field(8))});
        std::vector<Line> dbLines;
        std::vector<bool> dbClosing;
        int expectedLine = 0;
        QString previousKey;
        db::Recordset lines(conn, QStringLiteral("SELECT * FROM 凭证表") + store::kVoucherOrder);
        for (; !lines.Eof(); lines.MoveNext()) {
            dbLines.push_back({lines.Field(0).number(), str(lines.Field(1)), str(lines.Field(2)), str(lines.Field(3)),
                               str(lines.Field(4)), money(lines.Field(5)), money(lines.Field(6)), quantity(lines.Field(9)),
                               quantity(lines.Field(10)), money(lines.Field(11)), str(lines.Field(12)),
                               lines.Field(16).isNumber() ? int(lines.Field(16).number()) : 0});
            dbClosing.push_back(lines.Field(21).isNumber() && lines.Field(21).number() == 1);
            // the derived fields agree with the date and the number
            const Line& l = dbLines.back();
            EXPECT_EQ(int(lines.Field(27).number()), vb::Year(l.date));
            EXPECT_EQ(int(lines.Field(28).number()), vb::Month(l.date));
            EXPECT_EQ(str(lines.Field(29)), QStringLiteral("记-"));
            EXPECT_EQ(QStringLiteral("记-%1").arg(qint64(lines.Field(30).number())), l.number);
            const QString key = QStringLiteral("%1 %2").arg(vb::Month(l.date)).arg(l.number);
            expectedLine = key == previousKey ? expectedLine + 1 : 1;
            previousKey = key;
            EXPECT_EQ(int(lines.Field(31).number()), expectedLine);
        }
        EXPECT_GT(bookChart.size(), 100u);
        EXPECT_EQ(dbChart, bookChart);
        EXPECT_GT(bookLines.size(), 800u);
        EXPECT_EQ(vb::Year(bookLines.front().date), 2022);
        EXPECT_EQ(vb::Year(bookLines.back().date), 2023);
        EXPECT_EQ(dbLines, bookLines);
        EXPECT_EQ(dbClosing, bookClosing);
        EXPECT_EQ(dbItems, bookItems);
        EXPECT_EQ(dbOpenings, bookOpenings);

        // the items: two categories, about thirty items, a group with two below it
        EXPECT_GE(bookItems.size(), 30u);
        EXPECT_EQ(std::count_if(bookItems.begin(), bookItems.end(), [](const Item& i) { return i.level == 1; }), 2);
        EXPECT_EQ(std::count_if(bookItems.begin(), bookItems.end(), [](const Item& i) { return i.level == 3; }), 2);
        std::map<QString, const Account*> byCode;
        for (const Account& a : bookChart) byCode[a.code] = &a;
        // the receivables' item openings add up to their openings
        std::map<QString, qint64> split;
        for (const ItemOpening& o : bookOpenings) split[o.account] += o.debit - o.credit;
        EXPECT_FALSE(split.empty());
        for (const auto& [code, sum] : split) {
            ASSERT_TRUE(byCode.count(code));
            EXPECT_EQ(byCode[code]->auxClass.left(1), QStringLiteral("1")) << code.toStdString();
            EXPECT_EQ(sum, byCode[code]->openDebit - byCode[code]->openCredit) << code.toStdString();
        }
        // an item of the account's class on every line of an item account, the closing's lines
        // too (they empty an item's balance each); quantities at the one unit price on every
        // line of a quantity account, the price shown on a third
        int itemLines = 0, withoutItem = 0, closingItemLines = 0, quantityLines = 0, priced = 0, cashItems = 0;
        for (std::size_t i = 0; i < bookLines.size(); ++i) {
            const Line& l = bookLines[i];
            const Account& a = *byCode[l.code];
            if (!a.auxClass.isEmpty()) {
                ++itemLines;
                if (bookClosing[i]) ++closingItemLines;
                if (l.item.isEmpty()) ++withoutItem;
                else EXPECT_EQ(l.item.left(1), a.auxClass.left(1)) << l;
            } else {
                EXPECT_TRUE(l.item.isEmpty()) << l;
            }
            if (!a.unit.isEmpty()) {
                ++quantityLines;
                EXPECT_EQ(std::llround(double(l.quantityDebit + l.quantityCredit) * 37 / 100), l.debit + l.credit) << l;
                EXPECT_EQ(l.quantityDebit > 0, l.debit > 0) << l;
                if (l.unitPrice) {
                    ++priced;
                    EXPECT_EQ(l.unitPrice, 3700);
                }
            } else {
                EXPECT_EQ(l.quantityDebit + l.quantityCredit + l.unitPrice, 0) << l;
            }
            if (l.cashFlow) {
                ++cashItems;
                EXPECT_TRUE(l.code.startsWith(QStringLiteral("1001")) || l.code.startsWith(QStringLiteral("1002"))) << l;
                EXPECT_TRUE(l.cashFlow >= 1 && l.cashFlow <= 6) << l;
            }
        }
        EXPECT_GT(itemLines, 20);
        EXPECT_GT(closingItemLines, 0);
        EXPECT_EQ(withoutItem, 0);
        EXPECT_GT(quantityLines, 3);
        EXPECT_EQ(priced, quantityLines / 3);
        EXPECT_EQ(cashItems > 0, c.cashItems);
        for (const Account& a : bookChart)
            if (!a.unit.isEmpty()) {
                EXPECT_EQ(a.quantityFlag, QStringLiteral("是"));
                EXPECT_EQ(std::llround(double(a.openQuantity) * 37 / 100), a.openDebit) << a;
            }
        // system 10: restricted income under each income account, closed apart, released quarterly
        const auto restricted = std::count_if(bookChart.begin(), bookChart.end(),
                                              [](const Account& a) { return a.category == QStringLiteral("损益类（限定性）"); });
        const auto releases = std::count_if(bookLines.begin(), bookLines.end(),
                                            [](const Line& l) { return l.summary == QStringLiteral("限定性净资产解除限制"); });
        if (c.workbookSystem == 10) {
            EXPECT_GE(restricted, 5);
            EXPECT_EQ(releases, 2 * 8);   // two lines, four quarters, two years
        } else {
            EXPECT_EQ(restricted, 0);
            EXPECT_EQ(releases, 0);
        }
        EXPECT_EQ(std::count(dbClosing.begin(), dbClosing.end(), true) > 0, true);
        // 科目名称 holds the account's full name in both, as voucher entry writes it: the
        // cash-flow identification matches the counter-line's name
        const db::Variant name = conn.scalar(QStringLiteral("SELECT 科目名称 FROM 凭证表 WHERE 科目代码 LIKE '1002%' LIMIT 1"));
        EXPECT_TRUE(str(name).startsWith(QStringLiteral("银行存款"))) << str(name).toStdString();
    }
}

TEST(GeneratedBooks, BadArgumentsAndAnExistingFileAreRefused) {
    zt::test::ScratchDir dir;
    const QString mdb = dir.file(QStringLiteral("有.mdb"));
    QString log;
    ASSERT_EQ(run(tool("dbtool"), {QStringLiteral("generate"), mdb, QStringLiteral("60"), QStringLiteral("100")}, &log), 0)
        << log.toStdString();
    const QByteArray before = [&] {
        QFile f(mdb);
        f.open(QIODevice::ReadOnly);
        return f.readAll();
    }();
    struct Case { const char* name; QStringList args; int code; const char* says; };
    const Case cases[] = {
        {"an existing file", {mdb, QStringLiteral("60"), QStringLiteral("100")}, 1, "已经存在"},
        {"a workbook system code", {dir.file(QStringLiteral("a.mdb")), QStringLiteral("60"), QStringLiteral("100"),
                                    QStringLiteral("--system"), QStringLiteral("0")}, 2, "会计制度“0”无效"},
        {"a year out of range", {dir.file(QStringLiteral("b.mdb")), QStringLiteral("60"), QStringLiteral("100"),
                                 QStringLiteral("--year"), QStringLiteral("25")}, 2, "年度“25”无效"},
        {"three years", {dir.file(QStringLiteral("c.mdb")), QStringLiteral("60"), QStringLiteral("100"),
                         QStringLiteral("--years"), QStringLiteral("3")}, 2, "年数“3”无效"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(run(tool("dbtool"), QStringList{QStringLiteral("generate")} + c.args, &log), c.code);
        EXPECT_TRUE(log.contains(QString::fromUtf8(c.says))) << log.toStdString();
    }
    QFile f(mdb);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), before);   // the existing file is untouched
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList{QStringLiteral("有.mdb")});
}
