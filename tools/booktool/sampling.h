#pragma once
// booktool sample-vouchers: the audit papers' ledger of an account for a year, its
// counter-account column and the voucher sample, saved for a look or a comparison.

#include <QStringList>

namespace booktool {

// sample-vouchers FILE ACCOUNT YEAR OUT [--threshold N] [--side debit|credit] [--seed N]
int sampleVouchersCommand(const QStringList& args);

} // namespace booktool
