#pragma once
// The import's own texts: the recognisers' numbered messages, the run's questions, stops and
// progress captions. One place, so the steps, the windows, the tools and the tests say the
// same.

#include <QString>
#include <cstddef>

namespace import::text {

inline const QString kStagedBalanceSheet = QStringLiteral("余额表导入用");
inline const QString kStagedJournalSheet = QStringLiteral("序时账导入用");

// Run captions of the progress popup.
inline const QString kCaptionTidying = QStringLiteral("开始整理要导入的余额表格式...");
inline const QString kCaptionPreparing = QStringLiteral("开始准备导入...");
inline const QString kCaptionJournal = QStringLiteral("余额表导入完成，开始导入序时账数据...");
inline const QString kCaptionTidyingSet = QStringLiteral("序时账数据导入完成，开始整理数据...");

QString noWorkbook();
QString journalNoDate();          // 1016
// 1016 with where the header was looked for: the rows taken as the header and, when some other
// cell reads as a date heading, that cell ("A35"): beyond the rows searched, the rows above it
// to be deleted; above the rows taken, what below it was taken for the header.
QString journalNoDate(int headerTop, int headerBottom, const QString& dateHeadingCell);
QString journalNoYear();
QString journalNoVoucherNo();
QString journalNoSummary();
QString journalNoAccountCode();
// The journal's amounts cannot be read from the columns found: `what` names the columns found
// and the headings looked for.
QString journalAmountsUnread(const QString& what);
// The one amount column of a journal without a direction column is not signed for certain.
QString journalAmountUnsigned(const QString& what);
QString balanceNoCode();          // 15
QString balanceNoName();          // 20
QString balanceNoOpeningDebit();  // 25
QString balanceNoOpeningCredit(); // 30
// What follows 30 when the opening is one balance column with no direction column beside it
// and a column right of it that is no opening credit: their headings and the direction words.
QString openingSideUnknown(const QString& opening, const QString& next, const QString& directionWords);
// What follows 25, 30, 26 or 332 when the opening's or the closing's (`group`: 期初, 期末) one
// balance column (`heading`) has neither a direction column beside it nor a debit and a credit
// column: what the table needs.
QString balanceSideUnknown(const QString& group, const QString& heading, const QString& directionWords);
QString balanceNoOpening();       // 35
QString noStagedBalanceSheet();   // 错误提示10
QString noStagedJournalSheet();   // 错误提示50
QString vouchersPresent();        // the refusal before an import over vouchers
QString vouchersInTheWay();       // the same refusal before the journal is written
QString confirmOverwrite();       // the Yes/No question, titled kConfirmTitle
inline const QString kConfirmTitle = QStringLiteral("提示");
QString importStarted();
inline const QString kImportDone = QStringLiteral("导入完成");
// A journal of more voucher lines than 凭证表 holds from row 3: `lines` lines, room for
// `room`, the first that does not fit from row `firstRowLeft` of 序时账导入用.
QString journalTooLong(std::size_t lines, std::size_t room, int firstRowLeft);
// What an amount cell holding a comma that is no thousands separator ("10000,50") is told:
// it follows the cell's text.
QString strayComma();
// A journal without the vouchers' own date: its dates were read from the posting or entry date
// `column` ("B 列“记账日期”"), said in 测试's list and at the end of the import.
QString postingDateUsed(const QString& column);
// A balance table lacking `count` parents of its accounts (`named`: each with a child under
// it): what they are and what to do. Nothing of the set is written.
QString parentsMissing(int count, const QString& named);
// The completion message's line on the rows of sums left out; empty when there were none.
QString totalRowsLeftOut(int balanceRows, int journalRows);
// Why one account code stands on two rows of a balance table: the rows of two currencies
// (`first`, `second`) of its currency column (`column`, "E 列“币种”"). Follows the stop that
// names the code and the rows.
QString repeatedByCurrency(const QString& column, const QString& first, const QString& second);
// A staged balance table whose rows hold no numeric code: nothing to import. The rows as
// shownRow names them ("第 2 行").
QString noNumericCode(const QString& firstRow, const QString& lastRow);

} // namespace import::text
