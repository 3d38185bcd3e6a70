#pragma once
// The working window on the sample account set with the voucher entry page open, for the
// tests of that page and of the windows it opens. A test may change the account set before
// it opens (beforeOpening); TearDown drops the modal hook and the voucher pages' hooks.

#include "database/vouchers/ui/entrypage.h"
#include "database/vouchers/ui/hooks.h"
#include "database/window/fixture.h"
#include "platform/ui/flexgrid.h"
#include "platform/ui/form.h"

#include <QApplication>

namespace dbvoucherstest {

struct EntryWindowTest : dbwindowtest::WindowTest {
    QString mdb;
    void SetUp() override {
        WindowTest::SetUp();
        dbvouchersui::registerVoucherPages();
        mdb = sample();
        beforeOpening();
        if (HasFatalFailure()) return;
        open(mdb);
        work().openPage(1);
        QApplication::processEvents();
        ASSERT_NE(dbvouchersui::voucherEntryPage(), nullptr);
    }
    void TearDown() override {
        ui::setModalHook(nullptr);
        dbvouchersui::hooks() = dbvouchersui::Hooks{};
        WindowTest::TearDown();
    }
    virtual void beforeOpening() {}
    dbvouchersui::VoucherEntryPage& page() { return *dbvouchersui::voucherEntryPage(); }
    ui::FlexGrid& grid() { return *page().MSFlexGrid4; }
};

} // namespace dbvoucherstest
