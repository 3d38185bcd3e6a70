#include "workbook/vouchers/entry.h"

#include "common/amount.h"
#include "platform/sheet/dates.h"
#include "platform/sheet/model.h"
#include "platform/ui/core/errortrap.h"
#include "platform/vb/vb.h"
#include "sheetlayout/layout.h"
#include "sheetlayout/macros.h"
#include "sheetlayout/settingsrows.h"
#include "sheetlayout/readers/cells.h"
#include "workbook/vouchers/backup.h"
#include "workbook/vouchers/bands.h"
#include "workbook/vouchers/chartentry.h"
#include "workbook/vouchers/numbering.h"

#include <QRegularExpression>

#include <algorithm>
#include <cmath>

namespace vouchers {

using sheet::Area;
using sheet::CellValue;
using sheet::Range;
using sheet::Worksheet;

bool switchOn(sheet::Workbook& wb, int row) {
    try {
        const CellValue v = layout::settings::setting(wb, row);
        if (v.isNumber()) return v.asNumber() != 0;
        if (v.isBoolean()) return v.asBoolean();
        const QString t = v.asText().trimmed();
        if (t.isEmpty()) return false;
        bool ok = false;
        const double n = t.toDouble(&ok);
        return ok ? n != 0 : (t == QStringLiteral("是") || t.compare(QStringLiteral("true"), Qt::CaseInsensitive) == 0);
    } catch (const sheet::SheetError&) {
        return false;
    }
}

int hintThreshold(sheet::Workbook& wb) {
    try {
        double n = 0;
        if (!readers::cellNumber(layout::settings::setting(wb, HintThreshold), &n) || n == 0) return 30;
        return std::clamp(int(std::lround(n)), 30, 100);
    } catch (const sheet::SheetError&) {
        return 30;
    }
}

QString voucherWord(sheet::Workbook& wb) { return numbering::configuredWord(wb); }

std::optional<double> completeShortDate(const QString& digits, double above, bool* impossible) {
    *impossible = false;
    static const QRegularExpression shortDate(QStringLiteral("^\\d{1,4}$"));
    if (!shortDate.match(digits).hasMatch()) return std::nullopt;
    const int n = digits.toInt();
    const int year = vb::Year(above);
    const int month = digits.size() <= 2 ? vb::Month(above) : n / 100;
    const int day = digits.size() <= 2 ? n : n % 100;
    if (month < 1 || month > 12 || day < 1 || day > vb::DaysInMonth(year, month)) {
        *impossible = true;
        return std::nullopt;
    }
    return vb::DateSerial(year, month, day);
}

namespace {

constexpr double kLastShortDate = 9999;   // serials up to here are 1927 and earlier: typed digits

struct EventsOff {
    sheet::Application& app;
    bool was;
    explicit EventsOff(sheet::Application& a) : app(a), was(a.EnableEvents) { a.EnableEvents = false; }
    ~EventsOff() { app.EnableEvents = was; }
};

bool touches(const Area& a, int column) { return a.c1 <= column && column <= a.c2; }

CellValue at(Worksheet& ws, int r, int c) { return ws.Cells(r, c).Value2(); }

// The VB date of a date cell, or nullopt for anything that is no full date.
std::optional<double> dateOf(Worksheet& ws, int r) {
    const CellValue v = at(ws, r, layout::vcDate);
    if (!v.isNumber() || v.asNumber() <= kLastShortDate) return std::nullopt;
    return sheet::serialToVbDate(std::floor(v.asNumber()), ws.Parent()->Date1904());
}

// The digits a short date was typed as: a whole number 0-9999 (a date-formatted cell keeps
// the digits as a serial), or digits as text.
QString shortDigits(const CellValue& v) {
    if (v.isNumber()) {
        const double n = v.asNumber();
        if (n >= 0 && n <= kLastShortDate && n == std::floor(n)) return QString::number(qint64(n));
        return QString();
    }
    if (v.isText()) return v.asText().trimmed();
    return QString();
}

bool lineHasContent(Worksheet& ws, int r) {
    for (int c : {int(layout::vcDate), int(layout::vcNumber), int(layout::vcSummary), int(layout::vcCode),
                  int(layout::vcDebit), int(layout::vcCredit)})
        if (!at(ws, r, c).isEmpty()) return true;
    return false;
}

// Whether the voucher whose last line is row `last` balances: the run of rows above with the
// same month and 凭证号, debits equal to credits and not zero.
bool voucherBalances(Worksheet& ws, int last) {
    const auto date = dateOf(ws, last);
    const QString number = at(ws, last, layout::vcNumber).asText().trimmed();
    if (!date || number.isEmpty()) return false;
    common::Amount debit, credit;
    for (int r = last; r >= layout::kFirstDataRow; --r) {
        const auto d = dateOf(ws, r);
        if (!d || vb::Month(*d) != vb::Month(*date) || vb::Year(*d) != vb::Year(*date)) break;
        if (at(ws, r, layout::vcNumber).asText().trimmed() != number) break;
        double f = 0, g = 0;
        if (!readers::cellNumber(at(ws, r, layout::vcDebit), &f) || !readers::cellNumber(at(ws, r, layout::vcCredit), &g))
            return false;
        const auto fa = common::Amount::fromDouble(f), ga = common::Amount::fromDouble(g);
        if (!fa || !ga) return false;
        debit += *fa;
        credit += *ga;
    }
    return !debit.isZero() && debit == credit;
}

bool sameMonth(double a, double b) { return vb::Year(a) == vb::Year(b) && vb::Month(a) == vb::Month(b); }

// The 凭证号 of a line just dated whose 凭证号 is empty (empty when none follows).
QString nextNumber(Worksheet& ws, int r, double date) {
    sheet::Workbook& wb = *ws.Parent();
    const QString word = voucherWord(wb);
    // the line above, past blank rows: a blank row ends a voucher, not the month's numbering
    int up = r - 1;
    while (up >= layout::kFirstDataRow && (!ws.cells.row(up) || !lineHasContent(ws, up))) --up;
    const std::optional<double> found = up >= layout::kFirstDataRow ? dateOf(ws, up) : std::nullopt;
    const double above = found.value_or(0);
    const QString aboveNumber = found ? at(ws, up, layout::vcNumber).asText().trimmed() : QString();
    const auto [aboveWord, n] = numbering::parse(aboveNumber);
    const bool newMonth = !found || !sameMonth(above, date);
    if (newMonth) {
        if (switchOn(wb, ContinuousNumbers) && n > 0) return word + QString::number(n + 1);
        return word + QStringLiteral("1");
    }
    if (up < r - 1) {
        // below a blank row the line begins a voucher: the month's next number, never one the
        // month's lines above already hold
        QStringList monthNumbers;
        for (int k = up; k >= layout::kFirstDataRow; --k) {
            if (!lineHasContent(ws, k)) continue;
            const std::optional<double> d = dateOf(ws, k);
            if (!d || !sameMonth(*d, date)) break;
            monthNumbers.prepend(at(ws, k, layout::vcNumber).asText().trimmed());
        }
        return word + QString::number(numbering::nextNumber(word, monthNumbers));
    }
    if (aboveNumber.isEmpty()) return QString();
    const bool dateChanged = std::floor(above) != std::floor(date);
    if (n > 0 && dateChanged && switchOn(wb, NumberOnDateChange)) return aboveWord + QString::number(n + 1);
    if (n > 0 && switchOn(wb, NumberWhenBalanced) && voucherBalances(ws, r - 1)) return aboveWord + QString::number(n + 1);
    return aboveNumber;
}

// The table of 凭证表 (headers in row 2 from column A), -1 when the sheet has none.
int voucherTable(Worksheet& ws) {
    const auto& tables = ws.ListObjects();
    for (std::size_t i = 0; i < tables.size(); ++i)
        if (tables[i].ref.r1 == layout::kHeaderRow && tables[i].ref.c1 == 1) return int(i);
    return -1;
}

} // namespace

QString scanHintText() {
    return QStringLiteral("本张凭证已借贷平衡。\r\n如有原始凭证的扫描件，可以放入程序文件夹下的“附件扫描”文件夹中，查看凭证时即可打开。");
}

ChangeOutcome voucherSheetChanged(Worksheet& ws, const Area& area, double today) {
    ChangeOutcome out;
    sheet::Workbook& wb = *ws.Parent();
    sheet::Application& application = *ws.application();
    const int first = std::max(area.r1, layout::kFirstDataRow);
    // the last row the sheet keeps, found from the bottom (a used range walks every row)
    const int last = std::min(area.r2, ws.cells.maxRow());
    if (first > last) return out;
    EventsOff off(application);
    // whole lines inserted or deleted: the lines that came or moved keep what they hold, and
    // only the bands around them change
    if (area.c1 <= 1 && area.c2 >= sheet::kMaxCols) {
        if (bandsKept(application)) ui::tryStep([&] { paintBandsAround(ws, first, last); });
        return out;
    }

    const bool dates = touches(area, layout::vcDate);
    const bool numbers = touches(area, layout::vcNumber);
    const bool names = touches(area, layout::vcCode) || touches(area, layout::vcItem);
    const bool amounts = touches(area, layout::vcDebit) || touches(area, layout::vcCredit);
    std::optional<AccountList> accounts;
    QString word;
    QStringList refused;
    QString firstRefusal;
    bool joined = false;
    const int table = voucherTable(ws);
    int tableEnd = table >= 0 ? ws.ListObjects()[std::size_t(table)].ref.r2 : 0;

    for (int r = first; r <= last; ++r) {
        try {
            if (numbers) {
                // a bare number typed into 凭证号 gets the voucher word in front
                const CellValue b = at(ws, r, layout::vcNumber);
                if (b.isNumber() && b.asNumber() >= 1 && b.asNumber() == std::floor(b.asNumber())) {
                    if (word.isEmpty()) word = voucherWord(wb);
                    ws.Cells(r, layout::vcNumber).setValue(CellValue::text(word + QString::number(qint64(b.asNumber()))));
                }
            }
            if (dates) {
                const CellValue a = at(ws, r, layout::vcDate);
                const QString digits = shortDigits(a);
                std::optional<double> date = dateOf(ws, r);
                if (!digits.isEmpty() && !date) {
                    std::optional<double> above;
                    for (int up = r - 1; up >= layout::kFirstDataRow && !above; --up) above = dateOf(ws, up);
                    if (!above) above = today;
                    bool impossible = false;
                    date = completeShortDate(digits, *above, &impossible);
                    if (date) {
                        ws.Cells(r, layout::vcDate).setDate(*date);
                    } else if (impossible) {
                        // the cell is emptied: digits left standing read as a date that was taken,
                        // and the message quotes them
                        const QString shown = digits.size() == 3 ? QLatin1Char('0') + digits : digits;
                        ws.Cells(r, layout::vcDate).ClearContents();
                        if (refused.isEmpty())
                            firstRefusal = QStringLiteral("凭证表 %1%2 单元格的日期“%3”不存在（%4年%5月没有%6日），已清除，请重新录入。")
                                               .arg(sheet::columnName(layout::vcDate)).arg(r).arg(shown)
                                               .arg(vb::Year(*above))
                                               .arg(shown.size() <= 2 ? vb::Month(*above) : shown.left(2).toInt())
                                               .arg(shown.size() <= 2 ? shown.toInt() : shown.right(2).toInt());
                        refused << QString::number(r);
                    }
                }
                if (date && at(ws, r, layout::vcNumber).isEmpty()) {
                    const QString n = nextNumber(ws, r, *date);
                    if (!n.isEmpty()) ws.Cells(r, layout::vcNumber).setValue(CellValue::text(n));
                }
            }
            if (names) {
                if (!accounts) accounts = AccountList::read(wb);
                const QString code = readers::codeText(at(ws, r, layout::vcCode)).trimmed();
                const QString item = readers::codeText(at(ws, r, layout::vcItem)).trimmed();
                const QString name = code.isEmpty() ? QString() : accounts->lineName(code, item);
                if (at(ws, r, layout::vcName).asText() != name) {
                    if (name.isEmpty()) ws.Cells(r, layout::vcName).ClearContents();
                    else ws.Cells(r, layout::vcName).setValue(CellValue::text(name));
                }
            }
            if (at(ws, r, layout::vcFormatFlag).isEmpty() && lineHasContent(ws, r)) {
                if (r == layout::kFirstDataRow) ws.Cells(r, layout::vcFormatFlag).setValue(1.0);
                else ws.Cells(r, layout::vcFormatFlag).setFormula(layout::voucherBandFormula(r));
                joined = true;
            }
            if (table >= 0 && r > tableEnd && lineHasContent(ws, r)) tableEnd = r;
        } catch (const sheet::SheetError&) {
            // a protected or refused cell: the line stays as the user left it
        }
    }
    if (table >= 0 && tableEnd > ws.ListObjects()[std::size_t(table)].ref.r2) {
        const Area ref = ws.ListObjects()[std::size_t(table)].ref;
        ui::tryStep([&] { ws.resizeTable(table, Range(&ws, {ref.r1, ref.c1, tableEnd, ref.c2})); });
    }
    // The bands follow every change of the lines' dates and numbers and every new line; only
    // the vouchers around the changed rows are painted again (the workbook's macro repairs
    // the whole sheet when asked).
    if ((dates || numbers || joined) && bandsKept(application))
        ui::tryStep([&] { paintBandsAround(ws, first, last); });
    if (!refused.isEmpty()) {
        QString message = firstRefusal;
        if (refused.size() > 1)
            message += QStringLiteral("\r\n另有 %1 行的日期同样不存在（第 %2 行）。")
                           .arg(refused.size() - 1)
                           .arg(refused.mid(1, 10).join(QStringLiteral("、")) + (refused.size() > 11 ? QStringLiteral("……") : QString()));
        out.refusal = message;
    }
    out.scanHint = amounts && area.r1 == area.r2 && area.r1 >= layout::kFirstDataRow && switchOn(wb, ScanHint) &&
                   voucherBalances(ws, area.r1);
    return out;
}

void registerProcedures(sheet::Application& app, std::function<void()> options, EntryShow show) {
    // the event's edge: the clock read, what the change leaves shown
    layout::registerChangeProcedure(app, layout::WorkbookKind::AccountSet, layout::kVoucherSheet, [show](Worksheet& ws, const Area& area) {
        const ChangeOutcome out = voucherSheetChanged(ws, area, show.today ? show.today() : vb::Today());
        if (!out.refusal.isEmpty()) show.talk.tell(out.refusal, ::ui::vbExclamation);
        if (out.scanHint) show.talk.tell(scanHintText(), ::ui::vbInformation);
    });
    layout::registerBeforeSaveProcedure(app, layout::WorkbookKind::AccountSet, [show](sheet::Workbook& wb, const QString& path) {
        if (switchOn(wb, BackupOff)) return;
        QString error;
        if (!backupBeforeSave(path, backupFolder(), QDateTime::currentDateTime(), kBackupsKept, &error))
            show.talk.tell(error, ::ui::vbExclamation);
    });
    if (options) layout::registerWorkbookMacro(app, QStringLiteral("gengduoxuanxiang"), [options](sheet::Application&) { options(); });
    // a first sub-account typed into 科目设置表 takes its parent's opening
    registerChartProcedure(app, show.talk);
}

} // namespace vouchers
