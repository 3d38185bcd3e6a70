/*
 * Lists and edits the accounts and auxiliary items of an account set from the command line.
 * chartCommand checks the word count and hands the arguments to one function per command, which
 * opens its own connection and calls the dbchart core. The edits end in done or refuse, which turn
 * an outcome into text and an exit code: success goes to stdout with 0, a refusal to stderr with
 * 1. The functions index args directly and rely on the counts checked in chartCommand.
 */
#include "tools/dbtool/chart.h"

#include "database/chart/accounts.h"
#include "database/chart/items.h"
#include "database/chart/listrows.h"
#include "database/store/schema.h"
#include "database/store/settings.h"
#include "platform/db/db.h"

#include <cstdio>

namespace dbtool {

namespace {

int usage() {
    std::fprintf(stderr, "用法：dbtool chart 账套文件\n"
                         "      dbtool add-account 账套文件 科目代码 科目名称 [--category 科目类别] [--side 借|贷] [--move-voucher-lines]\n"
                         "      dbtool rename-account 账套文件 科目代码 科目名称\n"
                         "      dbtool delete-account 账套文件 科目代码\n"
                         "      dbtool add-item 账套文件 项目代码 项目名称\n"
                         "      dbtool rename-item 账套文件 项目代码 项目名称\n"
                         "      dbtool delete-item 账套文件 项目代码\n");
    return 2;
}

void print(const QString& text) { std::printf("%s\n", qPrintable(text)); }
int refuse(const QString& text) {
    std::fprintf(stderr, "%s\n", qPrintable(text));
    return 1;
}
// The success text is printed only when the outcome is ok; otherwise the core's refusal text is
// shown and the caller gets 1.
int done(const dbchart::Outcome& o, const QString& success) {
    if (!o.ok()) return refuse(o.refusal);
    print(success);
    return 0;
}

int chart(const QString& path) {
    db::Connection conn(path, store::accountSetRequirements());
    const std::vector<dbchart::ListRow> rows = dbchart::chartRows(conn);
    for (size_t i = 0; i < rows.size(); ++i) {
        const dbchart::ListRow& r = rows[i];
        // value() gives an empty string for a cell the row lacks, so a short row still prints five
        // fields.
        print(QStringList{QString::number(i + 1), r.cells.value(0), r.cells.value(1), r.cells.value(2),
                          dbchart::rowClassName(r.rowClass)}
                  .join(QLatin1Char('\t')));
    }
    return 0;
}

int addAccount(const QStringList& args) {
    dbchart::AccountFields f;
    f.code = args[2];
    f.name = args[3];
    QString category, side;
    bool moveLines = false;
    // Options are read in pairs of name and value, hence the step of two. The flag has no value,
    // so it steps back one first: at i = 4 it sets i to 3 and the loop goes on at 5.
    for (qsizetype i = 4; i < args.size(); i += 2) {
        if (args[i] == QLatin1String("--move-voucher-lines")) {
            moveLines = true;
            --i;
            continue;
        }
        // An option at the very end has no value to read, and args[i + 1] would be out of range.
        if (i + 1 >= args.size()) return usage();
        if (args[i] == QLatin1String("--category")) category = args[i + 1];
        else if (args[i] == QLatin1String("--side")) side = args[i + 1];
        else return usage();
    }
    // The settings give the code tables for the checks and the accounting system that decides
    // which categories are offered.
    store::AccountSetSettings settings;
    store::LoadAccountSetSettings(args[1], settings);
    db::Connection conn(args[1], store::accountSetRequirements());
    // what leaving the code box fills in: the parent's category and side
    const dbchart::AccountCodeCheck check = dbchart::checkAccountCode(conn, f.code, settings.codeTables);
    if (!check.ok()) return refuse(check.refusal);
    f.category = check.parent.category;
    f.side = check.parent.side;
    // An empty value counts as not given and keeps the parent's category. A given one must be
    // among those offered for the accounting system; the refusal lists them.
    if (!category.isEmpty()) {
        const QStringList offered = dbchart::accountCategories(settings.accountingSystem);
        if (!offered.contains(category))
            return refuse(QStringLiteral("科目类别“%1”不在当前会计制度的可选类别中：%2。").arg(category, offered.join(QStringLiteral("、"))));
        f.category = category;
    }
    if (!side.isEmpty()) {
        if (side != QStringLiteral("借") && side != QStringLiteral("贷"))
            return refuse(QStringLiteral("余额方向“%1”无效：可选 借 或 贷。").arg(side));
        f.side = side;
    }
    // Planning comes first so that a question about existing voucher lines is known before
    // finishAccountAdd is called.
    const dbchart::AccountAddPlan plan = dbchart::planAccountAdd(conn, f, settings.codeTables);
    // the window's question is answered by the option: without it nothing is added
    if (plan.ok() && !plan.question.isEmpty() && !moveLines)
        return refuse(plan.question + QStringLiteral("\n（要转入凭证行，请加 --move-voucher-lines。）") + dbchart::kAccountNotAdded);
    // A plan that is not ok is not stopped above; it goes on to finishAccountAdd, and the outcome
    // returned from there decides the exit code.
    const dbchart::Outcome o = dbchart::finishAccountAdd(conn, plan, moveLines);
    // A message that comes with a success is printed before the closing success line.
    if (o.ok() && !o.message.isEmpty()) print(o.message);
    return done(o, QStringLiteral("保存成功"));
}

int renameAccount(const QStringList& args) {
    store::AccountSetSettings settings;
    store::LoadAccountSetSettings(args[1], settings);
    db::Connection conn(args[1], store::accountSetRequirements());
    dbchart::AccountFields f;
    // A code under four characters is refused without a lookup. loadAccount fills f from the
    // stored account, so modifyAccount gets the loaded values with just the name replaced.
    if (args[2].size() < 4 || !dbchart::loadAccount(conn, args[2], settings.codeTables, &f))
        return refuse(dbchart::kModifyFailed);
    f.name = args[3];
    return done(dbchart::modifyAccount(conn, f), QStringLiteral("科目修改成功"));
}

int deleteAccount(const QStringList& args) {
    // Tested before the connection is opened, so a short code is refused whatever the file is.
    if (args[2].size() < 4) return refuse(QStringLiteral("请先选中要删除的科目行。"));
    db::Connection conn(args[1], store::accountSetRequirements());
    return done(dbchart::deleteAccount(conn, args[2]), QStringLiteral("科目删除完成"));
}

int addItem(const QStringList& args) {
    db::Connection conn(args[1], store::accountSetRequirements());
    // Code and name come from the arguments; the item's three further fields are passed empty.
    return done(dbchart::addItem(conn, {args[2], args[3], {}, {}, {}}), QStringLiteral("保存成功"));
}

int renameItem(const QStringList& args) {
    db::Connection conn(args[1], store::accountSetRequirements());
    dbchart::ItemFields f;
    // The stored item is loaded first, so the rename carries its other fields as loaded.
    if (!dbchart::loadItem(conn, args[2], &f)) return refuse(dbchart::kModifyFailed);
    f.name = args[3];
    return done(dbchart::renameItem(conn, f), QStringLiteral("修改成功"));
}

int deleteItem(const QStringList& args) {
    // A code of three characters or fewer is refused as not being a detail row: 001 is turned
    // away, 00101 goes on.
    if (args[2].size() <= 3) return refuse(QStringLiteral("请先选中要删除的项目明细行。"));
    db::Connection conn(args[1], store::accountSetRequirements());
    return done(dbchart::deleteItem(conn, args[2]), QStringLiteral("科目删除完成"));
}

} // namespace

// Gives -1 for an unknown or missing command name, which a caller can tell from a known command
// with a wrong word count, answered with usage and 2. add-account takes four words or more because
// its options follow them; the other counts are exact.
int chartCommand(const QStringList& args) {
    if (args.isEmpty()) return -1;
    const QString& c = args[0];
    if (c == QLatin1String("chart")) return args.size() == 2 ? chart(args[1]) : usage();
    if (c == QLatin1String("add-account")) return args.size() >= 4 ? addAccount(args) : usage();
    if (c == QLatin1String("rename-account")) return args.size() == 4 ? renameAccount(args) : usage();
    if (c == QLatin1String("delete-account")) return args.size() == 3 ? deleteAccount(args) : usage();
    if (c == QLatin1String("add-item")) return args.size() == 4 ? addItem(args) : usage();
    if (c == QLatin1String("rename-item")) return args.size() == 4 ? renameItem(args) : usage();
    if (c == QLatin1String("delete-item")) return args.size() == 3 ? deleteItem(args) : usage();
    return -1;
}

} // namespace dbtool
