// Adding, changing and deleting accounts and items: what a save writes and leaves Null, the
// checks in their order with their messages, the modification with the full-name rebuild in
// one transaction, the deletions with their item openings, and dbtool's chart commands.

#include "accounting/chart.h"
#include "database/chart/accounts.h"
#include "database/chart/items.h"
#include "database/chart/listrows.h"
#include "database/chart/openings.h"
#include "fixture.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <array>
#include <functional>
#include <gtest/gtest.h>

using namespace charttest;
using namespace dbchart;

namespace {

// 否 is used here only as an input. The tests that choose it for a mark read the column back as
// Null, or as 是 where a parent's mark wins.
const QString kYes = QStringLiteral("是");
const QString kNo = QStringLiteral("否");

// Fills the four fields an add cannot do without and leaves the optional boxes empty. Level and
// parent are not set, so the add has to work from the code. A test that clears or changes one
// field can therefore tie the refusal to that field.
AccountFields bankAccount(const QString& code, const QString& name) {
    AccountFields f;
    f.code = code;
    f.name = name;
    f.category = QStringLiteral("资产类");
    f.side = QStringLiteral("借");
    return f;
}

} // namespace

// Each case adds 100206 with the boxes as given and reads back the optional fields.
TEST(AddAccount, WritesOnlyWhatTheRowsSay) {
    // An empty refusal means that the add must succeed. written then holds the six columns in the
    // order named below, and its default of six nullopts expects Null in each of them. Refused
    // cases leave it out, because the loop moves on before reading it.
    struct Case {
        const char* what;
        AccountFields in;
        QString refusal;
        // 是否辅助核算科目, 辅助核算类别, 外币币种, 外币汇率, 是否数量核算科目, 计量单位
        std::array<std::optional<QString>, 6> written = {};
    };
    // Null is kept apart from an empty text: an optional holding an empty QString does not equal
    // nullopt, so a column storing "" would fail where null is expected.
    const std::optional<QString> null;
    // Starts from a complete, acceptable form and applies one change to the copy. The change is
    // called before with returns, so lambdas capturing by reference use their locals while those
    // still exist.
    auto with = [](auto change) {
        AccountFields f = bankAccount(QStringLiteral("100206"), QStringLiteral("农业银行"));
        change(f);
        return f;
    };
    // The two blanks belong to the value: the case "aux 是" expects the category back exactly as
    // given.
    const QString category = QStringLiteral("1  客户核算");
    // The main box decides whether the boxes behind it count. 7.1 with 美元 is stored and reads back
    // as "7.1", while 7.1 with no currency leaves all six columns Null, as does 吨 with quantity 否.
    // The reverse, a main box without its detail, is refused.
    const Case cases[] = {
        {"aux 否 with a category chosen", with([&](AccountFields& f) { f.aux = kNo; f.auxCategory = category; }), {}, {}},
        {"aux 是", with([&](AccountFields& f) { f.aux = kYes; f.auxCategory = category; }), {}, {kYes, category, null, null, null, null}},
        {"aux 是 without a category", with([](AccountFields& f) { f.aux = kYes; }),
         QStringLiteral("异常提示： 当前科目选择为辅助核算科目，需要选择辅助核算科目类别。")},
        {"currency without rate", with([](AccountFields& f) { f.currency = QStringLiteral("美元"); }),
         QStringLiteral("异常提示： 当前科目选择为外币核算，请录入外币汇率，方便在录入凭证时，录入外币后直接云计算本币金额。")},
        {"rate abc", with([](AccountFields& f) { f.currency = QStringLiteral("美元"); f.rate = QStringLiteral("abc"); }),
         QStringLiteral("错误提示： 汇率位置录入了非数值字符，请修改。")},
        {"currency and rate", with([](AccountFields& f) { f.currency = QStringLiteral("美元"); f.rate = QStringLiteral("7.1"); }),
         {}, {null, null, QStringLiteral("美元"), QStringLiteral("7.1"), null, null}},
        {"rate without currency", with([](AccountFields& f) { f.rate = QStringLiteral("7.1"); }), {}, {}},
        {"quantity 否 with a unit", with([](AccountFields& f) { f.quantity = kNo; f.unit = QStringLiteral("吨"); }), {}, {}},
        {"quantity 是 without a unit", with([](AccountFields& f) { f.quantity = kYes; }),
         QStringLiteral("异常提示： 当前科目选择为数量核算，请录入数量单位，如公斤、平米等。")},
        {"no name", with([](AccountFields& f) { f.name.clear(); }), QStringLiteral("异常提示： 科目名称未录入。")},
        {"no category", with([](AccountFields& f) { f.category.clear(); }), QStringLiteral("异常提示： 科目类别未选择。")},
        {"no side", with([](AccountFields& f) { f.side.clear(); }), QStringLiteral("异常提示： 余额方向未选择。")},
        {"no code", with([](AccountFields& f) { f.code.clear(); }), QStringLiteral("异常提示： 科目代码未录入。")},
        // the code is checked before the optional rows
        {"bad code and bad rate", with([](AccountFields& f) { f.code = QStringLiteral("10.1"); f.currency = QStringLiteral("x"); }),
         kNotDigits},
    };
    // The accepted cases all add 100206, so each case needs an account set of its own; a shared
    // one would still hold the row of the case before.
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        ChartSet set;
        // Declared after set, so the connection is closed before set is destroyed at the end of
        // the case.
        db::Connection c = set.connect();
        const qint64 before = rows(c, QStringLiteral("科目设置表"));
        EXPECT_EQ(addAccount(c, k.in, set.tables()).refusal, k.refusal);
        // A refused add must leave the table at its old size. There is no new row to read then, so
        // the column checks are skipped.
        if (!k.refusal.isEmpty()) {
            EXPECT_EQ(rows(c, QStringLiteral("科目设置表")), before);
            continue;
        }
        const QString code = QStringLiteral("100206");
        // Paired with written by position, so the two orders have to change together.
        const char* const columns[6] = {"是否辅助核算科目", "辅助核算类别", "外币币种", "外币汇率", "是否数量核算科目", "计量单位"};
        for (int i = 0; i < 6; ++i) EXPECT_EQ(account(c, code, QString::fromUtf8(columns[i])), k.written[size_t(i)]) << columns[i];
        // The add leaves these columns alone, the leaf flag included. 1002 already has
        // sub-accounts in a new set, so 100206 is not a first one and takes no opening from it.
        for (const char* untouched : {"是否末级科目", "年初余额本币借方", "归属报表项目1", "科目说明"})
            EXPECT_EQ(account(c, code, QString::fromUtf8(untouched)), std::nullopt) << untouched;
    }
}

// The first sub-account of an account holding openings takes them over, so that the roll-up
// of the opening page keeps the parent's amount; a later sibling and a parent without
// openings hand nothing over.
TEST(AddAccount, FirstSubAccountTakesOverTheParentsOpenings) {
    // takes is the expected answer to whether the parent's openings pass to the new account. It
    // defaults to true, so the cases that hand nothing over have to say false.
    struct Case {
        const char* what;
        const char* update;        // run on 100201 before the add
        bool itemOpening = false;  // and an item opening of 100201
        bool sibling = false;      // 10020101 added first, the case adds 10020102
        bool takes = true;
    };
    // Any amount other than zero counts as an opening, whatever its sign or kind: -12.5 or a
    // quantity of 4 is handed over, two stored zeros are not. 科目名称=科目名称 changes nothing and merely
    // keeps the UPDATE valid for cases that need no amount.
    const Case cases[] = {
        {"local currency", "年初余额本币借方=50000"},
        {"a negative balance", "年初余额本币借方=-12.5"},
        {"foreign currency only", "外币币种='美元', 外币汇率=7.1, 年初余额外币借方=300"},
        {"quantity only", "计量单位='吨', 年初余额数量借方=4"},
        {"an item opening only", "科目名称=科目名称", true},
        {"no openings", "科目名称=科目名称", false, false, false},
        {"zero amounts", "年初余额本币借方=0, 年初余额外币借方=0", false, false, false},
        {"a second sub-account", "年初余额本币借方=50000", false, true, false},
    };
    // A leaf in a new set. Under the structure 422222 its child 10020101 reads as 1002, 01, 01.
    const QString parent = QStringLiteral("100201");
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        ChartSet set;
        db::Connection c = set.connect();
        // The assignments are SQL text from the case and are pasted into the statement, since
        // column names cannot be bound; the code is bound as a parameter.
        c.execute(QStringLiteral("UPDATE 科目设置表 SET %1 WHERE 科目编码=?").arg(QString::fromUtf8(k.update)), {Variant(parent)});
        if (k.itemOpening) addItemOpening(c, parent, QStringLiteral("1001"), Variant(8.0), Variant());
        QString child = QStringLiteral("10020101");
        // The parent already holds its 50000 here, so this first sub-account takes the amount. The
        // second one, tested below, must then find nothing to take and keep Null in all six
        // fields.
        if (k.sibling) {
            ASSERT_TRUE(addAccount(c, bankAccount(child, QStringLiteral("基本户")), set.tables()).ok());
            child = QStringLiteral("10020102");
        }
        const char* const fields[] = {"年初余额本币借方", "年初余额本币贷方", "年初余额外币借方", "年初余额外币贷方", "年初余额数量借方", "年初余额数量贷方"};
        // Read after any sibling was added and before the add under test, so a later difference
        // can come from that add alone.
        std::array<std::optional<QString>, 6> before;
        for (int i = 0; i < 6; ++i) before[size_t(i)] = account(c, parent, QString::fromUtf8(fields[i]));

        // The add runs in two steps: the plan checks the fields and reports what would be taken
        // over and whether the user must be asked, then finishAccountAdd writes. No voucher line
        // names the parent here, so the question is empty.
        const AccountAddPlan plan = planAccountAdd(c, bankAccount(child, QStringLiteral("一般户")), set.tables());
        ASSERT_TRUE(plan.ok()) << plan.refusal.toStdString();
        EXPECT_EQ(plan.takesOpenings, k.takes);
        EXPECT_TRUE(plan.question.isEmpty());
        // false is the answer to the question about moving voucher lines. With no question asked
        // it does not hold the add back.
        const Outcome o = finishAccountAdd(c, plan, false);
        ASSERT_TRUE(o.ok()) << o.refusal.toStdString();
        EXPECT_EQ(o.message.contains(QStringLiteral("期初余额已转入新科目 ") + child), k.takes) << o.message.toStdString();
        // Amounts are copied, not moved: with 50000 on the parent, both rows show 50000
        // afterwards. Emptying the parent would lose its stored total, and leaving the child empty
        // would make the children's sum disagree with it.
        for (int i = 0; i < 6; ++i) {
            // the parent keeps its amounts, which are its only child's sum
            EXPECT_EQ(account(c, parent, QString::fromUtf8(fields[i])), before[size_t(i)]) << fields[i];
            EXPECT_EQ(account(c, child, QString::fromUtf8(fields[i])), k.takes ? before[size_t(i)] : std::nullopt) << fields[i];
        }
        // Item openings are moved, unlike the amounts in the account rows: the row is found under
        // the child and no longer under the parent.
        EXPECT_EQ(rows(c, QStringLiteral("项目核算科目期初余额表"), QStringLiteral("科目编码=?"), {Variant(child)}), k.itemOpening ? 1 : 0);
        EXPECT_EQ(rows(c, QStringLiteral("项目核算科目期初余额表"), QStringLiteral("科目编码=?"), {Variant(parent)}), 0);
        if (k.itemOpening) {
            // The sort code of an item opening is the account's sort code followed by the item's.
            // The row was inserted with the parent's, so moving it means rebuilding this column as
            // well as the account code.
            EXPECT_EQ(field(c, QStringLiteral("项目核算科目期初余额表"), QStringLiteral("科目编码"), child, QStringLiteral("排序代码")),
                      accounting::sortCode(child) + accounting::sortCode(QStringLiteral("1001")));
        }

        // what the opening page's roll-up makes of it: the parent's local amount is kept
        std::vector<OpeningRow> openings = readOpenings(c);
        // rollUp changes the rows in place, so a copy of what was read is kept. The comparison
        // below goes index by index and relies on both lists having the same order.
        const std::vector<OpeningRow> read = openings;
        rollUp(openings);
        // Mismatches are looked for in the rows as read, before the roll-up could hide them. Just
        // the parent is checked: the amounts were written to 100201 and not to 1002 above it, so
        // nothing is claimed about other accounts.
        for (const OpeningMismatch& m : parentMismatches(read)) EXPECT_NE(m.code, parent) << m.stored.toStdString();
        for (size_t i = 0; i < openings.size(); ++i)
            if (openings[i].code == parent) {
                // Compares the form that would be stored, so the roll-up must give the parent what
                // it already had. This also holds for the cases where nothing was taken over.
                EXPECT_EQ(storedForm(openings[i]), storedForm(read[i]));
            }
    }
}

// A parent used in vouchers asks before its first sub-account: 否 adds nothing, 是 moves its
// voucher lines with the openings in one transaction; a parent changed since the question
// refuses.
TEST(AddAccount, ParentUsedInVouchersAsksAndMovesItsLines) {
    ChartSet set;
    db::Connection c = set.connect();
    const QString parent = QStringLiteral("100201"), child = QStringLiteral("10020101");
    c.execute(QStringLiteral("UPDATE 科目设置表 SET 年初余额本币借方=50000 WHERE 科目编码=?"), {Variant(parent)});
    // The voucher table of a new set starts empty, so these three lines get the rowids 1, 2 and 3,
    // which the statements below use to address them. The third belongs to another account and
    // must come through unchanged.
    addVoucherLine(c, 2025, parent);
    addVoucherLine(c, 2025, parent);
    addVoucherLine(c, 2025, QStringLiteral("1001"));
    // The fixture writes a placeholder name into each line. These two updates give the two forms
    // the move has to handle: the full name followed by an item in brackets, and the account's
    // short name alone.
    c.execute(QStringLiteral("UPDATE 凭证表 SET 科目名称='银行存款-工商银行【1001 张三】' WHERE rowid=1"));
    c.execute(QStringLiteral("UPDATE 凭证表 SET 科目名称='工商银行' WHERE rowid=2"));
    const qint64 accounts = rows(c, QStringLiteral("科目设置表"));

    AccountAddPlan plan = planAccountAdd(c, bankAccount(child, QStringLiteral("基本户")), set.tables());
    ASSERT_TRUE(plan.ok());
    // Two lines, not three: the one on 1001 does not count. The plan keeps this number, and the
    // question quotes it to the user.
    EXPECT_EQ(plan.parentVoucherLines, 2);
    EXPECT_TRUE(plan.question.contains(QStringLiteral("上级科目 100201 银行存款-工商银行 已在凭证中使用（2 行凭证）"))) << plan.question.toStdString();
    // Without its last argument addAccount answers the question with no, so the one-step call and
    // the two-step call end in the same refusal.
    EXPECT_EQ(addAccount(c, bankAccount(child, QStringLiteral("基本户")), set.tables()).refusal, kAccountNotAdded);
    EXPECT_EQ(finishAccountAdd(c, plan, false).refusal, kAccountNotAdded);
    EXPECT_EQ(rows(c, QStringLiteral("科目设置表")), accounts);
    EXPECT_EQ(rows(c, QStringLiteral("凭证表"), QStringLiteral("科目代码=?"), {Variant(parent)}), 2);

    // another line since the question: refused, nothing written
    addVoucherLine(c, 2025, parent);
    // The plan was made for 2 lines and the table now holds 3, so even a yes is refused: the user
    // agreed to a different state of the books.
    EXPECT_EQ(finishAccountAdd(c, plan, true).refusal, kAccountSetChanged);
    EXPECT_EQ(rows(c, QStringLiteral("科目设置表")), accounts);
    // Removes the line added since the question, which brings the count back to 2. The same plan
    // object is then accepted below without being made again.
    c.execute(QStringLiteral("DELETE FROM 凭证表 WHERE rowid=4"));

    const Outcome o = finishAccountAdd(c, plan, true);
    ASSERT_TRUE(o.ok()) << o.refusal.toStdString();
    EXPECT_TRUE(o.message.contains(QStringLiteral("上级科目 100201 的 2 行凭证已转入新科目 10020101。"))) << o.message.toStdString();
    EXPECT_EQ(rows(c, QStringLiteral("凭证表"), QStringLiteral("科目代码=?"), {Variant(parent)}), 0);
    EXPECT_EQ(rows(c, QStringLiteral("凭证表"), QStringLiteral("科目代码=?"), {Variant(child)}), 2);
    // the parent's full name gives way to the child's, an item after it stays
    EXPECT_EQ(c.scalar(QStringLiteral("SELECT 科目名称 FROM 凭证表 WHERE rowid=1")),
              Variant(QStringLiteral("银行存款-工商银行-基本户【1001 张三】")));
    // The line held just the short name 工商银行, yet it receives the child's full name too, so both
    // forms end up alike.
    EXPECT_EQ(c.scalar(QStringLiteral("SELECT 科目名称 FROM 凭证表 WHERE rowid=2")), Variant(QStringLiteral("银行存款-工商银行-基本户")));
    EXPECT_EQ(c.scalar(QStringLiteral("SELECT 科目代码 FROM 凭证表 WHERE rowid=3")), Variant(QStringLiteral("1001")));
    EXPECT_EQ(account(c, child, QStringLiteral("年初余额本币借方")), QStringLiteral("50000"));

    // the next sub-account asks nothing: the parent is no leaf any more
    plan = planAccountAdd(c, bankAccount(QStringLiteral("10020102"), QStringLiteral("一般户")), set.tables());
    // Two conditions have changed by now: the parent has a sub-account, and its lines are gone.
    // The openings, still stored on the parent, are not offered a second time.
    EXPECT_TRUE(plan.question.isEmpty());
    EXPECT_FALSE(plan.takesOpenings);
}

// A first sub-account that takes its parent's openings or lines keeps them as the parent did:
// with its item category, currency and rate, and quantity unit. Boxes left empty take them;
// another category, currency or unit is refused; a sub-account that takes nothing keeps its
// own boxes.
TEST(AddAccount, SubAccountTakingOverKeepsTheParentsMarks) {
    // marks and opening are SQL assignments for the parent row. An empty boxes function leaves the
    // optional boxes blank, and a null said means that the message must not mention marks taken
    // from the parent.
    struct Case {
        const char* what;
        const char* marks;         // run on 100201 before the add
        const char* opening;       // and this, or nothing
        bool lines = false;        // 100201 used in two voucher lines, moved
        std::function<void(AccountFields&)> boxes;   // the boxes as the user filled them
        QString refusal;
        // 是否辅助核算科目, 辅助核算类别, 外币币种, 外币汇率, 是否数量核算科目, 计量单位 of the new account
        std::array<std::optional<QString>, 6> written = {};
        const char* said = nullptr;  // what the add says it took, when it took a mark
    };
    const std::optional<QString> null;
    const QString customers = QStringLiteral("1客户核算"), dollars = QStringLiteral("美元"), kilos = QStringLiteral("千克");
    const char* const items = "是否辅助核算科目='是', 辅助核算类别='1客户核算'";
    const char* const currency = "外币币种='美元', 外币汇率=7.1";
    const char* const quantity = "是否数量核算科目='是', 计量单位='千克'";
    // Choosing 否 counts as an empty box here and gives way to the parent's 是. An own rate of 7.2
    // is kept against the parent's 7.1, because just the currency has to match. A parent with a
    // currency but no rate hands on a Null rate, although a form filled in that way by the user is
    // refused.
    const Case cases[] = {
        {"items, by an item opening", items, nullptr, false, {}, {}, {kYes, customers, null, null, null, null},
         "新科目 10020101 随上级科目 100201 设为：辅助核算 1客户核算。"},
        {"items, by lines", items, nullptr, true, {}, {}, {kYes, customers, null, null, null, null}, "辅助核算 1客户核算"},
        {"items, the same category chosen", items, "年初余额本币借方=10", false,
         [&](AccountFields& f) { f.aux = kYes; f.auxCategory = customers; }, {}, {kYes, customers, null, null, null, null}},
        {"items, 否 chosen", items, "年初余额本币借方=10", false, [](AccountFields& f) { f.aux = kNo; }, {},
         {kYes, customers, null, null, null, null}, "辅助核算 1客户核算"},
        {"items, another category", items, "年初余额本币借方=10", false,
         [](AccountFields& f) { f.aux = kYes; f.auxCategory = QStringLiteral("2供应商核算"); },
         QStringLiteral("异常提示： 上级科目 100201 按“1客户核算”辅助核算，它的期初余额和凭证转入新科目后，新科目的辅助核算类别也应为“1客户核算”。")},
        {"currency, by a foreign opening", currency, "年初余额外币借方=1190, 年初余额本币借方=8449", false, {}, {},
         {null, null, dollars, QStringLiteral("7.1"), null, null}, "外币 美元（汇率 7.1）"},
        {"currency, own rate kept", currency, "年初余额外币借方=1190", false,
         [&](AccountFields& f) { f.currency = dollars; f.rate = QStringLiteral("7.2"); }, {}, {null, null, dollars, QStringLiteral("7.2"), null, null}},
        {"currency without a rate", "外币币种='美元'", nullptr, true, {}, {}, {null, null, dollars, null, null, null}, "外币 美元。"},
        {"currency, another", currency, "年初余额外币借方=1190", false,
         [](AccountFields& f) { f.currency = QStringLiteral("欧元"); f.rate = QStringLiteral("7.8"); },
         QStringLiteral("异常提示： 上级科目 100201 按外币“美元”核算，它的期初余额和凭证转入新科目后，新科目的外币币种也应为“美元”。")},
        {"quantity, by lines", quantity, nullptr, true, {}, {}, {null, null, null, null, kYes, kilos}, "数量核算 千克"},
        {"quantity, another unit", quantity, "年初余额数量借方=3", false,
         [](AccountFields& f) { f.quantity = kYes; f.unit = QStringLiteral("吨"); },
         QStringLiteral("异常提示： 上级科目 100201 的数量以“千克”计量，它的期初余额和凭证转入新科目后，新科目的计量单位也应为“千克”。")},
        {"all three", "是否辅助核算科目='是', 辅助核算类别='1客户核算', 外币币种='美元', 外币汇率=7.1, 是否数量核算科目='是', 计量单位='千克'",
         "年初余额本币借方=10", false, {}, {}, {kYes, customers, dollars, QStringLiteral("7.1"), kYes, kilos},
         "设为：辅助核算 1客户核算；外币 美元（汇率 7.1）；数量核算 千克。"},
        // nothing moves: the parent's marks stay its own, and a different box is the user's
        {"nothing taken over", "是否辅助核算科目='是', 辅助核算类别='1客户核算', 外币币种='美元', 外币汇率=7.1", nullptr, false,
         [](AccountFields& f) { f.currency = QStringLiteral("欧元"); f.rate = QStringLiteral("7.8"); }, {},
         {null, null, QStringLiteral("欧元"), QStringLiteral("7.8"), null, null}},
    };
    const QString parent = QStringLiteral("100201"), child = QStringLiteral("10020101");
    const char* const columns[6] = {"是否辅助核算科目", "辅助核算类别", "外币币种", "外币汇率", "是否数量核算科目", "计量单位"};
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        ChartSet set;
        db::Connection c = set.connect();
        // Gives item 1001, which the item opening and the voucher line below refer to, a row in
        // the item table.
        addItemRow(c, QStringLiteral("1001"), 1, QStringLiteral("甲公司"));
        c.execute(QStringLiteral("UPDATE 科目设置表 SET %1 WHERE 科目编码=?").arg(QString::fromUtf8(k.marks)), {Variant(parent)});
        // Chooses what there is to take over: the case's own amounts, else its voucher lines, else
        // an item opening of 8. The case that takes nothing is recognised by its what text, so
        // that text must be changed in both places.
        if (k.opening)
            c.execute(QStringLiteral("UPDATE 科目设置表 SET %1 WHERE 科目编码=?").arg(QString::fromUtf8(k.opening)), {Variant(parent)});
        else if (!k.lines && QString::fromUtf8(k.what) != QStringLiteral("nothing taken over"))
            addItemOpening(c, parent, QStringLiteral("1001"), Variant(8.0), Variant());
        // One line with an item and one without, both on the parent, so a case with lines always
        // meets the question.
        if (k.lines) {
            addVoucherLine(c, 2025, parent, QStringLiteral("核算项目"), QStringLiteral("1001"));
            addVoucherLine(c, 2025, parent);
        }
        AccountFields f = bankAccount(child, QStringLiteral("一部"));
        if (k.boxes) k.boxes(f);
        const qint64 before = rows(c, QStringLiteral("科目设置表"));
        // lines also serves as the answer: true where the parent has voucher lines and the
        // question comes up, false where there is nothing to ask.
        const Outcome o = addAccount(c, f, set.tables(), k.lines);
        EXPECT_EQ(o.refusal, k.refusal);
        if (!k.refusal.isEmpty()) {
            EXPECT_EQ(rows(c, QStringLiteral("科目设置表")), before);
            continue;
        }
        for (int i = 0; i < 6; ++i) EXPECT_EQ(account(c, child, QString::fromUtf8(columns[i])), k.written[size_t(i)]) << columns[i];
        // The message names what was taken from the parent. When the user chose the same category,
        // kept an own rate, or nothing moved, it must stay silent about marks.
        if (k.said) EXPECT_TRUE(o.message.contains(QString::fromUtf8(k.said))) << o.message.toStdString();
        else EXPECT_FALSE(o.message.contains(QStringLiteral("随上级科目"))) << o.message.toStdString();
    }
}

// loadAccount fills the form, the test edits it and modifyAccount writes it back. Full names are
// stored in each row, so renaming 1002 must also rewrite its sub-accounts: 银行存款-工商银行 becomes
// 银行账户-工商银行, and the column joining code and full name with a tab follows.
TEST(ModifyAccount, RenameRebuildsEveryFullNameInOneTransaction) {
    ChartSet set;
    db::Connection c = set.connect();
    AccountFields f;
    ASSERT_TRUE(loadAccount(c, QStringLiteral("1002"), set.tables(), &f));
    EXPECT_EQ(f.name, QStringLiteral("银行存款"));
    EXPECT_TRUE(f.parentCode.isEmpty());
    f.name = QStringLiteral("银行账户");
    ASSERT_TRUE(modifyAccount(c, f).ok());
    EXPECT_EQ(account(c, QStringLiteral("1002"), QStringLiteral("科目全名称")), QStringLiteral("银行账户"));
    EXPECT_EQ(account(c, QStringLiteral("100201"), QStringLiteral("科目全名称")), QStringLiteral("银行账户-工商银行"));
    EXPECT_EQ(account(c, QStringLiteral("100205"), QStringLiteral("科目编码及全名称")), QStringLiteral("100205\t银行账户-汇丰银行"));

    // a sub-account loads its parent's full name; an empty name is refused
    ASSERT_TRUE(loadAccount(c, QStringLiteral("100201"), set.tables(), &f));
    EXPECT_EQ(f.parentCode, QStringLiteral("1002"));
    EXPECT_EQ(f.parentName, QStringLiteral("银行账户"));
    f.name.clear();
    EXPECT_EQ(modifyAccount(c, f).refusal, QStringLiteral("异常提示： 科目名称未录入。"));

    // a failure inside the rebuild leaves the old names everywhere
    charttest::injectFailure(c, QStringLiteral("BEFORE UPDATE OF 科目全名称 ON 科目设置表 WHEN NEW.科目编码='100203'"));
    // The trigger stops just the full-name write of 100203, so other writes of the same call may
    // have been made by then. The reads below must still show 银行账户 and not 存款, which takes a
    // rollback of the whole change. The trigger lasts as long as this connection, so later renames
    // on it would fail as well.
    ASSERT_TRUE(loadAccount(c, QStringLiteral("1002"), set.tables(), &f));
    f.name = QStringLiteral("存款");
    EXPECT_THROW(modifyAccount(c, f), db::Error);
    EXPECT_EQ(account(c, QStringLiteral("1002"), QStringLiteral("科目名称")), QStringLiteral("银行账户"));
    EXPECT_EQ(account(c, QStringLiteral("1002"), QStringLiteral("科目全名称")), QStringLiteral("银行账户"));
    EXPECT_EQ(account(c, QStringLiteral("100201"), QStringLiteral("科目全名称")), QStringLiteral("银行账户-工商银行"));
}

// Covers what a modification does to marks being taken off, then to codes matching no row or two
// rows, and last to an account without a parent row.
TEST(ModifyAccount, OptionalRowsAndMissingRows) {
    ChartSet set;
    db::Connection c = set.connect();
    c.execute(QStringLiteral("UPDATE 科目设置表 SET 是否辅助核算科目='是', 辅助核算类别='1  客户核算', 外币币种='美元', 外币汇率=7, "
                             "是否数量核算科目='是', 计量单位='吨' WHERE 科目编码='100201'"));
    AccountFields f;
    ASSERT_TRUE(loadAccount(c, QStringLiteral("100201"), set.tables(), &f));
    EXPECT_EQ(f.auxCategory, QStringLiteral("1  客户核算"));
    // The number 7 comes back as the text "7", without decimals.
    EXPECT_EQ(f.rate, QStringLiteral("7"));
    // The rate in f is left at "7" while the currency is cleared. The modification must drop it
    // all the same, so the rate is expected to be Null below.
    f.aux = kNo;
    f.auxCategory.clear();
    f.currency.clear();
    f.quantity = kNo;
    f.unit.clear();
    ASSERT_TRUE(modifyAccount(c, f).ok());
    const QString code = QStringLiteral("100201");
    EXPECT_EQ(account(c, code, QStringLiteral("是否辅助核算科目")), std::nullopt);
    EXPECT_EQ(account(c, code, QStringLiteral("辅助核算类别")), std::nullopt);
    // The cleared currency is stored as an empty text, not as Null like the five other columns.
    // The optional comparison tells the two apart, so nullopt would fail here.
    EXPECT_EQ(account(c, code, QStringLiteral("外币币种")), QString());
    EXPECT_EQ(account(c, code, QStringLiteral("外币汇率")), std::nullopt);
    EXPECT_EQ(account(c, code, QStringLiteral("是否数量核算科目")), std::nullopt);
    EXPECT_EQ(account(c, code, QStringLiteral("计量单位")), std::nullopt);
    // a code that selects no row, or two, writes nothing
    f.code = QStringLiteral("8888");
    EXPECT_EQ(modifyAccount(c, f).refusal, kModifyFailed);
    // A second row with the code 100202. Loading still succeeds with two matches, but the
    // modification would hit both rows, so it is refused and neither gets the new name.
    addAccountRow(c, QStringLiteral("100202"), 2, QStringLiteral("重复"));
    ASSERT_TRUE(loadAccount(c, QStringLiteral("100202"), set.tables(), &f));
    f.name = QStringLiteral("改名");
    EXPECT_EQ(modifyAccount(c, f).refusal, kModifyFailed);
    EXPECT_EQ(rows(c, QStringLiteral("科目设置表"), QStringLiteral("科目名称='改名'")), 0);
    // an account whose parent is missing loads with an empty parent name
    addAccountRow(c, QStringLiteral("990101"), 2, QStringLiteral("孤儿"));
    ASSERT_TRUE(loadAccount(c, QStringLiteral("990101"), set.tables(), &f));
    // The parent code comes from cutting the code by the structure, 9901 and 01, and is filled in
    // even though no such account exists. Only the name needs the parent's row.
    EXPECT_EQ(f.parentCode, QStringLiteral("9901"));
    EXPECT_EQ(f.parentName, QString());
}

// Each case prepares a fresh chart and deletes one account; only the first failing test
// speaks.
TEST(DeleteAccount, ChecksInOrderAndTakesZeroItemOpenings) {
    // prepare runs on a fresh set before the deletion. An empty refusal means that the account
    // must go.
    struct Case {
        const char* what;
        const char* code;
        std::function<void(db::Connection&)> prepare;
        QString refusal;
    };
    // Returns a prepare step that sets one opening column of 100201. The column pointer is
    // captured as it stands, which works because the callers pass string literals.
    auto opening = [](const char* column, double v) {
        return [column, v](db::Connection& c) {
            c.execute(QStringLiteral("UPDATE 科目设置表 SET ") + QString::fromUtf8(column) + QStringLiteral("=? WHERE 科目编码='100201'"),
                      {Variant(v)});
        };
    };
    auto fieldMessage = [](const char* side) {
        return QStringLiteral("提示： 当前科目在科目设置表的期初余额列中，%1余额有数据，不可以删除。").arg(QString::fromUtf8(side));
    };
    // The tests on amounts look for anything but zero: -1 and 0.5 stop the deletion, 0 does not.
    // Where an account is both used in vouchers and holds an opening of 5, the voucher check
    // answers first.
    const Case cases[] = {
        {"sub-accounts", "1002", [](db::Connection&) {}, kHasSubAccounts},
        // 1002 occurs inside 110020 but does not begin it
        {"code inside a longer code", "1002", [](db::Connection& c) {
             // Removes the six-digit accounts under 1002 so that it becomes a leaf. 110020 holds
             // 1002 from its second digit on, so a search anywhere in the code would wrongly find
             // a sub-account; the match has to be at the start.
             c.execute(QStringLiteral("DELETE FROM 科目设置表 WHERE 科目编码 LIKE '1002__'"));
             addAccountRow(c, QStringLiteral("110020"), 2, QStringLiteral("别的"));
         }, {}},
        {"used in another year", "100201", [](db::Connection& c) { addVoucherLine(c, 2019, QStringLiteral("100201")); }, kAccountUsed},
        {"本币借方", "100201", opening("年初余额本币借方", 5), fieldMessage("本币借方")},
        {"本币贷方", "100201", opening("年初余额本币贷方", -1), fieldMessage("本币贷方")},
        {"外币借方", "100201", opening("年初余额外币借方", 1), fieldMessage("外币借方")},
        {"外币贷方", "100201", opening("年初余额外币贷方", 1), fieldMessage("外币贷方")},
        {"数量借方", "100201", opening("年初余额数量借方", 1), fieldMessage("数量借方")},
        {"数量贷方 0.5 alone", "100201", opening("年初余额数量贷方", 0.5), fieldMessage("数量贷方")},
        {"zeros pass", "100201", opening("年初余额本币借方", 0), {}},
        {"used beats the openings", "100201", [&](db::Connection& c) {
             opening("年初余额本币借方", 5)(c);
             addVoucherLine(c, 2025, QStringLiteral("100201"));
         }, kAccountUsed},
        {"item opening non-zero", "100201", [](db::Connection& c) {
             // The amounts are stored as texts here. The debit is "0", so it is the credit of
             // "12.5" alone that stops the deletion.
             addItemOpening(c, QStringLiteral("100201"), QStringLiteral("1002"), Variant(QStringLiteral("0")), Variant(QStringLiteral("12.5")));
         }, kAccountItemOpening},
        {"item opening zero", "100201", [](db::Connection& c) {
             // Two zero openings of the same item under different accounts: the first must go with
             // 100201, the second must stay with 100202.
             addItemOpening(c, QStringLiteral("100201"), QStringLiteral("1002"), Variant(QStringLiteral("0")), Variant::null());
             addItemOpening(c, QStringLiteral("100202"), QStringLiteral("1002"), Variant(QStringLiteral("0")), Variant::null());
         }, {}},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        ChartSet set;
        db::Connection c = set.connect();
        k.prepare(c);
        const QString code = QString::fromUtf8(k.code);
        // Counted after prepare, so the rows it added belong to the state a refusal must preserve.
        const qint64 accounts = rows(c, QStringLiteral("科目设置表")), openings = rows(c, QStringLiteral("项目核算科目期初余额表"));
        EXPECT_EQ(deleteAccount(c, code).refusal, k.refusal);
        if (!k.refusal.isEmpty()) {
            EXPECT_EQ(rows(c, QStringLiteral("科目设置表")), accounts);
            EXPECT_EQ(rows(c, QStringLiteral("项目核算科目期初余额表")), openings);
            continue;
        }
        EXPECT_EQ(rows(c, QStringLiteral("科目设置表"), QStringLiteral("科目编码=?"), {Variant(code)}), 0);
        EXPECT_EQ(rows(c, QStringLiteral("科目设置表")), accounts - 1);
        // the account's zero item openings go with it, another account's stay
        EXPECT_EQ(rows(c, QStringLiteral("项目核算科目期初余额表"), QStringLiteral("科目编码=?"), {Variant(code)}), 0);
        // Of the cases that pass, just "item opening zero" prepares item openings. It had two, and
        // the one of 100202 is left.
        if (openings > 0) {
            EXPECT_EQ(rows(c, QStringLiteral("项目核算科目期初余额表")), 1);
        }
    }
}

// Item codes split here as one digit, then groups of three: 1, 001, 001, 001. The first level is
// the category and does not appear in full names, so 1001 is simply A and 1001001 is A-B.
TEST(Items, AddRenameAndRebuildFullNames) {
    ChartSet set;
    db::Connection c = set.connect();
    // Clears everything below category 1 but keeps the category itself, so the codes added next
    // are free and still have their top level.
    c.execute(QStringLiteral("DELETE FROM 项目核算表 WHERE 项目代码 LIKE '1%' AND 项目代码<>'1'"));
    ASSERT_TRUE(addItem(c, {QStringLiteral("1001"), QStringLiteral("A"), {}, {}, {}}).ok());
    // The dashes are dropped on saving: the item is found below as 1001001.
    ASSERT_TRUE(addItem(c, {QStringLiteral("1-001-001"), QStringLiteral("B"), {}, {}, {}}).ok());
    ASSERT_TRUE(addItem(c, {QStringLiteral("1001001001"), QStringLiteral("D"), {}, {}, {}}).ok());
    ASSERT_TRUE(addItem(c, {QStringLiteral("0"), QStringLiteral("新类别"), {}, {}, {}}).ok());
    EXPECT_EQ(item(c, QStringLiteral("1001"), QStringLiteral("项目代码及全名称")), QStringLiteral("1001\tA"));
    EXPECT_EQ(item(c, QStringLiteral("1001001"), QStringLiteral("项目全名称")), QStringLiteral("A-B"));
    EXPECT_EQ(item(c, QStringLiteral("1001001"), QStringLiteral("排序代码")), QStringLiteral("1001001000000000000"));
    EXPECT_EQ(item(c, QStringLiteral("0"), QStringLiteral("级次")), QStringLiteral("1"));
    EXPECT_EQ(item(c, QStringLiteral("0"), QStringLiteral("项目全名称")), std::nullopt);
    // 1001 exists by now, yet the refusal is the one for the missing name.
    EXPECT_EQ(addItem(c, {QStringLiteral("1001"), QString(), {}, {}, {}}).refusal, QStringLiteral("异常提示： 科目名称未录入。"));

    ItemFields f;
    ASSERT_TRUE(loadItem(c, QStringLiteral("1001"), &f));
    EXPECT_EQ(f.parentCode, QStringLiteral("1"));
    f.name = QStringLiteral("C");
    ASSERT_TRUE(renameItem(c, f).ok());
    EXPECT_EQ(item(c, QStringLiteral("1001"), QStringLiteral("项目全名称")), QStringLiteral("C"));
    // Renaming A to C reaches all levels below: A-B turns into C-B, and A-B-D into C-B-D. The sort
    // code depends on the code alone and stays as it was.
    EXPECT_EQ(item(c, QStringLiteral("1001001"), QStringLiteral("项目全名称")), QStringLiteral("C-B"));
    EXPECT_EQ(item(c, QStringLiteral("1001001001"), QStringLiteral("项目代码及全名称")), QStringLiteral("1001001001\tC-B-D"));
    EXPECT_EQ(item(c, QStringLiteral("1001001001"), QStringLiteral("排序代码")), QStringLiteral("1001001001000000000"));
    f.name.clear();
    EXPECT_EQ(renameItem(c, f).refusal, QStringLiteral("异常提示： 科目名称未录入。"));
    f.code = QStringLiteral("1999");
    f.name = QStringLiteral("X");
    EXPECT_EQ(renameItem(c, f).refusal, kModifyFailed);
    // names with quotes are stored and read like any other
    ASSERT_TRUE(loadItem(c, QStringLiteral("1001001"), &f));
    f.name = QStringLiteral("O'Brien \"B\"");
    ASSERT_TRUE(renameItem(c, f).ok());
    EXPECT_EQ(item(c, QStringLiteral("1001001001"), QStringLiteral("项目全名称")), QStringLiteral("C-O'Brien \"B\"-D"));
}

// An item can stand in any of three voucher columns and in the openings of several accounts, so a
// deletion has to look through all of them. Each case starts from a fresh set and names the
// refusal it expects, or none.
TEST(Items, DeletionChecksEveryItemColumnAndTakesZeroOpenings) {
    struct Case {
        const char* what;
        const char* code;
        std::function<void(db::Connection&)> prepare;
        QString refusal;
    };
    const QString debit = QStringLiteral("提示： 当前项目代码在【项目核算科目期初余额表】的期初余额列中，【期初余额借方】有数据，不可以删除。");
    const QString credit = QStringLiteral("提示： 当前项目代码在【项目核算科目期初余额表】的期初余额列中，【期初余额贷方】有数据，不可以删除。");
    // Codes are compared whole after blanks at either end are removed: "1002 " is item 1002, while
    // 10020 and "1 002" are not. Opening texts are read as numbers: "1,000.00" stops the deletion
    // at the debit, "abc" counts as nothing so that "-3" stops it at the credit, and "", "0.00"
    // and Null are zero.
    const Case cases[] = {
        {"children", "1150", [](db::Connection&) {}, kHasSubAccounts},
        {"核算项目", "1002", [](db::Connection& c) { addVoucherLine(c, 2025, QStringLiteral("1122"), QStringLiteral("核算项目"), QStringLiteral("1002")); }, kItemUsed},
        {"核算项目2 only", "1002", [](db::Connection& c) { addVoucherLine(c, 2025, QStringLiteral("1122"), QStringLiteral("核算项目2"), QStringLiteral("1002")); }, kItemUsed},
        {"核算项目3 only", "1002", [](db::Connection& c) { addVoucherLine(c, 2025, QStringLiteral("1122"), QStringLiteral("核算项目3"), QStringLiteral("1002")); }, kItemUsed},
        {"another item's code", "1002", [](db::Connection& c) { addVoucherLine(c, 2025, QStringLiteral("1122"), QStringLiteral("核算项目"), QStringLiteral("10020")); }, {}},
        // held by the items' rule, blanks around it aside, as the balance table counts it
        {"held as \"1002 \"", "1002", [](db::Connection& c) { addVoucherLine(c, 2025, QStringLiteral("1122"), QStringLiteral("核算项目"), QStringLiteral("1002 ")); }, kItemUsed},
        {"held as \"\u30001002\" in 核算项目3", "1002", [](db::Connection& c) { addVoucherLine(c, 2025, QStringLiteral("1122"), QStringLiteral("核算项目3"), QStringLiteral("\u30001002")); }, kItemUsed},
        {"\"1 002\" is no code of it", "1002", [](db::Connection& c) { addVoucherLine(c, 2025, QStringLiteral("1122"), QStringLiteral("核算项目"), QStringLiteral("1 002")); }, {}},
        {"debit opening", "1002", [](db::Connection& c) { addItemOpening(c, QStringLiteral("1122"), QStringLiteral("1002"), Variant(QStringLiteral("1,000.00")), Variant::null()); }, debit},
        {"credit opening", "1002", [](db::Connection& c) { addItemOpening(c, QStringLiteral("1122"), QStringLiteral("1002"), Variant(QStringLiteral("abc")), Variant(QStringLiteral("-3"))); }, credit},
        {"zero openings", "1002", [](db::Connection& c) {
             // One item with zero openings under two accounts. Both rows must go with the item,
             // whichever account they belong to.
             addItemOpening(c, QStringLiteral("1122"), QStringLiteral("1002"), Variant(QStringLiteral("0")), Variant(QStringLiteral("")));
             addItemOpening(c, QStringLiteral("2202"), QStringLiteral("1002"), Variant::null(), Variant(QStringLiteral("0.00")));
         }, {}},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        ChartSet set;
        db::Connection c = set.connect();
        k.prepare(c);
        const QString code = QString::fromUtf8(k.code);
        const qint64 items = rows(c, QStringLiteral("项目核算表")), openings = rows(c, QStringLiteral("项目核算科目期初余额表"));
        EXPECT_EQ(deleteItem(c, code).refusal, k.refusal);
        EXPECT_EQ(rows(c, QStringLiteral("项目核算表")), k.refusal.isEmpty() ? items - 1 : items);
        // After a deletion no opening is left, because the cases prepare openings for item 1002
        // alone; after a refusal the prepared ones are all still there.
        EXPECT_EQ(rows(c, QStringLiteral("项目核算科目期初余额表")), k.refusal.isEmpty() ? 0 : openings);
    }
}

// dbtool's chart commands on the sample: rows with their classes, an add, a rename and a
// deletion, refusals that exit 1 and change nothing.
TEST(ChartTool, ListsAddsRenamesAndDeletes) {
    zt::test::ScratchDir dir;
    const QString mdb = dir.file(QStringLiteral("示例账套.mdb"));
    QFile::copy(QDir(qEnvironmentVariable("ZT_BIN_DIR")).filePath(QStringLiteral("templates/shilizhangtao.mdb")), mdb);
    // Returns the tool's exit code and leaves its printed text in out. The tests below expect 0
    // for success, 1 for a refusal and 2 for a call with missing arguments.
    const auto run = [](const QStringList& args, QString* out) { return zt::test::runTool(QStringLiteral("dbtool"), args, out); };
    // Lists the chart through the tool itself, so two snapshots can be compared line by line to
    // show that nothing visible changed.
    auto chartLines = [&] {
        QString out;
        run({QStringLiteral("chart"), mdb}, &out);
        return out.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    };
    const QStringList before = chartLines();
    ASSERT_GT(before.size(), 10);
    // The fields are separated by tabs: row number, code, level, name and row class. A name on
    // level 2 is indented by two blanks, as in the next check.
    EXPECT_EQ(before[0], QStringLiteral("1\t1001\t1\t库存现金\tlevel-1"));
    EXPECT_TRUE(before.contains(QStringLiteral("3\t100201\t2\t  工商银行\tleaf"))) << before.mid(0, 5).join('|').toStdString();

    QString out;
    // The code is given with a dash and stored without it, so the rename below addresses 100206.
    // No category is passed either, yet the row ends up with 资产类; the top-level 1999 further down
    // is refused for lacking one.
    EXPECT_EQ(run({QStringLiteral("add-account"), mdb, QStringLiteral("1002-06"), QStringLiteral("农业银行")}, &out), 0) << out.toStdString();
    EXPECT_EQ(run({QStringLiteral("rename-account"), mdb, QStringLiteral("100206"), QStringLiteral("农行")}, &out), 0) << out.toStdString();
    {
        // The inner block closes this connection before the tool opens the same file again.
        db::Connection c(mdb, store::accountSetRequirements());
        EXPECT_EQ(account(c, QStringLiteral("100206"), QStringLiteral("科目全名称")), QStringLiteral("银行存款-农行"));
        EXPECT_EQ(account(c, QStringLiteral("100206"), QStringLiteral("科目类别")), QStringLiteral("资产类"));
    }
    const struct {
        QStringList args;
        QString message;
    } refusals[] = {
        {{QStringLiteral("add-account"), mdb, QStringLiteral("10.1"), QStringLiteral("x")}, kNotDigits},
        {{QStringLiteral("add-account"), mdb, QStringLiteral("1999"), QStringLiteral("x")}, QStringLiteral("异常提示： 科目类别未选择。")},
        {{QStringLiteral("delete-account"), mdb, QStringLiteral("1122")}, kHasSubAccounts},
        {{QStringLiteral("delete-account"), mdb, QStringLiteral("100201")}, kAccountUsed},
        {{QStringLiteral("delete-item"), mdb, QStringLiteral("4001")}, kItemUsed},
        {{QStringLiteral("rename-item"), mdb, QStringLiteral("4999"), QStringLiteral("x")}, kModifyFailed},
        // a first sub-account of an account used in vouchers needs the answer as an option
        {{QStringLiteral("add-account"), mdb, QStringLiteral("10020101"), QStringLiteral("基本户")}, kAccountNotAdded},
        // names held to their column's width
        {{QStringLiteral("add-account"), mdb, QStringLiteral("1002-07"), QString(40000, QChar(u'名'))},
         QStringLiteral("异常提示： 科目名称最多 200 个字符（现有 40000 个），请缩短后再保存。")},
        {{QStringLiteral("rename-account"), mdb, QStringLiteral("100201"), QString(201, QLatin1Char('x'))},
         QStringLiteral("异常提示： 科目名称最多 200 个字符（现有 201 个），请缩短后再保存。")},
        {{QStringLiteral("add-item"), mdb, QStringLiteral("3006"), QString(201, QChar(u'部'))},
         QStringLiteral("异常提示： 项目名称最多 200 个字符（现有 201 个），请缩短后再保存。")},
        {{QStringLiteral("rename-item"), mdb, QStringLiteral("4001"), QString(5000, QChar(u'部'))},
         QStringLiteral("异常提示： 项目名称最多 200 个字符（现有 5000 个），请缩短后再保存。")},
    };
    // Taken after the add and the rename, so the refused commands are measured against a chart
    // that already contains 100206.
    const QStringList withNew = chartLines();
    for (const auto& r : refusals) {
        // Cut to 120 characters, since one of the arguments is a name of 40000.
        SCOPED_TRACE(r.args.join(' ').left(120).toStdString());
        EXPECT_EQ(run(r.args, &out), 1);
        EXPECT_TRUE(out.contains(r.message)) << out.toStdString();
    }
    EXPECT_EQ(chartLines(), withNew);
    EXPECT_EQ(run({QStringLiteral("delete-account"), mdb, QStringLiteral("100206")}, &out), 0) << out.toStdString();
    // Deleting the added account must bring back the first listing exactly, row numbers included.
    EXPECT_EQ(chartLines(), before);

    // The same round for an item: add, rename, read back, delete. The full name is the item's own
    // name, without that of its category 3.
    EXPECT_EQ(run({QStringLiteral("add-item"), mdb, QStringLiteral("3005"), QStringLiteral("财务部")}, &out), 0) << out.toStdString();
    EXPECT_EQ(run({QStringLiteral("rename-item"), mdb, QStringLiteral("3005"), QStringLiteral("财务中心")}, &out), 0) << out.toStdString();
    {
        db::Connection c(mdb, store::accountSetRequirements());
        EXPECT_EQ(item(c, QStringLiteral("3005"), QStringLiteral("项目全名称")), QStringLiteral("财务中心"));
    }
    EXPECT_EQ(run({QStringLiteral("delete-item"), mdb, QStringLiteral("3005")}, &out), 0) << out.toStdString();
    EXPECT_EQ(run({QStringLiteral("chart")}, &out), 2);

    // The same add was refused above with kAccountNotAdded. The option supplies the yes to the
    // question, and the voucher lines move along.
    EXPECT_EQ(run({QStringLiteral("add-account"), mdb, QStringLiteral("10020101"), QStringLiteral("基本户"),
                   QStringLiteral("--move-voucher-lines")},
                  &out),
              0)
        << out.toStdString();
    // The number of lines in front of this text is left open, since it depends on the sample's
    // vouchers.
    EXPECT_TRUE(out.contains(QStringLiteral("行凭证已转入新科目 10020101。"))) << out.toStdString();
    db::Connection c(mdb, store::accountSetRequirements());
    // The earlier refusal to delete 100201 as used showed that it had voucher lines. Now none may
    // be left on it, and the new sub-account must hold some.
    EXPECT_EQ(rows(c, QStringLiteral("凭证表"), QStringLiteral("科目代码='100201'")), 0);
    EXPECT_GT(rows(c, QStringLiteral("凭证表"), QStringLiteral("科目代码='10020101'")), 0);
}
