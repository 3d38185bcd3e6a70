/*
 * Builds the wording of the import's messages and returns each as a QString; nothing here shows a
 * message, changes a sheet or keeps state. Some texts are whole messages. Others are fragments
 * that open with a bracket, a colon or the middle of a sentence and make sense only after the text
 * a caller puts before them. Where a message says the account set is unchanged, that is a promise
 * its caller has to keep by stopping before any write.
 */
#include "import/messages.h"

#include "platform/sheet/address.h"

namespace import::text {

QString noWorkbook() {
    return QStringLiteral("未找到打开的要整理科目余额表文件，请先打开文件，并使其处于激活状态，再重新点击使用本功能。 如有多个已经打开的excel文件，"
                          "建议全部关闭后只打开需要操作的余额表文件再使用本功能。");
}

QString journalNoDate() {
    return QStringLiteral("错误提示1016： 在 序时账导入用 源数据表中，未识别到 日期 列，请保留原始数据的标题行，如列标题名称为其他名称，可手动修改为 日期 后再重新操作，仍有问题可以联系客服解决。");
}

// Extends the plain 1016 text with a bracketed note that has three endings. With header rows 3 to
// 4, an empty `dateHeadingCell` just closes the note, "A1" (row 1, above 3) blames merged cells or
// sparse rows below the heading, and "A35" asks for the rows above it to be deleted.
QString journalNoDate(int headerTop, int headerBottom, const QString& dateHeadingCell) {
    const QString rows = headerTop == headerBottom ? QStringLiteral("第 %1 行").arg(headerTop)
                                                   : QStringLiteral("第 %1 至 %2 行").arg(headerTop).arg(headerBottom);
    // The 30 is fixed in the wording here and in the last ending below, so both must change
    // together with the number of rows really searched.
    QString note = QStringLiteral("（软件在前 30 行中查找标题行，本表按%1识别为标题行").arg(rows);
    // the row of the heading: above the rows taken, or beyond the rows searched
    sheet::Area heading;
    // Each branch closes the bracket opened above. `heading` is read only after parseArea
    // succeeds; an address it cannot parse gets the last ending, as does a heading at or below
    // `headerTop`.
    if (dateHeadingCell.isEmpty())
        note += QStringLiteral("。）");
    else if (sheet::parseArea(dateHeadingCell, &heading) && heading.r1 < headerTop)
        note += QStringLiteral("；%1 单元格是日期列的标题，但它下方的%2被当作了标题行（该处有合并的单元格，或其上一行只有少数几格有内容，如小计、合计行）："
                               "请取消数据行中的单元格合并，或删除标题行与%2之间的汇总行、空行，再重新操作。）")
                    .arg(dateHeadingCell, rows);
    else
        note += QStringLiteral("；%1 单元格是日期列的标题，请删除它上方的标题、说明等行，使它所在的标题行位于前 30 行内，再重新操作。）").arg(dateHeadingCell);
    return journalNoDate() + note;
}

QString journalNoYear() {
    return QStringLiteral("错误提示：在 序时账导入用 源数据表中，未找到 年度列 只有月 和 日 列，请手动增加一列，列标题修改为 年 ，并将各行年度数据填充完整后，重新执行本操作过程。");
}

QString journalNoVoucherNo() {
    return QStringLiteral("错误提示： 在工作表【序时账导入用】中未识别到 凭证号数 列，请保留原始数据的标题行，如列标题名称为其他名称，可手动修改为 凭证号数 后再重新操作，仍有问题可以联系客服解决。");
}

QString journalNoSummary() {
    return QStringLiteral("错误提示： 在工作表【序时账导入用】中未识别到 摘要 列，请保留原始数据的标题行，如列标题名称为其他名称，可手动修改为 摘要 后再重新操作，仍有问题可以联系客服解决。");
}

QString journalNoAccountCode() {
    return QStringLiteral("错误提示： 工作表【序时账导入用】中未识别到 科目编码 列，请保留原始数据的标题行，如列标题名称为其他名称，可手动修改为 科目编码 后再重新操作，仍有问题可以联系客服解决。");
}

// `what` lands between two commas in mid-sentence, so it must be a clause without closing
// punctuation.
QString journalAmountsUnread(const QString& what) {
    return QStringLiteral("错误提示：在工作表【序时账导入用】中，%1，凭证行的金额无法导入。请保留原始数据的标题行，如列标题名称为其他名称，"
                          "可手动修改为上述名称后再重新操作。")
        .arg(what);
}

QString journalAmountUnsigned(const QString& what) {
    return QStringLiteral("错误提示：在工作表【序时账导入用】中，%1，凭证行的金额无法导入。请在金额列旁增加一列，列标题为 方向，逐行填写 借 或 贷；"
                          "或把金额分为列标题为 借方、贷方 的两列，再重新操作。")
        .arg(what);
}

// Asks for a single header row in row 1 with data from row 2, stricter than the journal's note,
// which accepts a header within the first 30 rows.
QString balanceNoCode() {
    return QStringLiteral("错误提示15： 在工作表 <余额表导入用> 中未识别到 科目编码 列，请保留原始数据的标题行，并保证标题行在第一行，如果标题行之前有空白行或标题行请先手动删除，"
                          "如果标题行为两行的请整理为一行，保证数据行从第二行开始。如果科目编码列标题为其他名称可以手工修改列标题为 科目编码 后重试，仍有问题可以联系客服解决。");
}

QString balanceNoName() {
    return QStringLiteral("错误提示20： 在在工作表 <余额表导入用> 中未识别到 科目名称 列，请保留原始数据的标题行，如源数据标题行名称为其他名称，"
                          "可以手工修改为 科目名称 后再试，仍有问题可以联系客服解决。");
}

QString balanceNoOpeningDebit() {
    return QStringLiteral("错误提示25： 在 【余额表导入用】工作表中未识别到 期初借方 列，请保留原始数据的标题行，如源数据标题行名称为其他名称，"
                          "可以手工修改为 期初借方 后再试，仍有问题可以联系客服解决。");
}

QString balanceNoOpeningCredit() {
    return QStringLiteral("错误提示30： 在 【余额表导入用】工作表中未识别到 期初贷方 列，请保留原始数据的标题行，如源数据标题行名称为其他名称，"
                          "可以手工修改为 期初贷方 后再试，仍有问题可以联系客服解决。");
}

QString openingSideUnknown(const QString& opening, const QString& next, const QString& directionWords) {
    // An empty `next` means there is no column to quote, so the clause says so instead of printing
    // empty quotation marks.
    const QString right = next.isEmpty() ? QStringLiteral("它右侧也没有期初贷方列")
                                         : QStringLiteral("它右侧的“%1”列也不是期初贷方列").arg(next);
    return QStringLiteral("（“%1”列是一列期初余额，但它左侧没有余额方向列（列标题为 %2，可带 余额、期初、年初 等字样，或首行数据为 借、贷、平），"
                          "%3，无法确定各科目期初余额的方向。请在期初余额列左侧保留余额方向列，"
                          "或把期初余额分为 期初借方、期初贷方 两列后重试。）")
        .arg(opening, directionWords, right);
}

// The markers do not follow the parameter order: `heading` fills %1 and `group` fills %2. All are
// QStrings, so a swap would compile unnoticed. Every %2 is replaced, so 期初 also yields 期初借方 and
// 期初贷方.
QString balanceSideUnknown(const QString& group, const QString& heading, const QString& directionWords) {
    return QStringLiteral("（“%1”列是一列%2余额，旁边没有余额方向列（列标题为 %3，可带 余额、期初、期末 等字样，或首行数据为 借、贷、平），"
                          "也没有 %2借方、%2贷方 两列，无法确定各科目%2余额在借方还是贷方（一列余额的正负号不当作借贷方向）。"
                          "请在该列旁保留余额方向列（借、贷、平），或把它分为 %2借方、%2贷方 两列后重试，不必把它改名为 %2借方。）")
        .arg(heading, group, directionWords);
}

QString balanceNoOpening() {
    return QStringLiteral("错误提示35： 在 【余额表导入用】工作表中未识别到 期初余额 列，请保留原始数据的标题行，如源数据标题行名称为其他名称，"
                          "可以手工修改为 期初余额 后再试，仍有问题可以联系客服解决。");
}

// The sheet name is spelled out in this text, not taken from kStagedBalanceSheet, so renaming the
// constant leaves the message behind.
QString noStagedBalanceSheet() {
    return QStringLiteral("错误提示10：  在当前excel账套文件中未找到【余额表导入用】工作表，请检查确认此表是否存在，要导入其他财务软件的余额表数据，"
                          "需要将从其他财务软件导出的excel格式的余额表复制到本账套文件中的一个空白excel工作表中，并将工作表名称修改为【余额表导入用】(不含括号），"
                          "软件才可以按步骤往下进行。复制数据可以在工作表名称上点击鼠标右键，使用 移动或复制工作表 功能。");
}

QString noStagedJournalSheet() {
    return QStringLiteral("错误提示50：  在当前excel账套文件中未找到【序时账导入用】工作表，请检查确认此表是否存在，要导入其他财务软件的序时账数据，"
                          "需要将从其他财务软件导出的excel格式的序时账数据，复制到本账套文件中的一个空白excel工作表中，并将工作表名称修改为【序时账导入用】(不含括号），"
                          "软件才可以按步骤往下进行。(复制数据可以在工作表名称上点击鼠标右键，使用 移动或复制工作表 功能。");
}

QString vouchersInTheWay() {
    return QStringLiteral("当前数据表中的 凭证表 中已有数据，为防止误操作覆盖原有数据，程序将停止操作，如需要继续操作请手动清空凭证表数据（保留标题行），"
                          "或新建一个空白账套后操作。");
}

QString vouchersPresent() {
    return QStringLiteral("当前 excel账套数据表中的 凭证表 中已有数据，为防止误操作覆盖原有数据，程序将停止操作，如需要继续操作请手动清空凭证表数据（保留标题行），"
                          "或新建一个空白账套后操作。");
}

// The last paragraph explains the answers: Yes goes on, No stops. The buttons offered must match.
QString confirmOverwrite() {
    const QString crlf = QStringLiteral("\r\n");
    return QStringLiteral("    数据导入过程将覆盖当前打开的excel数据文件中的 科目设置表 中的所有数据。") + crlf + crlf +
           QStringLiteral("     请确保当前账套文件为空白账套文件，或当前账套文件科目设置表数据已经备份。") + crlf + crlf +
           QStringLiteral("     确认无误请点是继续导入，如需中断导入过程请选择否");
}

QString importStarted() {
    return QStringLiteral("导入开始，用时一般几十秒左右，请耐心等待，完成后会有提示。中途有提示时，请点击选择确定或是。");
}

// Row 3 is fixed in the wording, so `room` must be counted from there.
QString journalTooLong(std::size_t lines, std::size_t room, int firstRowLeft) {
    return QStringLiteral("错误提示：工作表【序时账导入用】转换出 %1 行凭证行，而本账套的凭证表从第 3 行起最多只能容纳 %2 行；"
                          "序时账导入用 第 %3 行起的凭证行已放不下。请把序时账分成几个账套（例如按年度）分别导入。导入已停止，账套未作任何改动。")
        .arg(qulonglong(lines))
        .arg(qulonglong(room))
        .arg(firstRowLeft);
}

QString strayComma() {
    return QStringLiteral("中的逗号不是千位分隔符（千位分隔符只用在小数点前，每三位数字一组，如 1,234.50；小数点须写作“.”）");
}

QString noNumericCode(const QString& firstRow, const QString& lastRow) {
    return QStringLiteral("错误提示：在工作表【余额表导入用】%1至%2的科目编码列中没有找到任何数字科目编码（可含小数点分隔），"
                          "没有可以导入的科目，科目设置表未做任何修改。请检查科目编码列后重新导入。")
        .arg(firstRow, lastRow);
}

QString repeatedByCurrency(const QString& column, const QString& first, const QString& second) {
    return QStringLiteral("：两行的币种不同（%1的币种：%2、%3），这张余额表按币种分行列出同一科目，而导入每个科目只取一行。"
                          "请在原软件中按本位币（或综合本位币）导出余额表，或删去其他币种的行，再重新导入。")
        .arg(column, first, second);
}

QString totalRowsLeftOut(int balanceRows, int journalRows) {
    // With nothing left out the result is empty, so it can be appended unconditionally. Otherwise
    // 3 and 2 rows read as 5 in total, then 3 and 2.
    if (balanceRows + journalRows <= 0) return {};
    return QStringLiteral("\n\n已略去小计、合计等汇总行 %1 行（余额表导入用 %2 行，序时账导入用 %3 行），汇总行的金额未作为科目余额或凭证导入。")
        .arg(balanceRows + journalRows)
        .arg(balanceRows)
        .arg(journalRows);
}

// Both markers are filled in one call, so a percent sign in the user's column heading is not taken
// for a marker.
QString postingDateUsed(const QString& column) {
    return QStringLiteral("%1中没有凭证日期列（凭证日期、日期、业务日期），凭证的日期取自 %2，即记账或制单的日期；请核对凭证的日期和月份是否正确。")
        .arg(kStagedJournalSheet, column);
}

// `named` is filled last because it carries text from the table: a "%1" inside it would otherwise
// be replaced by a later arg.
QString parentsMissing(int count, const QString& named) {
    return QStringLiteral("余额表中缺少 %1 个上级科目：%2。余额表须列出每一级科目及其余额（导出时选了“只显示末级科目”，"
                          "或上级科目的行没有金额而在整理时删去，都会缺少上级科目），否则上级科目没有余额，下级科目也会被当作其上一行科目的下级。"
                          "请在原软件中导出列出全部级次科目及其金额的科目余额表，重新复制后再导入；或在余额表导入用中补上这些科目的行"
                          "（科目代码、科目名称，期初、期末等金额为其下级科目之和）后再导入。导入已停止，账套未作任何改动。")
        .arg(count)
        .arg(named);
}

} // namespace import::text
