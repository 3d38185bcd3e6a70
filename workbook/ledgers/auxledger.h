#pragma once
// The comprehensive auxiliary ledger (综合辅助核算 明细账): every 凭证表 line whose 核算项目
// carries one item or one of its sub-items, whatever the account, each with its account
// beside it, after an opening row of the item's openings in 项目核算科目期初余额表; a running
// balance on the side it falls on (借, 贷 or 平) and month and year totals. Computed in full
// before 明细账 is replaced, so a stopped build leaves the old ledger as it was.

#include "workbook/ledgers/builder.h"

namespace ledgers {

inline const QString kItemLedgerTitle = QStringLiteral("综合辅助核算 明细账");

// The item heading of a list line: every run of ten blanks, left to right, becomes two.
QString itemHeading(const QString& itemText);

// The line table of item `itemCode` (the text before the first blank of its list line): the
// opening row of its openings (of every account) when they do not net to 0, keyed as the
// account ledger's (`startYear` when 凭证表 has no line), then line rows (fields 1-8 as the
// account ledger's, 9 account code, 10 account name) in date order with a month total and a
// year total after every month. Stops on a date or amount cell that does not read. `span`,
// when given, gets the earliest and the latest line of 凭证表.
std::vector<LedgerLine> itemLines(const readers::SheetColumns& vouchers, const readers::SheetColumns& itemOpenings,
                                  const QString& itemCode, int startYear, readers::LineSpan* span = nullptr);
// The 凭证表 columns it reads.
std::vector<int> itemVoucherColumns();

// The finished sheet in memory: ten columns from A6.
struct ItemLedgerSheet {
    sheet::Block block;             // the rows, then one empty row
    QString unit, item, period, year;
    bool accountColumns = false;    // the whole span: headings, widths and format of I and J
    int entries = 0;                // the rows the ledger shows
    int lastRow() const { return entries + kFirstEntryRow - 1; }
};
ItemLedgerSheet layoutItemLedger(const std::vector<LedgerLine>& lines, const QString& itemText, const OutputRequest& r);

// What an item ledger is asked for: the list line of the item and the years, with the
// account set's parameters (as the ledger's request has them).
struct ItemLedgerRequest {
    QString itemLine;
    int startYear = 0, endYear = 0;     // 0: the first (last) voucher year
    QString unitName;
    int firstVoucherYear = 0, lastVoucherYear = 0, lastVoucherMonth = 0;
    sheet::Application* application = nullptr;   // the spreadsheet switched; null: the workbook's
};
// What came of it; `checked` once the sheets it reads were found (the single-item choice is
// then cleared by the handler).
struct ItemLedgerBuild {
    std::optional<ui::Stop> stop;
    bool checked = false;
    bool written = false;
};
// Builds the item ledger into 明细账 (the ledger in auxiliary mode 3).
ItemLedgerBuild buildItemLedger(sheet::Workbook& wb, const ItemLedgerRequest& spec);

} // namespace ledgers
