/*
 * Writes a generated book into a database account set within one transaction. It creates and seeds
 * the tables, then puts in the book's chart, items, item openings and voucher lines, in that
 * order. The rows pass through BatchInsert, which converts values by column and sends many rows in
 * one statement. Each batch must be flushed after its last row, since a partly filled one is not
 * sent otherwise, and the commit comes after the last flush.
 */
#include "tools/bookgen/dbbook.h"

#include "accounting/chart.h"
#include "common/accountingsystem.h"
#include "database/store/creation.h"
#include "database/store/schema.h"
#include "platform/db/db.h"
#include "tools/bookgen/systembook.h"

#include <QStringList>
#include <stdexcept>

namespace bookgen {

namespace {

using db::Variant;

// "INSERT INTO t (a,b) VALUES (?,?),(?,?)…" for `rows` rows of the named columns.
QString insertStatement(const QString& table, const QStringList& columns, int rows) {
    QStringList quoted;
    for (const QString& c : columns) quoted << db::quoteIdentifier(c);
    const QString one = QStringLiteral("(") + QStringList(columns.size(), QStringLiteral("?")).join(QLatin1Char(',')) +
                        QStringLiteral(")");
    // `rows` must be at least 1, since VALUES needs a group of placeholders; flush returns early
    // when nothing waits.
    return QStringLiteral("INSERT INTO ") + db::quoteIdentifier(table) + QStringLiteral(" (") + quoted.join(QLatin1Char(',')) +
           QStringLiteral(") VALUES ") + QStringList(rows, one).join(QLatin1Char(','));
}

// The values of several rows go in one statement, each bound.
class BatchInsert {
public:
    BatchInsert(db::Connection& conn, const QString& table, const QStringList& columns, int batch)
        : conn_(conn), table_(table), columns_(columns), batch_(batch) {
        const db::TableDef& def = store::accountSetTable(table);
        // The definitions are gathered in the order of `columns`, not of the table, so that
        // defs_[i] belongs to the i-th value of a row. A name the table lacks adds nothing, and
        // the size check below then throws.
        for (const QString& c : columns)
            for (const db::ColumnDef& d : def.columns)
                if (d.name == c) defs_.push_back(d);
        if (defs_.size() != std::size_t(columns.size())) throw std::logic_error("unknown column");
        full_ = insertStatement(table, columns, batch);
    }
    // One row; the values are converted as the column stores them.
    void add(const std::vector<Variant>& row) {
        // params_ holds the rows end to end, so a row needs exactly one value per column; a
        // missing one would shift the values after it.
        for (std::size_t i = 0; i < row.size(); ++i) params_.push_back(db::coerce(defs_[i], row[i]));
        if (int(params_.size()) == batch_ * int(columns_.size())) flush();
    }
    // Sends what has gathered, even a batch that is not full: 120 rows at 50 a batch go as two
    // full statements from add and one of 20 rows built here.
    void flush() {
        if (params_.empty()) return;
        const int rows = int(params_.size() / std::size_t(columns_.size()));
        conn_.execute(rows == batch_ ? full_ : insertStatement(table_, columns_, rows), params_);
        params_.clear();
    }

private:
    db::Connection& conn_;
    QString table_;
    QStringList columns_;
    int batch_;
    std::vector<db::ColumnDef> defs_;
    QString full_;
    db::Params params_;
};

// Zero becomes null, so an unused side stays empty in the table; 12345 cents become 123.45.
Variant amount(qint64 cents) { return cents ? Variant(double(cents) / 100) : Variant::null(); }
Variant quantity(qint64 tenThousandths) { return tenThousandths ? Variant(double(tenThousandths) / 10000) : Variant::null(); }
// The item tables keep their amounts as text.
Variant amountText(qint64 cents) { return cents ? Variant(QString::number(double(cents) / 100, 'f', 2)) : Variant::null(); }

} // namespace

void writeDatabaseBook(const SystemBook& book, const QString& path) {
    const std::optional<common::AccountingSystem> system = common::systemOfWorkbookCode(book.system);
    if (!system) throw std::invalid_argument("unknown accounting system");
    db::Connection::build(path, [&](db::Connection& conn) {
        db::Transaction tx(conn);
        store::createAccountSetTables(conn);
        store::seedAccountSetTables(conn, common::storeCode(*system));
        // The seeded accounts go first, as the book's chart brings its own rows for the preset
        // accounts too.
        conn.execute(QStringLiteral("DELETE FROM 科目设置表"));

        const db::TableDef& accounts = store::accountSetTable(store::kAccountTable);
        QStringList chartColumns;
        // The columns are taken by position, so the indexes into `row` below are the table's own
        // column positions.
        for (int c = 0; c < 32; ++c) chartColumns << accounts.columns[std::size_t(c)].name;
        BatchInsert chart(conn, store::kAccountTable, chartColumns, 50);
        for (const BookAccount& a : book.chart) {
            std::vector<Variant> row(32, Variant::null());
            // A preset account copies its template row, which also carries columns not set below;
            // an added account has a negative presetRow and starts from five columns of its own.
            // Blank template cells stay null, and columns 29 to 31 are left for the derived
            // values.
            if (a.presetRow >= 0) {
                const tpl::ChartRow& r = book.preset[std::size_t(a.presetRow)];
                for (int c = 0; c < 29 && c < r.size(); ++c)
                    if (!r[c].isEmpty()) row[std::size_t(c)] = Variant(r[c]);
            } else {
                row[0] = Variant(a.code);
                row[1] = Variant(a.level);
                row[2] = Variant(a.name);
                row[3] = Variant(a.category);
                row[4] = Variant(a.debit ? QStringLiteral("借") : QStringLiteral("贷"));
            }
            if (!a.auxClass.isEmpty()) {
                row[5] = Variant(QStringLiteral("是"));
                row[6] = Variant(a.auxClass);
            }
            if (!a.unit.isEmpty()) {
                row[10] = Variant(QStringLiteral("是"));
                row[11] = Variant(a.unit);
            }
            // A zero opening is skipped rather than written as null, so a value copied from the
            // template row stays.
            if (a.openDebit) row[15] = amount(a.openDebit);
            if (a.openCredit) row[16] = amount(a.openCredit);
            if (a.openQuantity) row[19] = quantity(a.openQuantity);
            // Worked out for preset and added accounts alike, from the book's code and full name.
            row[29] = Variant(accounting::sortCode(a.code));
            row[30] = Variant(a.fullName);
            row[31] = Variant(accounting::codeWithFullName(a.code, a.fullName));
            chart.add(row);
        }
        chart.flush();

        // the book's items in place of the seeded ones, and the receivables' openings by item
        conn.execute(QStringLiteral("DELETE FROM ") + db::quoteIdentifier(store::kItemTable));
        const db::TableDef& itemTable = store::accountSetTable(store::kItemTable);
        QStringList itemColumns;
        for (int c : {0, 1, 2, 4, 5, 6}) itemColumns << itemTable.columns[std::size_t(c)].name;
        BatchInsert items(conn, store::kItemTable, itemColumns, 50);
        const auto itemNames = itemFullNames(book.items);
        for (std::size_t i = 0; i < book.items.size(); ++i) {
            const BookItem& it = book.items[i];
            // The names run parallel to book.items; an item without a full name leaves both name
            // columns null, since the second is built from the first.
            const std::optional<QString>& full = itemNames[i];
            items.add({Variant(it.code), Variant(it.level), Variant(it.name), Variant(accounting::sortCode(it.code)),
                       full ? Variant(*full) : Variant::null(),
                       full ? Variant(accounting::codeWithFullName(it.code, *full)) : Variant::null()});
        }
        items.flush();
        const db::TableDef& openingTable = store::accountSetTable(store::kItemOpeningTable);
        QStringList openingColumns;
        // Every column of the table is named here, so the ten values below must match its columns
        // in number and order.
        for (const db::ColumnDef& c : openingTable.columns) openingColumns << c.name;
        BatchInsert openings(conn, store::kItemOpeningTable, openingColumns, 50);
        for (const BookItemOpening& o : book.itemOpenings) {
            const BookAccount& a = book.chart[o.account];
            QString name;
            // The opening refers to its item by code, so the name is looked up; without a match it
            // stays empty.
            for (const BookItem& it : book.items)
                if (it.code == o.item) name = it.name;
            openings.add({Variant(a.code), Variant(a.level), Variant(a.name), Variant(a.category),
                          Variant(a.debit ? QStringLiteral("借") : QStringLiteral("贷")), Variant(o.item), Variant(name),
                          amountText(o.debit), amountText(o.credit), Variant(accounting::sortCode(a.code) + accounting::sortCode(o.item))});
        }
        openings.flush();

        const db::TableDef& voucherTable = store::accountSetTable(store::kVoucherTable);
        QStringList lineColumns;
        // This order is also that of the values in lines.add, so a change to one needs the same
        // change in the other.
        for (int c : {store::vfDate, store::vfVoucherNo, store::vfSummary, store::vfCode, store::vfName, store::vfDebit,
                      store::vfCredit, store::vfQuantityDebit, store::vfQuantityCredit, store::vfUnitPrice, store::vfItem,
                      store::vfCashFlow, store::vfProfitClosing, store::vfYear, store::vfMonth, store::vfWord, store::vfNumber,
                      store::vfLine})
            lineColumns << voucherTable.columns[std::size_t(c)].name;
        BatchInsert lines(conn, store::kVoucherTable, lineColumns, 200);
        const Variant word(QStringLiteral("记-"));
        for (const BookLine& l : book.lines) {
            const BookAccount& a = book.chart[l.account];
            // The voucher number is stored whole and in parts: 12 gives 记-12, the word 记- and the
            // number 12. Year and month come from the date, so they cannot disagree with it.
            lines.add({Variant::date(l.date), Variant(QStringLiteral("记-%1").arg(l.voucher)), Variant(l.summary),
                       Variant(a.code), Variant(a.fullName), amount(l.debit), amount(l.credit), quantity(l.quantityDebit),
                       quantity(l.quantityCredit), amount(l.unitPrice), l.item.isEmpty() ? Variant::null() : Variant(l.item),
                       l.cashFlow ? Variant(l.cashFlow) : Variant::null(), l.closing ? Variant(1) : Variant::null(), Variant(vb::Year(l.date)), Variant(vb::Month(l.date)), word,
                       Variant(l.voucher), Variant(l.lineNo)});
        }
        lines.flush();
        tx.commit();
    });
}

} // namespace bookgen
