/*
 * Moves the project's details between a workbook on disk and an AuditInfo in memory. Loading first
 * makes sure the files are there and then hands over to readRecordFile, while saving opens the
 * same workbook and writes the same rows back. Each open uses its own sheet application, and
 * exceptions from the workbook become messages in the result. The date completion and the year
 * check work on values alone and touch no file.
 */
#include "audit/record.h"

#include "audit/paperrun.h"
#include "sheetlayout/cells.h"

#include <QDir>
#include <QFileInfo>

namespace audit {

namespace {

const QString kRecordTemplate = QStringLiteral("shenjijibenxinxi.xlsx");
const QChar kYear(u'年'), kMonth(u'月'), kDay(u'日');

net::FetchResult fetchWith(const FetchFile& fetch, const QString& file, const QString& folder, const QString& local) {
    return fetch ? fetch(file, folder, local) : net::fetch(file, folder, local);
}

QString separatorsTo(QString t, QChar c) {
    t.replace(QLatin1Char('-'), c);
    t.replace(QLatin1Char('.'), c);
    return t;
}

// The third character from the end is 月: two day digits follow it.
bool dayDigitsTyped(const QString& t) { return t.size() >= 3 && t.at(t.size() - 3) == kMonth; }

// Both values go in through one arg call, so a path that itself contains "%2" isn't filled in a
// second time.
QString failureText(const QString& path, const QString& reason) {
    return QStringLiteral("审计项目信息文件“%1”无法读写：%2").arg(QDir::toNativeSeparators(path), reason);
}

} // namespace

QString templateFolder(const QString& workDrive) { return QDir(workDrive).filePath(QStringLiteral("审计底稿模板")); }

QString recordPath(const QString& workDrive) { return QDir(templateFolder(workDrive)).filePath(kRecordFile); }

// The first chain turns separators into the next missing unit, the second adds a unit once enough
// digits stand. "2023年12-31" becomes "2023年12月31" in the first and gains its 日 in the second, all
// in one pass.
QString completeDateOnce(const QString& text) {
    QString t = text;
    if (!t.contains(kYear)) t = separatorsTo(t, kYear);
    else if (!t.contains(kMonth)) t = separatorsTo(t, kMonth);
    else if (!t.contains(kDay) && dayDigitsTyped(t)) t += kDay;

    if (!t.contains(kYear)) {
        if (t.size() == 4) t += kYear;
    } else if (!t.contains(kMonth)) {
        const QString after = t.mid(t.indexOf(kYear) + 1);
        // Two digits are a finished month. A single digit is finished only above 1: "2023年3" gets
        // its 月, while "2023年1" waits because 10, 11 or 12 may follow.
        if (after.size() == 2) t += kMonth;
        else if (after.size() == 1 && vb::Val(after) > 1) t += kMonth;
    } else if (!t.contains(kDay) && dayDigitsTyped(t)) {
        t += kDay;
    }
    return t;
}

QString completeDate(const QString& text) {
    QString t = text;
    // Stops at the first pass that changes nothing; the cap of 16 bounds the loop in any case.
    for (int guard = 0; guard < 16; ++guard) {
        const QString next = completeDateOnce(t);
        if (next == t) break;
        t = next;
    }
    return t;
}

LoadResult loadRecord(const LoadRequest& q) {
    LoadResult out;
    const QString folder = templateFolder(q.workDrive);
    QDir().mkpath(folder);
    const QString path = recordPath(q.workDrive);
    // the record is fetched whenever it is missing, so that saving always has a file to write
    if (!QFileInfo::exists(path)) {
        // The template is fetched under one name and stored under kRecordFile, the name recordPath
        // looks for.
        const net::FetchResult r = fetchWith(q.fetch, kRecordTemplate, folder, kRecordFile);
        if (!r.ok) {
            out.message = net::failureText(r, fetchFailedMessage());
            return out;
        }
        out.fetched << kRecordFile;
    }
    // With 01digao.xlsx and 02digao.xlsx present and the third missing, this fetches 03digao.xlsx
    // and stops; later gaps wait for the next load.
    for (int family = 1; family <= 6; ++family) {
        const QString name = QStringLiteral("%1digao.xlsx").arg(family, 2, 10, QLatin1Char('0'));
        if (QFileInfo::exists(QDir(folder).filePath(name))) continue;
        const net::FetchResult r = fetchWith(q.fetch, name, folder, name);
        if (!r.ok) {
            out.message = net::failureText(r, fetchFailedMessage());
            return out;
        }
        out.fetched << name;
        break;
    }
    // readRecordFile starts a new result, so the list of fetched files has to be carried over.
    LoadResult read = readRecordFile(path, q.unitName, true);
    read.fetched = out.fetched;
    return read;
}

LoadResult readRecordFile(const QString& path, const QString& unitName, bool writeUnitName) {
    LoadResult out;
    try {
        sheet::Application app;
        app.ScreenUpdating = false;
        sheet::Workbook* wb = app.Open(path);
        sheet::Worksheet& ws = *wb->Sheets(1);
        out.unitName = unitName;
        if (unitName.isEmpty()) out.unitName = ws.Cells(kUnitNameRow, 2).Text();
        else if (writeUnitName) ws.Cells(kUnitNameRow, 2).setValue(sheet::CellValue::text(unitName));
        for (int f = 0; f < afFieldCount; ++f) {
            const sheet::Range cell = ws.Cells(recordRow(AuditField(f)), 2);
            // The two work dates keep the cell's own value; the other fields take the text the
            // cell shows.
            const bool keepsValue = f == afFieldWorkFrom || f == afFieldWorkTo;
            out.info.fields[std::size_t(f)] = keepsValue ? layout::cellVariant(cell) : vb::Variant(cell.Text());
        }
        // Saves only when a unit name was written above. `read` is set after this, so a failed
        // save leaves it false even though the fields are filled.
        wb->Close(writeUnitName && !unitName.isEmpty());
        out.read = true;
    } catch (const std::exception& e) {
        out.message = failureText(path, failureCause(e));
    }
    return out;
}

// Field f sits at index f + 1 because the unit name takes index 0. The defaults fill only the
// returned texts; `info` keeps its empty fields.
std::array<QString, 14> boxTexts(const AuditInfo& info, const QString& unitName) {
    std::array<QString, 14> t;
    t[0] = unitName;
    for (int f = 0; f < afFieldCount; ++f) t[std::size_t(f) + 1] = info.text(AuditField(f));
    if (t[1 + afEngagementKind].isEmpty()) t[1 + afEngagementKind] = QStringLiteral("财务报表审计");
    if (t[1 + afReplyDepartment].isEmpty()) t[1 + afReplyDepartment] = QStringLiteral("审计部");
    return t;
}

QString saveRecord(const QString& workDrive, const AuditInfo& info, const QString& unitName, const FetchFile& fetch) {
    const QString path = recordPath(workDrive);
    if (!QFileInfo::exists(path)) {
        QDir().mkpath(templateFolder(workDrive));
        const net::FetchResult r = fetchWith(fetch, kRecordTemplate, templateFolder(workDrive), kRecordFile);
        if (!r.ok) return failureText(path, r.message);
    }
    try {
        sheet::Application app;
        app.ScreenUpdating = false;
        sheet::Workbook* wb = app.Open(path);
        sheet::Worksheet& ws = *wb->Sheets(1);
        ws.Cells(kUnitNameRow, 2).setValue(sheet::CellValue::text(unitName));
        // Every field is written as text, the two work dates included.
        for (int f = 0; f < afFieldCount; ++f)
            ws.Cells(recordRow(AuditField(f)), 2).setValue(sheet::CellValue::text(info.text(AuditField(f))));
        wb->Save();
        // The workbook is already saved, so it closes without saving again.
        wb->Close(false);
    } catch (const std::exception& e) {
        return failureText(path, failureCause(e));
    }
    return QString();
}

QString incompleteBoxesMessage() { return QStringLiteral("本页信息请填写完整，才能执行下一步生成底稿功能。"); }

QString cutOffAfterVouchersMessage() {
    return QStringLiteral("当前填写的审计截止日，大于当前账套中的最新凭证年度日期，填写的审计年度内当前账套无凭证数据，请核实确认。");
}

// The same year passes: 2024 against vouchers up to 2023 is true, 2023 against 2023 is false.
bool cutOffAfterVouchers(const AuditInfo& info, int lastVoucherYear) { return info.auditYear() > lastVoucherYear; }

} // namespace audit
