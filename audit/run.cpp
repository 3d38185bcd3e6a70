#include "audit/run.h"

#include "audit/snapshot.h"
#include "platform/sheet/leftovers.h"
#include "workbook/ledgers/output.h"

#include <QFile>
#include <QFileInfo>
#include <QDir>
#include <optional>

namespace audit {

namespace {

void setSwitches(sheet::Application& app, bool on) {
    app.DisplayAlerts = on;
    app.ScreenUpdating = on;
    app.EnableEvents = on;
}

// Each end step on its own: one that fails is passed over.
template <class F> void tryStep(F&& f) {
    try {
        f();
    } catch (const std::exception&) {
    }
}

void endSteps(const RunRequest& q, sheet::Workbook* papers) {
    sheet::Application& app = *q.application;
    setSwitches(app, false);
    tryStep([&] { q.accountWorkbook->deleteSheetIfExists(ledgers::kDetailSheet); });
    tryStep([&] {
        for (int i = 1; i <= q.accountWorkbook->SheetCount(); ++i)
            if (q.accountWorkbook->Sheets(i)->Name() == kBalanceSheetName) q.accountWorkbook->setActiveSheet(q.accountWorkbook->Sheets(i));
    });
    tryStep([&] {
        if (papers) app.setActiveWorkbook(papers);
    });
    setSwitches(app, true);
}

// The scan of the level-1 rows against the family's members, each member's procedure called
// as soon as its account is found.
void scan(PaperRun& run, const Family& family) {
    const BalanceSnapshot& s = run.snapshot;
    for (int r = layout::kBalanceTableFirstRow; r <= s.rowCount; ++r) {
        if (!s.levelOne(r)) continue;
        const QString name = s.name(r);
        for (const Member& m : family.members) {
            if (run.accountRow.Exists(m.key) || !m.matches(name)) continue;
            run.accountRow.Add(m.key, r);
            if (m.procedure) m.procedure(run);
        }
    }
}

} // namespace

QString papersFileName(const Family& f, const QDateTime& at) {
    return f.outputStem + at.toString(QStringLiteral("yyyyMMddHHmmss")) + QStringLiteral(".xlsx");
}

QString missingBalanceSheetMessage() {
    return QStringLiteral("异常提示，在账套数据表中未找到【科目余额表】工作表，请先使用本软件上 报表 标签下的科目余额表功能生成审计年度的科目余额表，再使用当前生成底稿功能。");
}

QString incompleteRecordMessage() { return QStringLiteral("请先按本窗体页面第二步更新或确认审计项目基本信息后，再使用生成底稿功能。"); }

QString fetchFailedMessage() { return QStringLiteral("网络存在问题，下载最新版数据文件未成功。"); }

RunOutcome generatePapers(const RunRequest& q) {
    RunOutcome out;
    const Family& family = *q.family;
    // 1-2: nothing happens before both checks pass
    if (!q.accountWorkbook || !q.accountWorkbook->findSheet(kBalanceSheetName)) {
        out.message = missingBalanceSheetMessage();
        return out;
    }
    if (q.unitName.isEmpty() || !q.info.complete()) {
        out.message = incompleteRecordMessage();
        return out;
    }
    auto progress = [&](const QString& t) {
        if (q.progressText) q.progressText(t);
    };
    auto hideProgress = [&] {
        if (q.hideProgress) q.hideProgress();
    };
    if (q.showProgress) q.showProgress();
    progress(family.openingText);
    // 4-6: a name taken by a file or by open papers (two runs in one second) moves on a second
    sheet::Application& app = *q.application;
    QDateTime at = q.clock ? q.clock() : QDateTime::currentDateTime();
    QString name = papersFileName(family, at);
    while (QFileInfo::exists(QDir(q.programFolder).filePath(name)) || app.Workbooks(name)) {
        at = at.addSecs(1);
        name = papersFileName(family, at);
    }
    // The template arrives in a work folder and is opened as the papers' file, which is
    // written only when the papers are saved: a run killed on its way leaves no template-only
    // papers, and the work folder goes once the template is read (or at the next start).
    std::optional<sheet::WorkFolder> work(std::in_place, q.programFolder);
    const net::FetchResult fetched = !work->isValid() ? net::FetchResult{false, {}, {}, QStringLiteral("无法在“%1”中建立工作文件夹").arg(q.programFolder)}
                                     : q.fetch ? q.fetch(family.templateFile, work->path(), name)
                                               : net::fetch(family.templateFile, work->path(), name);
    if (!fetched.ok) {
        hideProgress();
        out.message = fetchFailedMessage() + (fetched.message.isEmpty() ? QString() : QStringLiteral("\n") + fetched.message);
        return out;
    }
    out.papersPath = QDir(q.programFolder).filePath(name);
    // 7-18
    if (q.hideWindow) q.hideWindow();
    out.windowHidden = true;
    PaperRun& run = out.run;
    run.application = q.application;
    run.accountWorkbook = q.accountWorkbook;
    run.info = q.info;
    run.unitName = q.unitName;
    run.ledger = q.ledger;
    run.buildLedger = q.buildLedger;
    run.levelTwoLength = q.levelTwoLength;
    if (q.seed) run.random = RandomSource(*q.seed);
    run.sampling = q.sampling;
    run.progress = q.progressText;
    run.ask = q.ask;
    run.tell = q.tell;
    sheet::Workbook* papers = nullptr;
    try {
        app.DisplayAlerts = false;
        app.ScreenUpdating = true;
        app.EnableEvents = true;
        papers = app.OpenAs(fetched.path, out.papersPath);
        work.reset();
        app.setActiveWorkbook(papers);
        run.papers = papers;
        run.snapshot = readBalanceSnapshot(*q.accountWorkbook->Sheets(kBalanceSheetName));
        progress(QStringLiteral("正在整理底稿基础信息"));
        StampPapersHeader(*papers, run.info, run.unitName);
        scan(run, family);
        if (family.showsAdjustments) {
            papers->Sheets(QStringLiteral("CC1"))->setVisible(true);
            papers->Sheets(QStringLiteral("CC2"))->setVisible(true);
        }
    } catch (const std::exception& e) {
        // the half-filled papers go, closed unsaved, and their file with them when a step saved
        // it (the name was free when the run began)
        const QString cause = failureCause(e);
        out.message = cause.isEmpty() ? QString() : QStringLiteral("生成%1底稿时出错：").arg(family.name) + cause;
        if (papers && QFileInfo::exists(out.papersPath) && !papers->changedOnDisk()) QFile::remove(out.papersPath);
        if (papers) tryStep([&] { app.closeWorkbook(papers); });
        run.papers = nullptr;
        hideProgress();
        endSteps(q, nullptr);
        out.showWindowAgain = true;
        return out;
    }
    hideProgress();
    endSteps(q, papers);
    out.completed = true;
    out.papers = papers;
    out.message = family.completionMessage;
    return out;
}

} // namespace audit
