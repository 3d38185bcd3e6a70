/*
 * Reads the voucher lines of a range and turns them into a list with a tree of year, month and
 * voucher nodes, then answers the find, the tree click and the band colour from that list. Lines
 * come from a LineCursor in order and go one by one through ListBuilder::add, which compares a
 * line with the row above to share texts, flip the band and spot new nodes. The lookups work on
 * the finished rows or on those added so far, and they count rows from 1 while the vector counts
 * from 0. Tree keys have fixed positions, so the functions that make them and locateNode must
 * change together. Loading the entry grid, filling the viewer and deleting a voucher stand apart
 * from the list.
 */
#include "database/vouchers/query.h"

#include "database/store/schema.h"
#include "platform/db/db.h"
#include "platform/vb/vb.h"

#include <QHash>
#include <QSet>

namespace dbvouchers {

namespace {

constexpr int kFindRunLimit = 800;

QString standard(const std::optional<common::Amount>& a) { return a ? a->standardText() : QString(); }

QString plain(const std::optional<double>& v) { return v ? vb::numberToString(*v) : QString(); }

QString dateText(vb::DateValue d) { return vb::Format(vb::Variant::date(d), QStringLiteral("yyyy-mm-dd")); }

} // namespace

// The default case takes the range value itself as the year, so 2023 reads the lines of 2023. The
// values 1 to 3 are taken by the range constants and cannot stand for years.
LineCursor rangeCursor(db::Connection& connection, int range, int lastYear, int lastMonth) {
    switch (range) {
    case kRangeMonth: return LineCursor(connection, lastYear, lastMonth, LineFields::List);
    case kRangeYear: return LineCursor(connection, lastYear, std::nullopt, LineFields::List);
    case kRangeAll: return LineCursor::all(connection, LineFields::List);
    default: return LineCursor(connection, range, std::nullopt, LineFields::List);
    }
}

std::vector<StoredLine> readRange(db::Connection& connection, int range, int lastYear, int lastMonth) {
    LineCursor cursor = rangeCursor(connection, range, lastYear, lastMonth);
    std::vector<StoredLine> out;
    // The line is moved from on each turn, so next() has to fill it completely again before it is
    // stored.
    for (StoredLine l; cursor.next(&l);) out.push_back(std::move(l));
    return out;
}

qint64 rangeLineCount(db::Connection& connection, int range, int lastYear, int lastMonth) {
    const QString count = QStringLiteral("SELECT count(*) FROM 凭证表");
    switch (range) {
    case kRangeMonth:
        return qint64(connection.scalar(count + QStringLiteral(" WHERE 年=? AND 月=?"), {db::Variant(lastYear), db::Variant(lastMonth)}).number());
    case kRangeAll: return qint64(connection.scalar(count).number());
    default:
        return qint64(connection.scalar(count + QStringLiteral(" WHERE 年=?"), {db::Variant(range == kRangeYear ? lastYear : range)}).number());
    }
}

// The padding to four digits for the year and two for the month is what locateNode relies on: it
// reads the year at positions 1-4, the month at 5-6 and the voucher number from 7 on. Year 987
// gives A0987.
QString yearKey(int year) { return QStringLiteral("A%1").arg(year, 4, 10, QLatin1Char('0')); }
QString monthKey(int year, int month) { return yearKey(year) + QStringLiteral("%1").arg(month, 2, 10, QLatin1Char('0')); }
QString voucherKey(const VoucherKey& key) { return monthKey(key.year, key.month) + key.voucherNo; }

QString VoucherList::cell(int row, int column) const {
    if (row < 1 || row > int(rows.size())) return QString();
    const ListRow& r = rows[std::size_t(row - 1)];
    switch (column) {
    case 0: return QString::number(row);
    case 1: return dates[r.date];
    case 2: return r.key.voucherNo;
    case 3: return r.summary;
    case 4: return accounts[r.account].first;
    case 5: return accounts[r.account].second;
    // An amount of zero still gets its text; only the kNoAmount marker gives an empty cell.
    case 6: return r.debit == ListRow::kNoAmount ? QString() : common::Amount::fromCents(r.debit).standardText();
    case 7: return r.credit == ListRow::kNoAmount ? QString() : common::Amount::fromCents(r.credit).standardText();
    default: return QString();
    }
}

QStringList VoucherList::cells(int row) const {
    QStringList out;
    for (int c = 0; c < 8; ++c) out << cell(row, c);
    return out;
}

void ListBuilder::reserve(qint64 lines) {
    // A negative count is raised to 0 first, since cast to an unsigned size it would ask for a
    // huge block. 1000 lines reserve 1000 rows and 516 nodes.
    list_.rows.reserve(std::size_t(std::max<qint64>(lines, 0)));
    // a voucher has two or three lines in most books
    list_.nodes.reserve(std::size_t(std::max<qint64>(lines, 0) / 2 + 16));
    keys_.reserve(qsizetype(std::max<qint64>(lines, 0) / 2 + 16));
}

// Expects the lines in list order, because the band, the shared texts and the test for a new node
// all look at the row added just before.
void ListBuilder::add(const StoredLine& l) {
    VoucherList& list = list_;
    // Lines of two vouchers may interleave (记-5 and 记-05 share 凭证号码 5, or an import's
    // 凭证号 disagrees with its 凭证号码); a node already there is not added again.
    auto add = [&](const QString& key, const QString& text, const QString& parent) {
        // The set grows only when the key is new, so comparing its size before and after saves a
        // separate lookup.
        const qsizetype before = keys_.size();
        keys_.insert(key);
        if (keys_.size() != before) list.nodes.push_back({key, text, parent});
    };
    auto date = dates_.find(l.date);
    if (date == dates_.end()) {
        // The index is the size before the push below, which makes it the position the new text
        // gets.
        date = dates_.insert(l.date, {std::uint32_t(list.dates.size()), vb::Year(l.date), vb::Month(l.date)});
        list.dates.push_back(dateText(l.date));
    }
    // Points into the rows vector, so it must not be used after the push_back at the end, which
    // may move the rows.
    const ListRow* above = list.rows.empty() ? nullptr : &list.rows.back();
    ListRow row;
    // the lines of a voucher share its 凭证号 and often their 摘要 and account
    if (above && list.accounts[above->account].first == l.code && list.accounts[above->account].second == l.name) {
        row.account = above->account;
    } else {
        // One code can occur with several names. The multi-hash keeps entries of equal key
        // together, so the walk goes over the accounts of this code until the name fits too; code
        // and name together decide whether an account is new.
        auto it = accounts_.constFind(l.code);
        while (it != accounts_.cend() && it.key() == l.code && list.accounts[*it].second != l.name) ++it;
        if (it != accounts_.cend() && it.key() == l.code) {
            row.account = *it;
        } else {
            row.account = std::uint32_t(list.accounts.size());
            accounts_.insert(l.code, row.account);
            list.accounts.emplace_back(l.code, l.name);
        }
    }
    // Taking the string of the row above when it is equal lets both rows share one buffer through
    // Qt's implicit sharing, instead of keeping a second copy of the same text.
    row.key = {date->year, date->month, above && above->key.voucherNo == l.voucherNo ? above->key.voucherNo : l.voucherNo};
    row.summary = above && above->summary == l.summary ? above->summary : l.summary;
    row.line = l.line;
    row.date = date->index;
    row.debit = l.debit ? l.debit->cents() : ListRow::kNoAmount;
    row.credit = l.credit ? l.credit->cents() : ListRow::kNoAmount;
    // The marker flips whenever the voucher differs from the row above. Rows of 记-1, 记-1, 记-2, 记-3
    // get 1, 1, -1, 1.
    row.band = !above ? 1 : above->key == row.key ? above->band : -above->band;
    const VoucherKey& k = row.key;
    // the keys are made when the year, month or voucher changes, not for every line
    if (!above || k.year != keptYear_) {
        // Parents go in before their children, so a tree filled in node order finds the parent
        // already there.
        yearKey_ = yearKey(k.year);
        monthKey_ = monthKey(k.year, k.month);
        add(yearKey_, QStringLiteral("%1年度").arg(k.year), QString());
        add(monthKey_, QStringLiteral("%1月份").arg(k.month, 2, 10, QLatin1Char('0')), yearKey_);
        add(monthKey_ + k.voucherNo, k.voucherNo, monthKey_);
    } else if (k.month != keptMonth_) {
        monthKey_ = monthKey(k.year, k.month);
        add(monthKey_, QStringLiteral("%1月份").arg(k.month, 2, 10, QLatin1Char('0')), yearKey_);
        add(monthKey_ + k.voucherNo, k.voucherNo, monthKey_);
    } else if (k.voucherNo != above->key.voucherNo) {
        add(monthKey_ + k.voucherNo, k.voucherNo, monthKey_);
    }
    keptYear_ = k.year;
    keptMonth_ = k.month;
    list.rows.push_back(std::move(row));
}

// No line may be added afterwards: with the lookups emptied, dates, accounts and nodes already in
// the list would be entered a second time.
void ListBuilder::finish() {
    keys_ = {};
    dates_ = {};
    accounts_ = {};
    list_.rows.shrink_to_fit();
}

VoucherList buildVoucherList(const std::vector<StoredLine>& lines) {
    ListBuilder b;
    for (const StoredLine& l : lines) b.add(l);
    b.finish();
    return b.take();
}

bool isShadedRow(const VoucherList& list, int row) {
    return row >= 3 && row <= int(list.rows.size()) && list.rows[std::size_t(row - 1)].band == -1;
}

std::vector<int> shadedRows(const VoucherList& list) {
    std::vector<int> out;
    for (int r = 3; r <= int(list.rows.size()); ++r)
        if (isShadedRow(list, r)) out.push_back(r);
    return out;
}

FindHit findAfter(const VoucherList& list, const QString& text, int after, int upTo) {
    FindHit hit;
    const int n = std::min(upTo, int(list.rows.size()));
    if (text.isEmpty()) return hit;
    auto matches = [&](int r) {
        for (int c = 1; c <= 7; ++c) {
            // The amounts are searched without their thousands separators, so 1234 finds 1,234.00,
            // while a search text that has a comma matches no amount.
            const QString cell = c >= 6 ? list.cell(r, c).remove(QLatin1Char(',')) : list.cell(r, c);
            if (cell.contains(text)) return true;
        }
        return false;
    };
    for (int r = std::max(after, 0) + 1; r <= n; ++r) {
        if (!matches(r)) continue;
        hit.row = hit.last = r;
        // the rest of that voucher, so that the next find goes on after it
        const int rows = int(list.rows.size());
        // The run is followed to the end of the list, not to upTo, so `last` can lie beyond the
        // searched rows.
        const VoucherKey& key = list.rows[std::size_t(r - 1)].key;
        for (int k = r + 1; k <= std::min(rows, r + kFindRunLimit) && list.rows[std::size_t(k - 1)].key == key; ++k)
            hit.last = k;
        return hit;
    }
    return hit;
}

FindHit findInList(const VoucherList& list, const QString& text, int current) {
    const int n = int(list.rows.size());
    if (text.isEmpty() || n == 0) return {};
    // A current row outside the list counts as row 1: the search starts at row 2 and reaches row 1
    // on the wrap.
    const int start = current > n || current < 0 ? 1 : current;
    const FindHit hit = findAfter(list, text, start, n);
    // The wrapped search includes the current row, so a single match is found again on each call.
    // From start 0 the first search has covered all rows and no wrap is needed.
    return hit.row || start == 0 ? hit : findAfter(list, text, 0, start);
}

// Row 26 gives top row 16, leaving ten rows of context above the match; row 25 still shows the
// list from its top.
int findTopRow(int row) { return row >= 26 ? row - 10 : 1; }

// The key's length tells its level: five characters name a year, seven a month, more a voucher. A
// year or month key stops at its first row, so the run returned starts at the first voucher below
// that node.
NodeRun locateNode(const VoucherList& list, const QString& nodeKey) {
    NodeRun run;
    if (nodeKey.size() < 5) return run;
    const int year = nodeKey.mid(1, 4).toInt();
    const int month = nodeKey.size() >= 7 ? nodeKey.mid(5, 2).toInt() : 0;
    const QString voucherNo = nodeKey.size() > 7 ? nodeKey.mid(7) : QString();
    const int n = int(list.rows.size());
    for (int r = 1; r <= n; ++r) {
        const VoucherKey& k = list.rows[std::size_t(r - 1)].key;
        if (k.year != year || (nodeKey.size() >= 7 && k.month != month) || (nodeKey.size() > 7 && k.voucherNo != voucherNo))
            continue;
        run.first = r;
        run.count = 1;
        for (int s = r + 1; s <= n && list.rows[std::size_t(s - 1)].line > list.rows[std::size_t(s - 2)].line; ++s)
            ++run.count;
        return run;
    }
    return run;
}

// Row 23 still shows the list from row 1; row 24 gives top row 16.
int nodeTopRow(int first) { return first + 2 <= 25 ? 1 : first - 8; }

// On failure the key is left as it was.
bool voucherOfRow(const QString& dateText, const QString& voucherNo, VoucherKey* key) {
    vb::DateValue d = 0;
    if (!vb::parseDate(dateText.trimmed(), &d)) return false;
    *key = {vb::Year(d), vb::Month(d), voucherNo};
    return true;
}

EntryLoad entryLoad(const std::vector<StoredLine>& lines) {
    EntryLoad load;
    const int n = int(lines.size());
    // Eight lines give 10 grid rows, nine give 11, so two spare rows or more remain below the
    // voucher.
    load.gridRows = n > 8 ? n + 2 : 10;
    for (const StoredLine& l : lines) {
        DraftRow r;
        r.cell(ecSummary) = l.summary;
        r.cell(ecCode) = l.code;
        r.cell(ecName) = l.name;
        r.cell(ecItem) = l.item;
        r.cell(ecForeignDebit) = plain(l.foreignDebit);
        r.cell(ecForeignCredit) = plain(l.foreignCredit);
        r.cell(ecQuantityDebit) = plain(l.quantityDebit);
        r.cell(ecQuantityCredit) = plain(l.quantityCredit);
        r.cell(ecUnitPrice) = plain(l.unitPrice);
        r.cell(ecDebit) = standard(l.debit);
        r.cell(ecCredit) = standard(l.credit);
        // One line with a value opens the columns for the whole voucher. For the optional numbers
        // their presence counts, not their value, so a stored 0 opens them too; a unit price alone
        // opens nothing.
        load.openItem |= !l.item.isEmpty();
        load.openForeign |= l.foreignDebit || l.foreignCredit;
        load.openQuantity |= l.quantityDebit || l.quantityCredit;
        load.rows.push_back(std::move(r));
    }
    return load;
}

QString numberBoxText(const QString& voucherNo) { return QString::number(qint64(vb::Val(voucherNo.mid(2)))); }

QString deleteQuestion(const VoucherKey& key) {
    // The voucher number is put in last, so a percent sign in it is not taken for a place marker
    // by a later arg().
    return QStringLiteral("确定要删除  %1年%2月份%3 号凭证?").arg(key.year).arg(key.month).arg(key.voucherNo);
}

int deleteVoucher(const QString& mdbPath, const VoucherKey& key) {
    db::Connection c(mdbPath, store::accountSetRequirements());
    return c.execute(QStringLiteral("DELETE FROM 凭证表 WHERE 年=? AND 月=? AND 凭证号=?"),
                     {db::Variant(key.year), db::Variant(key.month), db::Variant(key.voucherNo)});
}

vouchers::ViewerContent viewerContent(const std::vector<StoredLine>& lines, int year, int month, int day) {
    vouchers::ViewerContent v;
    v.day = day;
    std::vector<QStringList> rows;
    for (const StoredLine& l : lines) {
        if (l.debit) v.debit += *l.debit;
        if (l.credit) v.credit += *l.credit;
        // The size is read before the row is pushed, so numbering starts at 1.
        rows.push_back({QString::number(rows.size() + 1), l.summary, l.code, l.name, standard(l.debit), standard(l.credit)});
    }
    vouchers::finishViewer(v, std::move(rows), year, month, false);
    return v;
}

} // namespace dbvouchers
