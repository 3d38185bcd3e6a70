/*
 * Maps accounting systems to and from two integer codings: each reader and writer settles small
 * enterprise itself, the one system coded differently, and leaves the others to one shared pair of
 * switches that must stay inverse.
 */
#include "common/accountingsystem.h"

namespace common {

namespace {
// The codes both stores share for the systems other than small enterprise.
std::optional<AccountingSystem> sharedCode(int code) {
    switch (code) {
    case 10: return AccountingSystem::NonProfit;
    case 20: return AccountingSystem::Government;
    case 30: return AccountingSystem::VillageCollective;
    default: return std::nullopt;
    }
}
// Callers settle SmallEnterprise first; the 0 it would get here is a workbook code but not a store
// code.
int sharedCodeOf(AccountingSystem system) {
    switch (system) {
    case AccountingSystem::NonProfit: return 10;
    case AccountingSystem::Government: return 20;
    case AccountingSystem::VillageCollective: return 30;
    case AccountingSystem::SmallEnterprise: break;
    }
    return 0;
}
} // namespace

std::optional<AccountingSystem> systemOfWorkbookCode(int code) {
    // Reading 1 and writing the result back with workbookCode gives 0.
    if (code == 0 || code == 1) return AccountingSystem::SmallEnterprise;
    return sharedCode(code);
}

AccountingSystem workbookSystemOrSmallEnterprise(int code) {
    // An unknown code such as 15 becomes indistinguishable from a real 0 here.
    return systemOfWorkbookCode(code).value_or(AccountingSystem::SmallEnterprise);
}

int workbookCode(AccountingSystem system) {
    return system == AccountingSystem::SmallEnterprise ? 0 : sharedCodeOf(system);
}

std::optional<AccountingSystem> systemOfStoreCode(int code) {
    // A 0 falls through to sharedCode and yields nullopt, unlike in the workbook coding.
    if (code == 1) return AccountingSystem::SmallEnterprise;
    return sharedCode(code);
}

int storeCode(AccountingSystem system) {
    return system == AccountingSystem::SmallEnterprise ? 1 : sharedCodeOf(system);
}

QString systemName(AccountingSystem system) {
    switch (system) {
    case AccountingSystem::SmallEnterprise: return QStringLiteral("小企业会计准则");
    case AccountingSystem::NonProfit: return QStringLiteral("民间非营利组织会计制度");
    case AccountingSystem::Government: return QStringLiteral("政府会计制度");
    case AccountingSystem::VillageCollective: return QStringLiteral("村集体经济组织会计制度");
    }
    // Reached only by a value outside the enumerators, such as a cast integer.
    return QString();
}

} // namespace common
