/*
 * Turns a folder of tab-separated tables into a small set of books and writes it out twice, as a
 * workbook filled from a template and as a database. Loading builds the chart of accounts first,
 * because full names, voucher checks and both writers look accounts up by their position in it.
 * Unreadable input throws at once, whereas contradictions between the tables are gathered as a
 * list of messages. The writers do not check again: they take the chart order, the date order of
 * the lines and the item order as loading left them.
 */
#include "templates/sample.h"

#include "accounting/chart.h"
#include "templates/generator.h"
#include "templates/sheets.h"

#include "database/store/creation.h"
#include "database/store/schema.h"
#include "platform/db/db.h"
#include "platform/sheet/model.h"
#include "platform/vb/vb.h"

#include <algorithm>
#include <QDir>
#include <QFile>
#include <QHash>
#include <QSet>
#include <QTextStream>

#include <cmath>
#include <stdexcept>

namespace tpl {

namespace {

// line is the row's number in the file, kept so that later messages can point at it.
struct TableRow {
    int line = 0;
    QStringList fields;
};

// The message travels as UTF-8 in the exception; main turns it back into a QString.
[[noreturn]] void fail(const QString& message) { throw std::runtime_error(message.toStdString()); }

// Rows of a tab-separated table: "#" lines are notes, the first other line is the header.
std::vector<TableRow> readTable(const QString& dir, const QString& name, int columns) {
    QFile f(QDir(dir).filePath(name));
    if (!f.open(QIODevice::ReadOnly | QIODevice::Text)) fail(QStringLiteral("示例账套数据文件“%1”无法打开").arg(f.fileName()));
    QTextStream in(&f);
    in.setEncoding(QStringConverter::Utf8);
    std::vector<TableRow> rows;
    bool header = true;
    // The counter also runs over notes, blank lines and the header, so it matches the line number
    // an editor shows.
    for (int no = 1; !in.atEnd(); ++no) {
        const QString text = in.readLine();
        if (text.trimmed().isEmpty() || text.startsWith(QLatin1Char('#'))) continue;
        if (header) { header = false; continue; }
        // Splitting comes before trimming, so empty leading cells keep their place. Surplus empty
        // cells at the end are then dropped and short rows padded, which lets callers index up to
        // columns - 1 without a size check.
        QStringList fields = text.split(QLatin1Char('\t'));
        for (QString& s : fields) s = s.trimmed();
        while (fields.size() > columns && fields.back().isEmpty()) fields.removeLast();
        if (fields.size() > columns) fail(QStringLiteral("示例账套数据文件“%1”第 %2 行的列数多于 %3 列").arg(name).arg(no).arg(columns));
        while (fields.size() < columns) fields << QString();
        rows.push_back({no, fields});
    }
    return rows;
}

// An empty cell counts as 0; other text that is not a number stops the load with file and line.
double amount(const QString& text, const QString& file, int line) {
    if (text.isEmpty()) return 0;
    bool ok = false;
    const double v = text.toDouble(&ok);
    if (!ok) fail(QStringLiteral("示例账套数据文件“%1”第 %2 行的金额“%3”不是数字").arg(file).arg(line).arg(text));
    return v;
}

qint64 cents(double v) { return std::llround(v * 100); }

// Anything that would round to zero becomes an empty string, so the chart shows a blank instead of
// 0.00.
QString money(double v) { return std::abs(v) < 0.005 ? QString() : QString::number(v, 'f', 2); }

// Levels of the default code structure "422222".
int levelOf(const QString& code) {
    const int n = int(code.size());
    if (n == 4) return 1;
    if (n > 4 && n <= 14 && n % 2 == 0) return (n - 4) / 2 + 1;
    return 0;
}

// Looks at the next row alone, so it holds only while children directly follow their parent. The
// insertion by sort code in buildChart keeps that order.
bool isLeaf(const std::vector<ChartRow>& chart, std::size_t i) {
    return i + 1 >= chart.size() || !(chart[i + 1][0].startsWith(chart[i][0]) && chart[i + 1][0].size() > chart[i][0].size());
}

// Cuts the last pair: 560201 gives 5602. A level 1 or malformed code has no parent and gives an
// empty string.
QString parentCode(const QString& code) { return levelOf(code) > 1 ? code.left(code.size() - 2) : QString(); }

double fieldNumber(const ChartRow& r, int c) { return r[c].isEmpty() ? 0 : r[c].toDouble(); }

// Nets are debit minus credit. A leaf supplies its own, a parent takes the sum its children left
// under its code, and each row passes its net on to its own parent.
void rollUpOpenings(std::vector<ChartRow>& chart) {
    // children before parents: walk from the bottom, nets keyed by code
    QHash<QString, double> childSum;
    for (std::size_t k = chart.size(); k-- > 0;) {
        ChartRow& r = chart[k];
        double net;
        if (isLeaf(chart, k)) {
            net = fieldNumber(r, 15) - fieldNumber(r, 16);
        } else {
            net = childSum.value(r[0]);
            // The sign of the net picks the column, not the normal side of the account: a net of
            // -300 on a 借 account is written as 300.00 in the credit column. The side in column 4
            // decides only at zero, where both columns end up blank.
            const bool debitSide = r[4] == QStringLiteral("借") ? net >= 0 : net > 0;
            r[15] = debitSide ? money(net) : QString();
            r[16] = debitSide ? QString() : money(-net);
        }
        const QString parent = parentCode(r[0]);
        if (!parent.isEmpty()) childSum[parent] += net;
    }
}

// Starts from a preset chart and applies the table row by row, so a row sees the effect of those
// above it: a new parent must be listed before its new child.
std::vector<ChartRow> buildChart(const QString& dir) {
    std::vector<ChartRow> chart = presetChart(0);
    // Searched afresh for each row, because every insertion or removal shifts the positions behind
    // it.
    auto find = [&](const QString& code) -> int {
        for (std::size_t i = 0; i < chart.size(); ++i)
            if (chart[i][0] == code) return int(i);
        return -1;
    };
    const QString file = QStringLiteral("accounts.tsv");
    for (const TableRow& t : readTable(dir, file, 6)) {
        const QString& action = t.fields[0];
        const QString& code = t.fields[1];
        auto where = [&] { return QStringLiteral("示例账套数据文件“%1”第 %2 行（科目 %3）").arg(file).arg(t.line).arg(code); };
        int i = find(code);
        if (action == QStringLiteral("删除")) {
            if (i < 0) fail(where() + QStringLiteral("：要删除的科目不存在"));
            // Removes this one row; the rest of the table row is not read.
            chart.erase(chart.begin() + i);
            continue;
        }
        if (action == QStringLiteral("增加")) {
            if (i >= 0) fail(where() + QStringLiteral("：科目已存在"));
            const bool levelOne = levelOf(code) == 1;
            const int parent = levelOne ? -1 : find(parentCode(code));
            if (levelOf(code) < 1 || (!levelOne && parent < 0)) fail(where() + QStringLiteral("：找不到上级科目"));
            // The new row goes before the first account whose sort code is not smaller, which
            // places a child inside its parent's group.
            const QString key = accounting::sortCode(code);
            std::size_t at = 0;
            while (at < chart.size() && accounting::sortCode(chart[at][0]) < key) ++at;
            // A new level 1 account copies the class of its predecessor, so there must be one.
            if (levelOne && at == 0) fail(where() + QStringLiteral("：一级科目前面没有科目，无法确定类别"));
            ChartRow row;
            for (int c = 0; c < 29; ++c) row << QString();
            row[0] = code;
            row[1] = QString::number(levelOf(code));
            // a level-1 account takes its class from the account before it and its side from its opening
            row[3] = levelOne ? chart[at - 1][3] : chart[std::size_t(parent)][3];
            row[4] = levelOne ? (t.fields[5].isEmpty() ? QStringLiteral("借") : QStringLiteral("贷")) : chart[std::size_t(parent)][4];
            chart.insert(chart.begin() + long(at), row);
            // The new row now runs through the same code as a changed one, which fills in its
            // name, item class and opening.
            i = int(at);
        } else if (action != QStringLiteral("修改") && action != QStringLiteral("期初")) {
            fail(where() + QStringLiteral("：变动“%1”应为 删除、增加、修改 或 期初").arg(action));
        }
        if (i < 0) fail(where() + QStringLiteral("：科目不存在"));
        ChartRow& r = chart[std::size_t(i)];
        // An empty name keeps the present one, and likewise an empty item class below leaves
        // columns 5 and 6 alone.
        if (!t.fields[2].isEmpty()) r[2] = t.fields[2];
        if (!t.fields[3].isEmpty()) {
            r[5] = QStringLiteral("是");
            r[6] = t.fields[3];
        }
        // Unlike the name, the opening is replaced in any case: empty amount cells clear what the
        // account had.
        r[15] = money(amount(t.fields[4], file, t.line));
        r[16] = money(amount(t.fields[5], file, t.line));
    }
    // parents carry the sums of their children, whatever the table says
    rollUpOpenings(chart);
    return chart;
}

vb::DateValue vbDate(const QDate& d) { return vb::DateSerial(d.year(), d.month(), d.day()); }

sheet::Range area(sheet::Worksheet& ws, int r1, int c1, int r2, int c2) { return ws.RangeOf(ws.Cells(r1, c1), ws.Cells(r2, c2)); }

// Empty text gives an empty cell. Text that parses goes in as a number, so an account code such as
// 1001 is numeric in the workbook, while the database writer stores the same code as text.
sheet::CellValue numberOrText(const QString& s) {
    bool ok = false;
    const double v = s.toDouble(&ok);
    if (s.isEmpty()) return sheet::CellValue();
    return ok ? sheet::CellValue::number(v) : sheet::CellValue::text(s);
}

// Lines of one voucher: the run of rows with the same month and voucher number.
template <typename F>
void forEachVoucher(const std::vector<SampleLine>& lines, F f) {
    std::size_t start = 0;
    for (std::size_t i = 1; i <= lines.size(); ++i) {
        // The end test stands first so that lines[i] is not read one past the last line; that
        // extra round is what delivers the final voucher.
        const bool end = i == lines.size() || lines[i].voucherNo != lines[start].voucherNo
                         || lines[i].date.month() != lines[start].date.month() || lines[i].date.year() != lines[start].date.year();
        if (end) {
            f(start, i);
            start = i;
        }
    }
}

// The item's names from level 2 down joined by "-" (the category is not part of it), as the
// account-name refresh of the voucher table writes it behind the account name.
QString itemFullName(const std::vector<SampleItem>& items, const QString& code) {
    QStringList path;
    for (const SampleItem& it : items) {
        if (it.level < 2) { path.clear(); continue; }
        while (path.size() >= it.level - 1) path.removeLast();
        path << it.name;
        if (it.code == code) return path.join(QLatin1Char('-'));
    }
    return QString();
}

// One line on account 3103 with 结转 in its summary is enough to mark the whole voucher.
bool isClosingVoucher(const std::vector<SampleLine>& lines, std::size_t b, std::size_t e) {
    for (std::size_t i = b; i < e; ++i)
        if (lines[i].account == QStringLiteral("3103") && lines[i].summary.contains(QStringLiteral("结转"))) return true;
    return false;
}

} // namespace

int SampleData::chartIndex(const QString& code) const {
    for (std::size_t i = 0; i < chart.size(); ++i)
        if (chart[i][0] == code) return int(i);
    return -1;
}

// The order matters: the full names are taken once the chart is final, because fullNames is read
// with chart positions.
SampleData loadSample(const QString& dir) {
    SampleData d;
    d.chart = buildChart(dir);
    d.fullNames = fullNames(d.chart);
    for (const TableRow& t : readTable(dir, QStringLiteral("settings.tsv"), 2)) d.settings[t.fields[0].toInt()] = t.fields[1];
    for (const TableRow& t : readTable(dir, QStringLiteral("items.tsv"), 3)) d.items.push_back({t.fields[0], t.fields[1].toInt(), t.fields[2]});
    const QString openings = QStringLiteral("item_openings.tsv");
    for (const TableRow& t : readTable(dir, openings, 4))
        d.itemOpenings.push_back({t.fields[0], t.fields[1], amount(t.fields[2], openings, t.line), amount(t.fields[3], openings, t.line)});
    const QString vouchers = QStringLiteral("vouchers.tsv");
    // The date must be a valid yyyy-MM-dd. The sort after this loop is stable, so lines of the
    // same day keep the order of the table and a voucher is not torn apart.
    for (const TableRow& t : readTable(dir, vouchers, 8)) {
        SampleLine l;
        l.date = QDate::fromString(t.fields[0], QStringLiteral("yyyy-MM-dd"));
        if (!l.date.isValid()) fail(QStringLiteral("示例账套数据文件“%1”第 %2 行的日期“%3”无效").arg(vouchers).arg(t.line).arg(t.fields[0]));
        l.voucherNo = t.fields[1];
        l.summary = t.fields[2];
        l.account = t.fields[3];
        l.debit = amount(t.fields[4], vouchers, t.line);
        l.credit = amount(t.fields[5], vouchers, t.line);
        l.item = t.fields[6];
        l.attachments = t.fields[7].toInt();
        d.lines.push_back(l);
    }
    // 凭证表 in date order, as a book keeps it: rows appended to the table for an earlier date move up
    std::stable_sort(d.lines.begin(), d.lines.end(), [](const SampleLine& a, const SampleLine& b) { return a.date < b.date; });
    for (const TableRow& t : readTable(dir, QStringLiteral("assets.tsv"), 14)) d.assets.push_back({t.fields});
    if (!d.lines.empty()) {
        // With the lines sorted, the last one carries the latest date. The register is dated to
        // the end of that month: a last voucher on 2024-02-10 gives 2024-02-29.
        const QDate last = d.lines.back().date;
        d.depreciationDate = QDate(last.year(), last.month(), last.daysInMonth());
    }
    return d;
}

// Depreciation starts in the month after acquisition. Cost 12000, residual 0.05 and 5 years give
// 11400 / 60 = 190.00 a month; acquired in March, the asset has 3 x 190.00 = 570.00 at the end of
// June. Months before acquisition count as 0, and so does a missing date, cost or life.
double accumulatedDepreciation(const SampleAsset& a, int year, int month) {
    const QDate acquired = QDate::fromString(a.fields[4], QStringLiteral("yyyy-MM-dd"));
    const double cost = a.fields[8].toDouble(), years = a.fields[7].toDouble(), residual = a.fields[10].toDouble();
    if (!acquired.isValid() || cost == 0 || years == 0) return 0;
    const int months = (year - acquired.year()) * 12 + month - acquired.month();
    const double monthly = vb::Round(cost * (1 - residual) / (years * 12), 2);
    // At the end of its life the asset gets the full depreciable amount instead of the rounded
    // monthly rate times the months, so rounding differences vanish in the last month.
    if (months >= years * 12) return vb::Round(cost * (1 - residual), 2);
    return vb::Round(monthly * std::max(months, 0), 2);
}

// Collects faults instead of stopping at the first; an empty list means that the tables agree.
QStringList checkSample(const SampleData& d) {
    QStringList faults;
    QHash<QString, int> itemLevel;
    // Leaf items are stored with their level, parents with the negative level, and a missing code
    // reads as 0. One test for <= 0 therefore rejects both unknown items and parents.
    for (std::size_t i = 0; i < d.items.size(); ++i) {
        const bool leaf = i + 1 >= d.items.size() || d.items[i + 1].level <= d.items[i].level;
        itemLevel[d.items[i].code] = leaf ? d.items[i].level : -d.items[i].level;
    }
    forEachVoucher(d.lines, [&](std::size_t b, std::size_t e) {
        qint64 dr = 0, cr = 0;
        for (std::size_t i = b; i < e; ++i) {
            const SampleLine& l = d.lines[i];
            // Both sides are added before the account is looked up, so an unknown account does not
            // cause a second message about an unbalanced voucher.
            dr += cents(l.debit);
            cr += cents(l.credit);
            const int a = d.chartIndex(l.account);
            const QString where = QStringLiteral("%1 %2 %3").arg(l.date.toString(Qt::ISODate), l.voucherNo, l.account);
            if (a < 0) { faults << where + QStringLiteral("：科目不存在"); continue; }
            if (!isLeaf(d.chart, std::size_t(a))) faults << where + QStringLiteral("：不是末级科目");
            // The two tests are equal when both sides are filled or both are zero, and either is a
            // fault.
            if ((l.debit != 0) == (l.credit != 0)) faults << where + QStringLiteral("：借贷金额应有且只有一方");
            const QString cls = d.chart[std::size_t(a)][6];
            if (cls.isEmpty() && !l.item.isEmpty()) faults << where + QStringLiteral("：非辅助核算科目带了核算项目");
            // On an account with an item class, the item must be a leaf whose code begins with the
            // first character of that class.
            if (!cls.isEmpty() && (itemLevel.value(l.item) <= 0 || !l.item.startsWith(cls.left(1))))
                faults << where + QStringLiteral("：核算项目“%1”不是类别 %2 的末级项目").arg(l.item, cls.left(1));
        }
        if (dr != cr)
            faults << QStringLiteral("%1 %2：借方 %3 与贷方 %4 不相等").arg(d.lines[b].date.toString(Qt::ISODate), d.lines[b].voucherNo)
                          .arg(dr / 100.0, 0, 'f', 2).arg(cr / 100.0, 0, 'f', 2);
    });
    // opening balances: level-1 sides equal, parents equal to their children
    qint64 p = 0, q = 0;
    QHash<QString, qint64> childNet;
    for (const ChartRow& r : d.chart) {
        if (r[1] == QLatin1String("1")) { p += cents(fieldNumber(r, 15)); q += cents(fieldNumber(r, 16)); }
        const QString parent = parentCode(r[0]);
        if (!parent.isEmpty()) childNet[parent] += cents(fieldNumber(r, 15) - fieldNumber(r, 16));
    }
    if (p != q) faults << QStringLiteral("一级科目年初余额借方合计 %1 与贷方合计 %2 不相等").arg(p / 100.0, 0, 'f', 2).arg(q / 100.0, 0, 'f', 2);
    for (std::size_t i = 0; i < d.chart.size(); ++i) {
        const ChartRow& r = d.chart[i];
        if (!isLeaf(d.chart, i) && childNet.value(r[0]) != cents(fieldNumber(r, 15) - fieldNumber(r, 16)))
            faults << QStringLiteral("科目 %1 的年初余额与下级科目合计不相等").arg(r[0]);
    }
    // The item openings of an account must add up to the account's own net opening. Accounts
    // without any item opening are not looked at here.
    QHash<QString, qint64> itemNet;
    for (const SampleItemOpening& o : d.itemOpenings) {
        itemNet[o.account] += cents(o.debit - o.credit);
        if (itemLevel.value(o.item) <= 0) faults << QStringLiteral("项目期初 %1/%2：项目不存在或不是末级项目").arg(o.account, o.item);
    }
    for (auto it = itemNet.begin(); it != itemNet.end(); ++it) {
        const int a = d.chartIndex(it.key());
        if (a < 0 || cents(fieldNumber(d.chart[std::size_t(a)], 15) - fieldNumber(d.chart[std::size_t(a)], 16)) != it.value())
            faults << QStringLiteral("科目 %1 的项目期初合计与科目年初余额不相等").arg(it.key());
    }
    // the register explains the opening balances of 1601 / 1602 and each month's depreciation
    if (!d.lines.empty()) {
        const QDate first = d.lines.front().date;
        // The month before the first voucher, with January stepping back to December of the
        // previous year: 2024-01 gives 2023-12.
        const int y0 = first.year(), m0 = first.month() - 1 == 0 ? 12 : first.month() - 1, yy0 = first.month() == 1 ? y0 - 1 : y0;
        qint64 cost = 0, acc = 0;
        for (const SampleAsset& a : d.assets) {
            // Cost counts assets acquired before the first voucher date. The depreciation sum
            // needs no such test, since later assets yield 0 for the month before.
            if (QDate::fromString(a.fields[4], QStringLiteral("yyyy-MM-dd")) < first) cost += cents(a.fields[8].toDouble());
            acc += cents(accumulatedDepreciation(a, yy0, m0));
        }
        const int i1601 = d.chartIndex(QStringLiteral("1601")), i1602 = d.chartIndex(QStringLiteral("1602"));
        if (i1601 < 0 || cents(fieldNumber(d.chart[std::size_t(i1601)], 15)) != cost)
            faults << QStringLiteral("固定资产年初余额与固定资产表原值不符");
        if (i1602 < 0 || cents(fieldNumber(d.chart[std::size_t(i1602)], 16)) != acc)
            faults << QStringLiteral("累计折旧年初余额与固定资产表不符");
        QMap<QPair<int, int>, qint64> booked;
        for (const SampleLine& l : d.lines)
            if (l.account == QStringLiteral("1602")) booked[{l.date.year(), l.date.month()}] += cents(l.credit - l.debit);
        // Goes through the months that have lines on 1602; a month without any is not compared.
        for (auto it = booked.begin(); it != booked.end(); ++it) {
            const int y = it.key().first, m = it.key().second;
            // The charge due is the accumulated figure of this month less that of the month
            // before, which also covers the last month of an asset's life. Cost 1000 without
            // residual over 1 year: 1000.00 - 11 x 83.33 = 83.37.
            qint64 due = 0;
            for (const SampleAsset& a : d.assets)
                due += cents(accumulatedDepreciation(a, y, m)) - cents(accumulatedDepreciation(a, m == 1 ? y - 1 : y, m == 1 ? 12 : m - 1));
            if (due != it.value()) faults << QStringLiteral("%1年%2月计提的折旧与固定资产表不符").arg(y).arg(m);
        }
    }
    return faults;
}

// Fills the opened template and saves it under outPath.
void writeSampleWorkbook(const SampleData& d, const QString& templatePath, const QString& outPath) {
    using namespace sheet;
    Application app;
    Workbook* wb = app.Open(templatePath);

    Worksheet& settings = *wb->Sheets(QStringLiteral("账套基础信息表"));
    // Setting number 1 stands in row 3, hence the offset of 2.
    for (auto it = d.settings.begin(); it != d.settings.end(); ++it)
        settings.Cells(it.key() + 2, 3).setValue(sheet::CellValue::text(it.value()));

    Worksheet& chart = *wb->Sheets(QStringLiteral("科目设置表"));
    // Cleared well past the rows written, so that a longer chart in the template leaves no
    // accounts behind the new ones. The lookup and item sheets below are handled the same way.
    area(chart, 3, 1, 2000, 29).ClearContents();
    kemushezhibiao(chart, 0, d.chart);
    Worksheet& lookup = *wb->Sheets(QStringLiteral("kemushaixuan"));
    area(lookup, 2, 1, 6000, 4).ClearContents();
    kemushaixuan(lookup, d.chart);

    Worksheet& items = *wb->Sheets(QStringLiteral("项目核算表"));
    area(items, 3, 1, 500, 4).ClearContents();
    for (std::size_t i = 0; i < d.items.size(); ++i) {
        const int r = 3 + int(i);
        items.Cells(r, 1).setValue(numberOrText(d.items[i].code));
        items.Cells(r, 2).setValue(double(d.items[i].level));
        items.Cells(r, 3).setValue(sheet::CellValue::text(d.items[i].name));
    }
    Worksheet& openings = *wb->Sheets(QStringLiteral("项目核算科目期初余额表"));
    for (std::size_t i = 0; i < d.itemOpenings.size(); ++i) {
        const SampleItemOpening& o = d.itemOpenings[i];
        const int r = 3 + int(i);
        const int a = d.chartIndex(o.account);
        // An unknown account gives -1, raised to 0 to keep the index inside the chart; checkSample
        // reports such an account.
        const ChartRow& acc = d.chart[std::size_t(std::max(a, 0))];
        QString itemName;
        for (const SampleItem& it : d.items)
            if (it.code == o.item) itemName = it.name;
        openings.Cells(r, 1).setValue(numberOrText(o.account));
        openings.Cells(r, 2).setValue(numberOrText(acc[1]));
        openings.Cells(r, 3).setValue(sheet::CellValue::text(acc[2]));
        openings.Cells(r, 4).setValue(sheet::CellValue::text(acc[3]));
        openings.Cells(r, 5).setValue(sheet::CellValue::text(acc[4]));
        openings.Cells(r, 6).setValue(numberOrText(o.item));
        openings.Cells(r, 7).setValue(sheet::CellValue::text(itemName));
        // A zero side is left blank rather than written as 0.
        if (o.debit != 0) openings.Cells(r, 8).setValue(o.debit);
        if (o.credit != 0) openings.Cells(r, 9).setValue(o.credit);
    }

    Worksheet& vouchers = *wb->Sheets(QStringLiteral("凭证表"));
    const int n = int(d.lines.size());
    // The block is filled in memory with indexes from 1 and written in one step. Column 21 is
    // outside it because it holds formulas.
    Block b(n, 20);
    for (int i = 0; i < n; ++i) {
        const SampleLine& l = d.lines[std::size_t(i)];
        const int a = d.chartIndex(l.account);
        // The date goes in as a plain number; the number format set on column 1 further down makes
        // it show as a date.
        b(i + 1, 1) = CellValue::number(vbDate(l.date));
        b(i + 1, 2) = CellValue::text(l.voucherNo);
        b(i + 1, 3) = CellValue::text(l.summary);
        b(i + 1, 4) = numberOrText(l.account);
        QString name = a >= 0 ? d.fullNames[a] : QString();
        const QString itemName = l.item.isEmpty() ? QString() : itemFullName(d.items, l.item);
        // The item follows the account name in 【】, without its category.
        if (!itemName.isEmpty()) name += QStringLiteral("【") + itemName + QStringLiteral("】");
        b(i + 1, 5) = CellValue::text(name);
        if (l.debit != 0) b(i + 1, 6) = CellValue::number(l.debit);
        if (l.credit != 0) b(i + 1, 7) = CellValue::number(l.credit);
        if (!l.item.isEmpty()) b(i + 1, 13) = numberOrText(l.item);
        if (l.attachments > 0) b(i + 1, 16) = CellValue::number(l.attachments);
    }
    const int last = 2 + n;
    area(vouchers, 3, 1, last, 20).setValues(b);
    area(vouchers, 3, 1, last, 1).setNumberFormat(QStringLiteral("yyyy-mm-dd"));
    area(vouchers, 3, 6, last, 7).setNumberFormat(QStringLiteral("#,##0.00_ "));
    // The first row holds the constant 1; the rows below get the formula built for their own row.
    vouchers.Cells(3, 21).setValue(1.0);
    for (int r = 4; r <= last; ++r) vouchers.Cells(r, 21).setFormula(voucherBandFormula(r));
    // The table has to grow with the rows: it is set from the head in row 2 to the last line, over
    // 21 columns.
    if (!vouchers.ListObjects().empty()) vouchers.resizeTable(0, area(vouchers, 2, 1, last, 21));
    vouchers.setSelection({last + 1, 1, last + 1, 1}, {last + 1, 1});

    Worksheet& assets = *wb->Sheets(QStringLiteral("固定资产表"));
    // The sheet is unlocked for the writing and locked again with the same password once the last
    // asset is in.
    assets.Unprotect(kAssetPassword);
    const int count = int(d.assets.size());
    int total = 15;
    // The totals row is at 15 and moves only when the assets and two spare rows no longer fit
    // above it. Eight assets give 15 and leave it alone; ten give 17, with formulas in rows 5 to
    // 16.
    if (5 + count + 2 > total) {
        // a longer register: more formula rows and the totals row further down
        area(assets, total, 1, total, 21).Clear();
        total = 5 + count + 2;
        for (int r = 5; r < total; ++r) {
            const QStringList f = assetRowFormulas(r);
            for (int i = 0; i < 5; ++i) assets.Cells(r, 14 + i).setFormula(f[i]);
        }
        assetTotalsRow(assets, total);
    }
    assets.Cells(2, 12).setDate(vbDate(d.depreciationDate));
    // Sheet column for each of the 14 fields in the table. Column 8 gets a fixed text below, and
    // columns 14 to 18 hold the formulas, so neither is in the list.
    static const int columns[] = {1, 2, 3, 4, 5, 6, 7, 9, 10, 11, 12, 13, 19, 21};
    for (int i = 0; i < count; ++i) {
        const QStringList& f = d.assets[std::size_t(i)].fields;
        const int r = 5 + i;
        for (int k = 0; k < 14; ++k) {
            const int c = columns[k];
            if (c == 5) assets.Cells(r, c).setDate(vbDate(QDate::fromString(f[k], QStringLiteral("yyyy-MM-dd"))));
            else if (c == 1 || c == 2 || c == 3 || c == 4 || c == 7 || c == 13 || c == 19) assets.Cells(r, c).setValue(CellValue::text(f[k]));
            else assets.Cells(r, c).setValue(numberOrText(f[k]));
        }
        assets.Cells(r, 8).setValue(CellValue::text(QStringLiteral("年限平均法")));
    }
    assets.Protect(kAssetPassword);

    // The workbook is saved with the voucher sheet active, so it opens there.
    wb->setActiveSheet(&vouchers);
    QFile::remove(outPath);
    wb->SaveAs(outPath);
}

void writeSampleDatabase(const SampleData& d, const QString& outPath) {
    // The side files go together with the database: a journal or WAL left from an earlier file of
    // that name must not meet the new one.
    for (const QString& suffix : {QString(), QStringLiteral("-wal"), QStringLiteral("-shm"), QStringLiteral("-journal")})
        QFile::remove(outPath + suffix);
    store::createAccountSet(outPath, 1);
    db::Connection conn(outPath);
    // All rows below are written in one transaction that ends with the commit on the last line,
    // which also spares a separate commit for each row.
    db::Transaction tx(conn);
    using db::Variant;

    // Emptied first, so that the table holds the accounts of the sample and no others.
    conn.execute(QStringLiteral("DELETE FROM 科目设置表"));
    {
        db::Recordset rs = db::Recordset::table(conn, store::kAccountTable);
        for (std::size_t i = 0; i < d.chart.size(); ++i) {
            const ChartRow& r = d.chart[i];
            rs.AddNew();
            // Field numbers count from 0 and match the chart columns; empty ones are not set.
            // Fields 29 to 31 are derived from the code and full name, so a change to either must
            // refresh them.
            for (int p = 0; p < 29; ++p)
                if (!r[p].isEmpty()) rs.SetField(p, Variant(r[p]));
            rs.SetField(29, Variant(accounting::sortCode(r[0])));
            rs.SetField(30, Variant(d.fullNames[int(i)]));
            rs.SetField(31, Variant(accounting::codeWithFullName(r[0], d.fullNames[int(i)])));
            rs.Update();
        }
    }
    conn.execute(QStringLiteral("DELETE FROM 项目核算表"));
    {
        std::vector<std::pair<int, QString>> levels;
        // Levels are lowered by one, so a category arrives as level 0. Entries that come back
        // without a name leave fields 5 and 6 unset.
        for (const SampleItem& it : d.items) levels.emplace_back(it.level - 1, it.name);   // the category is not part of the name
        const auto names = accounting::fullNames(levels);
        db::Recordset rs = db::Recordset::table(conn, store::kItemTable);
        for (std::size_t i = 0; i < d.items.size(); ++i) {
            rs.AddNew();
            rs.SetField(0, Variant(d.items[i].code));
            rs.SetField(1, Variant(d.items[i].level));
            rs.SetField(2, Variant(d.items[i].name));
            rs.SetField(4, Variant(accounting::sortCode(d.items[i].code)));
            if (names[i]) {
                rs.SetField(5, Variant(*names[i]));
                rs.SetField(6, Variant(accounting::codeWithFullName(d.items[i].code, *names[i])));
            }
            rs.Update();
        }
    }
    {
        db::Recordset rs = db::Recordset::table(conn, store::kItemOpeningTable);
        for (const SampleItemOpening& o : d.itemOpenings) {
            const ChartRow& acc = d.chart[std::size_t(std::max(d.chartIndex(o.account), 0))];
            QString itemName;
            for (const SampleItem& it : d.items)
                if (it.code == o.item) itemName = it.name;
            rs.AddNew();
            rs.SetField(0, Variant(o.account));
            rs.SetField(1, Variant(acc[1]));
            rs.SetField(2, Variant(acc[2]));
            rs.SetField(3, Variant(acc[3]));
            rs.SetField(4, Variant(acc[4]));
            rs.SetField(5, Variant(o.item));
            rs.SetField(6, Variant(itemName));
            rs.SetField(7, Variant(money(o.debit)));
            rs.SetField(8, Variant(money(o.credit)));
            // The sort key joins account and item, which orders the rows by account first and by
            // item within it.
            rs.SetField(9, Variant(accounting::sortCode(o.account) + accounting::sortCode(o.item)));
            rs.Update();
        }
    }
    {
        db::Recordset rs = db::Recordset::table(conn, store::kVoucherTable);
        forEachVoucher(d.lines, [&](std::size_t b, std::size_t e) {
            // Determined once for the voucher and then set on each of its lines, not just on the
            // one that matched.
            const bool closing = isClosingVoucher(d.lines, b, e);
            for (std::size_t i = b; i < e; ++i) {
                const SampleLine& l = d.lines[i];
                const int a = d.chartIndex(l.account);
                // The number is split at its first dash: 记-12 gives the prefix 记- and the number
                // 12. Without a dash the index is -1, so the prefix is empty and the whole text is
                // read as the number.
                const int dash = l.voucherNo.indexOf(QLatin1Char('-'));
                rs.AddNew();
                rs.SetField(0, Variant::date(vbDate(l.date)));
                rs.SetField(1, Variant(l.voucherNo));
                rs.SetField(2, Variant(l.summary));
                rs.SetField(3, Variant(l.account));
                // The account name alone; unlike the workbook, the item is kept only in its own
                // field.
                rs.SetField(4, Variant(a >= 0 ? d.fullNames[a] : QString()));
                if (l.debit != 0) rs.SetField(5, Variant(l.debit));
                if (l.credit != 0) rs.SetField(6, Variant(l.credit));
                if (!l.item.isEmpty()) rs.SetField(12, Variant(l.item));
                if (l.attachments > 0) rs.SetField(15, Variant(l.attachments));
                if (closing) rs.SetField(21, Variant(1));
                rs.SetField(27, Variant(l.date.year()));
                rs.SetField(28, Variant(l.date.month()));
                rs.SetField(29, Variant(l.voucherNo.left(dash + 1)));
                rs.SetField(30, Variant(l.voucherNo.mid(dash + 1).toInt()));
                // Position of the line within its voucher, starting again at 1 for each.
                rs.SetField(31, Variant(int(i - b) + 1));
                rs.Update();
            }
        });
    }
    // Updates existing rows by 序号; a setting number the table lacks changes nothing.
    for (auto it = d.settings.begin(); it != d.settings.end(); ++it)
        conn.execute(QStringLiteral("UPDATE 账套基础信息表 SET 参数=? WHERE 序号=?"), {Variant(it.value()), Variant(it.key())});
    tx.commit();
}

} // namespace tpl
