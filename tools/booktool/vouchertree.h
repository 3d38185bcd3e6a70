#pragma once
// booktool's account tree commands: the tree the account picker lists and the ledger
// preview a click on an account shows, from the same computing code as the windows.

#include <QStringList>

namespace booktool {

// Each returns the exit code; args[0] is the command name.
int treeCommand(const QStringList& args);
int previewCommand(const QStringList& args);

} // namespace booktool
