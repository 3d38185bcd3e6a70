#pragma once
// The main window keeps three ledger builders: List1_Click behind the account list, and two
// older ones (List1Clickbeifen, sanlanzhang) that only support runs. They compute one ledger
// but for a few seams; each seam is one field here, read at one place of the one builder, so
// the builders share all other code and a comparison of two of them shows only their seams.

#include <QString>
#include <optional>

namespace ledgers {

struct LedgerPolicy {
    QString name = QStringLiteral("current");

    // The multi-column ledger's direct sub-accounts (the columns and the lines they take):
    // codes this many characters longer than the account's; 0: the next level of the code
    // structure.
    int childDigits = 0;

    // Where the opening row comes from. Chart: the chart's opening, in the month of 凭证表's
    // first line. FoldedYears: the lines before the start year folded into it, in January of
    // the start year.
    enum class Opening { Chart, FoldedYears };
    Opening opening = Opening::Chart;

    // A chosen item whose opening is 0 or not found. Level: the row says "平" with an empty
    // balance. NoRow: the item's opening replaces the account's and 0 writes no opening row.
    enum class ItemOpening { Level, NoRow };
    ItemOpening itemOpening = ItemOpening::Level;

    // The last touches. Current: the five-line tip at L7, the counter-account caption in I4 and
    // the quick-jump label. Legacy: the one-line tip in J8 and the quick-jump column of month
    // links in K.
    enum class Finishing { Current, Legacy };
    Finishing finishing = Finishing::Current;

    bool operator==(const LedgerPolicy&) const = default;
};

// List1_Click's builder.
LedgerPolicy currentPolicy();
// List1Clickbeifen: two-character sub-accounts and the legacy finishing.
LedgerPolicy beifenPolicy();
// sanlanzhang: List1Clickbeifen's seams, the earlier years folded into the opening and the
// item's opening whatever it is.
LedgerPolicy sanlanzhangPolicy();
// The policy of a builder's name ("current", "beifen", "sanlanzhang"); none for another name.
std::optional<LedgerPolicy> policyNamed(const QString& name);

} // namespace ledgers
