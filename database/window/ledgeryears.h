#pragma once
// The ledger range of the database format and what the ledger year dialog (Form8010) reads
// and writes: the year label of a ledger page and its reading, the rules that keep the first
// year at or before the last, and the ledger request taken back from a page's account
// caption.

#include <QString>
#include <optional>

namespace dbwindow {

struct YearRange {
    int start = 0, end = 0;
    bool operator==(const YearRange&) const = default;
};

// "年度： 2024" for one year (8 characters), "年度： 2023-2024" otherwise (13 characters).
QString yearLabelText(const YearRange& range);
// The range a year label holds: the last 4 characters of an 8-character label, characters
// 5-8 and 10-13 of a 13-character one; none for another text.
std::optional<YearRange> readYearLabel(const QString& text);

// A chosen first year moves the last one up to it, a chosen last year the first one down.
YearRange startYearChosen(YearRange range, int year);
YearRange endYearChosen(YearRange range, int year);

// The first and last 年 of 凭证表; none when it holds no voucher. Throws db::Error when the
// file cannot be read.
std::optional<YearRange> voucherYears(const QString& mdbPath);

// One ledger to build: an account, on request restricted to an auxiliary item.
struct LedgerRequest {
    QString account;
    QString itemCode;   // empty: every item
    QString itemText;   // the item as the caption shows it ("101 办公室")
    int category = 0;   // the item's category digit
    bool itemIsLeaf = true;   // false: the item with everything under it
    bool hasItem() const { return !itemCode.isEmpty(); }
    bool operator==(const LedgerRequest&) const = default;
};

// The captions the ledger pages show before an account is chosen.
inline const QString kLedgerCaptionPrefix = QStringLiteral("科目名称： ");
inline const QString kLedgerCaptionEmpty = QStringLiteral("科目名称：");
inline const QString kQuantityCaptionEmpty = QStringLiteral("点击选择会计科目");

// The request behind the three-column ledger's caption ("科目名称： 1122  应收账款【101 办公室】"
// asks for 1122, item 101 "101 办公室", category 1); none before an account was chosen.
std::optional<LedgerRequest> ledgerCaptionRequest(const QString& caption);
// The request behind the quantity ledger's caption ("科目名称： 1403 原材料"); none before an
// account was chosen.
std::optional<LedgerRequest> quantityCaptionRequest(const QString& caption);

} // namespace dbwindow
