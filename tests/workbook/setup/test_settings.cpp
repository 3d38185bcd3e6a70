// The settings of the options window, the voucher settings window and the paper style, as
// the windows and the command-line tool write them.
#include "tests/workbook/setup/fixture.h"

#include "app/core/attach.h"
#include "sheetlayout/settingsrows.h"
#include "workbook/setup/settingsedit.h"
#include "workbook/vouchers/print.h"

namespace {

using namespace sheet;
using setuptest::SetupTest;
namespace s = layout::settings;

using SettingsTest = SetupTest;

// Each call passes the whole text typed so far and returns the caption to show. For empty text the
// default is returned but not stored, so the setting still reads as empty afterwards.
TEST_F(SettingsTest, CaptionFollowsEachKeystrokeAndEmptyGivesTheDefault) {
    Workbook* wb = accountSet();
    QStringList captions;
    for (const QString& typed : {QStringLiteral("A"), QStringLiteral("AB"), QStringLiteral("ABC")})
        captions << setup::setCustomCaption(*wb, typed, app::defaultMainCaption());
    EXPECT_EQ(captions, (QStringList{QStringLiteral("A"), QStringLiteral("AB"), QStringLiteral("ABC")}));
    EXPECT_EQ(s::settingText(*wb, s::CustomCaption), QStringLiteral("ABC"));
    EXPECT_EQ(setup::setCustomCaption(*wb, QString(), app::defaultMainCaption()), app::defaultMainCaption());
    EXPECT_TRUE(setup::customCaptionText(*wb).isEmpty());
    // the voucher word: cleared stays cleared, no default written
    EXPECT_EQ(setup::voucherWordText(*wb), QStringLiteral("记-"));
    setup::setVoucherWord(*wb, QString());
    EXPECT_TRUE(setup::voucherWordText(*wb).isEmpty());
}

TEST_F(SettingsTest, SignatoriesAndALongTaxpayerNumberKeepEveryDigit) {
    Workbook* wb = accountSet();
    setup::VoucherSignatories v;
    // The empty third name must come back in its place, since the names are told apart by
    // position.
    v.names = {QStringLiteral("张主管"), QStringLiteral("李记账"), QString(), QStringLiteral("王出纳"), QStringLiteral("赵制单")};
    v.taxpayerNumber = QStringLiteral("913201001234567890");
    setup::saveSignatories(*wb, v);
    const Range c7 = s::settingsSheet(*wb).Cells(7, 3);
    // The number has 18 digits, while a double holds whole numbers exactly only up to about 16.
    // Stored as a number it would lose its last digits, so the cell must hold text.
    EXPECT_TRUE(c7.Value().isText());
    EXPECT_EQ(c7.Text(), QStringLiteral("913201001234567890"));
    const setup::VoucherSignatories back = setup::readSignatories(*wb);
    EXPECT_EQ(back.names, v.names);
    EXPECT_EQ(back.taxpayerNumber, v.taxpayerNumber);
    v.taxpayerNumber.clear();
    setup::saveSignatories(*wb, v);
    // Saving an empty number has to clear the cell, otherwise the old one would remain.
    EXPECT_TRUE(c7.Text().isEmpty());
}

TEST_F(SettingsTest, PaperStyleStoredAndOptionChosen) {
    Workbook* wb = accountSet();
    struct Case { CellValue stored; int option; };
    // Whole numbers in range count even when kept as text, so "3" gives 3. Everything else falls
    // back to 1: empty, 0, 9, words and fractions. 6.6 shows that nothing is rounded, since 7 is a
    // valid style.
    const Case cases[] = {{CellValue(), 1}, {CellValue::number(6), 6}, {CellValue::number(9), 1},
                          {CellValue::number(0), 1}, {CellValue::text(QStringLiteral("abc")), 1}, {CellValue::text(QStringLiteral("3")), 3},
                          {CellValue::number(2.5), 1}, {CellValue::number(6.6), 1}, {CellValue::text(QStringLiteral("4.5")), 1}};
    for (const Case& k : cases) {
        SCOPED_TRACE(&k - cases);
        // Writes the raw value past storePaperStyle, because that function would not let a 9
        // through.
        s::setSetting(*wb, s::PaperStyle, k.stored);
        EXPECT_EQ(setup::paperOption(setup::storedPaperStyle(*wb)), k.option);
        // the window shows the style the vouchers are printed in
        EXPECT_EQ(vouchers::paperStyle(k.stored).style, k.option);
    }
    // The fallback applies on writing too: 9 is stored as 1, while 3 is stored as it is.
    setup::storePaperStyle(*wb, 9);
    EXPECT_EQ(s::setting(*wb, s::PaperStyle), CellValue::number(1));
    setup::storePaperStyle(*wb, 3);
    EXPECT_EQ(s::setting(*wb, s::PaperStyle), CellValue::number(3));
}

TEST_F(SettingsTest, ToolAssignmentsAndTheirRefusals) {
    Workbook* wb = accountSet();
    QString problem;
    EXPECT_TRUE(setup::applySetting(*wb, QStringLiteral("supervisor"), QStringLiteral("张三"), &problem));
    // The leading zeros survive only if the tool, like the window, stores the number as text.
    EXPECT_TRUE(setup::applySetting(*wb, QStringLiteral("taxpayer"), QStringLiteral("000123"), &problem));
    EXPECT_TRUE(setup::applySetting(*wb, QStringLiteral("paper"), QStringLiteral("7"), &problem));
    EXPECT_EQ(s::settingText(*wb, s::SignSupervisor), QStringLiteral("张三"));
    EXPECT_EQ(s::settingsSheet(*wb).Cells(7, 3).Text(), QStringLiteral("000123"));
    EXPECT_EQ(setup::storedPaperStyle(*wb), 7);
    // Three kinds of refusal: a style just past the highest, 7, a switch value that is neither 0
    // nor 1, and a name that is no setting.
    for (const auto& [name, value] : {std::pair{"paper", "8"}, std::pair{"hide-brand", "2"}, std::pair{"colour", "x"}}) {
        // Emptied each time, so that a message left by the previous refusal cannot satisfy the
        // check.
        problem.clear();
        EXPECT_FALSE(setup::applySetting(*wb, QString::fromLatin1(name), QString::fromLatin1(value), &problem)) << name;
        EXPECT_FALSE(problem.isEmpty());
    }
    // The refused 8 must not have replaced the 7 stored above.
    EXPECT_EQ(setup::storedPaperStyle(*wb), 7);
}

// The brand-mark switch cannot work while 360tray.exe runs: cleared and 0 stored.
TEST_F(SettingsTest, BrandMarkRefusedWhile360TrayRuns) {
    Workbook* wb = accountSet();
    // Storing 1 first makes the later 0 meaningful: the refusal has to overwrite a switch that was
    // on, not just leave it unset.
    EXPECT_TRUE(setup::storeHideBrandMark(*wb, true).checked);
    EXPECT_EQ(s::setting(*wb, s::HideBrandMark), CellValue::number(1));
    setup::BrandMarkResult r;
    {
        const zt::test::FakeProcess tray(QStringLiteral("360tray.exe"));
        ASSERT_TRUE(tray.running());
        r = setup::storeHideBrandMark(*wb, true);
    }
    EXPECT_FALSE(r.checked);
    EXPECT_TRUE(r.message.contains(QStringLiteral("360安全卫士")));
    EXPECT_EQ(s::setting(*wb, s::HideBrandMark), CellValue::number(0));
}

} // namespace
