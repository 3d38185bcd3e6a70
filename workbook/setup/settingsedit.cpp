/*
 * Reads and writes single settings cells of the account set's workbook through the settings
 * layout, so a window and a command line reach the same cell by the same path. Plain setters write
 * at once. The signatories travel as one struct that is read whole and written whole, while the
 * brand mark has its own writer because a running process can veto it. applySetting maps a name to
 * its position in settingNames and calls those same functions, adding the value checks that typed
 * input needs.
 */
#include "workbook/setup/settingsedit.h"

#include "platform/sheet/model.h"
#include "platform/sys/process.h"
#include "sheetlayout/settingsrows.h"
#include "workbook/vouchers/print.h"

#include <QStringList>

namespace setup {

namespace s = layout::settings;

namespace {
// The displayed text decides whether a setting counts as set; its value is then taken as text.
QString shownSetting(sheet::Workbook& wb, int n) {
    const sheet::Range c = s::settingsSheet(wb).Cells(s::sheetRow(n), s::kSettingsColumn);
    // A cell whose number format hides its value shows no text and so counts as unset here,
    // whatever it stores.
    if (c.Text().isEmpty()) return QString();
    return s::settingText(wb, n);
}
} // namespace

QString voucherWordText(sheet::Workbook& wb) { return shownSetting(wb, s::VoucherWord); }
QString customCaptionText(sheet::Workbook& wb) { return shownSetting(wb, s::CustomCaption); }

void setVoucherWord(sheet::Workbook& wb, const QString& text) { s::setSetting(wb, s::VoucherWord, text); }

QString setCustomCaption(sheet::Workbook& wb, const QString& text, const QString& defaultCaption) {
    s::setSetting(wb, s::CustomCaption, text);
    // The default is only returned, not stored: an empty text leaves the cell empty.
    return text.isEmpty() ? defaultCaption : text;
}

VoucherSignatories readSignatories(sheet::Workbook& wb) {
    VoucherSignatories v;
    for (int i = 0; i < 5; ++i) v.names[std::size_t(i)] = s::settingText(wb, s::SignSupervisor + i);
    v.taxpayerNumber = s::settingText(wb, s::TaxpayerNumber);
    const sheet::CellValue mark = s::setting(wb, s::HideBrandMark);
    // The switch may be stored as a number or as text, so 1 and " 1 " both mean on; any other
    // content means off.
    v.hideBrandMark = mark.isNumber() ? mark.asNumber() == 1 : mark.asText().trimmed() == QStringLiteral("1");
    return v;
}

// Writes the names and the taxpayer number only; v.hideBrandMark is ignored, since that switch is
// stored by storeHideBrandMark.
void saveSignatories(sheet::Workbook& wb, const VoucherSignatories& v) {
    for (int i = 0; i < 5; ++i) s::setSetting(wb, s::SignSupervisor + i, v.names[std::size_t(i)]);
    // stored as text, so that 18 digits stay 18 digits
    s::setSetting(wb, s::TaxpayerNumber, sheet::CellValue::text(v.taxpayerNumber));
}

BrandMarkResult storeHideBrandMark(sheet::Workbook& wb, bool checked) {
    BrandMarkResult r;
    if (sys::FindProcessId(kBlockingProcess) != 0) {
        r.message = QStringLiteral("    当前功能在安装有360安全卫士的电脑上无法正常运行。");
        r.checked = false;
        // The 0 is written whichever way the box was clicked, so sheet and box agree on off.
        s::setSetting(wb, s::HideBrandMark, 0.0);
        return r;
    }
    // the spreadsheet here is never an Excel below 2010, so the version guard has nothing to stop
    r.checked = checked;
    s::setSetting(wb, s::HideBrandMark, checked ? 1.0 : 0.0);
    return r;
}

int storedPaperStyle(sheet::Workbook& wb) {
    // the printing's own reading, so the window never shows a style the vouchers are not printed in
    return vouchers::paperStyle(s::setting(wb, s::PaperStyle)).style;
}

// Examples: 4 stays 4, while 0, 1 and 8 all give 1.
int paperOption(int stored) { return stored >= 2 && stored <= 7 ? stored : 1; }

void storePaperStyle(sheet::Workbook& wb, int style) { s::setSetting(wb, s::PaperStyle, double(paperOption(style))); }

QStringList settingNames() {
    return {QStringLiteral("word"), QStringLiteral("caption"), QStringLiteral("supervisor"), QStringLiteral("bookkeeper"),
            QStringLiteral("reviewer"), QStringLiteral("cashier"), QStringLiteral("maker"), QStringLiteral("taxpayer"),
            QStringLiteral("hide-brand"), QStringLiteral("paper")};
}

bool applySetting(sheet::Workbook& wb, const QString& name, const QString& value, QString* problem) {
    // The case numbers below are positions in settingNames, so both must change together. An
    // unknown name gives -1 and falls to default.
    const int index = int(settingNames().indexOf(name));
    switch (index) {
    case 0: setVoucherWord(wb, value); return true;
    case 1: setCustomCaption(wb, value, QString()); return true;
    case 2: case 3: case 4: case 5: case 6: case 7: {
        // saveSignatories writes all six values, so the current ones are read first and one is
        // replaced; a fresh struct would blank the other five. Index 4, "reviewer", lands in
        // names[2].
        VoucherSignatories v = readSignatories(wb);
        if (index == 7) v.taxpayerNumber = value;
        else v.names[std::size_t(index - 2)] = value;
        saveSignatories(wb, v);
        return true;
    }
    case 8: {
        if (value != QStringLiteral("0") && value != QStringLiteral("1")) {
            *problem = QStringLiteral("hide-brand 只能是 0 或 1：“%1”").arg(value);
            return false;
        }
        const BrandMarkResult r = storeHideBrandMark(wb, value == QStringLiteral("1"));
        // A message means the blocking process runs and 0 was stored, so even a request for "0" is
        // reported as failed.
        if (!r.message.isEmpty()) *problem = r.message.trimmed();
        return r.message.isEmpty();
    }
    case 9: {
        bool ok = false;
        const int style = value.toInt(&ok);
        // Refused here because storePaperStyle would quietly turn 9 into 1; text such as "3.5"
        // already fails in toInt.
        if (!ok || style < 1 || style > 7) {
            *problem = QStringLiteral("paper 只能是 1-7 的整数：“%1”").arg(value);
            return false;
        }
        storePaperStyle(wb, style);
        return true;
    }
    default:
        *problem = QStringLiteral("未知的设置名称“%1”，可用：%2").arg(name, settingNames().join(QStringLiteral("、")));
        return false;
    }
}

} // namespace setup
