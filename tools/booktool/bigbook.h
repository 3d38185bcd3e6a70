#pragma once
// A generated account set for timing the balance tables: a three-level chart of about
// `accounts` accounts and `lines` voucher lines (two-line vouchers, in date order, over the
// two years before `year`'s end).

namespace sheet {
class Application;
class Workbook;
}

namespace booktool {

sheet::Workbook* buildBigBook(sheet::Application& app, int accounts, int lines, int year);

} // namespace booktool
