/*
 * Answers two look-up commands with tab-separated lines on stdout. lookupCommand picks the command
 * by its first argument; each handler checks its argument count, opens the account set, fetches
 * list entries for the search text and prints them in the order received. Entries stay in their
 * list until printed, because the leaf test works on a position within it.
 */
#include "tools/dbtool/lookups.h"

#include "database/store/schema.h"
#include "database/vouchers/accountlist.h"
#include "platform/db/db.h"

#include <cstdio>

namespace dbtool {

namespace {

using namespace dbvouchers;

int usage() {
    std::fprintf(stderr, "用法：dbtool accounts 账套文件 文字\n"
                         "      dbtool items 账套文件 类别(1-9) 文字\n");
    return 2;
}

QString leafText(const QStringList& entries, int i) {
    return followedBySubEntry(entries, i) ? QStringLiteral("非末级") : QStringLiteral("末级");
}

// The kinds are not exclusive: a foreign account that also counts quantity gives 外币:USD 汇率 7.1；数量.
// An account with none gives an empty string, so its line ends in a tab.
QString kindsText(const AccountDictionary& d, const QString& code) {
    QStringList kinds;
    if (d.isAuxiliary(code)) kinds << QStringLiteral("辅助核算:%1").arg(d.dic82(code));
    if (d.isForeign(code)) kinds << QStringLiteral("外币:%1 汇率 %2").arg(d.dic83(code), d.dic84(code));
    if (d.isQuantity(code)) kinds << QStringLiteral("数量");
    return kinds.join(QStringLiteral("；"));
}

// The text goes through %s, so a percent sign in a name is printed and not read as a format.
void printLine(const QStringList& fields) { std::printf("%s\n", qPrintable(fields.join(QLatin1Char('\t')))); }

int accountsCommand(const QStringList& args) {
    // The count includes the command name, so 3 means command, file and text.
    if (args.size() != 3) return usage();
    db::Connection conn(args[1], store::accountSetRequirements());
    const AccountDictionary dic = loadAccountDictionary(conn);
    const QStringList entries = accountListEntries(conn, args[2]);
    for (int i = 0; i < entries.size(); ++i) {
        const QString code = entryCode(entries[i]);
        printLine({code, entryFullName(entries[i]), leafText(entries, i), kindsText(dic, code)});
    }
    return 0;
}

int itemsCommand(const QStringList& args) {
    if (args.size() != 4) return usage();
    bool ok = false;
    const int category = args[2].toInt(&ok);
    if (!ok || category < 0 || category > 9) {
        std::fprintf(stderr, "类别“%s”应是 1 到 9 的一位数字。\n", qPrintable(args[2]));
        return 2;
    }
    db::Connection conn(args[1], store::accountSetRequirements());
    const QStringList entries = itemListEntries(conn, category, args[3]);
    for (int i = 0; i < entries.size(); ++i)
        printLine({entryCode(entries[i]), entryFullName(entries[i]), leafText(entries, i)});
    return 0;
}

} // namespace

int lookupCommand(const QStringList& args) {
    if (args.isEmpty()) return -1;
    if (args[0] == QLatin1String("accounts")) return accountsCommand(args);
    if (args[0] == QLatin1String("items")) return itemsCommand(args);
    return -1;
}

} // namespace dbtool
