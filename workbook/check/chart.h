#pragma once
// The two steps of 科目设置表: its data check (数据检查1) and its format repair (格式修复1).
// Both run through the frame (runStep); these are their bodies.

#include "workbook/check/frame.h"

namespace check {

// 数据检查1: the header and column tests, duplicate codes, blanks in the openings, the field
// checks of every row from the last code up, the row-to-row tests of lower-level accounts,
// the roll-up of openings to their parents, the clearing of report lines repeated from the
// level-1 account, the opening totals, and duplicate pairs of 项目核算科目期初余额表.
//
// A cell holding an error value, or a code that is not a number where a test needs one, is a
// finding of every test that reads it.
void chartCheck(StepContext& ctx);

// 格式修复1: error texts removed, codes made numbers, levels recomputed, names trimmed and
// indented, empty rows deleted, the table resized and the borders, alignments and the amount
// format drawn again; the levels of 项目核算表; the code structure reloaded.
//
// Before its first change it makes sure both sheets can be written; otherwise it says so and
// changes nothing. Codes that cannot become numbers without losing digits stay trimmed text
// and are listed in one message. A row without code and name is deleted only when it holds
// no opening either. "完成" is said only after a full run; a run stopped half-way says so
// (the changes stay in the open workbook, the file on disk is untouched until saved).
void chartRepair(StepContext& ctx);

} // namespace check
