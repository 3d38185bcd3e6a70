#include "tools/cli/commandtable.h"

#include "tools/cli/outputs.h"

#include <QLoggingCategory>
#include <cstdio>
#if defined(__GLIBC__)
#include <malloc.h>
#endif

namespace cli {

namespace {

constexpr Group kGroups[] = {Group::KeepBooks, Group::Reports, Group::Ledgers, Group::PeriodEnd, Group::Conversion,
                             Group::Import,    Group::Audit,   Group::Service, Group::Timing,    Group::Generation};

void print(const QString& text, FILE* to = stderr) {
    std::fputs(text.toUtf8().constData(), to);
    std::fflush(to);
}

} // namespace

QString groupTitle(Group group) {
    switch (group) {
    case Group::KeepBooks: return QStringLiteral("记账与账套设置");
    case Group::Reports: return QStringLiteral("报表");
    case Group::Ledgers: return QStringLiteral("账簿");
    case Group::PeriodEnd: return QStringLiteral("期末处理");
    case Group::Conversion: return QStringLiteral("账套转换");
    case Group::Import: return QStringLiteral("导入");
    case Group::Audit: return QStringLiteral("审计");
    case Group::Service: return QStringLiteral("服务工具");
    case Group::Timing: return QStringLiteral("计时");
    case Group::Generation: return QStringLiteral("生成账套");
    }
    return QString();
}

QString commandUsage(const QString& tool, const Command& command) {
    return QStringLiteral("  %1 %2 %3\n      %4\n")
        .arg(tool, QString::fromUtf8(command.name), QString::fromUtf8(command.synopsis), QString::fromUtf8(command.summary));
}

QString usageText(const QString& tool, std::span<const Command> commands) {
    QString text = QStringLiteral("用法：%1 命令 参数…\n").arg(tool);
    for (Group g : kGroups) {
        QString lines;
        for (const Command& c : commands)
            if (c.group == g) lines += commandUsage(tool, c);
        if (!lines.isEmpty()) text += QStringLiteral("\n%1：\n").arg(groupTitle(g)) + lines;
    }
    return text;
}

QString outputArgument(const Command& command, const QStringList& args) {
    const Output& o = command.out;
    if (o.after) {
        const qsizetype i = args.indexOf(QString::fromUtf8(o.after));
        return i > 1 && i + 1 < args.size() ? args[i + 1] : QString();
    }
    if (o.at == Output::kLast) return args.size() > 2 ? args.last() : QString();
    return o.at > 0 && o.at < args.size() ? args[o.at] : QString();
}

bool asksForHelp(const QString& arg) { return arg == QLatin1String("--help") || arg == QLatin1String("-h"); }

int dispatch(const QString& tool, std::span<const Command> commands, const QStringList& args) {
    if (args.isEmpty()) {
        print(usageText(tool, commands));
        return 2;
    }
    if (args.size() == 1 && asksForHelp(args[0])) {
        print(usageText(tool, commands), stdout);
        return 0;
    }
    for (const Command& c : commands) {
        if (args[0] != QLatin1String(c.name)) continue;
        if (args.size() == 1) {
            print(QStringLiteral("用法：\n") + commandUsage(tool, c));
            return 2;
        }
        if (args.size() == 2 && asksForHelp(args[1])) {
            print(QStringLiteral("用法：\n") + commandUsage(tool, c), stdout);
            return 0;
        }
        // before the command works, so that it neither loses the set nor says it completed
        // what it then cannot save
        if (const QString out = outputArgument(c, args); !out.isEmpty()) {
            if (c.out.apart && c.out.at != 1 && sameFile(out, args[1])) {
                print(outputIsTheSetText(out, args[1]) + QLatin1Char('\n'));
                return 2;
            }
            refuseUnwritable(out);
        }
        return c.run(args);
    }
    print(QStringLiteral("没有“%1”这个命令。\n").arg(args[0]) + usageText(tool, commands));
    return 2;
}

void leaveEngineTextsOut() { QLoggingCategory::setFilterRules(QStringLiteral("zt.db.warning=false")); }

void keepFreedMemory() {
#if defined(__GLIBC__)
    // By default the allocator hands a worker's freed heap back at once, and the next block
    // the worker reads faults the same amount in again: at a million voucher lines that is
    // tens of thousands of page faults, each dear on a virtual machine. A pad of a worker's
    // whole heap (64 MiB on 64-bit) keeps its heaps, and as much free memory at the top of
    // each. A tool runs one command and exits, so nothing holds the memory long; the program
    // with windows keeps the default.
    mallopt(M_TOP_PAD, 64 << 20);
#endif
}

} // namespace cli
