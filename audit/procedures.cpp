/*
 * Maps procedure names to the functions that fill the papers. The map is built once, on the first
 * lookup, and is only read after that. A lookup hands back a callable that takes the run, or an
 * empty one for a name the map lacks, so a caller has to test it before calling.
 */
#include "audit/procedures.h"

#include "audit/papers_equity.h"
#include "audit/papers_expenses.h"
#include "audit/papers_asset_lists.h"
#include "audit/papers_construction_in_progress.h"
#include "audit/papers_construction_materials.h"
#include "audit/papers_fixed_assets.h"
#include "audit/papers_intangible_assets.h"
#include "audit/papers_liabilities.h"
#include "audit/papers_cash.h"
#include "audit/papers_notes.h"
#include "audit/papers_schedules.h"
#include "audit/papers_inventory.h"

#include <QHash>

namespace audit {

namespace {

// One line per built procedure, kept in the families' order.
QHash<QString, PaperProcedure> table() {
    // Each key must match the asked name exactly, as the lookup is case-sensitive. Inserting a key
    // twice would silently keep only the later function.
    QHash<QString, PaperProcedure> t;
    // The order of these lines doesn't set the order of work: the scan of a run calls a procedure
    // when it reaches the snapshot row of its account.
    t.insert(QStringLiteral("FillPapersPaidInCapital"), FillPapersPaidInCapital);
    t.insert(QStringLiteral("FillPapersCapitalReserve"), FillPapersCapitalReserve);
    t.insert(QStringLiteral("FillPapersSurplusReserve"), FillPapersSurplusReserve);
    t.insert(QStringLiteral("FillPapersRetainedProfit"), FillPapersRetainedProfit);
    t.insert(QStringLiteral("FillPapersSellingExpenses"), FillPapersSellingExpenses);
    t.insert(QStringLiteral("FillPapersAdminExpenses"), FillPapersAdminExpenses);
    // From here on the functions begin with a small f while the keys keep the capital F, so a key
    // can't be copied from the function's name.
    t.insert(QStringLiteral("FillPapersFixedAssets"), fillPapersFixedAssets);
    t.insert(QStringLiteral("FillPapersConstructionInProgress"), fillPapersConstructionInProgress);
    t.insert(QStringLiteral("FillPapersConstructionMaterials"), fillPapersConstructionMaterials);
    t.insert(QStringLiteral("FillPapersAssetDisposal"), fillPapersAssetDisposal);
    t.insert(QStringLiteral("FillPapersIntangibleAssets"), fillPapersIntangibleAssets);
    t.insert(QStringLiteral("FillPapersDevelopmentCosts"), fillPapersDevelopmentCosts);
    t.insert(QStringLiteral("FillPapersLongTermPrepaid"), fillPapersLongTermPrepaid);
    t.insert(QStringLiteral("FillPapersShortTermLoans"), fillPapersShortTermLoans);
    t.insert(QStringLiteral("FillPapersNotesPayable"), fillPapersNotesPayable);
    t.insert(QStringLiteral("FillPapersAccountsPayable"), fillPapersAccountsPayable);
    t.insert(QStringLiteral("FillPapersAdvancesReceived"), fillPapersAdvancesReceived);
    t.insert(QStringLiteral("FillPapersPayrollPayable"), fillPapersPayrollPayable);
    t.insert(QStringLiteral("FillPapersTaxesPayable"), fillPapersTaxesPayable);
    t.insert(QStringLiteral("FillPapersInterestPayable"), fillPapersInterestPayable);
    t.insert(QStringLiteral("FillPapersProfitPayable"), fillPapersProfitPayable);
    t.insert(QStringLiteral("FillPapersOtherPayables"), fillPapersOtherPayables);
    // The lambda passes the run alone and returns nothing, which gives the call the plain shape
    // the map stores.
    t.insert(QStringLiteral("FillPapersCash"), [](PaperRun& run) { fillPapersCash(run); });
    t.insert(QStringLiteral("FillPapersNotesReceivable"), fillPapersNotesReceivable);
    t.insert(QStringLiteral("FillPapersAccountsReceivable"), fillPapersAccountsReceivable);
    t.insert(QStringLiteral("FillPapersPrepayments"), fillPapersPrepayments);
    t.insert(QStringLiteral("FillPapersOtherReceivables"), fillPapersOtherReceivables);
    t.insert(QStringLiteral("FillPapersLongTermInvestments"), fillPapersLongTermInvestments);
    t.insert(QStringLiteral("FillPapersDeferredTaxAssets"), fillPapersDeferredTaxAssets);
    t.insert(QStringLiteral("FillPapersInventory"), fillPapersInventory);
    return t;
}

} // namespace

PaperProcedure builtProcedure(const QString& procedureName) {
    static const QHash<QString, PaperProcedure> t = table();
    // An unknown name yields a default-constructed, empty procedure. The scan in run.cpp skips an
    // empty one but still records the account's row, and the account can then be named on the
    // cover as not covered.
    return t.value(procedureName);
}

} // namespace audit
