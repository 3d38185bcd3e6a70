#include "platform/db/db.h"
#include "support/test_env.h"

#include <QFile>
#include <QFileInfo>
#include <gtest/gtest.h>

#include <sqlite3.h>

using db::ColumnDef;
using db::ColumnType;
using db::Connection;
using db::Recordset;
using db::Variant;

namespace {

// A small table with one column of every kind, two of them required.
std::vector<db::TableDef> sampleSchema() {
    return {{QStringLiteral("样表"),
             {{QStringLiteral("日期"), ColumnType::Date, 0, true},
              {QStringLiteral("代码"), ColumnType::Text, 10, true},
              {QStringLiteral("名称"), ColumnType::Text, 0, false},
              {QStringLiteral("金额"), ColumnType::Double, 0, false},
              {QStringLiteral("年"), ColumnType::Long, 0, false}}}};
}

struct DbFixture : ::testing::Test {
    zt::test::ScratchDir dir;
    QString path = dir.file(QStringLiteral("样本.mdb"));
    void SetUp() override {
        auto c = Connection::create(path);
        c->createTables(sampleSchema());
    }
    // Adds one row through a table recordset.
    void addRow(Connection& c, const QString& date, const QString& code, const Variant& name, const Variant& amount,
                const Variant& year) {
        Recordset rs = Recordset::table(c, QStringLiteral("样表"));
        rs.AddNew();
        rs.SetField(0, Variant(date));
        rs.SetField(1, Variant(code));
        rs.SetField(2, name);
        rs.SetField(3, amount);
        rs.SetField(4, year);
        rs.Update();
    }
};

void writeBytes(const QString& path, const QByteArray& bytes) {
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

} // namespace

TEST(DbTypes, DeclaredTypesRoundTrip) {
    const std::vector<ColumnDef> cases = {{"a", ColumnType::Date, 0, true},
                                          {"b", ColumnType::Text, 40, false},
                                          {"c", ColumnType::Text, 0, false},
                                          {"d", ColumnType::Double, 0, false},
                                          {"e", ColumnType::Long, 0, true}};
    for (const ColumnDef& c : cases) {
        const ColumnDef back = db::columnFromDeclared(c.name, db::declaredType(c), c.required);
        EXPECT_EQ(back.type, c.type) << c.name.toStdString();
        EXPECT_EQ(back.size, c.size) << c.name.toStdString();
        EXPECT_EQ(back.required, c.required);
    }
}

TEST(DbTypes, StoredDateFormSortsAndRoundTrips) {
    const vb::DateValue d1 = vb::DateSerial(2024, 3, 3);
    const vb::DateValue d2 = vb::DateSerial(2024, 11, 20) + 0.5;
    EXPECT_EQ(db::dateToText(d1), QStringLiteral("2024-03-03"));
    EXPECT_EQ(db::dateToText(d2), QStringLiteral("2024-11-20 12:00:00"));
    EXPECT_LT(db::dateToText(d1), db::dateToText(d2));
    EXPECT_LT(db::dateToText(vb::DateSerial(2024, 3, 3) + 0.25), db::dateToText(vb::DateSerial(2024, 3, 4)));
    vb::DateValue back = 0;
    ASSERT_TRUE(db::textToDate(QStringLiteral("2024-11-20 12:00:00"), &back));
    EXPECT_DOUBLE_EQ(back, d2);
    EXPECT_FALSE(db::textToDate(QStringLiteral("2024-3-3"), &back));   // not the stored form
    EXPECT_FALSE(db::textToDate(QStringLiteral("2024-02-30"), &back));
}

TEST(DbTypes, CoercionLikeJet) {
    const ColumnDef longCol{"年", ColumnType::Long, 0, true};
    const ColumnDef dblCol{"金额", ColumnType::Double, 0, false};
    const ColumnDef dateCol{"日期", ColumnType::Date, 0, true};
    const ColumnDef textCol{"代码", ColumnType::Text, 6, true};

    EXPECT_EQ(db::coerce(longCol, Variant("2024")), Variant(2024));
    EXPECT_EQ(db::coerce(longCol, Variant(" 12 ")), Variant(12));
    EXPECT_EQ(db::coerce(longCol, Variant(2.5)), Variant(2));          // half to even
    EXPECT_TRUE(db::coerce(longCol, Variant("")).isNull());
    EXPECT_THROW(db::coerce(longCol, Variant("12ab")), db::Error);
    EXPECT_THROW(db::coerce(longCol, Variant(3e10)), db::Error);      // beyond 32 bits
    EXPECT_EQ(db::coerce(dblCol, Variant("1,000.5")), Variant(1000.5));
    EXPECT_THROW(db::coerce(dblCol, Variant("abc")), db::Error);
    EXPECT_EQ(db::coerce(dateCol, Variant("2024-3-3")), Variant::date(vb::DateSerial(2024, 3, 3)));
    EXPECT_THROW(db::coerce(dateCol, Variant("明天")), db::Error);
    // Codes stay text: leading zeros and 16+ digits survive.
    EXPECT_EQ(db::coerce(textCol, Variant("000123")), Variant("000123"));
    EXPECT_EQ(db::coerce(textCol, Variant(1001)), Variant("1001"));
    EXPECT_THROW(db::coerce(textCol, Variant("1234567")), db::Error);   // longer than 6
    EXPECT_TRUE(db::coerce(textCol, Variant::null()).isNull());
    EXPECT_EQ(db::coerce(textCol, Variant("")), Variant(""));          // empty text is not Null
    try {
        db::coerce(longCol, Variant("x1"));
        FAIL();
    } catch (const db::Error& e) {
        EXPECT_TRUE(e.message().contains(QStringLiteral("年")));
        EXPECT_TRUE(e.message().contains(QStringLiteral("x1")));
    }
}

TEST(DbFiles, RefusesJetAndForeignFilesWithoutWriting) {
    zt::test::ScratchDir dir;
    const QString jet = dir.file(QStringLiteral("旧账套.mdb"));
    QByteArray header(2048, '\0');
    header.replace(4, 15, "Standard Jet DB");
    writeBytes(jet, header);
    const QString ace = dir.file(QStringLiteral("ace.mdb"));
    QByteArray aceHeader = header;
    aceHeader.replace(4, 15, "Standard ACE DB");
    writeBytes(ace, aceHeader);
    const QString text = dir.file(QStringLiteral("文本.mdb"));
    writeBytes(text, "hello, this is not a database");
    const QString empty = dir.file(QStringLiteral("空.mdb"));
    writeBytes(empty, QByteArray());

    struct Case {
        QString path;
        db::FileKind kind;
        QString needle;
    };
    const Case cases[] = {{jet, db::FileKind::Jet, QStringLiteral("Access")},
                          {ace, db::FileKind::Jet, QStringLiteral("Access")},
                          {text, db::FileKind::Other, QStringLiteral("不是")},
                          {empty, db::FileKind::Other, QStringLiteral("不是")},
                          {dir.file(QStringLiteral("无.mdb")), db::FileKind::Missing, QStringLiteral("不存在")}};
    for (const Case& c : cases) {
        EXPECT_EQ(db::fileKind(c.path), c.kind) << c.path.toStdString();
        const QByteArray before = QFileInfo::exists(c.path) ? [&] {
            QFile f(c.path);
            f.open(QIODevice::ReadOnly);
            return f.readAll();
        }() : QByteArray();
        try {
            Connection conn(c.path);
            ADD_FAILURE() << "opened " << c.path.toStdString();
        } catch (const db::Error& e) {
            EXPECT_TRUE(e.message().contains(c.needle)) << e.message().toStdString();
            EXPECT_TRUE(e.message().contains(QFileInfo(c.path).fileName()));
        }
        if (QFileInfo::exists(c.path)) {
            QFile f(c.path);
            f.open(QIODevice::ReadOnly);
            EXPECT_EQ(f.readAll(), before);
        }
        EXPECT_FALSE(QFileInfo::exists(c.path + "-wal"));
    }
}

TEST_F(DbFixture, CreateRefusesExistingFile) {
    const QByteArray before = [&] {
        QFile f(path);
        f.open(QIODevice::ReadOnly);
        return f.readAll();
    }();
    EXPECT_THROW(Connection::create(path), db::Error);
    Connection c(path);
    EXPECT_TRUE(c.tableExists(QStringLiteral("样表")));
}

TEST_F(DbFixture, SchemaAsDefined) {
    Connection c(path);
    EXPECT_EQ(c.scalar("PRAGMA journal_mode").string(), QStringLiteral("wal"));
    const auto& cols = c.tableColumns(QStringLiteral("样表"));
    ASSERT_EQ(cols.size(), 5u);
    const auto expected = sampleSchema()[0].columns;
    for (size_t i = 0; i < cols.size(); ++i) {
        EXPECT_EQ(cols[i].name, expected[i].name);
        EXPECT_EQ(cols[i].type, expected[i].type);
        EXPECT_EQ(cols[i].required, expected[i].required);
    }
    EXPECT_THROW(c.tableColumns(QStringLiteral("没有的表")), db::Error);
}

TEST_F(DbFixture, AddReadUpdateDeleteThroughRowid) {
    Connection c(path);
    addRow(c, "2024-3-3", "1001", Variant("现金"), Variant("12.5"), Variant("2024"));
    addRow(c, "2024-03-01", "100201", Variant::null(), Variant::null(), Variant(2023));
    addRow(c, "2024-1-9", "1002", Variant(""), Variant(7), Variant::null());

    Recordset rs = Recordset::table(c, QStringLiteral("样表"));
    ASSERT_EQ(rs.RecordCount(), 3);
    EXPECT_EQ(rs.FieldCount(), 5);
    EXPECT_EQ(rs.FieldName(1), QStringLiteral("代码"));
    // Insertion order, typed values, Null and empty text kept apart.
    EXPECT_EQ(rs.Field(0), Variant::date(vb::DateSerial(2024, 3, 3)));
    EXPECT_EQ(rs.Field(QStringLiteral("代码")), Variant("1001"));
    EXPECT_EQ(rs.Field(QStringLiteral("[金额]")), Variant(12.5));
    EXPECT_EQ(rs.Field(QStringLiteral("年")), Variant(2024));
    rs.MoveNext();
    EXPECT_TRUE(rs.Field(QStringLiteral("名称")).isNull());
    rs.MoveNext();
    EXPECT_EQ(rs.Field(QStringLiteral("名称")), Variant(""));
    rs.MoveNext();
    EXPECT_TRUE(rs.Eof());
    EXPECT_THROW(rs.Field(0), db::Error);
    EXPECT_THROW(rs.MoveNext(), db::Error);

    // In-place update of the second row; moving on stores a pending edit as ADO did.
    rs.MoveFirst();
    rs.MoveNext();
    rs.SetField(QStringLiteral("名称"), Variant("银行'存款\""));
    rs.MoveNext();
    rs.Delete();
    rs.MoveFirst();
    EXPECT_EQ(rs.RecordCount(), 2);

    Recordset q(c, QStringLiteral("SELECT 代码, 名称 FROM 样表 WHERE 名称 = ?"), {Variant("银行'存款\"")});
    ASSERT_EQ(q.RecordCount(), 1);
    EXPECT_EQ(q.Field(0), Variant("100201"));
    EXPECT_EQ(c.scalar("SELECT count(*) FROM 样表").number(), 2);
    EXPECT_EQ(c.scalar("SELECT 名称 FROM 样表 WHERE 代码='1002'").isNull(), true);   // deleted row gone
}

TEST_F(DbFixture, UpdatableQueryWritesBack) {
    Connection c(path);
    for (const char* code : {"1001", "1002", "100201"}) addRow(c, "2024-1-1", code, Variant("x"), Variant(1), Variant(1));
    Recordset rs(c, QStringLiteral("SELECT 代码 FROM 样表 ORDER BY 代码 DESC"));
    ASSERT_TRUE(rs.updatable());
    while (!rs.Eof()) {
        rs.SetField(0, Variant(rs.Field(0).string() + "9"));
        rs.Update();
        rs.MoveNext();
    }
    Recordset check(c, QStringLiteral("SELECT 代码 FROM 样表 ORDER BY _rowid_"));
    EXPECT_EQ(check.Field(0), Variant("10019"));
    // Aggregates and groupings are read-only.
    Recordset agg(c, QStringLiteral("SELECT max(年) FROM 样表"));
    EXPECT_FALSE(agg.updatable());
    EXPECT_THROW(agg.SetField(0, Variant(1)), db::Error);
    Recordset grouped(c, QStringLiteral("SELECT 代码 FROM 样表 GROUP BY 代码"));
    EXPECT_FALSE(grouped.updatable());
}

TEST_F(DbFixture, RequiredColumnsRefuseNull) {
    Connection c(path);
    Recordset rs = Recordset::table(c, QStringLiteral("样表"));
    rs.AddNew();
    rs.SetField(QStringLiteral("代码"), Variant("1"));
    try {
        rs.Update();
        FAIL() << "stored a row without 日期";
    } catch (const db::Error& e) {
        EXPECT_TRUE(e.message().contains(QStringLiteral("日期"))) << e.message().toStdString();
    }
    rs.CancelUpdate();
    // A query without the required column cannot add a row either.
    Recordset part(c, QStringLiteral("SELECT 代码 FROM 样表"));
    part.AddNew();
    part.SetField(0, Variant("1"));
    EXPECT_THROW(part.Update(), db::Error);
    part.CancelUpdate();
    EXPECT_EQ(c.scalar("SELECT count(*) FROM 样表").number(), 0);
    // The same rule holds for plain statements.
    EXPECT_THROW(c.execute("INSERT INTO 样表 (代码) VALUES (?)", {Variant("1")}), db::Error);
}

TEST_F(DbFixture, LongCodesAndLeadingZerosStayText) {
    Connection c(path);
    Connection::create(dir.file("codes.mdb"))->createTables(
        {{QStringLiteral("科目"), {{QStringLiteral("科目编码"), ColumnType::Text, 40, true}}}});
    Connection k(dir.file("codes.mdb"));
    const QString codes[] = {QStringLiteral("0012"), QStringLiteral("12345678901234567890"), QStringLiteral("1e5")};
    for (const QString& code : codes) {
        Recordset rs = Recordset::table(k, QStringLiteral("科目"));
        rs.AddNew();
        rs.SetField(0, Variant(code));
        rs.Update();
    }
    for (const QString& code : codes) {
        Recordset rs(k, QStringLiteral("SELECT 科目编码 FROM 科目 WHERE 科目编码=?"), {Variant(code)});
        ASSERT_EQ(rs.RecordCount(), 1) << code.toStdString();
        EXPECT_EQ(rs.Field(0), Variant(code));
    }
}

TEST_F(DbFixture, TransactionRollsBackOnFailure) {
    Connection c(path);
    try {
        db::Transaction tx(c);
        addRow(c, "2024-1-1", "1", Variant("a"), Variant(1), Variant(1));
        addRow(c, "2024-1-1", "2", Variant("b"), Variant(1), Variant("not a number"));
        tx.commit();
        FAIL();
    } catch (const db::Error&) {
    }
    EXPECT_EQ(c.scalar("SELECT count(*) FROM 样表").number(), 0);
    {
        db::Transaction outer(c);
        addRow(c, "2024-1-1", "1", Variant("a"), Variant(1), Variant(1));
        {
            db::Transaction inner(c);   // nested: a savepoint
            addRow(c, "2024-1-1", "2", Variant("b"), Variant(1), Variant(1));
        }
        outer.commit();
    }
    EXPECT_EQ(c.scalar("SELECT count(*) FROM 样表").number(), 1);
}

TEST_F(DbFixture, TwoConnectionsWaitInsteadOfFailing) {
    Connection a(path);
    Connection b(path);
    db::Transaction tx(a);
    addRow(a, "2024-1-1", "1", Variant("a"), Variant(1), Variant(1));
    // A reader never blocks under WAL and sees the last committed state.
    EXPECT_EQ(b.scalar("SELECT count(*) FROM 样表").number(), 0);
    tx.commit();
    addRow(b, "2024-1-1", "2", Variant("b"), Variant(1), Variant(1));
    EXPECT_EQ(a.scalar("SELECT count(*) FROM 样表").number(), 2);
}

TEST_F(DbFixture, ParametersCountMustMatch) {
    Connection c(path);
    // A SQLite file that is not an account set names what it lacks.
    try {
        c.execute("SELECT 参数 FROM 账套基础信息表");
        FAIL();
    } catch (const db::Error& e) {
        EXPECT_TRUE(e.message().contains(QStringLiteral("缺少数据表“账套基础信息表”"))) << e.message().toStdString();
    }
    try {
        c.execute("SELECT 参数 FROM 样表");
        FAIL();
    } catch (const db::Error& e) {
        EXPECT_TRUE(e.message().contains(QStringLiteral("缺少列“参数”"))) << e.message().toStdString();
    }
    EXPECT_THROW(c.execute("SELECT * FROM 样表 WHERE 代码=?"), db::Error);
    EXPECT_THROW(c.execute("SELECT * FROM 样表", {Variant(1)}), db::Error);
}

TEST_F(DbFixture, JetFunctions) {
    Connection c(path);
    addRow(c, "2024-3-3", "100201", Variant("  银行存款 "), Variant(1.5), Variant(2024));
    struct Case {
        const char* expr;
        Variant expected;
    };
    const Case cases[] = {
        {"Val('12.5abc')", Variant(12.5)},
        {"Val(' 1 2')", Variant(12.0)},
        {"Val('abc')", Variant(0.0)},
        {"Val(年)", Variant(2024.0)},
        {"Left(代码, 4)", Variant("1002")},
        {"left(代码,10)", Variant("100201")},
        {"Right(代码, 2)", Variant("01")},
        {"Mid(代码, 3)", Variant("0201")},
        {"Mid(代码, 3, 2)", Variant("02")},
        {"Len(代码)", Variant(6)},
        {"len(名称)", Variant(7)},
        {"InStr(代码, '02')", Variant(3)},
        {"instr('ABC', 'x')", Variant(0)},
        {"InStr(1, 'aBc', 'b', 1)", Variant(2)},
        {"InStr(1, 'aBc', 'b', 0)", Variant(0)},
        {"Trim(名称)", Variant("银行存款")},
        {"LTrim(名称)", Variant("银行存款 ")},
        {"IIf(金额 > 1, 'big', 'small')", Variant("big")},
        {"IIf(NULL, 1, 2)", Variant(2)},
        {"Format(金额, '0.00')", Variant("1.50")},
        {"Format(日期, 'yyyy-mm-dd')", Variant("2024-03-03")},
        {"Year(日期)", Variant(2024)},
        {"Month(日期)", Variant(3)},
        {"Day(日期)", Variant(3)},
        {"UCase('ab')", Variant("AB")},
    };
    for (const Case& k : cases) {
        const Variant v = c.scalar(QStringLiteral("SELECT ") + k.expr + QStringLiteral(" FROM 样表"));
        EXPECT_TRUE(vb::looseEquals(v, k.expected))
            << k.expr << " gave " << (v.isNull() ? "Null" : vb::CStr(v).toStdString());
    }
    // Null propagates through the text functions.
    for (const char* expr : {"Left(NULL,1)", "Len(NULL)", "Val(NULL)", "Mid(NULL,1,1)", "InStr(NULL,'a')"})
        EXPECT_TRUE(c.scalar(QStringLiteral("SELECT ") + expr).isNull()) << expr;
    // Errors become statement failures with a message.
    EXPECT_THROW(c.scalar("SELECT Left('abc', -1)"), db::Error);
    // Left and Right are join words to SQLite: only the function calls are rewritten.
    EXPECT_EQ(c.scalar("SELECT 'left(x)' || \"right\" FROM (SELECT 1 AS \"right\")"), Variant("left(x)1"));
    EXPECT_EQ(c.scalar("SELECT count(*) FROM 样表 a LEFT JOIN 样表 b ON Left(a.代码, 4) = Left (b.代码,4)"),
              Variant(1));
    // The voucher order of the system works as written.
    EXPECT_NO_THROW(c.execute("SELECT * FROM 样表 ORDER BY Val([年]) ASC, [代码] ASC"));
}

TEST_F(DbFixture, DatesCompareAndAggregateAsDates) {
    Connection c(path);
    addRow(c, "2024-10-2", "1", Variant("a"), Variant(1), Variant(2024));
    addRow(c, "2024-9-30", "2", Variant("b"), Variant(1), Variant(2024));
    const Variant latest = c.scalar("SELECT max(日期) FROM 样表");
    EXPECT_EQ(vb::CDate(latest), vb::DateSerial(2024, 10, 2));
    Recordset rs(c, QStringLiteral("SELECT 代码 FROM 样表 WHERE 日期 < ? ORDER BY 日期"),
                 {Variant::date(vb::DateSerial(2024, 10, 1))});
    ASSERT_EQ(rs.RecordCount(), 1);
    EXPECT_EQ(rs.Field(0), Variant("2"));
}
