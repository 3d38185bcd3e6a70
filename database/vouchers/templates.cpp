/*
 * Reads and writes the summary templates and voucher templates of an account set, and turns them
 * into text for lists, messages and entry grid rows. Each database function opens its own
 * connection from the path it is given, so no state is shared between calls. A template comes from
 * grid rows or a stored voucher as TemplateLine values, goes through saveTemplate into the table,
 * and returns through templateLines and templateEntryRows. The refusal functions only return a
 * message, and the writing functions don't call them, so a caller has to run the checks first.
 */
#include "database/vouchers/templates.h"

#include "database/store/schema.h"
#include "database/vouchers/lines.h"
#include "platform/db/db.h"
#include "platform/vb/vb.h"

#include <QSet>
#include <cmath>

namespace dbvouchers {

namespace {

const QString kMonth = QStringLiteral("（x）月份");
const QString kLastMonth = QStringLiteral("（x-1）月份");
const QString kQuarter = QStringLiteral("（x）季度");
const QString kLastQuarter = QStringLiteral("（x-1）季度");

const QString kQuarterNames[] = {QStringLiteral("一季度"), QStringLiteral("二季度"), QStringLiteral("三季度"),
                                 QStringLiteral("四季度")};

// Pads to at least three digits: 7 gives 007, and 1234 stays 1234.
QString threeDigits(qint64 n) { return vb::Format(double(n), QStringLiteral("000")); }

// Keeps a missing amount apart from a zero one: none is stored as Null, which amountOf reads back
// as none, while 0.00 is stored as a number.
db::Variant amountOrNull(const std::optional<common::Amount>& v) { return v ? db::Variant(v->toDouble()) : db::Variant::null(); }

// A stored amount in cents; none for Null, a text that is no number and a figure beyond the
// amounts the system computes with.
std::optional<common::Amount> amountOf(const db::Variant& v) {
    if (v.isNull() || v.isEmpty()) return std::nullopt;
    if (v.isNumber()) return common::Amount::fromDouble(v.number());
    double d = 0;
    if (v.isString() && vb::parseNumber(v.string(), &d)) return common::Amount::fromDouble(d);
    return std::nullopt;
}

// Text that cellNumber reads as no number gives none, and so does a number that Amount::fromDouble
// can't take.
std::optional<common::Amount> cellAmount(const QString& text) {
    const std::optional<double> v = cellNumber(text);
    return v ? common::Amount::fromDouble(*v) : std::nullopt;
}

// Null and Empty are caught before the conversion, so callers can test a missing text with isEmpty
// alone.
QString textOf(const db::Variant& v) { return v.isNull() || v.isEmpty() ? QString() : vb::CStr(v); }

} // namespace

bool hasPeriodVariable(const QString& text) {
    return text.contains(kMonth) || text.contains(kLastMonth) || text.contains(kQuarter) || text.contains(kLastQuarter);
}

QString bianliangtihuan(const QString& text, const QString& voucherDateText) {
    // Text without a variable returns before the date is parsed, so ordinary summaries don't
    // depend on the date box.
    if (!hasPeriodVariable(text)) return text;
    vb::DateValue d = 0;
    if (!vb::parseDate(voucherDateText.trimmed(), &d)) return text;
    const int m = vb::Month(d);
    // Zero-based quarter, used as an index into kQuarterNames: May gives (5 - 1) / 3 = 1, 二季度.
    const int q = (m - 1) / 3;
    QString out = text;
    // The order of the four replacements doesn't matter: no variable is contained in another, and
    // no inserted text contains one.
    out.replace(kMonth, QString::number(m) + QStringLiteral("月份"));
    // January has no earlier month in its year, so it names December of the year before; the first
    // quarter is treated likewise below, which also keeps q - 1 from going below 0.
    out.replace(kLastMonth, m == 1 ? QStringLiteral("上年12月份") : QString::number(m - 1) + QStringLiteral("月份"));
    out.replace(kQuarter, kQuarterNames[q]);
    out.replace(kLastQuarter, q == 0 ? QStringLiteral("上年四季度") : kQuarterNames[q - 1]);
    return out;
}

// ---- Summaries ---------------------------------------------------------------------------

std::vector<Summary> listSummaries(const QString& mdbPath) {
    db::Connection conn(mdbPath, store::accountSetRequirements());
    db::Recordset rs(conn, QStringLiteral("SELECT 序号, 摘要 FROM 常用摘要表 ORDER BY [序号] ASC"));
    std::vector<Summary> out;
    for (; !rs.Eof(); rs.MoveNext()) {
        const db::Variant n = rs.Field(0);
        // The number column may hold a number or a text; a text is read through Val, as the input
        // box is in summaryInputRefusal.
        out.push_back({n.isNumber() ? qint64(n.number()) : qint64(vb::Val(textOf(n))), textOf(rs.Field(1))});
    }
    return out;
}

QString summaryItemText(const Summary& s) { return threeDigits(s.number) + QStringLiteral("   ") + s.text; }

QString summaryInputRefusal(const QString& numberText, const QString& summaryText, qint64* number) {
    if (numberText.isEmpty())
        return QStringLiteral("异常提示：请在序号位置录入要增加的常用摘要的序号，（数值在1-999之间，后续会按序号顺序显示在列表中）");
    const double v = vb::Val(numberText);
    // Once this test has passed, v is a whole number from 1 to 999, so the cast to qint64 below
    // loses nothing.
    if (v < 1 || v > 999 || v != std::floor(v)) return QStringLiteral("异常提示：序号录入超范围，请重新录入1-999之间的数值。");
    if (summaryText.isEmpty()) return QStringLiteral("异常提示：请在摘要位置录入要增加的摘要内容后再使用当前增加功能。");
    // Written only after every check has passed; on a refusal the caller's variable keeps its old
    // value. A null pointer is allowed for callers that want just the message.
    if (number) *number = qint64(v);
    return QString();
}

namespace {
const QString kSummaryInsert = QStringLiteral("INSERT INTO 常用摘要表 (序号, 摘要) VALUES (?, ?)");
// A row is identified by number and text together, so another summary under the same number stays.
const QString kSummaryDelete = QStringLiteral("DELETE FROM 常用摘要表 WHERE 序号=? AND 摘要=?");
} // namespace

void addSummary(const QString& mdbPath, const Summary& s) {
    db::Connection conn(mdbPath, store::accountSetRequirements());
    conn.execute(kSummaryInsert, {db::Variant(s.number), db::Variant(s.text)});
}

void replaceSummary(const QString& mdbPath, const Summary& old, const Summary& now) {
    db::Connection conn(mdbPath, store::accountSetRequirements());
    // Delete and insert belong together: without the transaction, a failing insert would lose the
    // old summary. If no row matches `old`, `now` is still inserted; if several match, one row
    // takes their place.
    db::Transaction t(conn);
    conn.execute(kSummaryDelete, {db::Variant(old.number), db::Variant(old.text)});
    conn.execute(kSummaryInsert, {db::Variant(now.number), db::Variant(now.text)});
    t.commit();
}

int deleteSummary(const QString& mdbPath, const Summary& s) {
    db::Connection conn(mdbPath, store::accountSetRequirements());
    return conn.execute(kSummaryDelete, {db::Variant(s.number), db::Variant(s.text)});
}

// ---- Templates ---------------------------------------------------------------------------

std::vector<TemplateEntry> listTemplates(const QString& mdbPath) {
    db::Connection conn(mdbPath, store::accountSetRequirements());
    // saveTemplate fills 模板序号 on a template's first line only and leaves Null on the rest. The
    // condition therefore yields one entry per saved template and keeps Null away from CDbl.
    db::Recordset rs(conn, QStringLiteral("SELECT 模板序号, 模板名称 FROM 凭证模板表 WHERE 模板序号 >= 1 ORDER BY 模板序号 ASC"));
    std::vector<TemplateEntry> out;
    for (; !rs.Eof(); rs.MoveNext()) out.push_back({qint64(vb::CDbl(rs.Field(0))), textOf(rs.Field(1))});
    return out;
}

QString templateItemText(const TemplateEntry& t) { return threeDigits(t.number) + QStringLiteral("   ") + t.name; }

std::vector<TemplateLine> templateLines(const QString& mdbPath, qint64 number) {
    db::Connection conn(mdbPath, store::accountSetRequirements());
    // Selects by 凭证号码, which every line carries; 模板序号 would find the first line alone. The five
    // columns are read by position below, so their order must match TemplateLine.
    db::Recordset rs(conn, QStringLiteral("SELECT 摘要, 科目代码, 科目名称, 本币借方, 本币贷方 FROM 凭证模板表 "
                                          "WHERE 凭证号码=? ORDER BY 凭证行号 ASC"),
                     {db::Variant(number)});
    std::vector<TemplateLine> out;
    for (; !rs.Eof(); rs.MoveNext())
        out.push_back({textOf(rs.Field(0)), textOf(rs.Field(1)), textOf(rs.Field(2)), amountOf(rs.Field(3)),
                       amountOf(rs.Field(4))});
    return out;
}

int deleteTemplate(const QString& mdbPath, qint64 number) {
    db::Connection conn(mdbPath, store::accountSetRequirements());
    // Also goes by 凭证号码, so the lines after the first are removed too.
    return conn.execute(QStringLiteral("DELETE FROM 凭证模板表 WHERE 凭证号码=?"), {db::Variant(number)});
}

std::vector<int> freeTemplateNumbers(const QString& mdbPath) {
    QSet<qint64> used;
    for (const TemplateEntry& t : listTemplates(mdbPath)) used.insert(t.number);
    std::vector<int> out;
    // Stored numbers above 999 may be in `used`, but they have no effect here.
    for (int n = 1; n <= 999; ++n)
        if (!used.contains(n)) out.push_back(n);
    return out;
}

QString templateAmountText(const std::optional<common::Amount>& amount) {
    return amount ? vb::Format(amount->toDouble(), QStringLiteral("Standard")) : QString();
}

std::vector<DraftRow> templateEntryRows(const std::vector<TemplateLine>& lines, const QString& voucherDateText) {
    std::vector<DraftRow> rows;
    rows.reserve(lines.size());
    for (const TemplateLine& l : lines) {
        DraftRow r;
        // Variables are resolved at each use and not when the template is saved, so one template
        // serves any month.
        r.cell(ecSummary) = bianliangtihuan(l.summary, voucherDateText);
        r.cell(ecCode) = l.code;
        r.cell(ecName) = l.name;
        r.cell(ecDebit) = templateAmountText(l.debit);
        r.cell(ecCredit) = templateAmountText(l.credit);
        rows.push_back(std::move(r));
    }
    return rows;
}

QString gridTemplateRefusal(const std::vector<DraftRow>& rows) {
    static const QString names[] = {QStringLiteral("摘要"), QStringLiteral("科目代码"), QStringLiteral("科目名称")};
    static const QString ordinals[] = {QStringLiteral("第一行"), QStringLiteral("第二行")};
    // Goes row by row and, within a row, from left to right, and names the first gap: with row one
    // complete and no code in row two, the message says 第二行科目代码. A row that isn't there counts as
    // empty. names[c - 1] relies on ecSummary being 1 and the three columns being consecutive.
    for (int r = 0; r < 2; ++r)
        for (int c = ecSummary; c <= ecName; ++c)
            if (std::size_t(r) >= rows.size() || rows[std::size_t(r)].cell(c).isEmpty())
                return QStringLiteral("异常提示：当前凭证录入界面数据录入不全，") + ordinals[r] + names[c - 1] +
                       QStringLiteral("列未录入。");
    return QString();
}

std::vector<TemplateLine> gridTemplateLines(const std::vector<DraftRow>& rows) {
    std::vector<TemplateLine> out;
    for (const DraftRow& r : rows) {
        if (out.size() >= 1000) break;
        // Stops at the first incomplete row instead of skipping it, so complete rows below a gap
        // are not taken.
        if (r.cell(ecSummary).isEmpty() || r.cell(ecCode).isEmpty() || r.cell(ecName).isEmpty()) break;
        out.push_back({r.cell(ecSummary), r.cell(ecCode), r.cell(ecName), cellAmount(r.cell(ecDebit)),
                       cellAmount(r.cell(ecCredit))});
    }
    return out;
}

std::vector<TemplateLine> storedTemplateLines(const QString& mdbPath, const VoucherKey& key) {
    db::Connection conn(mdbPath, store::accountSetRequirements());
    std::vector<TemplateLine> out;
    for (const StoredLine& l : readVoucher(conn, key)) {
        if (l.summary.isEmpty()) break;
        out.push_back({l.summary, l.code, l.name, l.debit, l.credit});
    }
    return out;
}

QString saveTemplateRefusal(std::optional<int> number, const QString& name, std::optional<bool> amounts) {
    if (!number) return QStringLiteral("请选择凭证模板序号");
    if (name.isEmpty()) return QStringLiteral("请先输入凭证模板名称");
    // Tests whether a choice was made, not what it was: a chosen 否 holds false and passes.
    if (!amounts) return QStringLiteral("请先选择是否保存金额信息在凭证模板中");
    return QString();
}

// Only inserts and never removes lines already stored under the number, so the number should be a
// free one, as freeTemplateNumbers lists them. With no lines, nothing is stored.
void saveTemplate(const QString& mdbPath, int number, const QString& name, const std::vector<TemplateLine>& lines,
                  bool withAmounts) {
    using store::voucherFieldName;
    QStringList names;
    // The order of these columns, with the two added below, must match the order of the values
    // passed to execute; a change in one list needs the same change in the other.
    for (store::VoucherField f : {store::vfDate, store::vfVoucherNo, store::vfSummary, store::vfCode, store::vfName,
                                  store::vfDebit, store::vfCredit, store::vfYear, store::vfMonth, store::vfWord,
                                  store::vfNumber, store::vfLine})
        names << db::quoteIdentifier(voucherFieldName(f));
    names << db::quoteIdentifier(QStringLiteral("模板序号")) << db::quoteIdentifier(QStringLiteral("模板名称"));
    // One placeholder is made per column name, so the two counts stay equal when a column is
    // added.
    const QString insert = QStringLiteral("INSERT INTO 凭证模板表 (%1) VALUES (%2)")
                               .arg(names.join(QLatin1Char(',')), QStringList(names.size(), QStringLiteral("?")).join(QLatin1Char(',')));
    db::Connection conn(mdbPath, store::accountSetRequirements());
    db::Transaction t(conn);
    const db::Variant date = db::Variant::date(vb::DateSerial(2024, 3, 3));
    for (std::size_t i = 0; i < lines.size(); ++i) {
        const TemplateLine& l = lines[i];
        // Cuts the name before its first 【: 应收账款【甲】 is stored as 应收账款, and a name without the
        // bracket is stored whole.
        const qsizetype bracket = l.name.indexOf(QStringLiteral("【"));
        const bool first = i == 0;
        conn.execute(insert, {date, db::Variant(QStringLiteral("记-%1").arg(number)), db::Variant(l.summary),
                              db::Variant(l.code), db::Variant(bracket < 0 ? l.name : l.name.left(bracket)),
                              withAmounts ? amountOrNull(l.debit) : db::Variant::null(),
                              withAmounts ? amountOrNull(l.credit) : db::Variant::null(), db::Variant(2024),
                              db::Variant(3), db::Variant(QStringLiteral("记")), db::Variant(number),
                              db::Variant(int(i + 1)), first ? db::Variant(number) : db::Variant::null(),
                              first ? db::Variant(name) : db::Variant::null()});
    }
    // Reached only when every insert has succeeded, so a failure midway leaves no partial
    // template.
    t.commit();
}

} // namespace dbvouchers
