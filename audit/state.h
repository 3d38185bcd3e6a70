#pragma once
// The audit engagement's program-wide values: the project record and what the last paper run
// left (the papers, the snapshot, the key rows, the sampling values). Only the audit windows'
// handlers and booktool read and write them, once per command; the run and the procedures get
// them in a PaperRun.

#include "audit/paperrun.h"

namespace audit {

struct AuditState {
    AuditInfo g_auditInfo;
    sheet::Workbook* g_papersWorkbook = nullptr;
    BalanceSnapshot snapshot;                         // g_balanceSheetValues, g_balanceSheetRowCount, g_paperAccounts
    vb::Dictionary<std::int32_t> g_dicPaperAccountRow;
    Sampling sampling;                                // g_sampleThreshold, g_sampleSkipFlags, g_sampleSheet
};

AuditState& state();

} // namespace audit
