/*
 * Draws the sheets for cash, notes, receivables, equity investments and deferred tax assets, and
 * lists them as descriptors for the workbook writer. Simple sheets share three makers, lead, check
 * and blankForm, which look up their row in a table by the sheet's name, so a sheet must be named
 * before its maker runs. Detail sheets are built by schedule and closed by finish, while the two
 * confirmation letters are laid out line by line at fixed rows. Leads refer to detail totals by
 * literal cell address, which ties the kLeads table to the row counts given to the detail makers.
 */
#include "templates/audit_receivables.h"

#include "platform/sheet/address.h"
#include "templates/audit_frame.h"
#include "templates/look.h"

namespace tpl {

using sheet::CellValue;
using namespace auditframe;

namespace {



// The heading lists are kept as single UTF-8 strings with | between columns, so a heading text
// cannot itself contain that character. The position in the result plus one is the sheet column.
QStringList split(const char* heads) { return QString::fromUtf8(heads).split(QLatin1Char('|')); }

// Sheets made from the frame's kinds are found by their own name, so one maker serves all.
struct Lead {
    // Must equal the sheet name exactly, as lead compares the two.
    const char* index;
    const char* title;
    const char* account;
    // The absolute address of the detail cell that the lead shows, written out by hand and not
    // computed from the detail's layout.
    const char* detailTotal;
    const char* detailIndex;
};
// Each address is the detail's first item row plus its number of items. ZD2 starts at row 11 with
// 18 items, so its total is in row 29; ZE2 starts at 18 with 18 items, giving 36; ZM2 starts at 10
// with 13, giving 23. ZC1 is the exception: its C17 is the 账面余额 cell below the total. Adding item
// rows to a detail means changing its address here.
const Lead kLeads[] = {
    {"ZA", "货币资金审定表", "货币资金", "ZA1!$B$14", "ZA1"},
    {"ZC", "应收票据审定表", "应收票据", "ZC1!$C$17", "ZC1"},
    {"ZD", "应收账款审定表", "应收账款", "ZD2!$F$29", "ZD2"},
    {"ZE", "预付款项审定表", "预付款项", "ZE2!$H$36", "ZE2"},
    {"ZH", "其他应收款审定表", "其他应收款", "ZH2!$H$29", "ZH2"},
    {"ZM", "长期股权投资审定表", "长期股权投资", "ZM2!$J$23", "ZM2"},
    {"ZY", "递延所得税资产审定表", "递延所得税资产", "ZY2!$C$27", "ZY2"},
};

// A sheet whose name is not in kLeads passes through the loop untouched and stays empty, with no
// error, so a new lead needs both a descriptor and a table row.
void lead(sheet::Worksheet& ws) {
    for (const Lead& l : kLeads)
        if (ws.Name() == QString::fromUtf8(l.index))
            leadSheet(ws, {ws.Name(), QString::fromUtf8(l.title), QString::fromUtf8(l.account), 9}, QString::fromUtf8(l.detailTotal),
                      QString::fromUtf8(l.detailIndex));
}

// The same lookup idea as Lead, for sheets that need no link to a detail.
struct Titled {
    const char* index;
    const char* title;
    const char* account;
};
// The index has to match the one given to sheetOf at the end of the file. The titles are also
// repeated there for the cover's contents, so a renamed sheet has to be changed in both places.
const Titled kChecks[] = {
    {"ZA3-6", "货币资金收支检查情况表", "货币资金"},   {"ZC4", "应收票据检查情况表", "应收票据"},
    {"ZD7", "应收账款检查情况表", "应收账款"},         {"ZE5", "预付款项检查情况表", "预付款项"},
    {"ZH5", "其他应收款检查情况表", "其他应收款"},     {"ZM3", "长期股权投资检查情况表", "长期股权投资"},
    {"ZY4", "递延所得税资产检查情况表", "递延所得税资产"},
};

// Works like lead: the name picks the row, and an unknown name draws nothing.
void check(sheet::Worksheet& ws) {
    for (const Titled& t : kChecks)
        if (ws.Name() == QString::fromUtf8(t.index))
            checkSheet(ws, {ws.Name(), QString::fromUtf8(t.title), QString::fromUtf8(t.account), 12});
}

struct Blank {
    const char* index;
    const char* title;
    const char* account;
    // Split at | into the columns; widths needs one entry per resulting heading.
    const char* heads;
    QList<double> widths;
    // 1-based columns that hold money. Rates, counts, dates and reference numbers are left out:
    // ZD8 lists {2, 4, 5, 6} and skips 计提比例 in column 3. The list may be empty, as for ZA3-3,
    // which records only letters sent and received.
    QList<int> amounts;
};
const QList<Blank>& blanks() {
    // A local static, built on the first call and then reused, so the loop in blankForm goes over
    // the same list for each sheet.
    static const QList<Blank> b = {
        {"ZA2", "库存现金监盘表", "库存现金", "面额|张数|金额|面额|张数|金额|备注", {10, 10, 14, 10, 10, 14, 16}, {3, 6}},
        {"ZA3-2", "银行存款余额调节表", "银行存款", "项目|金额|项目|金额|备注", {26, 16, 26, 16, 14}, {2, 4}},
        {"ZA3-3", "银行询证函发函及回函控制表", "银行存款",
         "序号|开户银行|账号|询证函编号|发函日期|回函日期|回函是否相符|备注", {6, 22, 20, 12, 11, 11, 12, 12}, {}},
        {"ZA3-4", "银行存款函证结果汇总表", "银行存款", "开户银行|账号|币种|账面余额|回函金额|差异|差异原因|备注",
         {20, 18, 8, 14, 14, 12, 16, 10}, {4, 5, 6}},
        {"ZA3-7", "货币资金截止测试表", "货币资金", "日期|凭证号|摘要|收入金额|支出金额|对方单位|是否跨期|备注",
         {11, 9, 24, 14, 14, 18, 9, 10}, {4, 5}},
        {"ZC2", "应收票据盘点表", "应收票据", "出票单位|票据号|出票日|到期日|票面金额|盘点结果|备注", {22, 16, 11, 11, 14, 12, 12}, {5}},
        {"ZC3", "应收票据备查簿核对表", "应收票据", "出票单位|票据号|备查簿金额|账面金额|差异|核对结果|备注",
         {22, 16, 14, 14, 12, 12, 12}, {3, 4, 5}},
        {"ZD4", "应收账款函证控制表", "应收账款", "序号|单位名称|询证函编号|函证金额|发函日期|回函日期|回函金额|备注",
         {6, 24, 12, 14, 11, 11, 14, 12}, {4, 7}},
        {"ZD5", "应收账款函证结果汇总表", "应收账款", "单位名称|询证函编号|账面金额|回函金额|差异|差异原因|备注",
         {24, 12, 14, 14, 12, 18, 10}, {3, 4, 5}},
        {"ZD6", "应收账款替代测试表", "应收账款", "单位名称|期末余额|期后收款日期|凭证号|期后收款金额|检查内容|备注",
         {24, 14, 12, 10, 14, 18, 10}, {2, 5}},
        {"ZD8", "坏账准备测算表", "应收账款", "账龄|期末余额|计提比例|应计提坏账准备|已计提坏账准备|差异|备注",
         {14, 14, 10, 16, 16, 12, 10}, {2, 4, 5, 6}},
        {"ZE3", "预付款项函证控制表", "预付款项", "序号|单位名称|询证函编号|函证金额|发函日期|回函日期|回函金额|备注",
         {6, 24, 12, 14, 11, 11, 14, 12}, {4, 7}},
        {"ZE4", "预付款项替代测试表", "预付款项", "单位名称|期末余额|期后到货日期|凭证号|到货金额|检查内容|备注",
         {24, 14, 12, 10, 14, 18, 10}, {2, 5}},
        {"ZH3", "其他应收款函证控制表", "其他应收款", "序号|单位名称|询证函编号|函证金额|发函日期|回函日期|回函金额|备注",
         {6, 24, 12, 14, 11, 11, 14, 12}, {4, 7}},
        {"ZH4", "其他应收款替代测试表", "其他应收款", "单位名称|期末余额|期后收款日期|凭证号|期后收款金额|检查内容|备注",
         {24, 14, 12, 10, 14, 18, 10}, {2, 5}},
        {"ZH6", "坏账准备测算表", "其他应收款", "账龄|期末余额|计提比例|应计提坏账准备|已计提坏账准备|差异|备注",
         {14, 14, 10, 16, 16, 12, 10}, {2, 4, 5, 6}},
        {"ZM1", "长期股权投资减值测试表", "长期股权投资", "被投资单位|账面价值|可收回金额|应计提减值|已计提减值|差异|备注",
         {24, 14, 14, 14, 14, 12, 10}, {2, 3, 4, 5, 6}},
        {"ZY1", "可抵扣暂时性差异明细表", "递延所得税资产", "项目|资产或负债账面价值|计税基础|可抵扣暂时性差异|备注",
         {26, 18, 16, 18, 14}, {2, 3, 4}},
        {"ZY3", "递延所得税资产检查表", "递延所得税资产", "项目|可抵扣暂时性差异|适用税率|应确认金额|账面金额|差异|备注",
         {24, 16, 10, 14, 14, 12, 10}, {2, 4, 5, 6}},
    };
    return b;
}

// No number of item rows is passed, so these forms take the default of blankSheet, unlike the
// sheets whose totals a lead points to.
void blankForm(sheet::Worksheet& ws) {
    for (const Blank& b : blanks())
        if (ws.Name() == QString::fromUtf8(b.index))
            blankSheet(ws, {ws.Name(), QString::fromUtf8(b.title), QString::fromUtf8(b.account), 0}, split(b.heads), b.widths, b.amounts);
}

// ZA1: 库存现金, 银行存款 and the row the procedure names 其他货币资金; 期末审定数 adds the
// adjustments.
void ZA1(sheet::Worksheet& ws) {
    // The last number is the sheet's column count, the same 5 that table, remarks and print
    // receive below.
    frame(ws, {ws.Name(), QStringLiteral("货币资金明细表"), QStringLiteral("货币资金"), 5});
    headings(ws, 10, split("项目|期末未审数|账项调整|重分类调整|期末审定数"));
    text(ws, 11, 1, QStringLiteral("库存现金"));
    text(ws, 12, 1, QStringLiteral("银行存款"));
    // Row 13 gets its formula although its name cell is left empty for the procedure. arg replaces
    // each %1, so row 11 becomes =B11+C11+D11.
    for (int r = 11; r <= 13; ++r) ws.Cells(r, 5).setFormula(QStringLiteral("=B%1+C%1+D%1").arg(r));
    // Three items from row 11 put the total in row 14, the row of ZA1!$B$14 in kLeads.
    const int total = table(ws, 11, 3, 5, {2, 3, 4, 5});
    widths(ws, {24, 16, 14, 14, 16});
    const int end = remarks(ws, total + 2, 5);
    print(ws, 5, end - 1, 10, 10);
}

// A numbered schedule: headings at `headRow`, `items` rows from `firstRow`, the 合计 row by
// depth (hidden `depthColumn`), the row formulas `formulas` (column, R1C1-free text with %1
// for the row) in every item row.
struct Schedule {
    // The makers fill this struct by position, and its first five members are all int, so two
    // swapped numbers still compile and merely draw a wrong layout. depthColumn is one past
    // lastColumn where it is used, for example 14 for the 13 columns of ZD2; ZC1 passes 0.
    int headRow, firstRow, items, lastColumn, depthColumn;
    bool numbered;
    QList<int> amounts;
    QList<std::pair<int, QString>> formulas;
};
// Returns the row of the total, which callers hand on to finish or build into a formula. Headings
// and item cells are written before table closes the block.
int schedule(sheet::Worksheet& ws, const QStringList& heads, const Schedule& s) {
    headings(ws, s.headRow, heads);
    for (int i = 0; i < s.items; ++i) {
        const int r = s.firstRow + i;
        // Numbers are written as numeric cells running from 1 to items, whatever the first row is.
        if (s.numbered) ws.Cells(r, 1).setValue(CellValue::number(i + 1));
        // The formula template carries the row as %1 and the column as the pair's first value, so
        // {11, "=G%1+H%1"} in row 12 puts =G12+H12 into K12.
        for (const auto& [c, f] : s.formulas) ws.Cells(r, c).setFormula(f.arg(r));
    }
    return table(ws, s.firstRow, s.items, s.lastColumn, s.amounts, s.depthColumn);
}

// The common ending of the detail sheets. The remarks begin two rows below the given total,
// leaving one empty row, and the print area runs to the row before the one remarks returns.
// headRow is given twice because the heading is a single row.
void finish(sheet::Worksheet& ws, int total, int lastColumn, int headRow, const QList<double>& w) {
    widths(ws, w);
    const int end = remarks(ws, total + 2, lastColumn);
    print(ws, lastColumn, end - 1, headRow, headRow);
}

// Nine columns do not fit comfortably upright, hence the landscape setting at the end. Twelve
// accounts fill rows 12 to 23, with the total in row 24.
void ZA3_1(sheet::Worksheet& ws) {
    frame(ws, {ws.Name(), QStringLiteral("银行存款明细表"), QStringLiteral("银行存款"), 9});
    const int total = schedule(ws, split("序号|开户银行及账户名称|账号|币种|期末账面余额|银行对账单余额|差异|是否函证|备注"),
                               {11, 12, 12, 9, 10, true, {5, 6, 7}, {}});
    finish(ws, total, 9, 11, {6, 30, 22, 7, 16, 16, 14, 9, 12});
    ws.PageSetup().setOrientation(sheet::xlLandscape);
}

void ZC1(sheet::Worksheet& ws) {
    frame(ws, {ws.Name(), QStringLiteral("应收票据明细表"), QStringLiteral("应收票据"), 7});
    // Six notes in rows 10 to 15 put the total in row 16, directly above the two fixed rows 17 and
    // 18. One more item would push the total onto 账面余额, so those rows, the formula and the kLeads
    // address would have to move too.
    const int listed = schedule(ws, split("序号|出票单位|票据号|出票日|到期日|票面金额|备注"), {9, 10, 6, 7, 0, true, {6}, {}});
    text(ws, 17, 1, QStringLiteral("账面余额"));
    text(ws, 18, 1, QStringLiteral("差异"));
    // The difference is the book balance less the listed notes, =C17-F16. With 500 in C17 and
    // notes adding up to 480 it shows 20.
    ws.Cells(18, 3).setFormula(QStringLiteral("=C17-F%1").arg(listed));
    look::area(ws, 17, 3, 18, 3).setNumberFormat(kAmountFormat);
    look::grid(look::area(ws, 17, 1, 18, 7));
    // Passes 18 and not the total row, so that the remarks start below the two extra rows.
    finish(ws, 18, 7, 9, {6, 24, 16, 11, 11, 14, 12});
}

// 函证及审定汇总: the 合计 row's 期末审定数 and 未经函证确认金额, copied by the procedure.
void confirmationSummary(sheet::Worksheet& ws, const QString& title, const QString& account) {
    frame(ws, {ws.Name(), title, account, 4});
    headings(ws, 11, split("项目|金额|占比|备注"));
    text(ws, 12, 1, QStringLiteral("期末审定数"));
    text(ws, 13, 1, QStringLiteral("其中：未经函证确认的金额"));
    text(ws, 14, 1, QStringLiteral("经函证确认的金额"));
    // B12 and B13 are filled in by the procedure and only the confirmed part is derived: 1000
    // audited and 300 unconfirmed leave 700.
    ws.Cells(14, 2).setFormula(QStringLiteral("=B12-B13"));
    // Both shares are taken of B12, so 300 and 700 of 1000 show as 30.00% and 70.00%. While B12 is
    // empty or zero the cell stays blank instead of showing a division error.
    for (int r = 13; r <= 14; ++r) ws.Cells(r, 3).setFormula(QStringLiteral("=IF(B12=0,\"\",B%1/B12)").arg(r));
    look::area(ws, 12, 2, 14, 2).setNumberFormat(kAmountFormat);
    look::area(ws, 13, 3, 14, 3).setNumberFormat(QStringLiteral("0.00%"));
    look::grid(look::area(ws, 12, 1, 14, 4));
    finish(ws, 14, 4, 11, {28, 18, 10, 20});
}
void ZD1(sheet::Worksheet& ws) { confirmationSummary(ws, QStringLiteral("应收账款函证及审定汇总表"), QStringLiteral("应收账款")); }
void ZE1(sheet::Worksheet& ws) { confirmationSummary(ws, QStringLiteral("预付款项函证及审定汇总表"), QStringLiteral("预付款项")); }
void ZH1(sheet::Worksheet& ws) { confirmationSummary(ws, QStringLiteral("其他应收款函证及审定汇总表"), QStringLiteral("其他应收款")); }

// The receivables' four columns for the auditor and the three formulas after the written ones.
const char* const kConfirmHeads = "账项调整|重分类调整|询证函编号|回函确认金额|调整合计|期末审定数|未经函证确认金额";

void ZD2(sheet::Worksheet& ws) {
    frame(ws, {ws.Name(), QStringLiteral("应收账款明细表"), QStringLiteral("应收账款"), 13});
    // Six own columns and the seven of kConfirmHeads make 13. The formulas chain from K to M: with
    // 1000 in F, -50 in G, nothing in H and 900 confirmed in J, K is -50, L is 950 and M is 50.
    // Column 9, the letter number, is not an amount and is missing from the list.
    const int total = schedule(ws, split("序号|单位名称|期初余额|本期借方|本期贷方|期末余额") + split(kConfirmHeads),
                               {10, 11, 18, 13, 14, true, {3, 4, 5, 6, 7, 8, 10, 11, 12, 13},
                                {{11, QStringLiteral("=G%1+H%1")}, {12, QStringLiteral("=F%1+K%1")}, {13, QStringLiteral("=L%1-J%1")}}});
    finish(ws, total, 13, 10, {6, 24, 13, 13, 13, 13, 11, 11, 10, 13, 11, 13, 13});
}

// The same chain as in ZD2, moved two columns to the right because ZE2 and ZH2 also have 款项性质 and
// 账龄 before the balances. It holds only while exactly eight columns precede kConfirmHeads.
const QList<std::pair<int, QString>> kOtherFormulas = {
    {13, QStringLiteral("=I%1+J%1")}, {14, QStringLiteral("=H%1+M%1")}, {15, QStringLiteral("=N%1-L%1")}};
const QList<double> kOtherWidths = {6, 22, 10, 8, 12, 12, 12, 12, 11, 11, 10, 12, 11, 12, 12};

void ZE2(sheet::Worksheet& ws) {
    frame(ws, {ws.Name(), QStringLiteral("预付款项明细表"), QStringLiteral("预付款项"), 15});
    // the aging summary the auditor fills
    headings(ws, 8, split("账龄|期末余额|比例|备注"));
    const QStringList ages = split("1年以内|1至2年|2至3年|3年以上");
    for (int i = 0; i < ages.size(); ++i) text(ws, 9 + i, 1, ages[i]);
    // Six rows are laid out for four age bands, leaving rows 13 and 14 free for further ones. The
    // total falls in row 15, so the schedule's heading can stand in row 17 after one empty row.
    table(ws, 9, 6, 4, {2});
    const int total = schedule(ws, split("序号|单位名称|款项性质|账龄|期初余额|本期借方|本期贷方|期末余额") + split(kConfirmHeads),
                               {17, 18, 18, 15, 16, true, {5, 6, 7, 8, 9, 10, 12, 13, 14, 15}, kOtherFormulas});
    // Widths apply to whole columns, so the aging summary above has to live with those chosen for
    // the schedule.
    finish(ws, total, 15, 17, kOtherWidths);
}

void ZH2(sheet::Worksheet& ws) {
    frame(ws, {ws.Name(), QStringLiteral("其他应收款明细表"), QStringLiteral("其他应收款"), 15});
    // The columns are those of ZE2, but without an aging summary the list starts at row 11, so the
    // total is in row 29 and not 36.
    const int total = schedule(ws, split("序号|单位名称|款项性质|账龄|期初余额|本期借方|本期贷方|期末余额") + split(kConfirmHeads),
                               {10, 11, 18, 15, 16, true, {5, 6, 7, 8, 9, 10, 12, 13, 14, 15}, kOtherFormulas});
    finish(ws, total, 15, 10, kOtherWidths);
}

void ZM2(sheet::Worksheet& ws) {
    frame(ws, {ws.Name(), QStringLiteral("长期股权投资明细表"), QStringLiteral("长期股权投资"), 10});
    // 持股比例 and 核算方法 in columns 3 and 4 stay out of the amounts, as neither can be summed. Thirteen
    // rows from 10 put the total of 期末余额 in J23.
    const int total = schedule(ws, split("序号|被投资单位|持股比例|核算方法|投资成本|本期投资收益|期初余额|本期增加|本期减少|期末余额"),
                               {9, 10, 13, 10, 11, true, {5, 6, 7, 8, 9, 10}, {}});
    finish(ws, total, 10, 9, {6, 24, 9, 10, 13, 13, 13, 13, 13, 13});
}

void ZY2(sheet::Worksheet& ws) {
    frame(ws, {ws.Name(), QStringLiteral("递延所得税资产明细表"), QStringLiteral("递延所得税资产"), 5});
    // The only unnumbered schedule here: column A holds the item's name, which running numbers
    // would overwrite. The tax rate in column 5 is not totalled.
    const int total = schedule(ws, split("项目|期初余额|期末余额|可抵扣暂时性差异|适用税率"), {9, 10, 17, 5, 6, false, {2, 3, 4}, {}});
    finish(ws, total, 5, 9, {28, 16, 16, 18, 10});
}

// A letter: no paper frame, one text line per merged row over A to `lastColumn`.
void line(sheet::Worksheet& ws, int r, int lastColumn, const QString& t = QString(), double height = 0) {
    const sheet::Range l = look::area(ws, r, 1, r, lastColumn);
    l.Merge();
    l.setWrapText(true);
    l.setVerticalAlignment(sheet::xlVAlignTop);
    if (!t.isEmpty()) text(ws, r, 1, t);
    // A height of 0 keeps the default. Blank paragraphs pass one explicitly because Excel does not
    // fit row heights to text in merged cells.
    if (height > 0) l.setRowHeight(height);
}

// The firm line the run stamps over (row 1, small), the title (row 2) and the number line.
void letterHead(sheet::Worksheet& ws, const QString& title, int lastColumn) {
    // The base font covers rows 1 to 100, enough for both letters, which end at rows 95 and 34. It
    // must be set before the firm line and the title, whose own sizes it would otherwise
    // overwrite.
    look::area(ws, 1, 1, 100, lastColumn).Font().setName(QStringLiteral("宋体"));
    look::area(ws, 1, 1, 100, lastColumn).Font().setSize(10);
    const sheet::Range firm = look::area(ws, 1, 1, 1, lastColumn);
    firm.Merge();
    text(ws, 1, 1, kFirmPlaceholder);
    firm.setHorizontalAlignment(sheet::xlHAlignRight);
    firm.Font().setSize(9);
    const sheet::Range t = look::area(ws, 2, 1, 2, lastColumn);
    t.Merge();
    text(ws, 2, 1, title);
    t.Font().setSize(16);
    t.Font().setBold(true);
    t.setHorizontalAlignment(sheet::xlHAlignCenter);
    t.setRowHeight(30);
    // The caption goes into the last column but one, leaving the last cell of row 3 free for the
    // number itself.
    text(ws, 3, lastColumn - 1, QStringLiteral("编号："));
    ws.Cells(3, lastColumn - 1).setHorizontalAlignment(sheet::xlHAlignRight);
}

// The reply part: one block per conclusion, each with its seal and date line in row `dateRow`.
void conclusions(sheet::Worksheet& ws, int row, int dateRow, int leftColumn, int rightColumn, int lastColumn) {
    // The dashed line along the top of this row separates the letter from the reply part.
    look::area(ws, row, 1, row, lastColumn).Borders(sheet::xlEdgeTop).setLineStyle(sheet::xlDash);
    text(ws, row, 1, QStringLiteral("以下仅供被询证方使用"));
    text(ws, row + 1, leftColumn, QStringLiteral("结论：1．信息证明无误。"));
    text(ws, row + 1, rightColumn, QStringLiteral("2．信息不符，请列明不符项目及具体内容。"));
    // Both blocks use the same offsets from their left column, counted back from dateRow. For the
    // bank letter, with dateRow 94 and columns 2 and 6, the seal captions land in D92 and H92 and
    // the handler captions in B93 and F93. The date row itself gets no text here.
    for (int c : {leftColumn, rightColumn}) {
        text(ws, dateRow - 2, c + 2, QStringLiteral("（盖章）"));
        text(ws, dateRow - 1, c, QStringLiteral("经办人："));
    }
    // The divider is the right edge of the column before the right block, drawn from the
    // conclusion row down to the date row.
    look::area(ws, row + 1, leftColumn, dateRow, rightColumn - 1).Borders(sheet::xlEdgeRight).setLineStyle(sheet::xlContinuous);
}

struct BankItem {
    const char* title;
    const char* heads;
};
// Each entry becomes one table of the bank letter, in this order. No entry may have more than nine
// headings, the width of the letter; a single heading is stretched over the full width.
const BankItem kBankItems[] = {
    {"1．银行存款", "账户名称|银行账号|币种|利率|余额|起止日期|是否受限|备注"},
    {"2．银行借款", "借款人名称|银行账号|币种|余额|借款日期|到期日期|利率|抵（质）押品/担保人|备注"},
    {"3．截至函证日之前十二个月内注销的账户（已注销账户）", "账户名称|银行账号|币种|注销账户日"},
    {"4．委托存款", "账户名称|银行账号|借款方|币种|利率|余额|存款起止日期|备注"},
    {"5．委托贷款", "账户名称|银行账号|资金借入方|币种|利率|本金|利息|贷款起止日期|备注"},
    {"6．担保", "被担保人|担保方式|担保金额|担保期限|担保事由|担保合同编号|备注"},
    {"7．本公司为出票人且由贵行承兑而尚未支付的银行承兑汇票（承兑汇票）", "银行承兑汇票号码|票面金额|出票日|到期日|抵押品"},
    {"8．本公司向贵行已贴现而尚未到期的商业汇票（贴现票据）", "商业汇票号码|承兑人名称|票面金额|出票日|到期日|贴现日|贴现率|贴现净额"},
    {"9．本公司为持票人且由贵行托收的商业汇票（托收票据）", "商业汇票号码|承兑人名称|票面金额|出票日|到期日"},
    {"10．本公司为申请人、由贵行开具的未履行完毕的不可撤销信用证（信用证）", "信用证号码|受益人|信用证金额|到期日|未使用金额"},
    {"11．本公司与贵行之间未履行完毕的外汇买卖合约（外汇合约）", "类别|合约号码|买卖币种|未履行的合约买卖金额|汇率|交收日期"},
    {"12．本公司存放于贵行托管的证券或其他产权文件（存托证券）", "证券名称|证券代码|数量|金额"},
    {"13．本公司购买的由贵行发行的未到期银行理财产品（理财产品）", "产品名称|产品类型|币种|持有份额|产品净值|购买日|到期日"},
    {"14．其他事项", "内容"},
};

void ZA3_5(sheet::Worksheet& ws) {
    constexpr int last = 9;
    letterHead(ws, QStringLiteral("银行询证函"), last);
    line(ws, 4, last, QStringLiteral("　　　　　　　　　（银行）："));
    line(ws, 5, last, QString(), 84);
    for (int r = 6; r <= 9; ++r) line(ws, r, last, QString(), 16);
    // the standard items, each a heading and a table of two lines
    int r = 11;
    // An item takes four rows: title, headings, one blank line to fill in and a gap. Starting at
    // 11, the fourteen items begin at rows 11, 15 and so on up to 63, and the last table ends at
    // row 65. The closing note sits at the fixed row 70, so a longer list means moving the rows
    // below as well.
    for (const BankItem& item : kBankItems) {
        line(ws, r, last, QString::fromUtf8(item.title));
        ws.Cells(r, 1).Font().setBold(true);
        const QStringList heads = split(item.heads);
        for (int c = 1; c <= heads.size(); ++c) text(ws, r + 1, c, heads[c - 1]);
        const int width = heads.size() == 1 ? last : int(heads.size());
        if (heads.size() == 1) look::area(ws, r + 1, 1, r + 1, last).Merge();
        const sheet::Range h = look::area(ws, r + 1, 1, r + 1, width);
        h.setWrapText(true);
        h.setRowHeight(26);
        h.setHorizontalAlignment(sheet::xlHAlignCenter);
        h.Font().setBold(true);
        look::grid(look::area(ws, r + 1, 1, r + 2, width));
        if (heads.size() == 1) look::area(ws, r + 2, 1, r + 2, last).Merge();
        r += 4;
        // r reaches 35 after six items (11 + 6 × 4), so the page break falls between items 6 and 7
        // and no table is split. A change to the start row or the step would make this test miss
        // without notice.
        if (r == 35) ws.PageSetup().addHPageBreak(r);
    }
    line(ws, 70, last, QStringLiteral("注：此函仅为复核账目之用，并非催款结算。若款项在上述日期之后已经付清，仍请及时函复为盼。"));
    text(ws, 80, 7, QStringLiteral("（公司盖章）"));
    look::area(ws, 82, 7, 82, last).Merge();
    conclusions(ws, 84, 94, 2, 6, last);
    // The date cells of the two reply blocks are merged here, since conclusions leaves that row
    // blank.
    look::area(ws, 94, 2, 94, 4).Merge();
    look::area(ws, 94, 8, 94, last).Merge();
    widths(ws, {12, 11, 10, 10, 10, 10, 10, 10, 11});
    fixedPage(ws, last, 95, 2);
}

void ZD3(sheet::Worksheet& ws) {
    constexpr int last = 8;
    letterHead(ws, QStringLiteral("企业询证函"), last);
    line(ws, 5, last, QStringLiteral("　　　　　　　　　（公司）："));
    line(ws, 6, last, QString(), 84);
    for (int r = 8; r <= 10; ++r) line(ws, r, last, QString(), 16);
    line(ws, 12, last, QStringLiteral("1．本公司与贵公司的往来账项列示如下："));
    text(ws, 13, last, QStringLiteral("单位：元"));
    ws.Cells(13, last).setHorizontalAlignment(sheet::xlHAlignRight);
    const QList<std::pair<int, QString>> heads = {
        {1, QStringLiteral("截止日期")}, {3, QStringLiteral("贵公司欠")}, {5, QStringLiteral("欠贵公司")}, {7, QStringLiteral("备注")}};
    for (const auto& [c, h] : heads) {
        // Each heading spans two columns, so the four starts 1, 3, 5 and 7 fill all eight. Row 15,
        // the line for the figures, is merged the same way to stay aligned.
        for (int row : {14, 15}) look::area(ws, row, c, row, c + 1).Merge();
        text(ws, 14, c, h);
    }
    look::area(ws, 14, 1, 14, last).Font().setBold(true);
    look::area(ws, 14, 1, 15, last).setHorizontalAlignment(sheet::xlHAlignCenter);
    // Only the two balance fields, C15 to F15, get the amount format; the cut-off date and the
    // remark keep their own.
    look::area(ws, 15, 3, 15, 6).setNumberFormat(kAmountFormat);
    look::grid(look::area(ws, 14, 1, 15, last));
    line(ws, 17, last, QStringLiteral("2．其他事项。"));
    line(ws, 19, last, QStringLiteral("　　本函仅为复核账目之用，并非催款结算。若款项在上述日期之后已经付清，仍请及时函复为盼。"), 28);
    text(ws, 21, 6, QStringLiteral("（公司盖章）"));
    text(ws, 22, 6, QStringLiteral("年　　月　　日"));
    conclusions(ws, 24, 33, 1, 5, last);
    widths(ws, {12, 10, 11, 11, 11, 11, 10, 10});
    fixedPage(ws, last, 34, 1);
}

PaperSheet sheetOf(const char* index, const char* name, void (*make)(sheet::Worksheet&)) {
    return {QString::fromUtf8(index), QString::fromUtf8(name), make};
}

} // namespace

QList<PaperSheet> cashAndReceivableSheets() {
    // The index does double duty: it names the sheet and is the key for lead, check and blankForm,
    // so a typo yields an empty sheet. The order within an account is kept in the workbook, as
    // later sorting looks only at the first two letters.
    return {sheetOf("ZA", "货币资金审定表", lead),
            sheetOf("ZA1", "货币资金明细表", ZA1),
            sheetOf("ZA2", "库存现金监盘表", blankForm),
            sheetOf("ZA3-1", "银行存款明细表", ZA3_1),
            sheetOf("ZA3-2", "银行存款余额调节表", blankForm),
            sheetOf("ZA3-3", "银行询证函发函及回函控制表", blankForm),
            sheetOf("ZA3-4", "银行存款函证结果汇总表", blankForm),
            sheetOf("ZA3-5", "银行询证函", ZA3_5),
            sheetOf("ZA3-6", "货币资金收支检查情况表", check),
            sheetOf("ZA3-7", "货币资金截止测试表", blankForm),
            sheetOf("ZC", "应收票据审定表", lead),
            sheetOf("ZC1", "应收票据明细表", ZC1),
            sheetOf("ZC2", "应收票据盘点表", blankForm),
            sheetOf("ZC3", "应收票据备查簿核对表", blankForm),
            sheetOf("ZC4", "应收票据检查情况表", check),
            sheetOf("ZD", "应收账款审定表", lead),
            sheetOf("ZD1", "应收账款函证及审定汇总表", ZD1),
            sheetOf("ZD2", "应收账款明细表", ZD2),
            sheetOf("ZD3", "企业询证函", ZD3),
            sheetOf("ZD4", "应收账款函证控制表", blankForm),
            sheetOf("ZD5", "应收账款函证结果汇总表", blankForm),
            sheetOf("ZD6", "应收账款替代测试表", blankForm),
            sheetOf("ZD7", "应收账款检查情况表", check),
            sheetOf("ZD8", "坏账准备测算表", blankForm),
            sheetOf("ZE", "预付款项审定表", lead),
            sheetOf("ZE1", "预付款项函证及审定汇总表", ZE1),
            sheetOf("ZE2", "预付款项明细表", ZE2),
            sheetOf("ZE3", "预付款项函证控制表", blankForm),
            sheetOf("ZE4", "预付款项替代测试表", blankForm),
            sheetOf("ZE5", "预付款项检查情况表", check),
            sheetOf("ZH", "其他应收款审定表", lead),
            sheetOf("ZH1", "其他应收款函证及审定汇总表", ZH1),
            sheetOf("ZH2", "其他应收款明细表", ZH2),
            sheetOf("ZH3", "其他应收款函证控制表", blankForm),
            sheetOf("ZH4", "其他应收款替代测试表", blankForm),
            sheetOf("ZH5", "其他应收款检查情况表", check),
            sheetOf("ZH6", "坏账准备测算表", blankForm)};
}

QList<PaperSheet> investmentAndTaxSheets() {
    // ZY directly follows ZM here, though other accounts of the same workbook belong between them;
    // papersOf puts them in place when it merges the lists.
    return {sheetOf("ZM", "长期股权投资审定表", lead),
            sheetOf("ZM1", "长期股权投资减值测试表", blankForm),
            sheetOf("ZM2", "长期股权投资明细表", ZM2),
            sheetOf("ZM3", "长期股权投资检查情况表", check),
            sheetOf("ZY", "递延所得税资产审定表", lead),
            sheetOf("ZY1", "可抵扣暂时性差异明细表", blankForm),
            sheetOf("ZY2", "递延所得税资产明细表", ZY2),
            sheetOf("ZY3", "递延所得税资产检查表", blankForm),
            sheetOf("ZY4", "递延所得税资产检查情况表", check)};
}

} // namespace tpl
