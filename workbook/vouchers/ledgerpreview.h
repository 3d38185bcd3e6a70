#pragma once
// The ledger preview of the account tree windows: the opening line, every voucher line of an
// account and its descendants with the running balance, a month total and a year-to-date
// total after every month, cut to the ledger years, and the grid rows that show them.
// Computing code only: the windows put the rows into their grid.

#include "common/amount.h"
#include "sheetlayout/readers/sheets.h"

#include <QString>
#include <QStringList>
#include <stdexcept>
#include <vector>

namespace vouchers {

// The clicked account as the preview titles it.
struct PreviewAccount {
    QString code;
    QString display;          // code, two blanks, full name; empty when the chart scan misses it
    QString level1Name;
    QString direction;        // 余额方向 as the cell holds it
};

struct PreviewLine {
    enum Kind { Opening, Voucher, MonthTotal, YearTotal };
    Kind kind = Voucher;
    QString yearMonth;        // yyyy-mm
    int day = 0;              // 0: none (total lines)
    QString voucherNo;
    QString summary;
    common::Amount debit, credit;
    QString direction;
    common::Amount balance;   // 0 shows an empty cell
};

// A matching voucher line whose date or amount does not read, a missing sheet, an opening
// that is no number: the preview stops with this message and the grid keeps what it showed.
class PreviewError : public std::runtime_error {
public:
    explicit PreviewError(const QString& message) : std::runtime_error(message.toStdString()), message_(message) {}
    const QString& message() const { return message_; }
private:
    QString message_;
};

inline const QString kOpeningText = QStringLiteral("                    期初余额");
inline const QString kMonthTotalText = QStringLiteral("                    本月合计");
inline const QString kYearTotalText = QStringLiteral("                    本年累计");

// The columns of 科目设置表 and 凭证表 the preview reads.
std::vector<int> previewChartColumns();
std::vector<int> previewVoucherColumns();

// Name, full name and side of the account from its level-1 family in 科目设置表 (rows from 3
// to the first blank code; columns A, B level, C, E).
PreviewAccount resolveAccount(const readers::SheetColumns& chart, const QString& code);

// Every line of the account in date order (a date's lines in 凭证表 order), with the totals.
// The opening line stands in the month of 凭证表's earliest line, or in January of
// `firstVoucherYear` when no line is dated. Throws PreviewError.
std::vector<PreviewLine> buildPreviewLines(const readers::SheetColumns& chart, const readers::SheetColumns& vouchers,
                                           const PreviewAccount& account, int firstVoucherYear);

// The lines of the ledger years: all of them when the years are the voucher span, else the
// lines within the years, led by an opening line carrying the balance before them when it is
// not zero.
std::vector<PreviewLine> yearWindow(const std::vector<PreviewLine>& lines, int startYear, int endYear,
                                    int firstVoucherYear, int lastVoucherYear);

// The grid rows (tab-separated, nine cells) in the detail or the general mode, with the four
// numbered empty rows at the end.
QStringList gridRows(const std::vector<PreviewLine>& lines, bool general);
// The captions above the grid.
QString ledgerTitle(const PreviewAccount& account, bool general);
QString accountCaption(const PreviewAccount& account);
// An amount as the grid shows it: 1,234.50; empty for 0.
QString amountText(common::Amount v);

// The whole preview of one account: what a tree click shows.
struct Preview {
    PreviewAccount account;
    QStringList rows;
    QString title, caption;
};
struct PreviewRequest {
    QString code;
    bool general = false;
    int startYear = 0, endYear = 0, firstVoucherYear = 0, lastVoucherYear = 0;
};
Preview buildPreview(const readers::SheetColumns& chart, const readers::SheetColumns& vouchers, const PreviewRequest& request);
// Reads the two sheets of the workbook and builds the preview; a missing sheet is named.
Preview buildPreview(sheet::Workbook& wb, const PreviewRequest& request);

// The viewer request of a grid row: the 年 月, 日 and 凭证号 cells. False when the row carries
// no voucher number or its texts form no date.
struct ViewerRequest {
    QString yearMonth;
    double date = 0;
    int year = 0, month = 0;
    QString voucherNo;
};
bool viewerRequestOf(const QString& yearMonth, const QString& day, const QString& voucherNo, ViewerRequest* out);

} // namespace vouchers
