#pragma once
// The names a database account set prints on its output (unit name, statement and voucher
// signatories) and the brand-mark switch, stored in settings rows 1-4, 9-13 and 15.

#include <QString>
#include <array>

namespace store {

struct AccountSetSettings;

struct SignatoryValues {
    QString unitName;                       // 序号 1
    std::array<QString, 3> reportSigners;   // 序号 2-4
    std::array<QString, 5> signatories;     // 序号 9-13
    int hideBrandMark = 0;                  // 序号 15: 0 or 1
};

SignatoryValues signatoryValues(const AccountSetSettings& settings);

// Writes the ten rows in one transaction, each found by its 序号; a row that is missing or
// present more than once is left alone. Returns the number of rows written.
int saveSignatories(const QString& mdbPath, const SignatoryValues& values);

// Stores the voucher paper style (序号 20, as text); false, with nothing written, unless
// exactly one row has that 序号.
bool savePaperStyle(const QString& mdbPath, int style);

} // namespace store
