#pragma once
// The change procedure of 科目设置表: a code typed into column A that makes the first
// sub-account of an account holding opening amounts. The balance tables take each account's
// opening as its row holds it, so a row inserted under such an account would leave the
// opening on the parent and none on its one child, whose balance and ledger would then lack
// it. As the database format's add of a sub-account does, the new row takes the six opening
// cells (the parent keeps them: they are its one child's sum now) and, where its own cells are
// empty, the parent's item category, currency, rate and quantity unit; the parent's rows of
// 项目核算科目期初余额表 are the new row's then (a parent holding them alone hands them over
// too). The user is told.

#include "platform/ui/core/talk.h"

#include <QString>
#include <QStringList>

namespace sheet {
class Application;
class Worksheet;
struct Area;
}

namespace vouchers {

// The takeover a code typed or pasted into one row of the chart makes, a sentence ("上级科目 100202 的期初
// 余额已转入新科目 10020201。"); none when no typed code is such a first sub-account, or the new
// row already holds an opening.
QStringList chartSheetChanged(sheet::Worksheet& chart, const sheet::Area& area);

// Registers it as 科目设置表's change procedure; the sentences are an information message
// through `talk` (the program's handler passes the message boxes; without them they go
// unsaid, as in the tools).
void registerChartProcedure(sheet::Application& app, ::ui::Talk talk = {});

} // namespace vouchers
