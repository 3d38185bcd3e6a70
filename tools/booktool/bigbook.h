#pragma once
// A generated account set for timing the balance tables: a three-level chart of about
// `accounts` accounts and `lines` voucher lines (two-line vouchers, in date order, over the
// two years before `year`'s end).

namespace sheet {
class Application;
class Workbook;
}

namespace booktool {

struct BigBookOptions {
    // Every voucher gets a summary of its own, as in a real book; otherwise all lines share
    // one, which leaves the string table nearly empty.
    bool distinctSummaries = false;
    // Only 凭证表 with its lines, no account-set template around it.
    bool plain = false;
};

sheet::Workbook* buildBigBook(sheet::Application& app, int accounts, int lines, int year,
                              const BigBookOptions& options = {});

} // namespace booktool
