#include "audit/run.h"

#include "audit/frame.h"
#include "audit/snapshot.h"
#include "accounting/chart.h"
#include "sheetlayout/cells.h"
#include "sheetlayout/readers/cells.h"
#include "sheetlayout/readers/sheets.h"
#include "workbook/ledgers/counteraccounts.h"
#include "platform/sheet/leftovers.h"
#include "platform/ui/core/errortrap.h"
#include "workbook/ledgers/output.h"

#include <QFile>
#include <QHash>
#include <QSet>
#include <QRegularExpression>
#include <QFileInfo>
#include <QDir>
#include <algorithm>
#include <optional>

namespace audit {

namespace {

void setSwitches(sheet::Application& app, bool on) {
    app.DisplayAlerts = on;
    app.ScreenUpdating = on;
    app.EnableEvents = on;
}

void endSteps(const RunRequest& q, sheet::Workbook* papers) {
    sheet::Application& app = *q.application;
    setSwitches(app, false);
    // each end step on its own: one that fails is passed over
    ui::tryStep([&] {
        for (int i = 1; i <= q.accountWorkbook->SheetCount(); ++i)
            if (q.accountWorkbook->Sheets(i)->Name() == kBalanceSheetName) q.accountWorkbook->setActiveSheet(q.accountWorkbook->Sheets(i));
    });
    ui::tryStep([&] {
        if (papers) app.setActiveWorkbook(papers);
    });
    setSwitches(app, true);
}

// The scan of the level-1 rows against the family's members, each member's procedure called
// as soon as its account is found; then the stand-ins of the members still missing.
void scan(PaperRun& run, const Family& family) {
    const BalanceSnapshot& s = run.snapshot;
    for (int r = layout::kBalanceTableFirstRow; r <= s.rowCount; ++r) {
        if (!s.levelOne(r)) continue;
        for (const Member& m : family.members) {
            if (run.accountRow.Exists(m.key)) continue;
            const int row = m.rowIn(s, r);
            if (!row) continue;
            run.accountRow.Add(m.key, row);
            if (m.procedure) m.procedure(run);
        }
    }
    for (const Member& m : family.members) {
        if (run.accountRow.Exists(m.key) || m.standIns.isEmpty()) continue;
        for (int r = layout::kBalanceTableFirstRow; r <= s.rowCount; ++r)
            if (s.levelOne(r) && std::any_of(m.standIns.begin(), m.standIns.end(), [&](const QString& w) { return s.name(r).contains(w); })) {
                run.accountRow.Add(m.key, r);
                if (m.procedure) m.procedure(run);
                break;
            }
    }
}

// The papers the cover lists of members whose account 科目余额表 lacks: each of their rows in
// the cover's contents says it was not made and why, and so does the text returned for the
// completion message.
QString noteUnmade(sheet::Workbook& papers, const Family& family, const PaperRun& run) {
    sheet::Worksheet* cover = papers.findSheet(QStringLiteral("BI"));
    if (!cover) return QString();
    int first = 0;
    for (int r = 1; r <= 60 && !first; ++r)
        if (cover->Cells(r, 1).Text().trimmed() == QStringLiteral("索引号")) first = r + 1;
    if (!first) return QString();
    QStringList lines;
    for (const Member& m : family.members) {
        if (run.accountRow.Exists(m.key)) continue;
        const QString why = unmadeReason(m);
        QStringList indexes;
        for (int r = first; !cover->Cells(r, 1).Text().trimmed().isEmpty(); ++r) {
            const QString index = cover->Cells(r, 1).Text().trimmed();
            if (!m.owns(index)) continue;
            indexes << index;
            cover->Cells(r, 2).setValue(sheet::CellValue::text(cover->Cells(r, 2).Text() + QStringLiteral("（未生成：%1）").arg(why)));
        }
        if (!indexes.isEmpty()) lines << QStringLiteral("%1（%2）：%3").arg(m.key, indexes.join(QStringLiteral("、")), why);
    }
    return lines.join(QStringLiteral("\r\n"));
}

// The category of each account of 科目设置表 by its code's key; none when the set has no chart.
QHash<QString, QString> chartCategories(sheet::Workbook& wb) {
    QHash<QString, QString> out;
    sheet::Worksheet* chart = wb.findSheet(layout::kChartSheet);
    if (!chart) return out;
    const readers::SheetColumns c(*chart, {layout::ccCode, layout::ccCategory});
    for (int r = 1; r <= c.rows(); ++r) {
        const QString key = readers::codeKey(c.at(r, layout::ccCode));
        if (!key.isEmpty() && !out.contains(key)) out.insert(key, layout::cellText(c.at(r, layout::ccCategory)).trimmed());
    }
    return out;
}

// The level-1 accounts of the family's categories (by 科目设置表, else by the code's first
// digit) that hold a figure and that no member's papers cover: neither the level-1 account of a
// member's row nor a member's stand-in. Each is named on the cover below the contents, and so
// is it in the text returned for the completion message.
QString noteUncovered(sheet::Workbook& papers, sheet::Workbook& accountWorkbook, const Family& family, const PaperRun& run) {
    if (family.answersFor.isEmpty()) return QString();
    const BalanceSnapshot& s = run.snapshot;
    QSet<int> covered;
    QStringList standIns;
    for (const Member& m : family.members) {
        if (!m.procedure || !run.accountRow.Exists(m.key)) continue;
        covered.insert(s.levelOneOf(run.accountRow.value(m.key)));
        standIns << m.standIns;
    }
    const QHash<QString, QString> categories = chartCategories(accountWorkbook);
    auto answered = [&](int r) {
        QString category = categories.value(readers::codeKey(s.code(r)));
        if (category.isEmpty())
            if (const std::optional<accounting::AccountKind> k = accounting::kindByDigit(s.code(r), s.name(r))) category = k->category;
        return std::any_of(family.answersFor.begin(), family.answersFor.end(), [&](const QString& w) { return category.contains(w); });
    };
    auto holdsFigure = [&](int r) {
        for (int c = layout::btOpeningDebit; c <= layout::btClosingCredit; ++c)
            if (!common::Amount::of(s.cellNumber(r, layout::BalanceTableColumn(c))).isZero()) return true;
        return false;
    };
    // balances on the credit side, as equity is kept
    auto balance = [&](int r, layout::BalanceTableColumn debit, layout::BalanceTableColumn credit) {
        return (common::Amount::of(s.cellNumber(r, credit)) - common::Amount::of(s.cellNumber(r, debit))).standardText();
    };
    struct Uncovered {
        QString code, name, figures;
    };
    std::vector<Uncovered> found;
    for (int r = layout::kBalanceTableFirstRow; r <= s.rowCount; ++r) {
        if (!s.levelOne(r) || covered.contains(r) || !answered(r) || !holdsFigure(r)) continue;
        const QString name = s.name(r).trimmed();
        if (std::any_of(standIns.begin(), standIns.end(), [&](const QString& w) { return name.contains(w); })) continue;
        found.push_back({s.code(r), name,
                         QStringLiteral("期初余额 %1，期末余额 %2")
                             .arg(balance(r, layout::btOpeningDebit, layout::btOpeningCredit),
                                  balance(r, layout::btClosingDebit, layout::btClosingCredit))});
    }
    if (found.empty()) return QString();
    if (sheet::Worksheet* cover = papers.findSheet(QStringLiteral("BI"))) {
        int end = 0;
        for (int r = 1; r <= 60 && !end; ++r)
            if (cover->Cells(r, 1).Text().trimmed() == QStringLiteral("索引号")) end = r + 1;
        if (end) {
            while (!cover->Cells(end, 1).Text().trimmed().isEmpty()) ++end;
            // below the contents a blank row, the heading, one row per account
            int at = end + 1;
            cover->RangeOf(cover->Cells(at, 1), cover->Cells(at, 6)).Merge();
            cover->Cells(at, 1).setValue(sheet::CellValue::text(uncoveredHeading(family)));
            cover->Cells(at, 1).Font().setBold(true);
            for (const Uncovered& u : found) {
                ++at;
                cover->Cells(at, 1).setNumberFormat(QStringLiteral("@"));
                cover->Cells(at, 1).setValue(sheet::CellValue::text(u.code));
                cover->RangeOf(cover->Cells(at, 2), cover->Cells(at, 6)).Merge();
                cover->Cells(at, 2).setValue(sheet::CellValue::text(u.name + QStringLiteral("（没有底稿覆盖：") + u.figures + QStringLiteral("）")));
            }
            cover->RangeOf(cover->Cells(end + 2, 1), cover->Cells(at, 6)).Borders().setLineStyle(sheet::xlContinuous);
            cover->PageSetup().setPrintArea(QStringLiteral("$A$1:$F$%1").arg(at));
        }
    }
    QStringList lines;
    for (const Uncovered& u : found) lines << QStringLiteral("%1 %2：%3").arg(u.code, u.name, u.figures);
    return lines.join(QStringLiteral("\r\n"));
}

} // namespace

QString uncoveredHeading(const Family& f) { return QStringLiteral("没有底稿覆盖的%1科目").arg(f.name); }

QString unmadeReason(const Member& m) {
    // a member found below a level-1 account may be missing as a sub-account too
    return QString::fromUtf8(m.parents.isEmpty() ? "科目余额表中没有%1一级科目" : "科目余额表中没有%1科目").arg(m.key);
}

QString papersSaveFailedMessage(const QString& path, const QString& reason) {
    return QStringLiteral("保存底稿文件“%1”没有成功：%2\n底稿仍然打开，请另行保存。").arg(QDir::toNativeSeparators(path), reason);
}

QString completionWithUnmade(const Family& f, const QString& unmade, const QString& uncovered) {
    QString m = f.completionMessage;
    if (!unmade.isEmpty()) m += QStringLiteral("\r\n\r\n未生成的底稿：\r\n") + unmade;
    if (!uncovered.isEmpty()) m += QStringLiteral("\r\n\r\n") + uncoveredHeading(f) + QStringLiteral("：\r\n") + uncovered;
    return m;
}

QString papersFileName(const Family& f, const QDateTime& at) {
    return f.outputStem + at.toString(QStringLiteral("yyyyMMddHHmmss")) + QStringLiteral(".xlsx");
}

QString missingBalanceSheetMessage() {
    return QStringLiteral("异常提示，在账套数据表中未找到【科目余额表】工作表，请先使用本软件上 报表 标签下的科目余额表功能生成审计年度的科目余额表，再使用当前生成底稿功能。");
}

QString incompleteRecordMessage() { return QStringLiteral("请先按本窗体页面第二步更新或确认审计项目基本信息后，再使用生成底稿功能。"); }

QString fetchFailedMessage() { return QStringLiteral("网络存在问题，下载最新版数据文件未成功。"); }

std::optional<YearMonth> balancePeriodEnd(const QString& periodText) {
    static const QRegularExpression month(QStringLiteral("(\\d{4})\\s*年\\s*(\\d{1,2})\\s*月"));
    std::optional<YearMonth> last;
    for (auto it = month.globalMatch(periodText); it.hasNext();) {
        const QRegularExpressionMatch m = it.next();
        const YearMonth ym{m.captured(1).toInt(), m.captured(2).toInt()};
        if (ym.month >= 1 && ym.month <= 12) last = ym;
    }
    return last;
}

QString periodMismatchQuestion(const YearMonth& period, const QString& cutOffDate) {
    return QStringLiteral("科目余额表的期间截至 %1年%2月，而审计项目信息中的财务报表截止日是 %3，不在同一个月：底稿中的余额将是 %1年%2月 末的余额。")
               .arg(period.year)
               .arg(period.month)
               .arg(cutOffDate) +
           QStringLiteral("\n\n是否仍然生成底稿？选“否”可先按截止日所在月份重新生成科目余额表。");
}

QString yearAloneCutOffMessage(const QString& cutOffDate, const std::optional<YearMonth>& period) {
    const int year = cutOffYearAlone(cutOffDate).value_or(auditYearOf(cutOffDate));
    const QString table = period ? QStringLiteral("科目余额表的期间截至 %1年%2月，不是 %3年 年末").arg(period->year).arg(period->month).arg(year)
                                 : QStringLiteral("科目余额表的期间（E3 单元格）读不出截至哪一个月");
    return QStringLiteral("审计项目信息中的财务报表截止日“%1”只有年份，没有月份和日；%2，底稿不能确定截至哪一个月，没有生成。"
                          "请把财务报表截止日写成日期（如 %3年12月31日），或先生成 %3年12月的科目余额表。")
        .arg(cutOffDate.trimmed(), table)
        .arg(year);
}

QString foreignUnitNameQuestion(const QString& unitName) {
    return QStringLiteral("当前账套的账套基础信息表中没有填写单位名称，底稿封面的被审计单位将是审计项目信息中的“%1”。").arg(unitName) +
           QStringLiteral("\n\n是否以“%1”作为被审计单位生成底稿？选“否”可先在账套基础信息表中填写单位名称。").arg(unitName);
}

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
    // papers whose figures or cover would belong elsewhere go only on the user's word
    auto ask = [&](const QString& question) { return askUser(q.talk, question); };
    const QString cutOff = q.info.text(afCutOffDate);
    const std::optional<YearMonth> period =
        balancePeriodEnd(q.accountWorkbook->Sheets(kBalanceSheetName)->RangeA1(QStringLiteral("E3")).Text());
    const std::optional<YearMonth> cutOffAt = cutOffMonth(cutOff);
    // a year alone is that year's end only where the table says so
    if (const std::optional<int> year = cutOffYearAlone(cutOff); year && period != YearMonth{*year, 12}) {
        out.message = yearAloneCutOffMessage(cutOff, period);
        return out;
    }
    if (period && cutOffAt && *period != *cutOffAt && !ask(periodMismatchQuestion(*period, cutOff))) return out;
    if (q.accountSetUnitName && q.accountSetUnitName->trimmed().isEmpty() && !ask(foreignUnitNameQuestion(q.unitName))) return out;
    auto progress = [&](const QString& t) { q.talk.step(t); };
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
    // written once the run is done: a run killed on its way leaves no template-only papers,
    // and the work folder goes once the template is read (or at the next start).
    // A folder the papers cannot be written into, or no template to be had here, is named before
    // anything is made, never taken for the network.
    if (const QString problem = net::localProblem(family.templateFile, q.programFolder); !problem.isEmpty()) {
        hideProgress();
        out.message = QStringLiteral("%1，无法生成%2底稿。").arg(problem, family.name);
        return out;
    }
    std::optional<sheet::WorkFolder> work(std::in_place, q.programFolder);
    const net::FetchResult fetched = !work->isValid() ? net::FetchResult{false, {}, {}, QStringLiteral("无法在“%1”中建立工作文件夹。").arg(q.programFolder)}
                                     : q.fetch ? q.fetch(family.templateFile, work->path(), name)
                                               : net::fetch(family.templateFile, work->path(), name);
    if (!fetched.ok) {
        hideProgress();
        out.message = net::failureText(fetched, fetchFailedMessage());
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
    // every paper reads to the month the table's balances are of, whatever the cut-off says
    run.through = period;
    run.unitName = q.unitName;
    run.ledger = q.ledger;
    run.buildLedger = q.buildLedger;
    run.levelTwoLength = q.levelTwoLength;
    if (q.seed) run.random = RandomSource(*q.seed);
    run.sampling = q.sampling;
    run.talk = q.talk;
    sheet::Workbook* papers = nullptr;
    QString unmade, uncovered;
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
        // the counter accounts of every ledger the procedures ask for come from the run's one
        // reading of 凭证表, as the ledgers themselves do
        const ledgers::SharedCounterSource sharedCounters(*q.accountWorkbook, *run.ledgerBlocks);
        scan(run, family);
        if (family.showsAdjustments) {
            papers->Sheets(QStringLiteral("CC1"))->setVisible(true);
            papers->Sheets(QStringLiteral("CC2"))->setVisible(true);
        }
        unmade = noteUnmade(*papers, family, run);
        uncovered = noteUncovered(*papers, *q.accountWorkbook, family, run);
    } catch (const std::exception& e) {
        // the half-filled papers go, closed unsaved, and their file with them when a step saved
        // it (the name was free when the run began)
        const QString cause = failureCause(e);
        out.message = cause.isEmpty() ? QString() : QStringLiteral("生成%1底稿时出错：").arg(family.name) + cause;
        if (papers && QFileInfo::exists(out.papersPath) && !papers->changedOnDisk()) QFile::remove(out.papersPath);
        if (papers) ui::tryStep([&] { app.closeWorkbook(papers); });
        run.papers = nullptr;
        hideProgress();
        endSteps(q, nullptr);
        out.showWindowAgain = true;
        return out;
    }
    hideProgress();
    // the family's papers land in their file in the program folder (1、流动资产's inventory
    // step has saved them once already); a save that fails leaves them open to be saved by hand
    QString saveFailure;
    try {
        setSwitches(app, false);
        papers->Save();
    } catch (const std::exception& e) {
        saveFailure = failureCause(e);
    }
    endSteps(q, papers);
    out.completed = true;
    out.papers = papers;
    out.message = completionWithUnmade(family, unmade, uncovered);
    if (!saveFailure.isEmpty()) out.message += QStringLiteral("\r\n\r\n") + papersSaveFailedMessage(out.papersPath, saveFailure);
    return out;
}

} // namespace audit
