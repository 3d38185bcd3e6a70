#pragma once
// Which statements of the database pages are statements of the account set's own accounting
// system. The pages compute the small-enterprise and the non-profit forms from the chart's
// report lines; a government unit's chart carries in them the lines of its own forms (会政财01表,
// 会政财02表) and a village collective's those of 村会01表 and 村会02表, which the workbook format
// fills. A village chart also carries the lines of 会小企01表 and 会小企02表, and village sets
// the small-enterprise cash-flow form, so those pages compute for it as for a small enterprise.

#include "database/statements/statementprint.h"

#include <QString>
#include <optional>

namespace dbstatements {

// The refusal of a statement a set of that system (its stored code: 1, 10, 20, 30) cannot have
// from its page: the form, the system, and what gives the system's own statements (the set
// copied into a workbook account set, whose report tab makes them). None where the page
// computes the statement.
std::optional<QString> systemRefusal(StatementPrint statement, int storeCode);
// The same for the account-set file, its settings rows read; throws db::Error when they cannot
// be read.
std::optional<QString> systemRefusal(StatementPrint statement, const QString& mdbPath);

} // namespace dbstatements
