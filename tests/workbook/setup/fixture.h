#pragma once
// Account-set workbooks for the setup tests: the template written into a scratch template
// folder (so the upgrade fetches it from there), old workbooks built from the same generator
// and filled with vouchers, accounts and assets.

#include "platform/sheet/model.h"
#include "platform/ui/core/dialogs.h"
#include "tests/support/test_env.h"

#include <gtest/gtest.h>
#include <functional>

namespace setuptest {

class SetupTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // The template file in the template folder; tweak changes it before it is saved.
    void writeTemplate(const std::function<void(sheet::Workbook&)>& tweak = {});
    QString templatePath() const;
    // A fresh account set of the system, open in app.
    sheet::Workbook* accountSet(int system = 0);
    // Voucher lines in rows 3..lastRow: debit on odd rows, credit on even ones.
    static void addVouchers(sheet::Workbook& wb, int lastRow);
    // The chart cut or grown to `accounts` rows (codes 1001.., level 1) with openings.
    static void setChart(sheet::Workbook& wb, int accounts);
    // `assets` asset rows right above the 合计 row (rows added or removed as needed).
    static void setAssets(sheet::Workbook& wb, int assets);

    zt::test::ScratchDir templates, program;
    sheet::Application app;
    ui::ScriptedAnswerer answers;

private:
    QByteArray savedTemplates_;
};

} // namespace setuptest
