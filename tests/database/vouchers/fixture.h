#pragma once
// Account sets and drafts for the voucher tests: a new account set of a system (made once
// per system, copied for each test), lines written straight into 凭证表 as other writers
// leave them, and drafts built row by row as the entry grid holds them.

#include "database/store/creation.h"
#include "database/store/schema.h"
#include "database/vouchers/entry.h"
#include "platform/db/db.h"
#include "support/test_env.h"

#include <QDir>
#include <QFile>
#include <QStringList>
#include <map>
#include <ostream>

QT_BEGIN_NAMESPACE
inline void PrintTo(const QString& s, std::ostream* os) { *os << '"' << s.toStdString() << '"'; }
QT_END_NAMESPACE

namespace dbvoucherstest {

using db::Variant;
using dbvouchers::DraftRow;
using dbvouchers::VoucherDraft;

// A copy of a new account set of the system (1, 10, 20, 30) in `dir`.
inline QString newAccountSet(const zt::test::ScratchDir& dir, int system, const QString& name = QStringLiteral("测试账套.mdb")) {
    static zt::test::ScratchDir made;
    static std::map<int, QString> originals;
    QString& original = originals[system];
    if (original.isEmpty()) {
        original = made.file(QStringLiteral("新账套%1.mdb").arg(system));
        store::createAccountSet(original, system);
    }
    const QString path = dir.file(name);
    QFile::copy(original, path);
    return path;
}

// The sample account set (small enterprise, 2025 January-March) under its program name.
inline QString sampleCopy(const zt::test::ScratchDir& dir) {
    const QString path = dir.file(QStringLiteral("示例账套.mdb"));
    QFile::copy(QDir(qEnvironmentVariable("ZT_BIN_DIR")).filePath(QStringLiteral("templates/shilizhangtao.mdb")), path);
    return path;
}

// A grid row: 摘要, 科目代码, 科目名称, 借方金额, 贷方金额; other cells by column after.
inline DraftRow row(const QString& summary, const QString& code, const QString& name, const QString& debit,
                    const QString& credit = QString()) {
    DraftRow r;
    r.cell(dbvouchers::ecSummary) = summary;
    r.cell(dbvouchers::ecCode) = code;
    r.cell(dbvouchers::ecName) = name;
    r.cell(dbvouchers::ecDebit) = debit;
    r.cell(dbvouchers::ecCredit) = credit;
    return r;
}
inline DraftRow with(DraftRow r, int column, const QString& text) {
    r.cell(column) = text;
    return r;
}

inline VoucherDraft draft(const QString& date, const QString& number, std::vector<DraftRow> rows) {
    VoucherDraft d;
    d.date = date;
    d.number = number;
    d.rows = std::move(rows);
    // the grid's ten rows: empty ones after the lines
    while (d.rows.size() < 10) d.rows.emplace_back();
    return d;
}

// A line written straight into 凭证表 (as an import or an older version leaves it).
struct RawLine {
    QString date, voucherNo, word;
    Variant number;
    int line = 1;
    QString code, name;
    double debit = 0, credit = 0, quantityDebit = 0, quantityCredit = 0;
};
inline void addRaw(db::Connection& c, const RawLine& l) {
    const auto opt = [](double v) { return v != 0 ? Variant(v) : Variant::null(); };
    const QDate d = QDate::fromString(l.date, QStringLiteral("yyyy-MM-dd"));
    c.execute(QStringLiteral("INSERT INTO 凭证表 (日期, 凭证号, 摘要, 科目代码, 科目名称, 本币借方, 本币贷方, 数量借方, 数量贷方, "
                             "年, 月, 凭证字, 凭证号码, 凭证行号) VALUES (?,?,?,?,?,?,?,?,?,?,?,?,?,?)"),
              {Variant(l.date), Variant(l.voucherNo), Variant(QStringLiteral("摘要")), Variant(l.code), Variant(l.name),
               opt(l.debit), opt(l.credit), opt(l.quantityDebit), opt(l.quantityCredit), Variant(d.year()),
               Variant(d.month()), Variant(l.word), l.number, Variant(l.line)});
}

inline qint64 count(db::Connection& c, const QString& where = QString(), const db::Params& params = {}) {
    return qint64(c.scalar(QStringLiteral("SELECT count(*) FROM 凭证表") + (where.isEmpty() ? QString() : QStringLiteral(" WHERE ") + where),
                           params)
                      .number());
}

} // namespace dbvoucherstest
