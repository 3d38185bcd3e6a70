/*
 * Turns year ranges and ledger accounts into the texts a ledger page shows and reads them back
 * from those texts. The label and caption readers cut at fixed character positions, so the wording
 * written and the positions read must change together. The year rules work on plain values; only
 * voucherYears opens the account set.
 */
#include "database/window/ledgeryears.h"

#include "database/store/schema.h"
#include "platform/db/db.h"
#include "platform/vb/vb.h"

namespace dbwindow {

QString yearLabelText(const YearRange& r) {
    if (r.start == r.end) return QStringLiteral("年度： %1").arg(r.start);
    return QStringLiteral("年度： %1-%2").arg(r.start).arg(r.end);
}

// The prefix takes 4 characters, so one year makes 8 in all and a range 13, with the dash at index
// 8. Only the length and the digits are tested, not the prefix text.
std::optional<YearRange> readYearLabel(const QString& text) {
    auto number = [](const QString& part) -> std::optional<int> {
        bool ok = false;
        const int n = part.toInt(&ok);
        return ok && part.size() == 4 ? std::optional<int>(n) : std::nullopt;
    };
    if (text.size() == 8) {
        const auto y = number(text.right(4));
        if (y) return YearRange{*y, *y};
    } else if (text.size() == 13) {
        const auto a = number(text.mid(4, 4)), b = number(text.mid(9, 4));
        if (a && b) return YearRange{*a, *b};
    }
    return std::nullopt;
}

// Choosing 2025 on 2023-2024 gives 2025-2025.
YearRange startYearChosen(YearRange range, int year) {
    range.start = year;
    if (range.end < range.start) range.end = range.start;
    return range;
}

YearRange endYearChosen(YearRange range, int year) {
    range.end = year;
    if (range.end < range.start) range.start = range.end;
    return range;
}

std::optional<YearRange> voucherYears(const QString& mdbPath) {
    db::Connection conn(mdbPath, store::accountSetRequirements());
    const db::Variant last = conn.scalar(QStringLiteral("SELECT max(年) FROM 凭证表"));
    // max over an empty table is NULL, not a number, so min is asked only when there is a year to
    // find.
    if (!last.isNumber()) return std::nullopt;
    const db::Variant first = conn.scalar(QStringLiteral("SELECT min(年) FROM 凭证表"));
    return YearRange{int(first.number()), int(last.number())};
}

namespace {

// The caption after its prefix: "1122  应收账款【101 办公室】".
std::optional<QString> captionBody(const QString& caption) {
    // The prefix is 6 characters, so a caption must have at least 2 more; the 5-character empty
    // caption ends here.
    if (caption.size() < 8) return std::nullopt;
    return caption.mid(6);
}

QString beforeFirst(const QString& text, QChar c) {
    const qsizetype at = text.indexOf(c);
    return at < 0 ? text : text.left(at);
}

} // namespace

std::optional<LedgerRequest> ledgerCaptionRequest(const QString& caption) {
    const auto body = captionBody(caption);
    if (!body) return std::nullopt;
    LedgerRequest r;
    // For "1122  应收账款【101 办公室】" the text after 【 is "101 办公室】": up to the space it gives item 101,
    // up to 】 the item text, and the first digit gives category 1. Without 【 the item fields stay
    // empty.
    const qsizetype open = body->indexOf(QStringLiteral("【"));
    if (open >= 0) {
        const QString after = body->mid(open + 1);
        r.itemCode = beforeFirst(after, QLatin1Char(' '));
        r.itemText = beforeFirst(after, QChar(0x3011));   // 】
        r.category = r.itemCode.isEmpty() ? 0 : int(vb::Val(r.itemCode.left(1)));
    }
    r.account = beforeFirst(*body, QLatin1Char(' '));
    return r;
}

std::optional<LedgerRequest> quantityCaptionRequest(const QString& caption) {
    // the designed caption has eight characters too, but names no account
    if (caption == kQuantityCaptionEmpty) return std::nullopt;
    const auto body = captionBody(caption);
    if (!body) return std::nullopt;
    LedgerRequest r;
    r.account = beforeFirst(*body, QLatin1Char(' '));
    return r;
}

} // namespace dbwindow
