#pragma once
// The voucher-number tidy-up (凭证号整理): one whole number added to the number part of the
// 凭证号 of every selected voucher line that carries the configured voucher word, with the
// attachment folders of those vouchers (…/附件扫描/yyyy-mm 凭证号) renamed to match. Every
// check runs before anything changes: numbers that would repeat one of the same month outside
// the selection, numbers below 1, a folder in the way, a voucher word unfit for a folder name
// and protected rows are refused with a message naming rows and numbers.

#include "platform/ui/core/talk.h"
#include "workbook/setup/cellwrites.h"

#include <QString>
#include <functional>
#include <utility>
#include <vector>

namespace setup {

// Combo1's amount: the typed number rounded half to even; 0 for text that is no number.
int shiftAmount(const QString& typed);

struct RenumberPlan {
    ColumnEdit numbers;                                   // column B from the first selected row
    int firstRow = 0;
    std::vector<int> rowsChanged;                         // sheet rows whose 凭证号 changes
    std::vector<std::pair<QString, QString>> renames;     // folder paths, in the order they run
};

// Decides the tidy-up of rows first..last (either order) by `shift` on the workbook; the
// folders are those under attachmentBase/附件扫描 (an empty base: none). Throws
// ui::CommandStop with the refusal; nothing is changed.
RenumberPlan planRenumber(sheet::Workbook& wb, int first, int last, int shift, const QString& attachmentBase);

// Command1_Click's work on the workbook it attached (nullptr: none is open): plans, renames the
// folders (all or none), writes the numbers with events off, and reports the rows changed and
// the folders renamed (after `beforeMessage`, the window's own step; OK only, system-modal,
// through `talk`, which the handler fills with the message boxes). With `folders` false the
// attachment folders are left alone. True when done.
bool renumberVouchers(sheet::Workbook* wb, int first, int last, int shift, bool folders = true,
                      const std::function<void()>& beforeMessage = {}, const ui::Talk& talk = {});

} // namespace setup
