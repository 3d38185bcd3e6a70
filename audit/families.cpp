/*
 * Holds the table of paper families and answers which account row and which paper sheets belong to
 * a member. The table is built at the first call that needs it, and each member gets its filling
 * procedure by name at that moment. registerProcedure can put another procedure in the same table
 * later. Account names are compared by plain substrings, so the word lists and exclusions decide
 * alone where an account goes; a changed word can move accounts between members.
 */
#include "audit/families.h"

#include "audit/papers_inventory.h"
#include "audit/procedures.h"

#include <QRegularExpression>
#include <algorithm>

namespace audit {

namespace {

QStringList words(std::initializer_list<const char*> list) {
    QStringList out;
    for (const char* w : list) out << QString::fromUtf8(w);
    return out;
}

// `papers`: the index prefix of the member's sheets.
Member member(const char* key, std::initializer_list<const char*> present, std::initializer_list<const char*> excluded,
              const char* procedure, const char* papers, std::initializer_list<const char*> parents = {},
              std::initializer_list<const char*> standIns = {}) {
    // The values follow Member's declaration order, so a field added in the middle of the struct
    // shifts them. The lookup result is stored here, which is why a procedure that comes later has
    // to go through registerProcedure.
    return Member{QString::fromUtf8(key), words(present), words(excluded), QString::fromLatin1(procedure),
                  builtProcedure(QString::fromLatin1(procedure)), words(parents), {QString::fromLatin1(papers)}, words(standIns)};
}

// 存货 is marked by the words its papers place accounts by: one list for both.
Member inventoryMember() {
    // Begins without words, which would match no account; the loop supplies them, so a word added
    // to the inventory list takes effect here too.
    Member m = member("存货", {}, {}, "FillPapersInventory", "ZI");
    for (const InventoryWord& w : inventoryWords()) m.words << w.word;
    return m;
}

QList<Family> build() {
    QList<Family> f;
    // The bool after the completion message is showsAdjustments, false for this family alone. The
    // trailing answersFor list is left out except in family 04.
    f << Family{QStringLiteral("01"), QStringLiteral("流动资产"), QStringLiteral("1、流动资产 类底稿生成"),
                QStringLiteral("01digao.xlsx"), QStringLiteral("01实质性程序-流动资产"), QStringLiteral("正在打开流动资产底稿"),
                QStringLiteral("生成流动资产底稿完成"), false,
                {member("货币资金", {"现金", "银行存款", "其他货币资金", "微信", "支付宝", "其它货币资金"}, {}, "FillPapersCash", "ZA"),
                 member("应收票据", {"应收票据"}, {}, "FillPapersNotesReceivable", "ZC"),
                 member("应收账款", {"应收账款", "应收帐款", "应收款项"}, {}, "FillPapersAccountsReceivable", "ZD"),
                 member("预付款项", {"预付款项", "预付账款", "预付帐款"}, {}, "FillPapersPrepayments", "ZE"),
                 member("其他应收款", {"其他应收款", "其它应收款"}, {}, "FillPapersOtherReceivables", "ZH"),
                 inventoryMember()}};
    // Exclusions separate names that contain one another: 固定资产清理 also contains 固定资产, so 清理 rules
    // it out there and leaves it to its own member.
    f << Family{QStringLiteral("02"), QStringLiteral("非流动资产"), QStringLiteral("2、非流动资产 类底稿生成"),
                QStringLiteral("02digao.xlsx"), QStringLiteral("02实质性程序-非流动资产"), QStringLiteral("正在打开非流动资产底稿"),
                QStringLiteral("生成非流动资产底稿完成"), true,
                {member("长期股权投资", {"长期股权投资"}, {}, "FillPapersLongTermInvestments", "ZM"),
                 member("固定资产", {"固定资产"}, {"清理"}, "FillPapersFixedAssets", "ZO"),
                 member("在建工程", {"在建工程"}, {"减值"}, "FillPapersConstructionInProgress", "ZP"),
                 member("工程物资", {"工程物资"}, {}, "FillPapersConstructionMaterials", "ZQ"),
                 member("固定资产清理", {"固定资产清理"}, {}, "FillPapersAssetDisposal", "ZR"),
                 member("无形资产", {"无形资产"}, {"摊销", "跌价", "减值"}, "FillPapersIntangibleAssets", "ZU"),
                 member("开发支出", {"开发支出"}, {}, "FillPapersDevelopmentCosts", "ZV"),
                 member("长期待摊费用", {"长期待摊费用"}, {}, "FillPapersLongTermPrepaid", "ZX"),
                 member("递延所得税资产", {"递延所得税资产"}, {}, "FillPapersDeferredTaxAssets", "ZY")}};
    // Both 账 and 帐 are listed because the comparison is by exact characters; a spelling left out
    // would not be found.
    f << Family{QStringLiteral("03"), QStringLiteral("流动负债"), QStringLiteral("3、流动负债 类底稿生成"),
                QStringLiteral("03digao.xlsx"), QStringLiteral("03实质性程序-流动负债"), QStringLiteral("正在打开 流动负债底稿"),
                QStringLiteral("生成流动负债底稿完成"), true,
                {member("短期借款", {"短期借款"}, {}, "FillPapersShortTermLoans", "FA"),
                 member("应付票据", {"应付票据"}, {}, "FillPapersNotesPayable", "FC"),
                 member("应付账款", {"应付账款", "应付款项", "应付帐款"}, {}, "FillPapersAccountsPayable", "FD"),
                 member("预收款项", {"预收款项", "预收账款", "预收帐款"}, {}, "FillPapersAdvancesReceived", "FE"),
                 member("应付职工薪酬", {"应付职工薪酬", "应付工资"}, {}, "FillPapersPayrollPayable", "FF"),
                 member("应交税费",
                        {"应交税费", "应缴税费", "应交税金", "应缴税金", "其他应交款", "其他应缴款", "其它应交款", "其它应缴款"}, {},
                        "FillPapersTaxesPayable", "FG"),
                 member("应付利息", {"应付利息"}, {}, "FillPapersInterestPayable", "FH"),
                 member("应付利润", {"应付利润"}, {}, "FillPapersProfitPayable", "FI"),
                 member("其他应付款", {"其他应付款", "其它应付款"}, {}, "FillPapersOtherPayables", "FJ")}};
    // For 未分配利润 a level-1 account named 利润分配 contains none of the words, but it is a parent, so
    // rowIn goes on to the rows below it and takes 未分配利润 there.
    f << Family{QStringLiteral("04"), QStringLiteral("权益类"), QStringLiteral("4、权益类 底稿生成"), QStringLiteral("04digao.xlsx"),
                QStringLiteral("04实质性程序-权益类"), QStringLiteral("正在打开 权益类底稿"), QStringLiteral("生成权益类底稿完成"), true,
                {member("实收资本", {"实收资本", "股本"}, {}, "FillPapersPaidInCapital", "QA"),
                 member("资本公积", {"资本公积"}, {}, "FillPapersCapitalReserve", "QB"),
                 member("盈余公积", {"盈余公积"}, {}, "FillPapersSurplusReserve", "QC"),
                 // the small-enterprise chart keeps it as 利润分配—未分配利润; a chart without
                 // either has the year's profit in 本年利润 alone. 非限定性净资产 holds the
                 // words of 限定性净资产 and is its opposite.
                 member("未分配利润", {"未分配利润", "限定性净资产", "事业结余", "经营结余"}, {"非限定性净资产"},
                        "FillPapersRetainedProfit", "QD", {"利润分配"}, {"本年利润"})},
                words({"权益", "净资产"})};
    f << Family{QStringLiteral("06"), QStringLiteral("其他损益类"), QStringLiteral("6、其他损益类底稿生成"),
                QStringLiteral("06digao.xlsx"), QStringLiteral("06实质性程序-其他损益类"), QStringLiteral("正在打开 其他损益类底稿"),
                QStringLiteral("生成其他损益类底稿完成"), true,
                {member("销售费用", {"销售费用", "营业费用"}, {}, "FillPapersSellingExpenses", "SD"),
                 member("管理费用", {"管理费用"}, {}, "FillPapersAdminExpenses", "SE")}};
    return f;
}

QList<Family>& table() {
    // One list serves the whole run. registerProcedure changes it in place, so a reference from
    // families() shows procedures registered afterwards.
    static QList<Family> t = build();
    return t;
}

} // namespace

// One word is enough to match and one excluded word is enough to reject, whatever their order in
// the name. A member with no words matches nothing.
bool Member::matches(const QString& accountName) const {
    bool present = false;
    for (const QString& w : words) present = present || accountName.contains(w);
    if (!present) return false;
    for (const QString& w : excluded)
        if (accountName.contains(w)) return false;
    return true;
}

int Member::rowIn(const BalanceSnapshot& snapshot, int row) const {
    const QString name = snapshot.name(row);
    if (matches(name)) return row;
    // none_of is true for an empty list, so a member without parents stops here and its lower
    // accounts are not searched.
    if (std::none_of(parents.begin(), parents.end(), [&](const QString& p) { return name.contains(p); })) return 0;
    for (const ScheduleRow& below : snapshot.rowsBelow(row)) {
        // an account row, not one of its items
        const int at = below.snapshotRow;
        // A code with a blank in it marks an item row, which is skipped even if its name matches.
        // The first account row that matches wins, at any depth.
        if (!snapshot.code(at).contains(QLatin1Char(' ')) && matches(snapshot.name(at))) return at;
    }
    // Zero means no row, so callers must test for it before reading the snapshot.
    return 0;
}

bool Member::owns(const QString& index) const {
    // What follows the prefix may be empty or number groups joined by "-" or ".": with QA, the
    // indexes QA, QA1 and QA1-2 belong, while QAB and QA1- do not. This keeps a longer letter
    // prefix from being taken for a shorter one.
    static const QRegularExpression tail(QStringLiteral("^(\\d+([-.]\\d+)*)?$"));
    for (const QString& p : papers)
        if (index.startsWith(p) && tail.match(QStringView(index).mid(p.size())).hasMatch()) return true;
    return false;
}

const QList<Family>& families() { return table(); }

const Family* familyById(const QString& id) {
    for (const Family& f : families())
        if (f.id == id) return &f;
    // An unknown id gives a null pointer, which the caller has to check.
    return nullptr;
}

bool registerProcedure(const QString& procedureName, PaperProcedure procedure) {
    bool found = false;
    for (Family& f : table())
        for (Member& m : f.members)
            if (m.procedureName == procedureName) {
                // Replaces whatever procedure was there, in every member that has this name; the
                // search does not stop at the first.
                m.procedure = procedure;
                found = true;
            }
    return found;
}

} // namespace audit
