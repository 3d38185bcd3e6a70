#pragma once
// The protection of 凭证表 that the protection window sets: settings rows 22-24 (C24 the
// state, C25 the password's stored form, C26 the last locked row), the sheet protection with
// its fixed options, and the lift that the data check, the closing and the other commands
// writing into locked rows hold while they work.

#include "platform/sheet/model.h"

#include <QString>
#include <optional>

namespace layout::protection {

// C25 holds password × kPasswordMultiplier + kPasswordAddend, as a number.
constexpr long long kPasswordMultiplier = 37;
constexpr long long kPasswordAddend = 52913;
double encodePassword(int password);
// The password a stored form stands for: "" for an empty cell; nullopt when the cell holds
// something that decodes to no password of four digits.
std::optional<QString> decodePassword(const sheet::CellValue& stored);
// A typed password: empty, or four digits with a first digit other than 0.
bool validPassword(const QString& typed);

// What 账套基础信息表 says of 凭证表's protection.
struct State {
    bool set = false;          // C24 not empty: the data check lifts the protection
    bool flagged = false;      // C24 = 1: the protection window shows "protected"
    bool storedEmpty = true;   // C25 empty: a protection without password
    bool storedBad = false;    // C25 holds no stored form of a password
    QString password;          // decoded from C25
    int endRow = 0;            // C26, 0 when not a number
};
// Without 账套基础信息表 nothing is set.
State readState(sheet::Workbook& wb);

// Protects the sheet with the password and the options the protection window uses:
// DrawingObjects, Contents, Scenarios, AllowFormattingCells, AllowFormattingColumns,
// AllowFormattingRows and AllowFiltering all true.
void protectSheet(sheet::Worksheet& ws, const QString& password);

// Lifts the protection of 凭证表 while it lives, when C24 is set and the sheet is
// protected, and puts the same protection back (password and options as they were) when it
// ends. A lift
// taken while another lift of the same workbook is held lifts and restores nothing, so a
// step inside a runner (or inside the data-check window's lift) never restores early.
// A lift that cannot unprotect (wrong stored password) leaves the sheet as it is.
class VoucherSheetLift {
public:
    explicit VoucherSheetLift(sheet::Workbook* wb);
    ~VoucherSheetLift();
    VoucherSheetLift(const VoucherSheetLift&) = delete;
    VoucherSheetLift& operator=(const VoucherSheetLift&) = delete;

    // Protects again now (idempotent); the end of the lift then does nothing.
    void restore();
    // This lift unprotected the sheet (it is the outermost one and the sheet was protected).
    bool lifted() const { return lifted_; }
    // C24 was set with an empty C25 (the data-check window says so when it loads).
    bool setWithoutPassword() const { return setWithoutPassword_; }

private:
    sheet::Workbook* wb_ = nullptr;
    bool outermost_ = false;
    bool lifted_ = false;
    bool setWithoutPassword_ = false;
    sheet::Protection before_;
};

// Whether a lift of that workbook is held now.
bool liftHeld(const sheet::Workbook* wb);
// Restores every lift held on the workbook at once (the account set closes, the program
// ends); the lifts' own ends then restore nothing. nullptr: every workbook.
void restoreLifts(const sheet::Workbook* wb = nullptr);

} // namespace layout::protection
