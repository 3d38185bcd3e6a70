#pragma once
// The printer test's tables without windows or printer.
//   booktool printer-test 1|2 OUT.pdf
// Draws the four-row (1) or the twenty-row (2) test table into the PDF file OUT.
// Exit status: 0 written, 1 the file could not be written (the message on stderr), 2 bad
// arguments.

#include <QStringList>

namespace booktool {

// args[0] is the command's name.
int printerTestCommand(const QStringList& args);

} // namespace booktool
