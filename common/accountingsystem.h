#pragma once
// The accounting system an account set is kept under. Workbooks and database files store it
// under codings of their own; those codes are read and written only through the functions
// here, and everything between works with the enum.

#include <QString>
#include <optional>

namespace common {

enum class AccountingSystem {
    SmallEnterprise,    // 小企业会计准则
    NonProfit,          // 民间非营利组织会计制度
    Government,         // 政府会计制度
    VillageCollective,  // 村集体经济组织会计制度
};

// The workbook's coding (账套基础信息表, templates): 0 small enterprise (1 too, the code a
// database file brings along), 10, 20, 30. None for another code.
std::optional<AccountingSystem> systemOfWorkbookCode(int code);
// The workbook's reading of its settings cell: any code that is not 10, 20 or 30 is kept as
// small enterprise, as the balance engines and the report templates always took it.
AccountingSystem workbookSystemOrSmallEnterprise(int code);
int workbookCode(AccountingSystem system);   // 0, 10, 20, 30

// The system's name as the initialisation window offers it and the templates' titles carry it.
QString systemName(AccountingSystem system);

// The database file's coding: 1 small enterprise, 10, 20, 30. None for another code.
std::optional<AccountingSystem> systemOfStoreCode(int code);
int storeCode(AccountingSystem system);      // 1, 10, 20, 30

} // namespace common
