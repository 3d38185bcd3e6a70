#pragma once
// booktool's commands for the steps that bring another program's exports into an account set:
//   booktool tidy-balance FILE SHEET OUT      tidies SHEET as the import run does, prints the
//                                             fields found and the warnings, saves OUT
//   booktool prepare-balance FILE OUT [--stop-at-pause]
//                                             tidies and prepares 余额表导入用; the pause question
//                                             is answered 是, or 否 with the flag; prints the
//                                             fields and the rows marked; saves OUT (also after 否)
//   booktool normalise-codes FILE OUT [--seed N]
//                                             tidying, preparation and the renumbering of dotted
//                                             codes; prints the structure and every code mapped
//   booktool copy-staging FILE EXPORT journal|balance OUT
//                                             the window's copy button with EXPORT as the file
//                                             picked; saves OUT
// Exit status: 0 done, 1 a stop (its message on standard error, nothing saved), 2 bad arguments.

#include <QString>
#include <QStringList>

namespace booktool {

// args[0] is the command.
int importStepCommand(const QStringList& args);

} // namespace booktool
