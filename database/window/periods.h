#pragma once
// The report period of the database format: the report date of the balance sheets, the
// three period texts the report pages show and read back by character position, the
// defaults the working window and the period dialog fill in, and the lists of the period
// dialog (Form8012) with their click rules, as pure functions of the voucher span.

#include "accounting/period.h"

#include <QString>
#include <QStringList>
#include <optional>

namespace dbwindow {

// The years and months 凭证表 spans, as the settings loader read them.
struct VoucherSpan {
    int firstYear = 0, firstMonth = 0;
    int lastYear = 0, lastMonth = 0;
    int lines = 0;   // records of 凭证表
};

// "2024 年 2 月 29 日": the last day of the month, numbers without leading zeros.
QString reportDateText(int year, int month);

// The period texts: A for the balance table, B for the balance sheets, C for the income and
// cash-flow statements. Their blanks are part of the format: the pages read the year and
// month back by position (accounting::readPeriodLabel; A a span, B and C a date).
enum class PeriodText { A, B, C };
QString periodText(PeriodText kind, int year, int month);

// What the working window fills in before it lays out a report page: a report year of 0
// becomes the last voucher year, an end month of 0 the last voucher month, and for the
// statements (not the balance sheets) a start month of 0 the end month. The quarter stays.
accounting::ReportPeriod withReportDefaults(accounting::ReportPeriod period, const VoucherSpan& span, bool statement);

// ---- the period dialog ------------------------------------------------------------------

// One report page as the period dialog serves it.
struct PeriodPage {
    int tab = 0;
    PeriodText text = PeriodText::A;
    int showAuxDetail = 0;    // g_showAuxDetail before the writer: item rows on the balance table
    bool quarters = false;    // the quarter list shows
    bool focusGrid = false;   // the page's grid gets the focus after the writer
};
// The page of a tab; none for a tab the dialog does not serve.
std::optional<PeriodPage> periodPage(int tab);

// Dialog widths in twips: with and without the quarter list.
inline constexpr int kPeriodDialogWidth = 5700;
inline constexpr int kPeriodDialogQuarterWidth = 6900;

inline const QStringList kQuarterItems{QStringLiteral("一季度"), QStringLiteral("二季度"), QStringLiteral("三季度"),
                                       QStringLiteral("四季度")};

// Years first … last as plain decimal texts.
QStringList yearItems(int first, int last);
// A month as the month list writes it ("03"), and the months from … to.
QString monthItem(int month);
QStringList monthItems(int from, int to);
// A list text as a whole number; none for a text that is no number.
std::optional<int> listNumber(const QString& text);
// The month list on opening: twelve months unless the selected year is the last voucher
// year, which ends at the last voucher month (the first year is not cut here).
QStringList monthsOnOpening(int selectedYear, const VoucherSpan& span);
// The month list after a year click: cut at the first month in the first year and at the
// last month in the last year.
QStringList monthsOfYear(int year, const VoucherSpan& span);

struct Quarter {
    int quarter = 0, startMonth = 0, endMonth = 0;
};
std::optional<Quarter> quarterOf(const QString& text);

} // namespace dbwindow
