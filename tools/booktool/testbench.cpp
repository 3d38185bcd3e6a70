/*
 * Copies an account set into a new test database, or reads such a database back into two sheets of
 * an account set. Both commands check arguments and the input file first, then work inside a
 * trapped command. Results are carried out of it in local variables and printed after it has
 * ended.
 */
#include "tools/booktool/testbench.h"

#include "app/core/appstate.h"
#include "convert/testbench.h"
#include "platform/sheet/model.h"
#include "platform/ui/core/errortrap.h"
#include "tools/booktool/openbook.h"
#include "tools/cli/outputs.h"

#include <QElapsedTimer>
#include <QFileInfo>
#include <cstdio>

namespace booktool {

namespace {

void printLines(const QStringList& lines) {
    for (const QString& line : lines) std::printf("%s\n", qPrintable(line));
}

bool bookExists(const QString& file) {
    if (QFileInfo::exists(file)) return true;
    std::fprintf(stderr, "找不到账套文件“%s”。\n", qPrintable(file));
    return false;
}

} // namespace

int testBenchImportCommand(const QStringList& args) {
    static const QStringList kinds{QStringLiteral("01"), QStringLiteral("02"), QStringLiteral("03")};
    if (args.size() != 4 || !kinds.contains(args[2])) {
        std::fprintf(stderr, "用法：\n  booktool test-bench-import 账套文件 01|02|03 测试数据库\n");
        return 2;
    }
    const QString file = args[1], kind = args[2], out = args[3];
    if (!bookExists(file)) return 1;
    const bool current = kind == QLatin1String("03");
    // 03 selects the current copy, 01 the vouchers alone and 02 the older layout; the first check
    // has already excluded other values.
    const convert::TestBenchCopy copy = current ? convert::TestBenchCopy::Current
                                        : kind == QLatin1String("01") ? convert::TestBenchCopy::Vouchers
                                                                      : convert::TestBenchCopy::Older;
    // A return inside the lambda counts as a normal ending, so a refusal is carried out in this
    // string and tested separately from ran.
    QString refusal;
    convert::TestBenchOutcome outcome;
    qint64 copyMs = 0;
    const bool ran = ui::runCommand([&] {
        sheet::Workbook* wb = openAccountSet(file);
        const int system = app::state().params.g_accountingSystem;
        // Tested before the database is created, so a refused system leaves no new file. Kinds 01
        // and 02 have no such limit.
        if (current && system >= 10) {
            refusal = convert::testBenchSystemRefusal();
            return;
        }
        try {
            convert::createTestBench(out, current ? convert::TestBench::Current : convert::TestBench::Older);
        } catch (const db::Error& e) {
            refusal = e.message();
            return;
        }
        QElapsedTimer clock;
        // Started after the database exists, so the reported time covers the copy alone.
        clock.start();
        outcome = convert::copyIntoTestBench(*wb, system, out, copy);
        copyMs = clock.elapsed();
    });
    if (!ran) return 1;
    if (!refusal.isEmpty()) {
        std::fprintf(stderr, "%s\n", qPrintable(refusal));
        return 1;
    }
    // Printed before the outcome is tested, so notices gathered ahead of a failure still appear.
    printLines(outcome.notices);
    if (!outcome.ok) {
        std::fprintf(stderr, "%s\n", qPrintable(outcome.message));
        return 1;
    }
    // The timing goes to stderr, which keeps stdout to the notices.
    std::fprintf(stderr, "复制用时 %lld ms\n", static_cast<long long>(copyMs));
    return 0;
}

int testBenchGetRowsCommand(const QStringList& args) {
    if (args.size() != 4) {
        std::fprintf(stderr, "用法：\n  booktool test-bench-getrows 账套文件 测试数据库 输出文件\n");
        return 2;
    }
    const QString file = args[1], database = args[2], out = args[3];
    if (!bookExists(file)) return 1;
    QStringList notices;
    const bool ran = ui::runCommand([&] {
        sheet::Workbook* wb = openAccountSet(file);
        // Both target sheets must exist before the read-back; existing ones are kept as they are.
        for (const QString& name : {QStringLiteral("15"), QStringLiteral("16")})
            if (!wb->findSheet(name)) wb->addSheet(name);
        notices = convert::getRowsTest(*wb, database);
        cli::saveAs(*wb, out);
    });
    // The save is inside the trapped command, so a failed save prints no notices.
    if (!ran) return 1;
    printLines(notices);
    return 0;
}

} // namespace booktool
