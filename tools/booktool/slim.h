#pragma once
// booktool slim: file slimming (文件瘦身功能) of the data-check window on an account-set file.
//   booktool slim FILE OUT
// Deletes the template sheets the account set's accounting system does not use (its own chart
// template stays), prints each deleted sheet on a line of its own and saves the workbook to
// OUT. Exit status: 0 done (also when there was nothing to delete), 1 a failure, 2 bad arguments.

#include <QStringList>

namespace booktool {

// args[0] is "slim".
int slimCommand(const QStringList& args);

} // namespace booktool
