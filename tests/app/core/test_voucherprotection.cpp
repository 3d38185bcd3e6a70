/*
 * Checks how 凭证表 is unprotected for a while and protected again. The settings sheet stores a flag,
 * an encoded password and a last row; readState decodes them, and a VoucherSheetLift uses them to
 * open the sheet until the object ends. A lift is also registered for its workbook, so closing the
 * workbook can restore the protection before the object is gone. The password codec is tested
 * without a workbook.
 */
#include "app/fixtures.h"
#include "platform/sheet/model.h"
#include "sheetlayout/layout.h"
#include "sheetlayout/settingsrows.h"
#include "sheetlayout/voucherprotection.h"

#include <gtest/gtest.h>

using namespace zt::test;
namespace pr = layout::protection;
namespace st = layout::settings;

namespace {

struct Protection : ::testing::Test {
    void SetUp() override {
        resetSpreadsheet();
        wb = newAccountSet();
        vouchers = sheetOf(wb, layout::kVoucherSheet);
    }
    void TearDown() override {
        // Open lifts are ended first, while the workbook whose sheet they protect again still
        // exists.
        pr::restoreLifts();
        resetSpreadsheet();
    }
    // Protects 凭证表 as the protection window does, with C24-C26 written.
    void protect(const QString& password) {
        pr::protectSheet(*vouchers, password);
        st::setSetting(*wb, st::VoucherProtected, 1.0);
        // No password is stored as an empty cell, not as an encoded number, so readState can tell
        // the two apart.
        if (password.isEmpty()) st::setSetting(*wb, st::VoucherPassword, sheet::CellValue());
        else st::setSetting(*wb, st::VoucherPassword, pr::encodePassword(password.toInt()));
        st::setSetting(*wb, st::VoucherProtectedRow, 40.0);
    }
    sheet::Workbook* wb = nullptr;
    sheet::Worksheet* vouchers = nullptr;
};

} // namespace

TEST(PasswordCodec, RoundTripsEveryPasswordAndRefusesOthers) {
    // 1000 and 9999 are the ends of the four-digit range.
    for (int p : {1000, 1234, 9999}) {
        const auto back = pr::decodePassword(sheet::CellValue::number(pr::encodePassword(p)));
        ASSERT_TRUE(back.has_value());
        EXPECT_EQ(*back, QString::number(p));
    }
    // An empty cell is a valid result, the empty password; text or a number that cannot be decoded
    // gives no value at all.
    EXPECT_EQ(pr::decodePassword(sheet::CellValue()), QString());
    EXPECT_FALSE(pr::decodePassword(sheet::CellValue::text(QStringLiteral("abc"))).has_value());
    EXPECT_FALSE(pr::decodePassword(sheet::CellValue::number(5)).has_value());
    // a stored form typed as text decodes like the number
    EXPECT_EQ(pr::decodePassword(sheet::CellValue::text(QString::number(pr::encodePassword(4321), 'f', 0))),
              QStringLiteral("4321"));

    // Valid is nothing at all or four digits without a leading zero. The password is encoded as a
    // number, so "0123" would come back as "123".
    struct Case { const char* typed; bool ok; } cases[] = {
        {"", true}, {"1234", true}, {"9999", true}, {"0123", false}, {"123", false},
        {"12345", false}, {"12a4", false}, {" 1234", false}};
    for (const Case& c : cases) EXPECT_EQ(pr::validPassword(QString::fromUtf8(c.typed)), c.ok) << c.typed;
}

TEST_F(Protection, StateReadsTheThreeSettings) {
    EXPECT_FALSE(pr::readState(*wb).set);
    protect(QStringLiteral("1234"));
    pr::State s = pr::readState(*wb);
    EXPECT_TRUE(s.set);
    EXPECT_TRUE(s.flagged);
    EXPECT_FALSE(s.storedEmpty);
    EXPECT_EQ(s.password, QStringLiteral("1234"));
    EXPECT_EQ(s.endRow, 40);
    // Text in the flag cell still counts as set, but not as flagged.
    st::setSetting(*wb, st::VoucherProtected, QStringLiteral("x"));
    s = pr::readState(*wb);
    EXPECT_TRUE(s.set);
    EXPECT_FALSE(s.flagged);
}

TEST_F(Protection, LiftRestoresTheSameProtection) {
    struct Case { const char* name; bool set; const char* password; } cases[] = {
        {"C24 empty", false, ""}, {"no password", true, ""}, {"password", true, "4321"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Called by hand so that every case starts with a new, unprotected account set.
        SetUp();
        const QString pw = QString::fromUtf8(c.password);
        if (c.set) protect(pw);
        else pr::protectSheet(*vouchers, QStringLiteral("1111"));   // protected outside the window
        const sheet::Protection before = vouchers->protection();
        {
            pr::VoucherSheetLift lift(wb);
            // The lift goes by the settings and not by the sheet: with C24 empty, the sheet
            // protected with 1111 stays closed throughout.
            EXPECT_EQ(lift.lifted(), c.set);
            EXPECT_EQ(vouchers->ProtectContents(), !c.set);
            EXPECT_EQ(lift.setWithoutPassword(), c.set && pw.isEmpty());
        }
        EXPECT_TRUE(vouchers->ProtectContents());
        // An equal hash and equal options show that the old password and permissions came back,
        // not just some protection.
        EXPECT_EQ(vouchers->protection().legacyHash, before.legacyHash);
        EXPECT_EQ(vouchers->protection().options, before.options);
        EXPECT_EQ(pr::readState(*wb).set, c.set);   // C24-C26 untouched
        // This comes last because it removes the protection.
        if (c.set) { EXPECT_NO_THROW(vouchers->Unprotect(pw)); }
    }
}

TEST_F(Protection, InnerLiftRestoresNothingAndCloseRestores) {
    protect(QStringLiteral("1234"));
    // Held by pointer so that the test can end it after the workbook has closed.
    auto outer = std::make_unique<pr::VoucherSheetLift>(wb);   // the window's lift
    {
        pr::VoucherSheetLift inner(wb);                           // a runner inside it
        // The sheet is already open, so the inner lift has nothing to lift, and its end must not
        // close the sheet under the outer one.
        EXPECT_FALSE(inner.lifted());
    }
    EXPECT_FALSE(vouchers->ProtectContents());
    EXPECT_TRUE(pr::liftHeld(wb));
    // the account set closes while the window still holds its lift
    wb->Parent()->onBeforeClose(*wb);
    EXPECT_TRUE(vouchers->ProtectContents());
    EXPECT_FALSE(pr::liftHeld(wb));
    // The closing has already restored the protection; ending the lift afterwards must change
    // nothing.
    outer.reset();                                                // the window unloads later
    EXPECT_TRUE(vouchers->ProtectContents());
}

TEST_F(Protection, LiftEndsOnAThrowAndAWrongStoredPasswordLiftsNothing) {
    protect(QStringLiteral("1234"));
    try {
        // Unwinding destroys the lift, so the sheet is protected again before the handler runs.
        pr::VoucherSheetLift lift(wb);
        throw sheet::SheetError(QStringLiteral("step failed"));
    } catch (const sheet::SheetError&) {}
    EXPECT_TRUE(vouchers->ProtectContents());
    EXPECT_FALSE(pr::liftHeld(wb));

    // The sheet was protected with 1234, so the stored 4321 does not open it. The lift reports
    // this through lifted() and throws nothing.
    st::setSetting(*wb, st::VoucherPassword, pr::encodePassword(4321));   // not the sheet's
    pr::VoucherSheetLift lift(wb);
    EXPECT_FALSE(lift.lifted());
    EXPECT_TRUE(vouchers->ProtectContents());
}
