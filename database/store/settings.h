#pragma once
// The settings of an open database account set: the rows of 账套基础信息表 that the system
// reads, the account-code structure with its lookup tables, and the span of the vouchers.
// The loader keeps no cache; callers run it again before they work so that a change made by
// another window is seen.

#include "accounting/codestructure.h"
#include "platform/db/db.h"

#include <QDate>
#include <QMap>
#include <QString>
#include <array>
#include <functional>

namespace store {

// The three lookup tables of a code structure (the rule lies in accounting/).
using CodeStructureTables = accounting::CodeStructureTables;

// Builds the tables; throws db::Error when a character is not a digit 1-9.
CodeStructureTables buildCodeStructureTables(const QString& structure);

// What LoadAccountSetSettings fills. A field the file does not reach keeps its value, so a
// caller keeps one record and loads into it again.
struct AccountSetSettings {
    QString unitName;                         // 序号 1
    std::array<QString, 3> reportSigners;     // 序号 2-4: 企业负责人, 会计机构负责人, 制表人
    QString reportReviewer;                   // 序号 6: 报表复核人
    std::array<QString, 5> signatories;       // 序号 9-13: 财务主管, 记账, 复核, 出纳, 制单
    qint16 hideBrandMark = 0;                 // 序号 15
    QString voucherWord;                      // 序号 18
    qint16 voucherPaperStyle = 0;             // 序号 20
    qint16 accountingSystem = 0;              // 序号 52: 1, 10, 20, 30
    QString codeStructure;                    // 序号 63
    CodeStructureTables codeTables;

    qint32 lastVoucherRow = 0;                // voucher lines in 凭证表
    qint32 firstVoucherYear = 0;
    qint32 lastVoucherYear = 0;
    qint16 firstVoucherMonth = 0;
    qint32 lastVoucherMonth = 0;
    qint32 reportYear = 0;                    // set only when 凭证表 holds fewer than two lines
    bool reportYearSet = false;               // whether this load set reportYear
};

// The numeric value of a settings text: the leading decimal number, rounded half to even, as
// a 16-bit integer; throws db::Error beyond that range.
qint16 settingNumber(const QString& text, int rowNumber);

// Reads the settings rows (by 序号) alone, without the code tables and the voucher span: what a
// command needs that only prints or exports.
void LoadSettingsRows(db::Connection& connection, AccountSetSettings& settings);

// Reads the settings rows (by 序号), the code structure and the voucher span of the file.
// `today` stands in for the current date when 凭证表 holds fewer than two lines. `pages`: a
// command waits for the check of the file's pages and stops on a damaged file; the database
// window, which shows no figures when it opens, lets the check run beside it.
void LoadAccountSetSettings(const QString& mdbPath, AccountSetSettings& settings,
                            const QDate& today = QDate::currentDate(), db::PageCheck pages = db::PageCheck::First);

// The path of an account-set file chosen in the start window, after checking that it can be
// opened as an account set (a Jet or foreign file is refused with a message; nothing is
// written). Returns the
// path, or an empty text and the message in *problem.
QString OpenAccountSetDatabase(const QString& programFolder, const QString& fileName, QString* problem);

// The data check of an account-set file: it opens as the program opens it, and the engine's
// full check (integrity_check: every page, and every index against its table's rows) finds
// nothing wrong. Empty when sound, else the message naming the file ("账套文件“…”已损坏：…"),
// what was found (a voucher line that disagrees with an index by its voucher and line) and
// what to do.
QString checkAccountSetFile(const QString& path);

} // namespace store
