/*
 * Carries the printed names, the brand-mark switch and the paper style between loaded settings and
 * their rows in the file. signatoryValues() copies the editable part out of a loaded record; the
 * two save functions open the file themselves and update existing rows, adding none, so a caller
 * must load again to see the change.
 */
#include "database/store/signatories.h"

#include "database/store/settings.h"
#include "database/store/schema.h"
#include "platform/db/db.h"

namespace store {

SignatoryValues signatoryValues(const AccountSetSettings& s) {
    SignatoryValues v;
    v.unitName = s.unitName;
    v.reportSigners = s.reportSigners;
    v.signatories = s.signatories;
    v.hideBrandMark = s.hideBrandMark;
    return v;
}

int saveSignatories(const QString& mdbPath, const SignatoryValues& v) {
    // These numbers mirror the cases in LoadSettingsRows(): signatories[2] is stored in row 11
    // because the loader reads it back as 11 - 9.
    const std::pair<int, db::Variant> rows[] = {
        {1, db::Variant(v.unitName)},          {2, db::Variant(v.reportSigners[0])}, {3, db::Variant(v.reportSigners[1])},
        {4, db::Variant(v.reportSigners[2])},  {9, db::Variant(v.signatories[0])},   {10, db::Variant(v.signatories[1])},
        {11, db::Variant(v.signatories[2])},   {12, db::Variant(v.signatories[3])},  {13, db::Variant(v.signatories[4])},
        {15, db::Variant(v.hideBrandMark)}};
    db::Connection conn(mdbPath, accountSetRequirements());
    db::Transaction tx(conn);
    int written = 0;
    for (const auto& [number, value] : rows) {
        db::Recordset rs(conn, QStringLiteral("SELECT 序号, 参数 FROM 账套基础信息表 WHERE 序号=?"), {db::Variant(number)});
        if (rs.RecordCount() != 1) continue;
        rs.SetField(1, value);
        rs.Update();
        ++written;
    }
    tx.commit();
    return written;
}

bool savePaperStyle(const QString& mdbPath, int style) {
    db::Connection conn(mdbPath, accountSetRequirements());
    db::Transaction tx(conn);
    db::Recordset rs(conn, QStringLiteral("SELECT 序号, 参数 FROM 账套基础信息表 WHERE 序号=20"));
    // Returning here skips the commit, and nothing has been changed yet.
    if (rs.RecordCount() != 1) return false;
    rs.SetField(1, db::Variant(QString::number(style)));
    rs.Update();
    tx.commit();
    return true;
}

} // namespace store
