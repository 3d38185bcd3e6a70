#pragma once
// The header words the recognisers of the staging sheets look for, as data: each row names
// the field it fills and how a header text must meet its words. The order of the rows is the
// order the fields are tested in; the order of the words does not matter.

#include "import/columnmap.h"

#include <array>
#include <cstdint>
#include <QString>
#include <QStringList>
#include <QStringView>
#include <string_view>
#include <vector>

namespace import {

enum class Match { Exact, Contains };

struct WordRule {
    std::int32_t ImportColumnMap::*field;
    Match match;
    std::vector<std::u16string_view> words;
};

// The headings of a column that tells an amount's or a balance's side (借 or 贷), as exports
// write them; "借 / 贷" reads 借/贷 once its blanks are gone.
inline constexpr std::array<std::u16string_view, 10> kDirectionWords{
    u"方向", u"借贷方向", u"借/贷", u"借／贷", u"借\\贷", u"借贷", u"借或贷", u"借贷标志", u"借贷标识", u"借贷类型"};

// The voucher's own date, wherever it stands, before the day it was posted or typed: a journal
// posted later than its vouchers' dates would re-date them, and merge two months' vouchers of
// one number.
inline constexpr std::array<std::u16string_view, 3> kVoucherDateWords{u"凭证日期", u"日期", u"业务日期"};
inline constexpr std::array<std::u16string_view, 3> kPostingDateWords{u"记账日期", u"记账时间", u"制单日期"};

// 序时账导入用, first pass: the strong words.
inline const std::array<WordRule, 13>& journalFirstPass() {
    using M = ImportColumnMap;
    static const std::array<WordRule, 13> rules{{
        {&M::jnlDateCol, Match::Exact, {kVoucherDateWords.begin(), kVoucherDateWords.end()}},
        {&M::jnlVoucherNoCol, Match::Exact, {u"凭证号", u"凭证号数", u"凭证编号", u"凭证字号", u"号"}},
        {&M::jnlSummaryCol, Match::Contains, {u"摘要"}},
        {&M::jnlAccountCodeCol, Match::Exact, {u"科目编号", u"科目编码", u"科目代码", u"代码"}},
        {&M::jnlAccountNameCol, Match::Exact, {u"科目名称"}},
        {&M::jnlDirectionCol, Match::Exact, {kDirectionWords.begin(), kDirectionWords.end()}},
        {&M::jnlDebitCol, Match::Exact, {u"本币借方", u"借方发生额", u"借方", u"借方金额"}},
        {&M::jnlCreditCol, Match::Exact, {u"本币贷方", u"贷方发生额", u"贷方", u"贷方金额"}},
        {&M::jnlVoucherTypeCol, Match::Exact, {u"凭证类型", u"凭证字"}},
        {&M::jnlVoucherNumberCol, Match::Exact, {u"凭证号"}},
        {&M::jnlYearCol, Match::Exact, {u"年度", u"年"}},
        {&M::jnlMonthCol, Match::Exact, {u"月份", u"月"}},
        {&M::jnlDayCol, Match::Exact, {u"日"}},
    }};
    return rules;
}

// 序时账导入用, second pass: the weaker words, only for fields the first pass left at 0. The
// name column then takes the code column (one column holding code and name).
inline const std::array<WordRule, 3>& journalSecondPass() {
    using M = ImportColumnMap;
    static const std::array<WordRule, 3> rules{{
        {&M::jnlSummaryCol, Match::Exact, {u"业务说明"}},
        {&M::jnlAccountCodeCol, Match::Exact, {u"科目", u"代码", u"会计科目"}},
        {&M::jnlDebitCol, Match::Exact, {u"本币金额", u"本位币金额", u"金额", u"发生额", u"发生金额"}},
    }};
    return rules;
}

// 序时账导入用, last: the foreign currency's amount serves only a journal without one of the
// book's currency beside it, and the posting or entry date one without the voucher's date,
// wherever those stand.
inline const std::array<WordRule, 2>& journalLastPass() {
    using M = ImportColumnMap;
    static const std::array<WordRule, 2> rules{{{&M::jnlDebitCol, Match::Exact, {u"原币金额"}},
                                                {&M::jnlDateCol, Match::Exact, {kPostingDateWords.begin(), kPostingDateWords.end()}}}};
    return rules;
}

// 余额表导入用, first pass: code and name columns, leftmost wins. The direction column is the
// one beside the opening balance (directionColumnOf).
inline const std::array<WordRule, 2>& stagedBalanceFirstPass() {
    using M = ImportColumnMap;
    static const std::array<WordRule, 2> rules{{
        {&M::balCodeCol, Match::Exact, {u"科目代码", u"科目编码"}},
        {&M::balAccountNameCol, Match::Exact, {u"科目名称"}},
    }};
    return rules;
}

// 余额表导入用, a one-row header: the opening columns, rightmost wins. The last word of each
// list is kept as the spreadsheets of other programs were found to write it.
inline const std::array<WordRule, 2>& stagedOpeningOneRow() {
    using M = ImportColumnMap;
    static const std::array<WordRule, 2> rules{{
        {&M::balOpeningDebitCol, Match::Exact,
         {u"期初余额借方", u"期初借方", u"期初借方余额", u"(期初余额)借方", u"期初余额(借方)", u"年初余额借方",
          u"年初借方", u"年初借方余额", u"(年初余额)借方", u"年期初余额(借方)"}},
        {&M::balOpeningCreditCol, Match::Exact,
         {u"期初余额贷方", u"期初贷方", u"期初贷方余额", u"(期初余额)贷方", u"期初余额(贷方)", u"年初余额贷方",
          u"年初贷方", u"年初贷方余额", u"(年初余额)贷方", u"年初初余额(贷方)"}},
    }};
    return rules;
}

// Group headings of the opening balance over a debit and a credit column (two-row header).
inline constexpr std::array<std::u16string_view, 4> kOpeningGroupWords{u"年初余额", u"期初余额", u"期初", u"年初"};
// A single opening-balance heading.
inline constexpr std::array<std::u16string_view, 6> kOpeningBalanceWords{u"期初", u"期初余额", u"期初金额",
                                                                          u"年初余额", u"年初", u"年初金额"};

// A heading of a foreign currency's amounts (期初借方原币, 原币, 外币金额): where a column of the
// book's currency (本位币, 人民币, or no currency named) stands for the same figure, this one
// holds no amount of the set's.
inline bool foreignCurrencyHeading(QStringView text) { return text.contains(u"原币") || text.contains(u"外币"); }

// A heading with the book's currency named in it read as without: 期初借方本位币, 借方(人民币)
// are 期初借方 and 借方.
inline QString withoutHomeCurrency(QString text) {
    for (const char16_t* word : {u"(本位币)", u"（本位币）", u"(人民币)", u"（人民币）", u"本位币", u"人民币"})
        text.remove(QString::fromUtf16(word));
    return text;
}

// A lower heading that tells which currency the caption over it is in (借方 over 原币 | 本位币).
inline bool currencySubheading(QStringView text) {
    static constexpr std::array<std::u16string_view, 8> words{u"原币", u"外币", u"本位币", u"人民币", u"本币",
                                                               u"原币金额", u"外币金额", u"本位币金额"};
    for (std::u16string_view w : words)
        if (text == QStringView(w.data(), qsizetype(w.size()))) return true;
    return false;
}

// Whether a header text meets a rule.
inline bool matches(const WordRule& rule, QStringView text) {
    for (std::u16string_view w : rule.words) {
        const QStringView word(w.data(), qsizetype(w.size()));
        if (rule.match == Match::Exact ? text == word : text.contains(word)) return true;
    }
    return false;
}

template <std::size_t N>
bool isOneOf(const std::array<std::u16string_view, N>& words, QStringView text) {
    for (std::u16string_view w : words)
        if (text == QStringView(w.data(), qsizetype(w.size()))) return true;
    return false;
}

// Which side's balance a direction heading serves: 方向 any, 期初方向 (期初余额方向, 年初方向)
// only the opening's, 期末方向 only the closing's.
enum class DirectionScope { None, Any, Opening, Closing };

inline DirectionScope directionHeading(QStringView text) {
    if (isOneOf(kDirectionWords, text)) return DirectionScope::Any;
    struct Prefix {
        std::u16string_view word;
        DirectionScope scope;
    };
    static constexpr Prefix prefixes[] = {{u"期初余额", DirectionScope::Opening}, {u"年初余额", DirectionScope::Opening},
                                          {u"期末余额", DirectionScope::Closing}, {u"期初", DirectionScope::Opening},
                                          {u"年初", DirectionScope::Opening},     {u"期末", DirectionScope::Closing},
                                          {u"余额", DirectionScope::Any}};
    for (const Prefix& p : prefixes) {
        const QStringView word(p.word.data(), qsizetype(p.word.size()));
        if (text.startsWith(word) && isOneOf(kDirectionWords, text.mid(word.size()))) return p.scope;
    }
    return DirectionScope::None;
}

// An opening heading of the year (年初余额, 年初借方, the odd 年期初余额(借方)) rather than of the
// period (期初…): a December table shows both, and the year's is the opening the import takes.
inline bool isYearOpening(QStringView text) { return text.contains(u"年初") || text.contains(u"年期初"); }

// One opening column picked among the header cells offered in order: a year's opening before a
// period's wherever it stands; among headings of one kind the first offered, or the last when
// `lastWins`.
struct OpeningPick {
    bool lastWins = false;
    int col = 0;
    bool year = false;
    void offer(int c, QStringView heading) {
        const bool y = isYearOpening(heading);
        if (col == 0 || (y && !year) || (y == year && lastWins)) {
            col = c;
            year = y;
        }
    }
};

// A word list as a message names it: "方向、借贷方向、借/贷".
template <class Words>
QString wordList(const Words& words) {
    QStringList out;
    for (std::u16string_view w : words) out << QString::fromUtf16(w.data(), qsizetype(w.size()));
    return out.join(QStringLiteral("、"));
}

// The direction headings as the messages list them, the other slashes of 借/贷 left out.
inline QString directionWordList() {
    std::vector<std::u16string_view> shown;
    for (std::u16string_view w : kDirectionWords)
        if (w != u"借／贷" && w != u"借\\贷") shown.push_back(w);
    return wordList(shown);
}

} // namespace import
