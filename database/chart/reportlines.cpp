/*
 * Keeps the statement line lists as comma-joined texts and ties accounts to lines in them. An
 * account's category, level and report column select a list through offeredList, and entryLine
 * turns one of its entries back into a line number. setReportLine runs that whole path for a typed
 * number, then merges it with the account's other three lines and passes them to
 * assignReportLines, which does the writing. Entry texts are thus parsed as data, so their blanks,
 * commas and colons matter.
 */
#include "database/chart/reportlines.h"

#include "database/store/schema.h"
#include "platform/db/db.h"
#include "platform/vb/vb.h"

namespace dbchart {

namespace {

// Each entry is a line number, blanks and a name. An ASCII comma inside a name would split it in
// two in lineEntries, so names use full-width punctuation. In the balance-sheet lists the
// full-width colon marks a heading and must stay out of numbered entries.
QString listText(LineList list) {
    switch (list) {
    case LineList::B1:
        return QStringLiteral("流动资产：,1  货币资金,2  交易性金融资产,3  应收票据,4  应收账款,5  预付账款") +
               QStringLiteral(",6  应收利息,7  应收股利,8  其他应收款,9  存货,11  一年内到期的非流动资产,12  其他流动资产") +
               QStringLiteral(",非流动资产：,14  可供出售金融资产,15  持有至到期投资,16  长期应收款,17  长期股权投资,18  投资性房地产") +
               QStringLiteral(",19  固定资产,20  在建工程,21  工程物资,22  固定资产清理,23  生产性生物资产,24  油气资产") +
               QStringLiteral(",25  无形资产,26  开发支出,27  商誉,28  长期待摊费用,29  递延所得税资产,30  其他非流动资产") +
               QStringLiteral(",流动负债：,33  短期借款,34  交易金融负债,35  应付票据,36  应付账款,37  预收账款") +
               QStringLiteral(",38  应付职工薪酬,39  应交税费,40  应付利息,41  应付股利,42  其他应付款,43  一年内到期的非流动负债") +
               QStringLiteral(",44  其他流动负债,46  长期借款,47  应付债券,48  长期应付款,49  专项应付款,50  预计负债") +
               QStringLiteral(",51  递延所得税负债,52  其他非流动负债,所有者权益(或股东权益)：,59  实收资本（或股本）,60  资本公积,62  盈余公积") +
               QStringLiteral(",63  未分配利润");
    case LineList::B2:
        return QStringLiteral("流动资产：,1  货币资金,2  短期投资,3  应收票据,4  应收股利,5  应收利息,6  应收账款,7  其他应收款") +
               QStringLiteral(",8  预付账款,9  应收补贴款,10  存货,11  待摊费用,12  一年内到期长期债权投资,13  其他流动资产,长期投资：,16  长期股权投资") +
               QStringLiteral(",17  长期债权投资,固定资产：,19  固定资产原价,20  累计折旧,22  固定资产减值准备,24  工程物资,25  在建工程,26  固定资产清理") +
               QStringLiteral(",无形资产及其他资产：,30  无形资产,31  长期待摊费用,32  其他长期资产,34  递延税款借项,流动负债：,36  短期借款,37  应付票据") +
               QStringLiteral(",38  应付账款,39  预收账款,40  应付工资,41  应付福利费,42  应付股利,43  应交税金,44  其他应交款,45  其他应付款") +
               QStringLiteral(",46  预提费用,47  预计负债,48  一年内到期长期负债,49  其他流动负债,长期负债：,51  长期借款,52  应付债券,53  长期应付款") +
               QStringLiteral(",54  专项应付款,55  其他长期负债,58  递延税款贷项,所有者权益(或股东权益)：,62  实收资本（或股本）,65  资本公积,66  盈余公积,68  未分配利润");
    case LineList::B3:
        return QStringLiteral("流动资产：,1   货币资金,2   短期投资,3   应收票据,4   应收账款,5   预付账款,6   应收股利,7   应收利息") +
               QStringLiteral(",8   其他应收款,9   存货,14   其他流动资产,非流动资产 ：,16   长期债券投资,17   长期股权投资,18   固定资产原价,19   累计折旧") +
               QStringLiteral(",21   在建工程,22   工程物资,23   固定资产清理,24   生产性生物资产,25   无形资产,26   开发支出,27   长期待摊费用,28   其他非流动资产") +
               QStringLiteral(",流动负债：,31   短期借款,32   应付票据,33   应付账款,34   预收账款,35   应付职工薪酬,36   应交税费,37   应付利息") +
               QStringLiteral(",38   应付利润,39   其他应付款,40   其他流动负债,非流动负债：,42   长期借款,43   长期应付款,44   递延收益,45   其他非流动负债") +
               QStringLiteral(",所有者权益（或股东权益）：,48   实收资本（或股本）,49   资本公积,50   盈余公积,51   未分配利润");
    case LineList::P1:
        return QStringLiteral("1    营业收入,2    营业成本,3    税金及附加,4    销售费用,5    管理费用,6    财务费用,7    资产减值损失,8    公允价值变动收益,") +
               QStringLiteral("9    投资收益,10    其中对联营和合资企业投资收益,12    营业外收入,13    营业外支出,14    其中非流动资产处置损失,16    所得税费用");
    case LineList::P2:
        return QStringLiteral("1   主营业务收入,2   主营业务成本,3   主营业务税金及附加,5   其他业务利润,6   营业费用,7   管理费用,8   财务费用,10   投资收益,") +
               QStringLiteral("11   补贴收入,12   营业外收入,13   营业外支出,15   所得税");
    // Entries such as "4      其中：消费税" contain the heading colon yet can be chosen, which is why
    // entryLine has to be told the kind of list.
    case LineList::P3:
        return QStringLiteral("1      营业收入,2      营业成本,3      税金及附加,4      其中：消费税,5            城市维护建设税,6            资源税,") +
               QStringLiteral("7            土地增值税,8            城镇土地使用税,9            房产税车船税印花税,10            教育费附加矿产资源补偿费排污费,") +
               QStringLiteral("11      销售费用,12      其中：商品维修费,13            广告费和业务宣传费,14      管理费用,15      其中：开办费,16            业务招待费,") +
               QStringLiteral("17            研究费用,18      财务费用,19      其中：利息费用（或利息收入）,20      投资收益,22      营业外收入,23      其中：政府补助,") +
               QStringLiteral("24      营业外支出,25      其中：坏账损失,26            无法收回的长期债券投资损失,27            无法收回的长期股权投资损失,") +
               QStringLiteral("28            自然灾害等不可抗力因素造成的损失,29            税收滞纳金,31      所得税费用");
    case LineList::P4:
        return QStringLiteral("1    营业收入,2    营业成本,3    税金及附加,4    销售费用,5    管理费用,6    研发费用,7    财务费用,8     其中：利息费用,9           利息收入,") +
               QStringLiteral("10    其他收益,11    投资收益（损失以“-”号填列）,12     其中：对联营企业和合营企业的投资收益,13           公允价值变动收益（损失以“-”号填列）,") +
               QStringLiteral("14           资产减值损失（损失以“-”号填列）,15           资产处置收益（损失以“-”号填列）,17    营业外收入,18    营业外支出,20    所得税费用");
    }
    // Reached only for a value outside the enumerators; lineEntries then yields a single empty
    // entry.
    return QString();
}

} // namespace

// The four line fields are the sixth to ninth of the SELECT, matching columns 6 to 9 of
// offeredList, so the field order must stay.
std::vector<ListRow> reportLineRows(db::Connection& conn) {
    return listRows(fetchTexts(conn, QStringLiteral("SELECT 科目编码,科目级次,科目名称,科目类别,余额方向,归属报表项目1,"
                                                    "归属报表项目2,归属报表项目3,归属报表项目4 FROM 科目设置表") +
                                         store::kAccountOrder),
                    {1, 2});
}

QStringList lineEntries(LineList list) { return listText(list).split(QLatin1Char(',')); }

bool isBalanceSheetList(LineList list) { return list == LineList::B1 || list == LineList::B2 || list == LineList::B3; }

QString linePrompt(LineList list) {
    return isBalanceSheetList(list) ? QStringLiteral("请选择或修改当前科目在资产负债表中要归属到的报表项目（双击选定）")
                                    : QStringLiteral("请选择或修改当前科目在利润表中要归属到的报表项目（双击选定）");
}

// The match is exact. Any other text, the empty one included, is treated by offeredList as an
// income-statement category.
bool isBalanceSheetCategory(const QString& category) {
    return category == QStringLiteral("资产类") || category == QStringLiteral("负债类") || category == QStringLiteral("权益类") ||
           category == QStringLiteral("成本类");
}

// Turns the column into an offset from B1 or P1, so the enumerators must stay consecutive and in
// this order. A level 1 asset account in column 7 gets B1 + 1 = B2; an income account in column 9
// gets P1 + 3 = P4.
std::optional<LineList> offeredList(const QString& category, int level, int column) {
    if (column < 6 || column > 9) return std::nullopt;
    if (isBalanceSheetCategory(category)) {
        // Without the column 9 test, B1 + 3 would give P1, an income-statement list.
        if (level != 1 || column == 9) return std::nullopt;
        return LineList(int(LineList::B1) + column - 6);
    }
    return LineList(int(LineList::P1) + column - 6);
}

std::optional<int> entryLine(const QString& entry, bool balanceSheet) {
    if (balanceSheet && entry.contains(QStringLiteral("："))) return std::nullopt;
    // Reads one or two digits: "9  存货" has a blank second, so the head is "9"; "14  可供出售金融资产"
    // gives "14". A three-digit line number would be cut to its first two.
    const QString head = entry.size() > 1 && entry[1] == QLatin1Char(' ') ? entry.left(1) : entry.left(2);
    // only plain digits count; Val would also read "&H" or a sign
    int n = 0;
    for (const QChar c : head) {
        if (c < QLatin1Char('0') || c > QLatin1Char('9')) break;
        n = n * 10 + (c.unicode() - '0');
    }
    return n;
}

Outcome assignReportLines(db::Connection& conn, const QString& code, const std::array<QString, 4>& lines) {
    db::Transaction t(conn);
    // Zero rows means an unknown code; with two or more, the UPDATE below would change every one
    // of them.
    if (conn.scalar(QStringLiteral("SELECT count(*) FROM 科目设置表 WHERE 科目编码=?"), {db::Variant(code)}).number() != 1)
        return {kAssignFailed};
    db::Params p;
    for (const QString& l : lines) p.push_back(l.isEmpty() ? db::Variant() : db::Variant(qint64(vb::Val(l))));
    // The code goes last because the WHERE placeholder follows the four line placeholders.
    p.push_back(db::Variant(code));
    conn.execute(QStringLiteral("UPDATE 科目设置表 SET 归属报表项目1=?,归属报表项目2=?,归属报表项目3=?,归属报表项目4=? WHERE 科目编码=?"), p);
    t.commit();
    return {};
}

Outcome setReportLine(db::Connection& conn, const QString& code, int format, int line) {
    db::Recordset rs(conn, QStringLiteral("SELECT 科目类别,科目级次,归属报表项目1,归属报表项目2,归属报表项目3,归属报表项目4 "
                                          "FROM 科目设置表 WHERE 科目编码=?"),
                     {db::Variant(code)});
    if (rs.RecordCount() != 1) return {kAssignFailed};
    // This must precede offeredList and the array index below, both of which are computed from
    // format.
    if (format < 1 || format > 4) return {QStringLiteral("报表格式“%1”无效：可选 1 至 4。").arg(format)};
    const QString category = rs.Field(0).isNull() ? QString() : vb::CStr(rs.Field(0));
    // Formats 1 to 4 become columns 6 to 9, so format 2 on a level 1 asset account selects B2.
    const std::optional<LineList> list = offeredList(category, int(vb::Val(vb::CStr(rs.Field(1)))), 5 + format);
    if (!list)
        return {QStringLiteral("科目 %1（%2）不能设置报表公式%3：资产负债表科目只在一级科目和报表公式1至3设置。")
                    .arg(code, category)
                    .arg(format)};
    if (line != 0) {
        bool found = false;
        for (const QString& e : lineEntries(*list))
            if (entryLine(e, isBalanceSheetList(*list)).value_or(0) == line) found = true;
        if (!found) return {QStringLiteral("报表公式%1的报表项目中没有行次 %2。").arg(format).arg(line)};
    }
    std::array<QString, 4> lines;
    // The UPDATE writes all four fields, so the stored values are carried over; otherwise setting
    // one format would blank the other three.
    for (int k = 0; k < 4; ++k) lines[size_t(k)] = rs.Field(2 + k).isNull() ? QString() : vb::CStr(rs.Field(2 + k));
    lines[size_t(format - 1)] = line == 0 ? QString() : QString::number(line);
    return assignReportLines(conn, code, lines);
}

} // namespace dbchart
