/*
 * Decides whether a statement page can serve an account set, judged by the set's accounting
 * system, and words the message when it cannot. The path overload reads the stored system code
 * from the settings rows and hands it to the code overload, which holds the whole decision. An
 * empty result means the page may go ahead; a text is the complete refusal, ready to show.
 */
#include "database/statements/systemforms.h"

#include "common/accountingsystem.h"
#include "database/store/schema.h"
#include "database/store/settings.h"
#include "platform/db/db.h"
#include "platform/vb/vb.h"

namespace dbstatements {

namespace {

QString formName(StatementPrint s) {
    switch (s) {
    case StatementPrint::SmallEnterpriseBalanceSheet: return QStringLiteral("小企业会计准则的资产负债表（会小企01表）");
    case StatementPrint::NonProfitBalanceSheet: return QStringLiteral("民间非营利组织会计制度的资产负债表（会民非01表）");
    case StatementPrint::IncomeStatement: return QStringLiteral("小企业会计准则的利润表（会小企02表）");
    case StatementPrint::ActivityFirstLayout:
    case StatementPrint::ActivitySecondLayout: return QStringLiteral("民间非营利组织会计制度的业务活动表（会民非02表）");
    case StatementPrint::SmallEnterpriseCashFlow: return QStringLiteral("小企业会计准则的现金流量表（会小企03表）");
    case StatementPrint::NonProfitCashFlow: return QStringLiteral("民间非营利组织会计制度的现金流量表（会民非03表）");
    }
    return QString();
}

} // namespace

// A government set is refused for all seven statements. A village set is refused for
// NonProfitCashFlow, for example, but gets nullopt for IncomeStatement.
std::optional<QString> systemRefusal(StatementPrint statement, int storeCode) {
    using common::AccountingSystem;
    const std::optional<AccountingSystem> system = common::systemOfStoreCode(storeCode);
    // An empty optional compares unequal to both systems and returns here, so the dereference
    // further down has a value.
    if (system != AccountingSystem::Government && system != AccountingSystem::VillageCollective) return std::nullopt;
    const bool village = system == AccountingSystem::VillageCollective;
    // the village chart's 归属报表项目3 feeds the small-enterprise balance sheet and income
    // statement, and its sets carry the small-enterprise cash-flow form as a small enterprise's
    if (village && (statement == StatementPrint::SmallEnterpriseBalanceSheet || statement == StatementPrint::IncomeStatement ||
                    statement == StatementPrint::SmallEnterpriseCashFlow))
        return std::nullopt;
    const QString name = common::systemName(*system);
    const QString own = village ? QStringLiteral("资产负债表（村会01表）和收益及收益分配表（村会02表）")
                                : QStringLiteral("资产负债表（会政财01表）和收入费用表（会政财02表）");
    // Each literal numbers its own placeholders, since arg binds before +: %1 is the form in the
    // first part and the system in the second.
    return QStringLiteral("    提示：%1不适用于%2的账套，没有生成报表。").arg(formName(statement), name) + vb::vbCrLf() +
           QStringLiteral("    %1的%2由Excel格式账套生成：请先用左侧菜单“设置--复制账套到Excel文件”（命令行为 dbtool to-workbook）"
                          "把本账套复制为Excel格式账套，再在其报表标签中生成。")
               .arg(name, own);
}

std::optional<QString> systemRefusal(StatementPrint statement, const QString& mdbPath) {
    store::AccountSetSettings settings;
    {
        // The inner block closes the connection before the message is worked out; the settings
        // outlive it.
        db::Connection c(mdbPath, store::accountSetRequirements());
        store::LoadSettingsRows(c, settings);
    }
    return systemRefusal(statement, settings.accountingSystem);
}

} // namespace dbstatements
