#pragma once
// dbtool statement … is-se|is-np1|is-np2: the statements of results of a database account set
// as their pages compute them.
//   dbtool statement FILE YEAR PERIOD is-se|is-np1|is-np2 OUT [--item CODE]
// PERIOD a month 1-12 or a quarter Q1-Q4. is-se is 会小企02表, with --item the project income
// statement of that item, as a pick in the item picker; is-np1 and is-np2 are 会民非02表 in
// the first and second layout. OUT.tsv gets the page grid's texts, OUT.xlsx the page's 导出
// workbook (is-np2 has none: "此功能暂未启用", exit 1), OUT.pdf the page's print on an A4
// PDF (is-np2 too). A stop prints its message, exits 1 and writes nothing.

#include <QStringList>

namespace dbtool {

// -1 when the arguments are not a statement of results.
int incomeStatementCommand(const QStringList& args);

} // namespace dbtool
