/*
 * Builds three ledger policies, each stating only how it departs from its base, and looks one up
 * by its exact name.
 */
#include "workbook/ledgers/policy.h"

namespace ledgers {

LedgerPolicy currentPolicy() { return LedgerPolicy(); }

LedgerPolicy beifenPolicy() {
    LedgerPolicy p;
    p.name = QStringLiteral("beifen");
    p.childDigits = 2;
    p.finishing = LedgerPolicy::Finishing::Legacy;
    return p;
}

LedgerPolicy sanlanzhangPolicy() {
    // Starting from beifen keeps the two-digit children and the Legacy finishing, so a change
    // there reaches this policy too.
    LedgerPolicy p = beifenPolicy();
    p.name = QStringLiteral("sanlanzhang");
    p.opening = LedgerPolicy::Opening::FoldedYears;
    p.itemOpening = LedgerPolicy::ItemOpening::NoRow;
    return p;
}

std::optional<LedgerPolicy> policyNamed(const QString& name) {
    if (name == QLatin1String("current")) return currentPolicy();
    if (name == QLatin1String("beifen")) return beifenPolicy();
    if (name == QLatin1String("sanlanzhang")) return sanlanzhangPolicy();
    return std::nullopt;
}

} // namespace ledgers
