/*
 * Shows and changes opening balances and report lines from the command line. openingsCommand
 * checks the argument count and hands over to one function per command, which therefore index args
 * freely. Each opens its own connection and leaves the accounting rules to dbchart. A refusal
 * comes back as text, goes to stderr through refuse and ends the command with 1, before any
 * success message.
 */
#include "tools/dbtool/openings.h"

#include "database/chart/itemopenings.h"
#include "database/chart/openings.h"
#include "database/chart/reportlines.h"
#include "database/store/schema.h"
#include "database/store/settings.h"
#include "platform/db/db.h"

#include <cstdio>

namespace dbtool {

namespace {

int usage() {
    std::fprintf(stderr, "用法：dbtool openings 账套文件 [--rollup]\n"
                         "      dbtool add-item-opening 账套文件 科目代码 项目代码 金额\n"
                         "      dbtool delete-item-opening 账套文件 科目代码 项目代码\n"
                         "      dbtool set-report-line 账套文件 科目代码 报表格式(1-4) 行次(0 清空)\n");
    return 2;
}

void print(const QString& text) { std::printf("%s\n", qPrintable(text)); }
// Returns the exit code so that a caller can print the reason and leave in one statement.
int refuse(const QString& text) {
    std::fprintf(stderr, "%s\n", qPrintable(text));
    return 1;
}

int openings(const QStringList& args) {
    db::Connection conn(args[1], store::accountSetRequirements());
    std::vector<dbchart::OpeningRow> rows = dbchart::readOpenings(conn);
    // Three arguments can only mean --rollup, since openingsCommand lets no other third word
    // through.
    if (args.size() == 3) {
        // Has to be taken before rollUp changes rows in place: saveOpenings gets both the new rows
        // and these earlier forms.
        std::vector<dbchart::StoredOpening> saved = dbchart::storedForms(rows);
        dbchart::rollUp(rows);
        const std::vector<QString> written = dbchart::saveOpenings(conn, rows, saved);
        for (const QString& code : written) print(QStringLiteral("已汇总：") + code);
        print(QStringLiteral("汇总保存完成，改写 %1 个科目").arg(written.size()));
    }
    // After a roll-up, rows already holds the new sums, so the balance and the mismatches below
    // describe the rolled-up state without another read.
    print(dbchart::trialBalanceText(dbchart::trialBalance(rows)).replace(QStringLiteral("\r\n"), QStringLiteral("\n")));
    for (const dbchart::OpeningMismatch& m : dbchart::parentMismatches(rows))
        print(QStringLiteral("与下级汇总不符：%1\t存 %2\t汇总 %3").arg(m.code, m.stored, m.rolledUp));
    return 0;
}

int addItemOpening(const QStringList& args) {
    db::Connection conn(args[1], store::accountSetRequirements());
    const QString account = args[2], item = args[3];
    // Tested before the list search, which would otherwise report an empty code as an account
    // without items.
    if (account.isEmpty()) return refuse(dbchart::kNoAccountCode);
    // the checks the window's two lists make before the boxes hold the pair
    const QStringList accounts = dbchart::auxAccountEntries(conn);
    QString fullName;
    bool listed = false;
    for (const QString& e : accounts)
        if (e.section(QLatin1Char('\t'), 0, 0) == account) {
            listed = true;
            // Everything after the first tab is the name, so further tabs in it are kept.
            fullName = e.section(QLatin1Char('\t'), 1);
        }
    if (!listed) return refuse(QStringLiteral("科目 %1 不是辅助核算科目。").arg(account));
    const dbchart::AuxAccountChoice choice = dbchart::chooseAuxAccount(conn, account);
    if (!choice.refusal.isEmpty()) return refuse(choice.refusal);
    // The code is the part before the first four spaces and must match whole. Without a match the
    // index equals the list size: 3 for three items, which the range test below refuses before
    // chooseItem is called.
    const int index = int(std::find_if(choice.items.begin(), choice.items.end(),
                                       [&](const QString& e) { return e.section(QStringLiteral("    "), 0, 0) == item; }) -
                          choice.items.begin());
    if (item.isEmpty()) return refuse(dbchart::kNoItemCode);
    if (index >= choice.items.size()) return refuse(QStringLiteral("项目 %1 不在科目 %2 的辅助核算类别中。").arg(item, account));
    const dbchart::ItemChoice picked = dbchart::chooseItem(choice.items, index);
    if (!picked.refusal.isEmpty()) return refuse(picked.refusal);
    // Loaded only for the code tables that addItemOpening takes along with the new row.
    store::AccountSetSettings settings;
    store::LoadAccountSetSettings(args[1], settings);
    const dbchart::Outcome o = dbchart::addItemOpening(
        conn, {account, fullName, choice.side, picked.code, picked.name, args[4]}, settings.codeTables);
    if (!o.ok()) return refuse(o.refusal);
    print(QStringLiteral("保存成功"));
    return 0;
}

int deleteItemOpening(const QStringList& args) {
    if (args[2].size() < 4) return refuse(dbchart::kChooseItemOpeningRow);
    db::Connection conn(args[1], store::accountSetRequirements());
    // Counts first so that a pair with no row is refused instead of being reported as deleted.
    if (conn.scalar(QStringLiteral("SELECT count(*) FROM 项目核算科目期初余额表 WHERE 科目编码=? AND 辅助核算项目明细代码=?"),
                    {db::Variant(args[2]), db::Variant(args[3])})
            .number() == 0)
        return refuse(QStringLiteral("项目核算科目期初余额表中没有科目 %1、项目 %2 的行。").arg(args[2], args[3]));
    dbchart::deleteItemOpening(conn, args[2], args[3]);
    print(QStringLiteral("删除完成"));
    return 0;
}

int setReportLine(const QStringList& args) {
    bool okF = false, okL = false;
    // The flags matter for the line number: "x" also converts to 0, and without okL a typing error
    // would clear the line.
    const int format = args[3].toInt(&okF), line = args[4].toInt(&okL);
    if (!okF || format < 1 || format > 4) return refuse(QStringLiteral("报表格式“%1”无效：可选 1 至 4。").arg(args[3]));
    if (!okL || line < 0) return refuse(QStringLiteral("行次“%1”无效：应为行次数字，0 清空。").arg(args[4]));
    db::Connection conn(args[1], store::accountSetRequirements());
    const dbchart::Outcome o = dbchart::setReportLine(conn, args[2], format, line);
    if (!o.ok()) return refuse(o.refusal);
    print(QStringLiteral("已设置"));
    return 0;
}

} // namespace

int openingsCommand(const QStringList& args) {
    if (args.isEmpty()) return -1;
    const QString& c = args[0];
    // The conditional applies to the whole "or": two arguments, or three with --rollup last, run
    // the command, and anything else shows the usage.
    if (c == QLatin1String("openings"))
        return args.size() == 2 || (args.size() == 3 && args[2] == QLatin1String("--rollup")) ? openings(args) : usage();
    if (c == QLatin1String("add-item-opening")) return args.size() == 5 ? addItemOpening(args) : usage();
    if (c == QLatin1String("delete-item-opening")) return args.size() == 4 ? deleteItemOpening(args) : usage();
    if (c == QLatin1String("set-report-line")) return args.size() == 5 ? setReportLine(args) : usage();
    return -1;
}

} // namespace dbtool
