/*
 * Supplies the steps that audit papers share: checking the audit year, having an account's detail
 * ledger built for that year, filling and growing tables, laying out account schedules and
 * composing letter texts. A ledger request passes through auditLedgerFields and auditLedgerSpec
 * before RequestAuditLedger runs the builder and puts the application's switches back on. For a
 * schedule, scheduleRows first picks the snapshot rows with their depths, and WriteSchedule then
 * copies them. Tables are grown before their values are written, so that the text below moves down
 * instead of being overwritten.
 */
#include "audit/frame.h"

#include "platform/sheet/model.h"
#include "platform/ui/core/errortrap.h"
#include "workbook/ledgers/output.h"

#include <QDate>
#include <algorithm>

namespace audit {

using sheet::CellValue;

int auditYearOf(const QString& cutOffDate) {
    const QString head = cutOffDate.left(4);
    // Counts leading digits among the first four characters: "2025年6月" gives 2025, "25年" gives 25,
    // and text that starts with anything else gives 0.
    int digits = 0;
    while (digits < head.size() && head[digits] >= QLatin1Char('0') && head[digits] <= QLatin1Char('9')) ++digits;
    return digits ? head.left(digits).toInt() : 0;
}

QString noVouchersInAuditYearMessage() {
    return QStringLiteral("异常提示：当前选择的审计截止日，大于当前账套最新年度日期，审计年度内账套中无凭证数据。");
}

std::optional<QString> CheckAuditYear(int auditYear, int ledgerEndYear) {
    // An audit year equal to the ledger's last year passes; with a ledger ending in 2024, 2025
    // returns the message.
    if (auditYear > ledgerEndYear) return noVouchersInAuditYearMessage();
    return std::nullopt;
}

QString PaperAccount::text() const { return code + QString(10, QLatin1Char(' ')) + name; }

void setRequestAccount(ledgers::LedgerBuildRequest& request, const PaperAccount& account) {
    // Text and code are set together so that both name the same account.
    request.account = account.text();
    request.accountCode = account.code;
}

AuditLedgerFields auditLedgerFields(const AuditLedgerRequest& request) {
    AuditLedgerFields f;
    f.account = PaperAccount{request.code, request.name}.text();
    f.format = request.format;
    f.multiColumnMode = request.multiColumnMode;
    // One audit year is both start and end; the auxiliary mode and category keep their defaults
    // and reach the spec that way.
    f.startYear = f.endYear = request.auditYear;
    return f;
}

ledgers::LedgerBuildRequest auditLedgerSpec(const AuditLedgerRequest& request) {
    const AuditLedgerFields f = auditLedgerFields(request);
    ledgers::LedgerBuildRequest spec;
    setRequestAccount(spec, {request.code, request.name});
    spec.requested = true;
    spec.format = f.format;
    spec.generalLedger = false;   // the detail ledger, whatever the ledger tab shows
    spec.startYear = f.startYear;
    spec.endYear = f.endYear;
    spec.endMonth = request.endMonth;
    spec.auxMode = f.auxMode;
    spec.auxCategory = f.auxCategory;
    spec.multiColumnMode = f.multiColumnMode;
    spec.firstLevelLength = request.firstLevelLength;
    spec.nextLevelDigits = request.nextLevelDigits;
    spec.unitName = request.unitName;
    spec.firstVoucherYear = request.firstVoucherYear;
    spec.lastVoucherYear = request.lastVoucherYear;
    spec.lastVoucherMonth = request.lastVoucherMonth;
    spec.application = request.application;
    return spec;
}

AuditLedgerResult RequestAuditLedger(sheet::Workbook& wb, const AuditLedgerRequest& request, const AuditLedgerBuilder& build) {
    const ledgers::LedgerBuildRequest spec = auditLedgerSpec(request);
    sheet::Application& xl = ledgers::applicationOf(request.application, wb);
    AuditLedgerResult result;
    // however the build ends, alerts, screen updating and events are on again
    struct Switches {
        sheet::Application& xl;
        // Runs on every way out, including the early return after a stop, so the application is
        // not left silent. It also ends a pending copy mode.
        ~Switches() {
            xl.DisplayAlerts = true;
            xl.ScreenUpdating = true;
            xl.EnableEvents = true;
            xl.CutCopyMode = 0;
        }
    } switches{xl};
    ledgers::LedgerBuild built;
    // A builder passed in takes precedence; otherwise buildLedger runs, with prepared blocks if
    // the request has them. A failure comes back as a value, and built then keeps its initial
    // state.
    const std::optional<ui::Stop> failure = ui::stopOf([&] {
        built = build ? build(wb, spec)
                      : ledgers::buildLedger(wb, spec, request.blocks ? request.blocks->blocksFor(wb, spec.code()) : nullptr);
    });
    result.stop = failure ? failure : built.stop;
    // A caught failure outranks the builder's own stop and means nothing counts as written.
    result.written = !failure && built.written;
    if (result.stop || !result.written) return result;
    // Switched on before the selection below, since the destructor would do it only afterwards.
    xl.DisplayAlerts = true;
    xl.ScreenUpdating = true;
    xl.EnableEvents = true;
    if (request.selectCounterCell)
        if (sheet::Worksheet* ws = wb.findSheet(ledgers::kDetailSheet)) ws->RangeA1(QStringLiteral("I4")).Select();
    return result;
}

int CopySampledLines(sheet::Worksheet& sample, sheet::Worksheet& table, bool rowFormat) {
    // Reading starts at row 2, leaving out the heading row, and takes six columns in one block.
    return CopySampledLines(sample.RangeOf(sample.Cells(2, 1), sample.Cells(kMaxSampledLines + 1, 6)).Values(), table, rowFormat);
}

int CopySampledLines(const sheet::Block& sample, sheet::Worksheet& table, bool rowFormat) {
    auto blankA = [&](int r) {
        if (r > sample.rows() || sample.cols() < 1) return true;
        const CellValue& v = sample(r, 1);
        return v.isEmpty() || (v.isText() && v.asText().isEmpty());
    };
    // The first blank in column A ends the list, so lines after a gap are not copied. A cell
    // holding only spaces is not blank.
    int n = 0;
    while (n < kMaxSampledLines && !blankA(n + 1)) ++n;
    if (rowFormat) {
        // Done before rows are inserted, so that new rows can take their format from the formatted
        // row above. It happens even when there are no lines.
        table.RangeOf(table.Cells(kCheckFirstRow, 1), table.Cells(kCheckFirstRow + kCheckTemplateRows - 1, 1))
            .EntireRow()
            .setRowHeight(26.4);
        table.RangeA1(QStringLiteral("D:D")).setColumnWidth(4.11);
    }
    // Only the surplus over the template's rows is inserted, which pushes down what stands below
    // the table.
    if (n > kCheckTemplateRows) table.insertRows(kCheckInsertRow, n - kCheckTemplateRows, sheet::xlFormatFromLeftOrAbove);
    if (n == 0) return 0;
    // Always six columns wide: a narrower sample leaves the remaining cells empty.
    sheet::Block lines(n, 6);
    for (int r = 1; r <= n; ++r)
        for (int c = 1; c <= 6 && c <= sample.cols(); ++c) lines(r, c) = sample(r, c);
    table.RangeOf(table.Cells(kCheckFirstRow, 1), table.Cells(kCheckFirstRow + n - 1, 6)).setValues(lines);
    return n;
}

int GrowTable(sheet::Worksheet& ws, const TableGrowth& t, int items) {
    // With 10 template rows, 13 items insert 3 rows and 8 items insert none; spare rows are not
    // removed.
    const int inserted = std::max(0, items - t.templateRows);
    if (inserted > 0) ws.insertRows(t.insertRow, inserted, sheet::xlFormatFromLeftOrAbove);
    if (t.numbered && items >= t.firstNumber) {
        sheet::Block numbers(items - t.firstNumber + 1, 1);
        for (int k = t.firstNumber; k <= items; ++k) numbers(k - t.firstNumber + 1, 1) = CellValue::number(k);
        // Number k goes to row k + offset: with firstNumber 1, offset 5 and 3 items, rows 6 to 8
        // get 1 to 3.
        ws.RangeOf(ws.Cells(t.firstNumber + t.offset, 1), ws.Cells(items + t.offset, 1)).setValues(numbers);
    }
    if (inserted > 0)
        for (int c : t.formulaColumns) {
            const sheet::Range source = ws.Cells(t.insertRow - 1, c);
            // The fill range has to include its source. With insertRow 15 and 3 new rows, row 14
            // is filled through row 17.
            source.AutoFill(ws.RangeOf(source, ws.Cells(t.insertRow + inserted - 1, c)), sheet::xlFillDefault);
        }
    return inserted;
}

namespace {
QString codeOf(const sheet::Block& snapshot, int row) {
    if (row > snapshot.rows() || snapshot.cols() < 1) return QString();
    const CellValue& v = snapshot(row, 1);
    // Fixed notation without decimals turns the number 1001 into "1001" and keeps long codes out
    // of exponent form.
    if (v.isNumber()) return QString::number(v.asNumber(), 'f', 0);
    return v.isText() ? v.asText().trimmed() : QString();
}
} // namespace

// The open list is the chain of accounts above the current row. For family 2221 with level-1
// length 4, 222101 gets depth 1 and 22210101 depth 2; 222102 then drops both from the chain and
// gets 1 again. An empty code or the next four-character code ends the family.
std::vector<ScheduleRow> scheduleRows(const sheet::Block& snapshot, int familyRow, int lastRow, int firstLevelLength) {
    std::vector<ScheduleRow> rows;
    // the account rows above the current one, with their depths (the family at 0)
    std::vector<std::pair<QString, int>> open = {{codeOf(snapshot, familyRow), 0}};
    for (int r = familyRow + 1; r <= std::min(lastRow, snapshot.rows()); ++r) {
        const QString code = codeOf(snapshot, r);
        if (code.isEmpty() || code.size() == firstLevelLength) break;
        const int blankAt = code.indexOf(QLatin1Char(' '));
        const QString account = blankAt >= 0 ? code.left(blankAt) : code;
        const bool item = blankAt >= 0 || !account.startsWith(open.front().first);
        if (item) {
            // an item row belongs to the account it names, else to the account row above it
            int depth = open.back().second + 1;
            for (const auto& [c, d] : open)
                if (c == account) depth = d + 1;
            // Items are not added to the chain, so consecutive items of one account share a depth.
            rows.push_back({r, depth});
            continue;
        }
        while (open.size() > 1 && !(account.startsWith(open.back().first) && account.size() > open.back().first.size())) open.pop_back();
        const int depth = open.back().second + 1;
        open.push_back({account, depth});
        rows.push_back({r, depth});
    }
    return rows;
}

void WriteSchedule(sheet::Worksheet& ws, const sheet::Block& snapshot, const std::vector<ScheduleRow>& rows, int firstRow,
                   const std::vector<ScheduleColumn>& columns, int depthColumn) {
    if (rows.empty()) return;
    const int n = int(rows.size());
    for (const ScheduleColumn& c : columns) {
        sheet::Block block(n, 1);
        // Rows or columns outside the snapshot leave an empty cell, so the later rows stay aligned
        // with their depths.
        for (int i = 0; i < n; ++i)
            if (rows[std::size_t(i)].snapshotRow <= snapshot.rows() && c.snapshotColumn <= snapshot.cols())
                block(i + 1, 1) = snapshot(rows[std::size_t(i)].snapshotRow, c.snapshotColumn);
        ws.RangeOf(ws.Cells(firstRow, c.column), ws.Cells(firstRow + n - 1, c.column)).setValues(block);
    }
    sheet::Block depths(n, 1);
    for (int i = 0; i < n; ++i) depths(i + 1, 1) = CellValue::number(rows[std::size_t(i)].depth);
    ws.RangeOf(ws.Cells(firstRow, depthColumn), ws.Cells(firstRow + n - 1, depthColumn)).setValues(depths);
}

LetterLines composeLetter(const LetterRecord& r, const QString& requestParagraphs, int year, const std::optional<QString>& closingWords) {
    LetterLines l;
    l.opening = QStringLiteral("　　本公司聘请的") + r.firmName + QStringLiteral("正在对本公司") + r.cutOffDate.left(4) +
                QStringLiteral("年度账务报表进行审计，") + requestParagraphs + r.firmName + QStringLiteral("。");
    l.address = QStringLiteral("　　回函地址：") + r.replyAddress;
    l.telephone = QStringLiteral("　　电话：") + r.contactPhone;
    l.contact = QStringLiteral("　　联系人：审计部") + QString(13, QLatin1Char(' ')) + QStringLiteral("项目组　项目负责人　 ") +
                r.contactName + QStringLiteral("  收");
    // Without closing words the cut-off line stays unset.
    if (closingWords) l.cutOff = QStringLiteral("    截至") + r.cutOffDate + *closingWords;
    // The year comes from the parameter, not from the cut-off date; month and day are left blank
    // to fill in.
    l.date = QString::number(year).rightJustified(4, QLatin1Char('0')) + QStringLiteral("年   月   日");
    return l;
}

} // namespace audit
