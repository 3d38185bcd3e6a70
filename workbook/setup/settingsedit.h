#pragma once
// The settings the options window and the voucher settings windows edit in 账套基础信息表:
// voucher word and main-window caption (written on every keystroke), the voucher
// signatories, taxpayer number and brand mark, and the print paper style. One reader and one
// writer per setting, shared by the windows and the command-line tool.

#include <QString>
#include <array>

namespace sheet {
class Workbook;
}

namespace setup {

// Voucher word (C20) and custom main-window caption (C91): the displayed text, or empty.
QString voucherWordText(sheet::Workbook& wb);
QString customCaptionText(sheet::Workbook& wb);
void setVoucherWord(sheet::Workbook& wb, const QString& text);
// Writes C91 and returns the caption the main window then shows (defaultCaption when empty).
QString setCustomCaption(sheet::Workbook& wb, const QString& text, const QString& defaultCaption);

// The values of the voucher settings window.
struct VoucherSignatories {
    std::array<QString, 5> names;   // C11-C15: 财务主管, 记账, 复核, 出纳, 制单
    QString taxpayerNumber;         // C7
    bool hideBrandMark = false;     // C17 = 1
};
VoucherSignatories readSignatories(sheet::Workbook& wb);
// Writes C11-C15 as typed and C7 as text (every digit of a long number kept).
void saveSignatories(sheet::Workbook& wb, const VoucherSignatories& values);

// The brand-mark switch as the check box stores it. When 360tray.exe runs the switch cannot
// work: the box is cleared and 0 stored. Returns the state the box must show.
struct BrandMarkResult {
    bool checked = false;
    QString message;                // shown before anything else, empty for none
};
BrandMarkResult storeHideBrandMark(sheet::Workbook& wb, bool checked);
// The process that stops the switch from working.
inline const QString kBlockingProcess = QStringLiteral("360tray.exe");

// Paper style (C22): the style the vouchers are printed in (1 when empty or not a whole number
// 1-7) and the option a stored number selects (2-7 as stored, anything else 1).
int storedPaperStyle(sheet::Workbook& wb);
int paperOption(int stored);
void storePaperStyle(sheet::Workbook& wb, int style);

// The assignments of `booktool settings`: word, caption, supervisor, bookkeeper, reviewer,
// cashier, maker, taxpayer, hide-brand (0/1), paper (1-7). Applies one as the windows do;
// false with the reason in *problem for an unknown name or a bad value.
bool applySetting(sheet::Workbook& wb, const QString& name, const QString& value, QString* problem);
// The names applySetting takes, in the order above.
QStringList settingNames();

} // namespace setup
