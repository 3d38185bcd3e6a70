/*
 * Turns query results into grid rows and searches a grid for text. fetchTexts reads every field as
 * text, and listRows then adds level, class and indentation by looking at neighbouring rows, so
 * the query must deliver tree order. chartRows and itemRows join the two for their tables.
 */
#include "database/chart/listrows.h"

#include "database/store/schema.h"
#include "platform/db/db.h"
#include "platform/vb/vb.h"

namespace dbchart {

QString rowClassName(RowClass c) {
    switch (c) {
    case RowClass::Level1: return QStringLiteral("level-1");
    case RowClass::Parent: return QStringLiteral("parent");
    case RowClass::Leaf: return QStringLiteral("leaf");
    case RowClass::Plain: break;
    }
    return QString();
}

std::vector<ListRow> listRows(const std::vector<QStringList>& fields, const ListRowSpec& spec) {
    std::vector<ListRow> rows;
    rows.reserve(fields.size());
    for (const QStringList& f : fields) {
        ListRow r;
        r.cells = f;
        // A missing or non-numeric level text counts as 0.
        if (spec.levelField >= 0) r.level = int(vb::Val(f.value(spec.levelField)));
        rows.push_back(std::move(r));
    }
    if (spec.levelField < 0) return rows;
    for (size_t i = 0; i < rows.size(); ++i) {
        ListRow& r = rows[i];
        // Levels were all filled in by the loop above, because this test looks one row ahead.
        const bool hasChildren = i + 1 < rows.size() && rows[i + 1].level > r.level;
        r.rowClass = r.level == 1 ? RowClass::Level1 : hasChildren ? RowClass::Parent : RowClass::Leaf;
        // The name moves two blanks per level below the first: level 3 gets four.
        if (spec.indentField >= 0 && r.level > 1)
            r.cells[spec.indentField].prepend(QString(2 * (r.level - 1), QLatin1Char(' ')));
    }
    return rows;
}

std::vector<QStringList> fetchTexts(db::Connection& conn, const QString& sql, const db::Params& params) {
    db::Recordset rs(conn, sql, params);
    std::vector<QStringList> out;
    out.reserve(size_t(rs.RecordCount()));
    const int n = rs.FieldCount();
    for (; !rs.Eof(); rs.MoveNext()) {
        QStringList row;
        row.reserve(n);
        for (int j = 0; j < n; ++j) {
            const db::Variant v = rs.Field(j);
            row << (v.isNull() ? QString() : vb::CStr(v));
        }
        out.push_back(std::move(row));
    }
    return out;
}

std::vector<ListRow> chartRows(db::Connection& conn) {
    // In {1, 2}, field 1 is the level and field 2 the name to indent; both follow the SELECT
    // order.
    return listRows(fetchTexts(conn, QStringLiteral("SELECT 科目编码,科目级次,科目名称,科目类别,余额方向,是否辅助核算科目,"
                                                    "辅助核算类别,外币币种,外币汇率,是否数量核算科目,计量单位 FROM 科目设置表") +
                                         store::kAccountOrder),
                    {1, 2});
}

std::vector<ListRow> itemRows(db::Connection& conn) {
    return listRows(fetchTexts(conn, QStringLiteral("SELECT 项目代码,级次,项目名称 FROM 项目核算表") + store::kItemOrder), {1, 2});
}

// With current row 5 of 10, rows 6 to 10 are scanned, then 1 to 10, so a lone match in the current
// row is found again. Rows count from 1, which leaves 0 free for no match.
int findRow(const std::function<QString(int, int)>& cell, int current, int last, int firstCol, int lastCol,
            const QString& text) {
    if (text.isEmpty()) return 0;
    int start = current > last ? 1 : current;
    auto scan = [&](int from) {
        for (int r = from; r <= last; ++r)
            for (int c = firstCol; c <= lastCol; ++c)
                if (cell(r, c).contains(text, Qt::CaseSensitive)) return r;
        return 0;
    };
    int hit = scan(start + 1);
    if (hit == 0 && start != 0) hit = scan(1);
    return hit;
}

} // namespace dbchart
