#pragma once
// The forward-only query the engine reads with; it lives with the voucher reading, which
// streams its lines through it too.

#include "database/vouchers/forwardquery.h"

namespace dbbooks {

using dbvouchers::Field;
using dbvouchers::Query;

} // namespace dbbooks
