// The two stored codings of the accounting system and their round trips.

#include "common/accountingsystem.h"

#include <gtest/gtest.h>

using common::AccountingSystem;

// Checks the integer codes of the accounting systems in both directions. The first case feeds
// valid and unknown codes to the decoders; the second encodes each listed system and decodes the
// result. In these tables the two codings part only at the small enterprise: the workbook writes 0
// and also reads 1, while the store writes 1 and reads 0 as no system.
TEST(AccountingSystem, CodingsOfWorkbookAndDatabase) {
    const struct Case {
        int code;
        std::optional<AccountingSystem> workbook, store;
    } cases[] = {
        {0, AccountingSystem::SmallEnterprise, std::nullopt},
        {1, AccountingSystem::SmallEnterprise, AccountingSystem::SmallEnterprise},
        {10, AccountingSystem::NonProfit, AccountingSystem::NonProfit},
        {20, AccountingSystem::Government, AccountingSystem::Government},
        {30, AccountingSystem::VillageCollective, AccountingSystem::VillageCollective},
        {2, std::nullopt, std::nullopt},
        {11, std::nullopt, std::nullopt},
        {51, std::nullopt, std::nullopt},
        {-10, std::nullopt, std::nullopt},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(common::systemOfWorkbookCode(c.code), c.workbook) << c.code;
        EXPECT_EQ(common::systemOfStoreCode(c.code), c.store) << c.code;
        // Unlike the two decoders, this call has no empty result: code 51 gives nullopt above, but
        // SmallEnterprise here.
        EXPECT_EQ(common::workbookSystemOrSmallEnterprise(c.code), c.workbook.value_or(AccountingSystem::SmallEnterprise))
            << c.code;
    }
}

TEST(AccountingSystem, EachSystemRoundTripsThroughBothCodings) {
    const struct Case {
        AccountingSystem system;
        int workbook, store;
    } cases[] = {
        {AccountingSystem::SmallEnterprise, 0, 1},
        {AccountingSystem::NonProfit, 10, 10},
        {AccountingSystem::Government, 20, 20},
        {AccountingSystem::VillageCollective, 30, 30},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(common::workbookCode(c.system), c.workbook);
        EXPECT_EQ(common::storeCode(c.system), c.store);
        // Decoding the expected literal, not the encoder's result, keeps a wrong encoder from
        // hiding a decoder error.
        EXPECT_EQ(common::systemOfWorkbookCode(c.workbook), c.system);
        EXPECT_EQ(common::systemOfStoreCode(c.store), c.system);
    }
}
