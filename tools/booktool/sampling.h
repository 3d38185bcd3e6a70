#pragma once
// booktool sample-vouchers and sampling-paper: the audit papers' ledger of an account for a
// year, its counter-account column and the voucher sample or the sampling paper, saved for a
// look or a comparison; print-demo: the audit window's print demonstrations.

#include <QStringList>

namespace booktool {

// sample-vouchers FILE ACCOUNT YEAR OUT [--threshold N] [--side debit|credit] [--seed N]
int sampleVouchersCommand(const QStringList& args);

// sampling-paper FILE ACCOUNT YEAR OUT [--threshold N] [--side debit|credit] [--seed N]: the
// ledger as for sample-vouchers, then the audit window's 凭证抽查 (the voucher-sampling paper
// 抽凭底稿 (2)), the account set saved to OUT instead of FILE. Exit 1 on a stop or a failed save.
int samplingPaperCommand(const QStringList& args);

// print-demo table|text OUT.pdf: the audit window's two print demonstrations into a PDF file.
int printDemoCommand(const QStringList& args);

} // namespace booktool
