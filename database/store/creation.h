#pragma once
// Creating a new database account set: the file with its seven empty tables, then the
// starting data of the chosen accounting system. The file is built under a temporary name and
// gets its own name only when complete, so a failure or a crash leaves no file behind.

#include "platform/db/db.h"

#include <QString>
#include <functional>
#include <vector>

namespace store {

// Empty when the typed account-set name can be a file name, else a Chinese message. Refused:
// the empty or blank name, path separators, "..", characters that file names cannot hold
// on the systems the files travel to (\ / : * ? " < > | and control characters), characters
// that did not decode (a replacement character, half a surrogate pair), and names too long for
// a file name.
QString checkAccountSetName(const QString& name);
// The folder, the name exactly as typed and ".mdb".
QString accountSetFilePath(const QString& folder, const QString& name);

// Creates the file and its tables (xinjianac28). Refuses an existing file or a symbolic link
// without touching it.
void createAccountSetFile(const QString& path);

// Called after each table is filled, with the table's name (the wizard shows progress; tests
// interrupt the seeding here).
using SeedProgress = std::function<void(const QString& table)>;

// Fills a newly created file for the system 1, 10, 20 or 30 (daoru28), in one transaction:
// a failure leaves the tables empty.
void seedAccountSet(const QString& path, int system, const SeedProgress& progress = {});

// The seeding on a connection whose file has the tables and no data yet (a writer that
// builds a whole account set in one go seeds it first, then adds its own rows).
void seedAccountSetTables(db::Connection& connection, int system, const SeedProgress& progress = {});

// The voucher templates a new account set of the system gets: the records of 凭证模板表, every
// field by position, as the seeding writes them; none for systems 20 and 30.
std::vector<std::vector<db::Variant>> presetVoucherTemplates(int system);
// The rows of 常用摘要表 a new account set is made with: 序号 and 摘要.
std::vector<std::pair<int, QString>> presetSummaries();

// Both steps, all or nothing: the name appears only with tables and data complete.
void createAccountSet(const QString& path, int system, const SeedProgress& progress = {});

} // namespace store
