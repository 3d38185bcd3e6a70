#include "database/store/settings.h"

#include "accounting/codestructure.h"
#include "common/accountingsystem.h"
#include "database/store/schema.h"
#include "platform/db/db.h"
#include "platform/vb/vb.h"

#include <QDir>
#include <QFileInfo>
#include <QSet>
#include <algorithm>
#include <cmath>
#include <limits>

namespace store {

CodeStructureTables buildCodeStructureTables(const QString& structure) {
    if (accounting::codeStructureLevels(structure) < structure.size())
        throw db::Error(QStringLiteral("科目代码结构“%1”不正确：每一位都应是 1 到 9 的数字。").arg(structure));
    return accounting::codeStructureTables(structure);
}

qint16 settingNumber(const QString& text, int rowNumber) {
    const double value = vb::Val(text);
    try {
        return vb::CInt(vb::Variant(value));
    } catch (const vb::VbError&) {
        throw db::Error(QStringLiteral("账套基础信息表序号 %1 的参数“%2”超出了允许的数值范围。").arg(rowNumber).arg(text));
    }
}

void LoadSettingsRows(db::Connection& conn, AccountSetSettings& s) {
    // Settings rows by their number; when a number repeats, the first stored row counts.
    db::Recordset rs(conn, QStringLiteral("SELECT 序号, 参数 FROM 账套基础信息表 ORDER BY 序号, _rowid_"));
    if (rs.RecordCount() > 1) {
        const QString sixBlanks(6, QLatin1Char(' '));
        QSet<int> seen;
        for (; !rs.Eof(); rs.MoveNext()) {
            const db::Variant number = rs.Field(0);
            // a number far outside the settings (a damaged or foreign file) names no setting
            if (!number.isNumber() || !(std::fabs(number.number()) < 1e9)) continue;
            const int n = static_cast<int>(number.number());
            if (seen.contains(n)) continue;
            seen.insert(n);
            const db::Variant v = rs.Field(1);
            const bool isNull = v.isNull();
            const QString text = isNull ? QString() : vb::CStr(v);
            switch (n) {
            case 1: s.unitName = isNull ? QString() : text; break;
            case 2:
            case 3:
            case 4: s.reportSigners[static_cast<size_t>(n - 2)] = isNull ? sixBlanks : text; break;
            case 6: s.reportReviewer = isNull ? sixBlanks : text; break;
            case 9:
            case 10:
            case 11:
            case 12:
            case 13: s.signatories[static_cast<size_t>(n - 9)] = isNull ? sixBlanks : text; break;
            case 15: s.hideBrandMark = isNull ? 0 : settingNumber(text, n); break;
            case 18: s.voucherWord = isNull ? QStringLiteral("记-") : text; break;
            case 20: s.voucherPaperStyle = isNull ? 1 : settingNumber(text, n); break;
            case 52: s.accountingSystem = isNull ? common::storeCode(common::AccountingSystem::SmallEnterprise) : settingNumber(text, n); break;
            case 63: s.codeStructure = isNull ? accounting::kDefaultCodeStructure : text; break;
            default: break;
            }
        }
    }
}

void LoadAccountSetSettings(const QString& mdbPath, AccountSetSettings& s, const QDate& today, db::PageCheck pages) {
    db::Connection conn(mdbPath, accountSetRequirements(), pages);
    LoadSettingsRows(conn, s);

    s.codeTables = buildCodeStructureTables(s.codeStructure);

    s.lastVoucherRow = 0;
    s.reportYearSet = false;
    s.lastVoucherRow = static_cast<qint32>(conn.scalar(QStringLiteral("SELECT count(*) FROM 凭证表")).number());
    if (s.lastVoucherRow <= 1) {
        s.lastVoucherYear = today.year();
        s.reportYear = today.year();
        s.reportYearSet = true;
        s.lastVoucherMonth = today.month();
        s.firstVoucherYear = today.year();
        return;
    }
    // A year or month that is no whole number (text, or a number beyond any year, in a damaged
    // or foreign file) stops the load with a message, as the checks do.
    // The row is named as every reader of voucher rows names it: voucher, line and column.
    auto whole = [&](const db::Variant& v, const QString& column) {
        if (v.isNull()) return 0;
        try {
            return static_cast<qint32>(vb::CLng(v));
        } catch (const vb::VbError&) {
            const QString shown = v.isString() ? v.string().left(20) : v.isNumber() ? vb::numberToString(v.number()) : QString();
            db::Recordset row(conn, QStringLiteral("SELECT 年,月,凭证号,凭证行号 FROM 凭证表 WHERE %1=? LIMIT 1").arg(column), {v});
            auto at = [&](int i) {
                const db::Variant f = row.Eof() ? db::Variant::null() : row.Field(i);
                return f.isString() ? f.string().left(20) : f.isNumber() ? vb::numberToString(f.number()) : QStringLiteral("（空）");
            };
            const QString what = column == QStringLiteral("年") ? QStringLiteral("不是有效的年度（1 到 9999 的整数）")
                                                                  : QStringLiteral("不是有效的月份（1 到 12 的整数）");
            throw db::Error(QStringLiteral("提示：账套文件“%1”的凭证表中 %2年%3月 凭证 %4 第 %5 行的%6“%7”%8，"
                                           "计算已停止，没有写出任何内容。请修改后重新运行。")
                                .arg(QFileInfo(mdbPath).fileName(), at(0), at(1), at(2), at(3), column, shown, what));
        }
    };
    const QString year = QStringLiteral("年"), month = QStringLiteral("月");
    s.lastVoucherYear = whole(conn.scalar(QStringLiteral("SELECT max(年) FROM 凭证表")), year);
    s.firstVoucherYear = whole(conn.scalar(QStringLiteral("SELECT min(年) FROM 凭证表")), year);
    // The voucher index holds a year's months in order, numbers before texts: a number (or
    // nothing) at its top is the largest by Val too, found by one seek instead of a Val call
    // per line of the year; a text at the top may read as anything, so Val decides.
    const db::Variant lastYear(s.lastVoucherYear);
    db::Variant top = conn.scalar(QStringLiteral("SELECT 月 FROM 凭证表 WHERE 年=? ORDER BY 月 DESC LIMIT 1"), {lastYear});
    if (!top.isNull() && !top.isNumber())
        top = conn.scalar(QStringLiteral("SELECT 月 FROM 凭证表 WHERE 年=? ORDER BY Val([月]) DESC LIMIT 1"), {lastYear});
    s.lastVoucherMonth = whole(top, month);
    s.firstVoucherMonth = static_cast<qint16>(
        whole(conn.scalar(QStringLiteral("SELECT min(月) FROM 凭证表 WHERE 年=?"), {db::Variant(s.firstVoucherYear)}), month));
}

QString OpenAccountSetDatabase(const QString& programFolder, const QString& fileName, QString* problem) {
    const QString path = QDir(programFolder).filePath(fileName);
    const QString why = db::Connection::check(path, accountSetRequirements());
    if (problem) *problem = why;
    return why.isEmpty() ? path : QString();
}

namespace {

// A row of the account set as a user finds it: a voucher line by its voucher, month and line,
// with its account code; other tables' rows the layer names (by their row number). A damaged
// row's columns may have shifted: it is named by them only when they read as a year, a month,
// a voucher number and a line number.
QString voucherRowName(db::Connection& c, const QString& table, qint64 rowid) {
    if (table != kVoucherTable) return QString();
    try {
        db::Recordset rs(c, QStringLiteral("SELECT 年, 月, 凭证号, 凭证行号, 科目代码 FROM 凭证表 WHERE rowid=?"), {db::Variant(rowid)});
        if (rs.Eof()) return QString();
        auto whole = [&](int i, double low, double high) {
            const db::Variant v = rs.Field(i);
            return v.isNumber() && v.number() >= low && v.number() <= high && v.number() == std::floor(v.number());
        };
        const db::Variant number = rs.Field(2);
        const bool voucher = number.isString() && !number.string().trimmed().isEmpty() && number.string().size() <= 20 &&
                             std::none_of(number.string().begin(), number.string().end(), [](QChar ch) { return !ch.isPrint(); });
        if (!whole(0, 1, 9999) || !whole(1, 1, 12) || !voucher || !whole(3, 1, std::numeric_limits<qint32>::max())) return QString();
        auto text = [&](int i) {
            const db::Variant v = rs.Field(i);
            return v.isNull() ? QString() : v.isNumber() ? vb::numberToString(v.number()) : vb::CStr(v).left(30);
        };
        return QStringLiteral("凭证表中 %1年%2月 凭证 %3 第 %4 行（科目代码“%5”）").arg(text(0), text(1), text(2), text(3), text(4));
    } catch (const std::exception&) {
        return QString();
    }
}

} // namespace

QString checkAccountSetFile(const QString& path) {
    const QString problem = db::Connection::check(path, accountSetRequirements());
    return problem.isEmpty() ? db::Connection::checkIntegrity(path, voucherRowName) : problem;
}

} // namespace store
