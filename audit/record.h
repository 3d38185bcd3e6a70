#pragma once
// The project record of the project window: its file on the work drive, the templates fetched
// beside it, the record read into the fields and written back (column B of its first sheet),
// the date completion of the date boxes and the cut-off check.

#include "audit/auditinfo.h"
#include "audit/run.h"

#include <QString>
#include <QStringList>
#include <array>

namespace audit {

// <work drive>/审计底稿模板 and the record in it.
QString templateFolder(const QString& workDrive);
QString recordPath(const QString& workDrive);
inline const QString kRecordFile = QStringLiteral("30jibenxinxi.xlsx");

// One pass of the date boxes' completion; completeDate applies it until the text stays.
QString completeDateOnce(const QString& text);
QString completeDate(const QString& text);

struct LoadRequest {
    QString workDrive;
    QString unitName;      // the account set's: wins over the record's B2 when not empty
    FetchFile fetch;       // net::fetch when empty
};

struct LoadResult {
    bool read = false;             // the record was read into info and unitName
    AuditInfo info;
    QString unitName;
    QStringList fetched;           // the files fetched into the folder, in order
    QString message;               // a failed fetch or a record that could not be read or saved
};

// The load of the project window: the folder made, the record fetched when missing, the first
// missing papers template fetched (one per load), then the record read (the account set's unit
// name written into B2, or the unit name taken from it) and saved. A failed fetch ends the load
// with its reason, the record unread.
LoadResult loadRecord(const LoadRequest& request);

// The record file read: the fields of column B, the unit name from B2 unless `unitName` is
// given; with `writeUnitName` a given unit name goes into B2 and the record is saved.
LoadResult readRecordFile(const QString& path, const QString& unitName, bool writeUnitName);

// The fourteen boxes' texts (unit name first) with the window's two defaults.
std::array<QString, 14> boxTexts(const AuditInfo& info, const QString& unitName);

// The record written (B2 the unit name, the fields' rows), fetching the record template first
// when the file is missing. Empty on success, else the message naming the file and the reason.
QString saveRecord(const QString& workDrive, const AuditInfo& info, const QString& unitName, const FetchFile& fetch = {});

// The messages of 保存 + 关闭.
QString incompleteBoxesMessage();
QString cutOffAfterVouchersMessage();
// The cut-off date's year after the last voucher year.
bool cutOffAfterVouchers(const AuditInfo& info, int lastVoucherYear);

} // namespace audit
