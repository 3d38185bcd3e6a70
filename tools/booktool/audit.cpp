#include "tools/booktool/audit.h"

#include "app/core/appstate.h"
#include "app/core/attach.h"
#include "audit/record.h"
#include "audit/state.h"
#include "audit/ui/handlers.h"
#include "platform/sheet/leftovers.h"
#include "platform/sys/paths.h"
#include "templates/generator.h"
#include "templates/sample.h"
#include "tools/booktool/answerer.h"
#include "tools/booktool/openbook.h"
#include "workbook/balances/commands.h"
#include "workbook/balances/ui/tablecommands.h"
#include "workbook/ledgers/counteraccounts.h"
#include "tools/cli/outputs.h"

#include <QDir>
#include <QFileInfo>
#include <algorithm>
#include <cstdio>

namespace booktool {

namespace {

void say(const QString& t) { std::fprintf(stderr, "%s\n", qPrintable(t)); }

} // namespace

int auditPapersCommand(const QStringList& args) {
    if (args.size() < 4) {
        say(QStringLiteral("用法：booktool audit-papers 账套文件 底稿类别(01|02|03|04|06) 输出文件 [--record 审计项目信息文件] [--seed 数字]"));
        return 2;
    }
    const audit::Family* family = audit::familyById(args[2]);
    if (!family) {
        say(QStringLiteral("底稿类别“%1”无效：可选 01 流动资产，02 非流动资产，03 流动负债，04 权益类，06 其他损益类。").arg(args[2]));
        return 2;
    }
    QString record = audit::recordPath(sys::workDrive());
    auditui::RunEdges edges;
    for (qsizetype i = 4; i < args.size(); ++i) {
        if (args[i] == QLatin1String("--record") && i + 1 < args.size()) {
            record = args[++i];
        } else if (args[i] == QLatin1String("--seed") && i + 1 < args.size()) {
            bool ok = false;
            const qulonglong seed = args[++i].toULongLong(&ok);
            if (!ok) {
                say(QStringLiteral("随机种子“%1”无效：应为非负整数。").arg(args[i]));
                return 2;
            }
            edges.seed = seed;
        } else {
            say(QStringLiteral("参数“%1”无效。").arg(args[i]));
            return 2;
        }
    }
    const QString out = args[3];
    // before the papers are made and said to be made
    cli::refuseUnwritable(out);
    sheet::Workbook* wb = openAccountSet(args[1]);
    // the check tables' counter accounts, as the program fills them
    ledgers::registerCounterAccountProcedure(app::spreadsheetApplication());
    app::AppState& as = app::state();
    // the check tables carry the counter accounts the ledger's I4 fills
    ledgers::registerCounterAccountProcedure(app::spreadsheetApplication());
    if (!QFileInfo::exists(record)) {
        say(QStringLiteral("审计项目信息文件“%1”不存在。").arg(QDir::toNativeSeparators(record)));
        return 1;
    }
    // the record file is only read here
    const audit::LoadResult r = audit::readRecordFile(record, as.params.g_unitName, false);
    if (!r.read) {
        say(r.message);
        return 1;
    }
    audit::state().g_auditInfo = r.info;
    as.params.g_unitName = r.unitName;
    // the papers' own file (saved by some procedures on the way) lies in a work folder beside
    // OUT, gone at the end or at the next start after a kill; OUT is the only file kept
    const sheet::WorkFolder scratch(QFileInfo(out).absolutePath());
    if (!scratch.isValid()) {
        say(QStringLiteral("无法在“%1”中建立工作文件夹，未写出 %2。").arg(QFileInfo(out).absolutePath(), out));
        return 1;
    }
    edges.programFolder = scratch.path();
    // "生成…底稿完成" is said once OUT keeps the papers, never over a failed save
    HeldMessages held;
    const audit::RunOutcome o = auditui::runPaperFamily(as, *family, edges);
    if (!o.completed || !o.papers) {
        held.release();
        say(QStringLiteral("底稿没有生成，未写出 %1。").arg(out));
        return 1;
    }
    (void)wb;
    held.save(*o.papers, out);
    std::printf("已保存：%s\n", qPrintable(out));
    return 0;
}

int generateAuditCommand(const QStringList& args) {
    if (args.size() != 3) {
        say(QStringLiteral("用法：booktool generate-audit 数据文件夹 输出文件"));
        return 2;
    }
    const tpl::SampleData data = tpl::loadSample(args[1]);
    const QStringList faults = tpl::checkSample(data);
    if (!faults.isEmpty()) {
        say(QStringLiteral("审计示例账套数据有误：\n") + faults.join(QLatin1Char('\n')));
        return 1;
    }
    if (data.lines.empty()) {
        say(QStringLiteral("审计示例账套数据中没有凭证。"));
        return 1;
    }
    const QString templatePath = QDir(sys::templateFolder()).filePath(tpl::templateFileName(0));
    cli::refuseUnwritable(args[2]);
    tpl::writeSampleWorkbook(data, templatePath, args[2]);
    QDate last;
    for (const tpl::SampleLine& l : data.lines) last = std::max(last, l.date);
    openAccountSet(args[2]);
    app::AppState& as = app::state();
    as.period.g_reportYear = last.year();
    as.period.g_reportStartMonth = 1;
    as.period.g_reportEndMonth = last.month();
    as.flags.g_showAuxDetail = 1;
    if (!balances::runAccountBalanceTable(as)) {
        say(QStringLiteral("科目余额表没有生成，%1 中没有余额表。").arg(args[2]));
        return 1;
    }
    as.link.g_workbook->Save();
    std::printf("已保存：%s\n", qPrintable(args[2]));
    return 0;
}

} // namespace booktool
