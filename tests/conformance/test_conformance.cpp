// The last pass over the packages we write: those every test saved (collected by the saved
// check), the generated templates and sample, and what booktool and sheettool write. Each is
// checked part by part, then read by an independent reader (openpyxl) whose sheet names
// and cell values must match our own reader's dump. Only the reading of what the other tests
// saved waits for them; ctest runs the rest beside them.
#include "support/package_check.h"
#include "support/test_env.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <QCryptographicHash>
#include <QDir>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QHash>
#include <QProcess>
#include <QThread>
#include <cmath>
#include <functional>
#include <memory>
#include <thread>
#include <utility>
#include <vector>

namespace {

QString binDir() { return qEnvironmentVariable("ZT_BIN_DIR"); }
QString samplePath() { return QDir(binDir()).filePath(QStringLiteral("templates/示例账套.xlsx")); }

QStringList packagesUnder(const QString& folder) {
    QStringList out;
    if (folder.isEmpty()) return out;
    QDirIterator it(folder, {QStringLiteral("*.xlsx"), QStringLiteral("*.xlsm")}, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) out << it.next();
    out.sort();
    return out;
}

QStringList generatedPackages() { return packagesUnder(QDir(binDir()).filePath(QStringLiteral("templates"))); }
QStringList collectedPackages() { return packagesUnder(qEnvironmentVariable("ZT_SAVED_PACKAGES")); }

struct ToolRun {
    int exitCode = -1;
    QByteArray out, err;
};

ToolRun runTool(const QString& tool, const QStringList& args, int timeoutMs = 120000) {
    QProcess p;
    p.start(QDir(binDir()).filePath(tool), args);
    ToolRun r;
    if (!p.waitForFinished(timeoutMs)) {
        p.kill();
        p.waitForFinished(5000);
        r.err = "timed out";
        return r;
    }
    r.exitCode = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
    r.out = p.readAllStandardOutput();
    r.err = p.readAllStandardError();
    return r;
}

struct Job { const char* tool; QStringList args; QString out; int exitCode = 0; };

// Runs the jobs a few at a time; a job that reads what an earlier one writes starts once that
// one has ended. Returns each job's run, in the jobs' order.
std::vector<ToolRun> runTools(const std::vector<Job>& jobs, int atOnce = std::clamp(QThread::idealThreadCount() - 2, 1, 6)) {
    std::vector<std::vector<std::size_t>> after(jobs.size());
    for (std::size_t i = 0; i < jobs.size(); ++i)
        for (std::size_t k = 0; k < i; ++k)
            if (!jobs[k].out.isEmpty() && jobs[i].args.contains(jobs[k].out)) after[i].push_back(k);
    std::vector<ToolRun> runs(jobs.size());
    std::vector<std::unique_ptr<QProcess>> procs(jobs.size());
    std::vector<bool> done(jobs.size(), false);
    std::size_t finished = 0;
    while (finished < jobs.size()) {
        int running = 0;
        for (std::size_t i = 0; i < jobs.size(); ++i) running += procs[i] && !done[i] ? 1 : 0;
        for (std::size_t i = 0; i < jobs.size() && running < atOnce; ++i) {
            if (procs[i] || !std::all_of(after[i].begin(), after[i].end(), [&](std::size_t k) { return bool(done[k]); })) continue;
            procs[i] = std::make_unique<QProcess>();
            procs[i]->start(QDir(binDir()).filePath(QString::fromLatin1(jobs[i].tool)), jobs[i].args);
            ++running;
        }
        // the oldest running job is waited for; the others go on meanwhile
        for (std::size_t i = 0; i < jobs.size(); ++i) {
            if (!procs[i] || done[i]) continue;
            QProcess& p = *procs[i];
            ToolRun& r = runs[i];
            if (!p.waitForFinished(zt::test::kProcessWaitMs)) { p.kill(); p.waitForFinished(5000); r.err = "timed out"; }
            else r.exitCode = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
            r.out = p.readAllStandardOutput();
            r.err += p.readAllStandardError();
            done[i] = true;
            ++finished;
            break;
        }
    }
    return runs;
}

// booktool's and sheettool's outputs on the sample and on a generated book, written once per run.
const QStringList& toolOutputs() {
    static zt::test::ScratchDir dir;
    static const QStringList files = [] {
        const QString sample = samplePath();
        const std::vector<Job> jobs = {
            {"booktool", {"balance", sample, "2025", "3", dir.file("balance.xlsx")}, dir.file("balance.xlsx")},
            {"booktool", {"tables", sample, "2025", "3", dir.file("tables.xlsx")}, dir.file("tables.xlsx")},
            {"booktool", {"generate", dir.file("generated.xlsx"), "21", "40"}, dir.file("generated.xlsx")},
            {"sheettool", {"roundtrip", sample, dir.file("roundtrip.xlsx")}, dir.file("roundtrip.xlsx")},
            // the balance sheets on the sample and on a book generated from a system's template
            {"booktool", {"statement", sample, "2025", "3", "bs1", dir.file("bs1.xlsx")}, dir.file("bs1.xlsx")},
            {"booktool", {"statement", sample, "2025", "3", "bs2", dir.file("bs2.xlsx")}, dir.file("bs2.xlsx")},
            {"booktool", {"statement", sample, "2025", "Q1", "bs3", dir.file("bs3.xlsx")}, dir.file("bs3.xlsx")},
            {"booktool", {"generate", dir.file("system0.xlsx"), "200", "2000", "--system", "0"}, dir.file("system0.xlsx")},
            {"booktool", {"statement", dir.file("system0.xlsx"), "2025", "12", "bs1", dir.file("system0-bs1.xlsx")}, dir.file("system0-bs1.xlsx")},
            {"booktool", {"statement", dir.file("system0.xlsx"), "2025", "12", "bs2", dir.file("system0-bs2.xlsx")}, dir.file("system0-bs2.xlsx")},
            {"booktool", {"statement", dir.file("system0.xlsx"), "2025", "12", "bs3", dir.file("system0-bs3.xlsx")}, dir.file("system0-bs3.xlsx")},
            // the data check: the one-click chain on the sample (no finding), the chart's repair
            // and check on a generated book (marks, emptied cells, borders and formats)
            {"booktool", {"check", sample, dir.file("check.xlsx")}, dir.file("check.xlsx")},
            {"booktool", {"check", dir.file("system0.xlsx"), dir.file("system0-check.xlsx"), "--steps", "chart-repair,chart"},
             dir.file("system0-check.xlsx")},
            // 凭证表's repair (fills, borders, bands, column U), its check and the balance check on
            // a generated book, which they pass; file slimming
            {"booktool", {"check", dir.file("system0.xlsx"), dir.file("system0-vouchers.xlsx"), "--steps",
                          "voucher-repair,vouchers,balance,environment"},
             dir.file("system0-vouchers.xlsx")},
            {"booktool", {"slim", dir.file("system0.xlsx"), dir.file("system0-slim.xlsx")}, dir.file("system0-slim.xlsx")},
            // 凭证表 with its cash-flow items set
            {"booktool", {"statement", sample, "2025", "3", "cf-items", dir.file("cf-items.xlsx")}, dir.file("cf-items.xlsx")},
            // the income statement on the sample, a month and a quarter
            {"booktool", {"statement", sample, "2025", "3", "is1", dir.file("is1.xlsx")}, dir.file("is1.xlsx")},
            {"booktool", {"statement", sample, "2025", "Q1", "is1", dir.file("is1-q1.xlsx")}, dir.file("is1-q1.xlsx")},
            // the cash-flow statements: small enterprise on the sample, a month and a quarter,
            // and the non-profit form on a book generated from system 10's template (its first
            // quarter: later a receivable's collection finds no income line behind it, item 0)
            {"booktool", {"statement", sample, "2025", "3", "cf", dir.file("cf.xlsx")}, dir.file("cf.xlsx")},
            {"booktool", {"statement", sample, "2025", "Q1", "cf", dir.file("cf-q1.xlsx")}, dir.file("cf-q1.xlsx")},
            {"booktool", {"generate", dir.file("system10.xlsx"), "200", "2000", "--system", "10"}, dir.file("system10.xlsx")},
            {"booktool", {"statement", dir.file("system10.xlsx"), "2025", "Q1", "cf-np", dir.file("system10-cf-np.xlsx")},
             dir.file("system10-cf-np.xlsx")},
            // the income statements of the other systems, the village 收支明细表 among them
            {"booktool", {"generate", dir.file("system30.xlsx"), "60", "400", "--system", "30"}, dir.file("system30.xlsx")},
            {"booktool", {"statement", dir.file("system30.xlsx"), "2025", "12", "is1", dir.file("system30-is1.xlsx")}, dir.file("system30-is1.xlsx")},
            {"booktool", {"statement", dir.file("system30.xlsx"), "2025", "Q2", "detail", dir.file("system30-detail.xlsx")}, dir.file("system30-detail.xlsx")},
            {"booktool", {"statement", dir.file("system10.xlsx"), "2025", "3", "is1", dir.file("system10-is1.xlsx")}, dir.file("system10-is1.xlsx")},
            {"booktool", {"generate", dir.file("system20.xlsx"), "60", "400", "--system", "20"}, dir.file("system20.xlsx")},
            {"booktool", {"statement", dir.file("system20.xlsx"), "2025", "3", "is1", dir.file("system20-is1.xlsx")}, dir.file("system20-is1.xlsx")},
            // the further income statements: 原制度格式, 小企业准则 (also of one item), 利润表04
            {"booktool", {"statement", sample, "2025", "3", "is2", dir.file("is2.xlsx")}, dir.file("is2.xlsx")},
            {"booktool", {"statement", sample, "2025", "Q1", "is3", dir.file("is3-q1.xlsx")}, dir.file("is3-q1.xlsx")},
            {"booktool", {"statement", sample, "2025", "3", "is3", dir.file("is3-item.xlsx"), "--item", "3003"}, dir.file("is3-item.xlsx")},
            {"booktool", {"statement", sample, "2025", "3", "is4", dir.file("is4.xlsx")}, dir.file("is4.xlsx")},
            {"booktool", {"statement", dir.file("system0.xlsx"), "2025", "12", "is4", dir.file("system0-is4.xlsx")}, dir.file("system0-is4.xlsx")},
            // ledgers on the sample: three-column, general ledger, quantity, foreign, with an item
            {"booktool", {"ledger", sample, "1002", "1", "明细账", "all", dir.file("ledger-1002.xlsx")}, dir.file("ledger-1002.xlsx")},
            {"booktool", {"ledger", sample, "1002", "1", "总账", "2025", dir.file("ledger-1002-gl.xlsx")}, dir.file("ledger-1002-gl.xlsx")},
            {"booktool", {"ledger", sample, "1405", "2", "明细账", "all", dir.file("ledger-1405-q.xlsx")}, dir.file("ledger-1405-q.xlsx")},
            {"booktool", {"ledger", sample, "1002", "3", "明细账", "all", dir.file("ledger-1002-fx.xlsx")}, dir.file("ledger-1002-fx.xlsx")},
            {"booktool", {"ledger", sample, "1221", "1", "明细账", "all", dir.file("ledger-1221-item.xlsx"), "--item", "4001"}, dir.file("ledger-1221-item.xlsx")},
            // the counter-account column, and the audit papers' voucher sample of a fixed seed
            {"booktool", {"ledger", sample, "1002", "1", "明细账", "2025", dir.file("ledger-1002-counter.xlsx"), "--counter-accounts"},
             dir.file("ledger-1002-counter.xlsx")},
            {"booktool", {"sample-vouchers", sample, "1002", "2025", dir.file("sample-1002.xlsx"), "--threshold", "350", "--seed", "7"},
             dir.file("sample-1002.xlsx")},
            // the voucher-sampling paper of the same ledger, saved with the account set
            {"booktool", {"sampling-paper", sample, "1002", "2025", dir.file("paper-1002.xlsx"), "--seed", "3"}, dir.file("paper-1002.xlsx")},
            // the comprehensive item ledgers with their conditional format, whole span and chosen years
            {"booktool", {"item-ledger", sample, "3", "明细账", "all", dir.file("item-ledger-3.xlsx")}, dir.file("item-ledger-3.xlsx")},
            {"booktool", {"item-ledger", sample, "4001", "总账", "2025", dir.file("item-ledger-4001.xlsx")}, dir.file("item-ledger-4001.xlsx")},
            {"booktool", {"export", sample, "2025", "1", "3", "bs,is,isq,cf,cfq", dir.file("export-q1.xlsx")}, dir.file("export-q1.xlsx")},
            {"booktool", {"export-sheets", dir.file("bs3.xlsx"), "资产负债表", dir.file("export-sheets.xlsx")}, dir.file("export-sheets.xlsx")},
            {"booktool", {"indicators", sample, "2025", dir.file("indicators.xlsx"), "--cf"}, dir.file("indicators.xlsx")},
            // the finished multi-column ledgers: debit columns, and both sides over grandchildren
            {"booktool", {"ledger", sample, "5602", "4:3", "明细账", "all", dir.file("ledger-5602-mc.xlsx")}, dir.file("ledger-5602-mc.xlsx")},
            {"booktool", {"ledger", sample, "2221", "4:1", "明细账", "2025", dir.file("ledger-2221-mc.xlsx")}, dir.file("ledger-2221-mc.xlsx")},
            // the older builder: its quick-jump links, and its multi-column ledger
            {"booktool", {"ledger", sample, "1002", "1", "明细账", "all", dir.file("ledger-1002-beifen.xlsx"), "--builder", "beifen"}, dir.file("ledger-1002-beifen.xlsx")},
            {"booktool", {"ledger", sample, "5602", "4:3", "明细账", "all", dir.file("ledger-5602-beifen.xlsx"), "--builder", "beifen"}, dir.file("ledger-5602-beifen.xlsx")},
            // the voucher list exported into a new last sheet, in full and filtered
            {"booktool", {"vouchers", sample, "--export", dir.file("vouchers.xlsx")}, dir.file("vouchers.xlsx")},
            {"booktool", {"vouchers", sample, "--vouchers", "管理费用", "--export", dir.file("vouchers-f2.xlsx")}, dir.file("vouchers-f2.xlsx")},
            // the print-format vouchers: the preview's workbook, in two paper styles, and the database print's
            {"booktool", {"print-vouchers", sample, "3", "20", dir.file("print-vouchers.xlsx")}, dir.file("print-vouchers.xlsx")},
            {"booktool", {"print-vouchers", sample, "3", "93", dir.file("print-vouchers-3.xlsx"), "--style", "3"}, dir.file("print-vouchers-3.xlsx")},
            {"dbtool", {"print-vouchers", QDir(binDir()).filePath("templates/shilizhangtao.mdb"), "2025", "1", dir.file("print-db.xlsm")}, dir.file("print-db.xlsm")},
            // the database format's 科目余额表 export, with item rows and without, across years
            {"dbtool", {"balance", QDir(binDir()).filePath("templates/shilizhangtao.mdb"), "2025", "3", dir.file("balance-db.xlsx")}, dir.file("balance-db.xlsx")},
            {"dbtool", {"balance", QDir(binDir()).filePath("templates/shilizhangtao.mdb"), "2025", "2", dir.file("balance-db-2.xlsx"), "--no-items", "--cross-year", "--keep-empty"},
             dir.file("balance-db-2.xlsx")},
            // period-end: March's depreciation, then the closing of what it added; a month already
            // depreciated is refused, so the sample's depreciation is first moved off 累计折旧
            {"booktool", {"replace-code", sample, "1602", "1604", dir.file("undepreciated.xlsx")}, dir.file("undepreciated.xlsx")},
            {"booktool", {"depreciate", dir.file("undepreciated.xlsx"), "2025", "3", dir.file("depreciate.xlsx")}, dir.file("depreciate.xlsx")},
            {"booktool", {"close", dir.file("depreciate.xlsx"), "2025", "3", dir.file("close.xlsx")}, dir.file("close.xlsx")},
            {"booktool", {"close", dir.file("depreciate.xlsx"), "2025", "3", dir.file("close-items.xlsx"), "--items", "--word", "转"},
             dir.file("close-items.xlsx")},
            {"booktool", {"assets", sample, "insert", "6", "7", dir.file("assets-insert.xlsx")}, dir.file("assets-insert.xlsx")},
            {"booktool", {"assets", dir.file("assets-insert.xlsx"), "delete", "6", "6", dir.file("assets-delete.xlsx")}, dir.file("assets-delete.xlsx")},
            // account-set setup: a blank set, the protection on and off, the tidy-up of February's
            // last voucher, the chart tools and the names of 凭证表
            {"booktool", {"init", sample, "20", dir.file("init-20.xlsx")}, dir.file("init-20.xlsx")},
            {"booktool", {"protect", sample, dir.file("protect.xlsx"), "--period", "2025", "2", "--password", "1234"}, dir.file("protect.xlsx")},
            {"booktool", {"unprotect", dir.file("protect.xlsx"), dir.file("unprotect.xlsx"), "--password", "1234"}, dir.file("unprotect.xlsx")},
            {"booktool", {"renumber", sample, "164", "179", "1", dir.file("renumber.xlsx"), "--no-folders"}, dir.file("renumber.xlsx")},
            {"booktool", {"report-lines", sample, dir.file("report-lines.xlsx")}, dir.file("report-lines.xlsx")},
            {"booktool", {"mark-used", sample, dir.file("mark-used.xlsx")}, dir.file("mark-used.xlsx")},
            {"booktool", {"refresh-names", sample, dir.file("refresh-names.xlsx")}, dir.file("refresh-names.xlsx")},
            // 工商银行's 37 lines moved to another bank account, their names renewed
            {"booktool", {"replace-code", sample, "100201", "100202", dir.file("replace-code.xlsx")}, dir.file("replace-code.xlsx")},
            // the upgrade into the installed template (both schemes), the copy from an older
            // workbook into a blank one, and the options' settings
            {"booktool", {"upgrade", sample, dir.file("upgrade.xlsm")}, dir.file("upgrade.xlsm")},
            {"booktool", {"upgrade", dir.file("system0.xlsx"), dir.file("upgrade2.xlsm"), "--scheme", "2"}, dir.file("upgrade2.xlsm")},
            {"booktool", {"copy-older", QFileInfo(sample).dir().filePath(QStringLiteral("01reruzirizedudo2010.xlsm")), sample,
                          dir.file("copy-older.xlsm")}, dir.file("copy-older.xlsm")},
            {"booktool", {"settings", sample, "word=凭-", "taxpayer=913201001234567890", "paper=6", dir.file("settings.xlsx")},
             dir.file("settings.xlsx")},
            // an exported 科目余额表 copied into the blank template as its staging sheet
            {"booktool", {"export-sheets", dir.file("balance.xlsx"), "科目余额表", dir.file("export-balance.xlsx")}, dir.file("export-balance.xlsx")},
            {"booktool", {"copy-staging", QDir(binDir()).filePath("templates/11moshushujubiao2010.xlsm"), dir.file("export-balance.xlsx"), "balance",
                          dir.file("copy-staging.xlsm")}, dir.file("copy-staging.xlsm")},
            // the sample database copied into a new workbook account set
            {"dbtool", {"to-workbook", QDir(binDir()).filePath("templates/shilizhangtao.mdb"), dir.file("to-workbook.xlsm")}, dir.file("to-workbook.xlsm")},
            // the test bench's block read-back of the sample database's 凭证表 into sheets 15 and 16
            {"booktool", {"test-bench-getrows", sample, QDir(binDir()).filePath("templates/shilizhangtao.mdb"), dir.file("getrows.xlsx")},
             dir.file("getrows.xlsx")},
            // another program's balance table copied into a blank set, then its chart imported from it
            {"booktool", {"export-layout", sample, "2025", "1", "B2", dir.file("layout-b2.xlsm"), "--into",
                          QFileInfo(sample).dir().filePath(QStringLiteral("01reruzirizedudo2010.xlsm")), "--sheet", "余额表"},
             dir.file("layout-b2.xlsm")},
            {"booktool", {"import-balance", dir.file("layout-b2.xlsm"), "余额表", "A", "B", "2", "400", dir.file("import-balance.xlsm"),
                          "--direction", "C", "--balance", "D"}, dir.file("import-balance.xlsm")},
            // the same table and the journal staged in the blank template and brought in by 开始导入
            {"booktool", {"export-layout", sample, "2025", "1", "B1", dir.file("staged-b1.xlsm"), "--into",
                          QFileInfo(sample).dir().filePath(QStringLiteral("01reruzirizedudo2010.xlsm")), "--sheet", "余额表导入用"},
             dir.file("staged-b1.xlsm")},
            {"booktool", {"export-layout", sample, "2025", "1", "J1", dir.file("staged-b1-j1.xlsm"), "--into", dir.file("staged-b1.xlsm"),
                          "--sheet", "序时账导入用"},
             dir.file("staged-b1-j1.xlsm")},
            {"booktool", {"import", dir.file("staged-b1-j1.xlsm"), dir.file("full-import.xlsm")}, dir.file("full-import.xlsm")},
        };
        // the bulk ledger export names its file by the time: it is found in its own folder
        const QString exportDir = dir.file("export");
        QDir().mkpath(exportDir);
        std::vector<Job> all = jobs;
        all.push_back({"booktool", {"export-ledgers", sample, "明细账", "all", exportDir}, QString()});
        const std::vector<ToolRun> runs = runTools(all);
        QStringList out;
        for (std::size_t i = 0; i < jobs.size(); ++i) {
            const Job& j = jobs[i];
            EXPECT_EQ(runs[i].exitCode, j.exitCode) << j.tool << " " << j.args.join(' ').toStdString() << "\n" << runs[i].err.toStdString();
            EXPECT_TRUE(QFileInfo::exists(j.out)) << j.out.toStdString();
            if (QFileInfo::exists(j.out)) out << j.out;
        }
        EXPECT_EQ(runs.back().exitCode, 0) << runs.back().err.toStdString();
        const QStringList made = QDir(exportDir).entryList({QStringLiteral("03打印用明细账*.xlsm")}, QDir::Files);
        EXPECT_EQ(made.size(), 1);
        if (made.size() == 1 && QFile::rename(QDir(exportDir).filePath(made[0]), dir.file("export-ledgers.xlsm")))
            out << dir.file("export-ledgers.xlsm");
        return out;
    }();
    return files;
}

// Splits files into `count` lists of about equal bytes, largest first, so that the readers
// side by side end at about the same time.
std::vector<QStringList> balancedSlices(const QStringList& files, int count) {
    QStringList bySize = files;
    std::stable_sort(bySize.begin(), bySize.end(), [](const QString& a, const QString& b) { return QFileInfo(a).size() > QFileInfo(b).size(); });
    std::vector<QStringList> slices(std::size_t(std::max(count, 1)));
    std::vector<qint64> bytes(slices.size(), 0);
    for (const QString& f : bySize) {
        const std::size_t k = std::size_t(std::min_element(bytes.begin(), bytes.end()) - bytes.begin());
        slices[k] << f;
        bytes[k] += QFileInfo(f).size() + 4096;
    }
    std::erase_if(slices, [](const QStringList& s) { return s.isEmpty(); });
    return slices;
}

// sheettool dump of each of toolOutputs(): all of them are dumped at the first call, a
// process per core but one, each of a share of the files by size (two processes took as long
// as all the tools), rather than a process per file.
const QHash<QString, QString>& toolOutputDumps() {
    static const QHash<QString, QString> dumps = [] {
        const QStringList& files = toolOutputs();
        zt::test::ScratchDir dir;
        QHash<QString, QString> out;
        std::vector<std::unique_ptr<QProcess>> procs;
        const std::vector<QStringList> slices = balancedSlices(files, std::clamp(QThread::idealThreadCount() - 1, 1, 8));
        for (std::size_t k = 0; k < slices.size(); ++k) {
            QStringList slice = slices[k];
            if (slice.size() == 1) slice << slice.first();   // the "file" heads come with two files or more
            procs.push_back(std::make_unique<QProcess>());
            procs.back()->setStandardOutputFile(dir.file(QStringLiteral("dump%1.txt").arg(k)));
            procs.back()->start(QDir(binDir()).filePath(QStringLiteral("sheettool")), QStringList{QStringLiteral("dump")} + slice);
        }
        for (std::size_t k = 0; k < procs.size(); ++k) {
            procs[k]->waitForFinished(zt::test::kProcessWaitMs);
            QFile f(dir.file(QStringLiteral("dump%1.txt").arg(k)));
            if (!f.open(QIODevice::ReadOnly)) continue;
            QString* cur = nullptr;
            for (const QString& line : QString::fromUtf8(f.readAll()).split('\n')) {
                if (line.startsWith(QLatin1String("file\t"))) {
                    cur = &out[line.mid(5)];   // our scratch paths need no escapes
                    cur->clear();
                } else if (cur && !line.isEmpty()) {
                    *cur += line + '\n';
                }
            }
        }
        return out;
    }();
    return dumps;
}

QString toolOutputDump(const QString& file) { return toolOutputDumps().value(file); }

bool haveOpenpyxl() {
    static const bool have = [] {
        if (!QFileInfo::exists(QStringLiteral("/usr/bin/python3"))) return false;
        QProcess probe;
        probe.start(QStringLiteral("/usr/bin/python3"), {QStringLiteral("-c"), QStringLiteral("import openpyxl")});
        return probe.waitForFinished(zt::test::kProcessWaitMs) && probe.exitStatus() == QProcess::NormalExit && probe.exitCode() == 0;
    }();
    return have;
}

// A book openpyxl writes (its own habits: namespace declarations on the elements that use
// them, no XML declaration, a table), the same book with its table named twice by its sheet,
// and what sheettool roundtrip makes of each: the originals first, then their round trips.
const QStringList& foreignBooks() {
    static zt::test::ScratchDir dir;
    static const QStringList files = [] {
        QStringList out;
        if (!haveOpenpyxl()) return out;
        QStringList written;
        for (const char* mode : {"--write", "--write-doubled"}) {
            const QString in = dir.file(QStringLiteral("openpyxl%1.xlsx").arg(mode));
            QProcess py;
            py.start(QStringLiteral("/usr/bin/python3"), {QStringLiteral(ZT_OPENPYXL_DUMP), QString::fromLatin1(mode), in});
            EXPECT_TRUE(py.waitForFinished(zt::test::kProcessWaitMs) && py.exitCode() == 0) << py.readAllStandardError().toStdString();
            written << in;
        }
        QStringList back;
        for (const QString& in : written) {
            back << QString(in).replace(QStringLiteral(".xlsx"), QStringLiteral("-roundtrip.xlsx"));
            const ToolRun r = runTool(QStringLiteral("sheettool"), {QStringLiteral("roundtrip"), in, back.last()});
            EXPECT_EQ(r.exitCode, 0) << r.err.toStdString();
        }
        for (const QString& f : written + back)
            if (QFileInfo::exists(f)) out << f;
        return out;
    }();
    return files;
}

// The foreign books every reader must open: all but the damaged input itself.
QStringList readableForeignBooks() {
    QStringList books = foreignBooks();
    if (books.size() == 4) books.removeAt(1);
    return books;
}

// work(0) … work(count - 1) on a thread per core, each index once; returns when all are done.
void onAllCores(std::size_t count, const std::function<void(std::size_t)>& work) {
    std::atomic<std::size_t> next{0};
    std::vector<std::thread> pool;
    const int threads = std::clamp(QThread::idealThreadCount(), 1, std::max(int(count), 1));
    for (int t = 0; t < threads; ++t)
        pool.emplace_back([&] {
            for (std::size_t k = next++; k < count; k = next++) work(k);
        });
    for (std::thread& t : pool) t.join();
}

// Checks each package; known writer faults are printed, the others fail. The packages are
// checked on all cores, the largest first: one after the other they took most of this program.
void expectValid(const QStringList& files) {
    std::vector<qsizetype> order(std::size_t(files.size()));
    for (qsizetype i = 0; i < files.size(); ++i) order[std::size_t(i)] = i;
    std::stable_sort(order.begin(), order.end(),
                     [&](qsizetype a, qsizetype b) { return QFileInfo(files[a]).size() > QFileInfo(files[b]).size(); });
    std::vector<zt::test::CheckedFaults> checked(std::size_t(files.size()));
    onAllCores(order.size(), [&](std::size_t k) {
        checked[std::size_t(order[k])] = zt::test::sortFaults(zt::test::checkPackage(files[order[k]]));
    });
    for (qsizetype i = 0; i < files.size(); ++i) {
        const QString& f = files[i];
        const zt::test::CheckedFaults& faults = checked[std::size_t(i)];
        for (const QString& k : faults.known) std::printf("[known package fault] %s: %s\n", qPrintable(f), qPrintable(k));
        EXPECT_TRUE(faults.failing.isEmpty()) << f.toStdString() << ":\n  " << faults.failing.join(QStringLiteral("\n  ")).toStdString();
    }
}

TEST(Conformance, GeneratedTemplatesAndSampleAreValid) {
    const QStringList files = generatedPackages();
    ASSERT_GE(files.size(), 5) << "templategen output missing under " << binDir().toStdString();
    expectValid(files);
}

// booktool ledger FORMAT: 4:1-4:3 choose the multi-column ledger's columns; a mode on another
// format, or a fourth mode, is refused before anything is written.
TEST(Conformance, LedgerCommandFormats) {
    zt::test::ScratchDir dir;
    struct Case { const char* format; int exitCode; QString caption; };
    const Case cases[] = {
        {"4", 0, QStringLiteral("借方明细")},
        {"4:2", 0, QStringLiteral("贷方明细")},
        {"4:3", 0, QStringLiteral("借方明细（贷方以负数列示）")},
        {"4:4", 2, QString()},
        {"1:2", 2, QString()},
        {"4:", 2, QString()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.format);
        const QString out = dir.file(QStringLiteral("mc.xlsx"));
        QFile::remove(out);
        const ToolRun r = runTool(QStringLiteral("booktool"), {QStringLiteral("ledger"), samplePath(), QStringLiteral("5602"),
                                                              QString::fromLatin1(c.format), QStringLiteral("明细账"), QStringLiteral("all"), out});
        EXPECT_EQ(r.exitCode, c.exitCode) << r.err.toStdString();
        EXPECT_EQ(QFileInfo::exists(out), c.exitCode == 0);
        if (c.exitCode != 0) continue;
        const QString dump = QString::fromUtf8(runTool(QStringLiteral("sheettool"), {QStringLiteral("dump"), out}).out);
        const qsizetype at = dump.indexOf(QStringLiteral("sheet\t明细账\t"));
        ASSERT_GE(at, 0);
        EXPECT_TRUE(dump.mid(at).contains(QStringLiteral("\nI4\ttext\t") + c.caption + QLatin1Char('\t')));
    }
}

// booktool ledger --builder and ledger-compare: an unknown builder is refused before anything
// is written; the older builder agrees with the current one on the sample.
TEST(Conformance, OlderLedgerBuilders) {
    zt::test::ScratchDir dir;
    const QString out = dir.file(QStringLiteral("b.xlsx"));
    const ToolRun unknown = runTool(QStringLiteral("booktool"), {QStringLiteral("ledger"), samplePath(), QStringLiteral("1002"), QStringLiteral("1"),
                                                                 QStringLiteral("明细账"), QStringLiteral("all"), out, QStringLiteral("--builder"), QStringLiteral("nosuch")});
    EXPECT_EQ(unknown.exitCode, 2);
    EXPECT_FALSE(QFileInfo::exists(out));
    const ToolRun beifen = runTool(QStringLiteral("booktool"), {QStringLiteral("ledger"), samplePath(), QStringLiteral("1002"), QStringLiteral("1"),
                                                                QStringLiteral("明细账"), QStringLiteral("all"), out, QStringLiteral("--builder"), QStringLiteral("beifen")});
    ASSERT_EQ(beifen.exitCode, 0) << beifen.err.toStdString();
    const QString dump = QString::fromUtf8(runTool(QStringLiteral("sheettool"), {QStringLiteral("dump"), out}).out);
    const QString ledger = dump.mid(dump.indexOf(QStringLiteral("sheet\t明细账\t"))).section(QStringLiteral("\nsheet\t"), 0, 0);
    EXPECT_TRUE(ledger.contains(QStringLiteral("\nJ8\ttext\t鼠标选中凭证号列，可以自动打开对应凭证。\t"))) << ledger.left(2000).toStdString();
    EXPECT_TRUE(ledger.contains(QStringLiteral("\nK4\ttext\t快速直达\t")));
    EXPECT_TRUE(ledger.contains(QStringLiteral("\nK5\ttext\t2025-01\t")));
    struct Case { QStringList args; int exitCode; };
    const Case cases[] = {
        {{QStringLiteral("1"), QStringLiteral("明细账"), QStringLiteral("all")}, 0},
        {{QStringLiteral("4:3"), QStringLiteral("总账"), QStringLiteral("2025"), QStringLiteral("--accounts"), QStringLiteral("used")}, 0},
        {{QStringLiteral("2"), QStringLiteral("明细账"), QStringLiteral("all"), QStringLiteral("--builder"), QStringLiteral("beifen")}, 0},
        {{QStringLiteral("1"), QStringLiteral("明细账"), QStringLiteral("all"), QStringLiteral("--accounts"), QStringLiteral("some")}, 2},
        {{QStringLiteral("1"), QStringLiteral("明细账")}, 2},
        {{QStringLiteral("1"), QStringLiteral("明细账"), QStringLiteral("all"), QStringLiteral("--builder")}, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.args.join(QLatin1Char(' ')).toStdString());
        const ToolRun r = runTool(QStringLiteral("booktool"), QStringList{QStringLiteral("ledger-compare"), samplePath()} + c.args);
        EXPECT_EQ(r.exitCode, c.exitCode) << r.out.toStdString() << r.err.toStdString();
        if (c.exitCode == 0) {
            EXPECT_TRUE(QString::fromUtf8(r.out).contains(QStringLiteral("个科目，0 个不同")));
        }
    }
}

TEST(Conformance, ToolOutputsAreValid) {
    ASSERT_TRUE(QFileInfo::exists(samplePath())) << samplePath().toStdString();
    const QStringList files = toolOutputs();
    ASSERT_EQ(files.size(), 85);
    expectValid(files);
    // the balance commands did write their table, the statement commands their sheet
    const std::vector<std::pair<const char*, QString>> written = {
        {"balance.xlsx", QStringLiteral("科目余额表")}, {"tables.xlsx", QStringLiteral("科目余额表")}, {"bs1.xlsx", QStringLiteral("资产负债表")},
        {"bs2.xlsx", QStringLiteral("资产负债表")}, {"bs3.xlsx", QStringLiteral("资产负债表")}, {"system0-bs1.xlsx", QStringLiteral("资产负债表")},
        {"system0-bs2.xlsx", QStringLiteral("资产负债表")}, {"system0-bs3.xlsx", QStringLiteral("资产负债表")}, {"cf-items.xlsx", QStringLiteral("凭证表")},
        {"is1.xlsx", QStringLiteral("利润表")}, {"is1-q1.xlsx", QStringLiteral("利润表")}, {"cf.xlsx", QStringLiteral("现金流量表")},
        {"cf-q1.xlsx", QStringLiteral("现金流量表")}, {"system10-cf-np.xlsx", QStringLiteral("现金流量表")},
        {"system30-is1.xlsx", QStringLiteral("利润表")}, {"system30-detail.xlsx", QStringLiteral("收支明细表")},
        {"system10-is1.xlsx", QStringLiteral("利润表")}, {"system20-is1.xlsx", QStringLiteral("利润表")},
        {"is2.xlsx", QStringLiteral("利润表")}, {"is3-q1.xlsx", QStringLiteral("利润表")}, {"is3-item.xlsx", QStringLiteral("利润表")},
        {"is4.xlsx", QStringLiteral("利润表")}, {"system0-is4.xlsx", QStringLiteral("利润表")}, {"is4.xlsx", QStringLiteral("科目设置表")},
        {"ledger-1002.xlsx", QStringLiteral("明细账")}, {"ledger-1405-q.xlsx", QStringLiteral("数量金额明细账")},
        {"ledger-1002-fx.xlsx", QStringLiteral("数量金额明细账")}, {"ledger-1221-item.xlsx", QStringLiteral("明细账")},
        {"item-ledger-3.xlsx", QStringLiteral("明细账")}, {"item-ledger-4001.xlsx", QStringLiteral("明细账")},
        {"ledger-5602-mc.xlsx", QStringLiteral("明细账")}, {"ledger-2221-mc.xlsx", QStringLiteral("明细账")},
        {"ledger-1002-beifen.xlsx", QStringLiteral("明细账")}, {"ledger-5602-beifen.xlsx", QStringLiteral("明细账")},
        {"export-ledgers.xlsm", QStringLiteral("明细账1")}, {"ledger-1002-counter.xlsx", QStringLiteral("明细账")},
        {"sample-1002.xlsx", QStringLiteral("明细账")}, {"paper-1002.xlsx", QStringLiteral("抽凭底稿 (2)")}};
    auto output = [&](const char* name) {
        const auto it = std::find_if(files.begin(), files.end(),
                                     [&](const QString& f) { return f.endsWith(QLatin1Char('/') + QString::fromUtf8(name)); });
        return it == files.end() ? QString() : *it;
    };
    for (const auto& [name, sheet] : written) {
        const QString file = output(name);
        ASSERT_FALSE(file.isEmpty()) << name;
        const QString dump = toolOutputDump(file);
        const qsizetype at = dump.indexOf(QStringLiteral("sheet\t%1\t").arg(sheet));
        ASSERT_GE(at, 0) << file.toStdString() << " has no " << sheet.toStdString();
        EXPECT_GT(dump.mid(at).section(QStringLiteral("\nsheet\t"), 0, 0).count('\n'), 20)
            << file.toStdString() << ": " << sheet.toStdString() << " is nearly empty";
    }
    // --item made the statement that item's: its code and name head it
    const QString item = toolOutputDump(output("is3-item.xlsx"));
    EXPECT_TRUE(item.contains(QStringLiteral("A3\ttext\t 编制单位： 3003 销售部")))
        << item.mid(item.indexOf(QStringLiteral("sheet\t利润表\t")), 600).toStdString();
    // cf-items wrote the items into column Q of 凭证表
    const QString dump = toolOutputDump(output("cf-items.xlsx"));
    const QString vouchers = dump.mid(dump.indexOf(QStringLiteral("sheet\t凭证表\t"))).section(QStringLiteral("\nsheet\t"), 0, 0);
    EXPECT_GT(vouchers.count(QRegularExpression(QStringLiteral("\nQ\\d+\tnumber\t"))), 10);
}

// The export's new workbooks hold the exported sheets only, in their order.
TEST(Conformance, ExportedWorkbooksHoldTheirSheets) {
    const QStringList& files = toolOutputs();
    struct Case {
        const char* file;
        QStringList sheets;
    };
    const std::vector<Case> cases = {
        {"/export-q1.xlsx", {QStringLiteral("资产负债表1"), QStringLiteral("利润表1"), QStringLiteral("现金流量表1"), QStringLiteral("资产负债表2"),
                             QStringLiteral("利润表2"), QStringLiteral("现金流量表2"), QStringLiteral("资产负债表3"), QStringLiteral("利润表3"),
                             QStringLiteral("利润表Q1"), QStringLiteral("现金流量表3"), QStringLiteral("现金流量表Q1")}},
        {"/export-sheets.xlsx", {QStringLiteral("资产负债表")}},
        {"/indicators.xlsx", {QStringLiteral("财务指标分析"), QStringLiteral("资产负债表2025-3"), QStringLiteral("利润表2025-3"),
                              QStringLiteral("现金流量表2025-3")}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        const auto f = std::find_if(files.begin(), files.end(), [&](const QString& p) { return p.endsWith(QString::fromUtf8(c.file)); });
        ASSERT_NE(f, files.end());
        const QString dump = toolOutputDump(*f);
        QStringList sheets;
        for (const QString& line : dump.split('\n'))
            if (line.startsWith(QStringLiteral("sheet\t"))) sheets << line.section('\t', 1, 1);
        EXPECT_EQ(sheets, c.sheets);
    }
}

// A stop of the export commands writes nothing and exits 1; arguments that do not fit exit 2.
TEST(Conformance, ExportCommandsThatStopWriteNothing) {
    zt::test::ScratchDir dir;
    const QString out = dir.file(QStringLiteral("out.xlsx"));
    struct Case {
        QStringList args;
        int exitCode;
    };
    const std::vector<Case> cases = {
        {{QStringLiteral("indicators"), samplePath(), QStringLiteral("2030"), out}, 1},
        {{QStringLiteral("indicators"), samplePath(), QStringLiteral("二〇二五"), out, QStringLiteral("--cf")}, 1},
        {{QStringLiteral("export-sheets"), samplePath(), QStringLiteral("资产负债表"), out}, 1},
        {{QStringLiteral("export-sheets"), samplePath(), QStringLiteral("凭证表"), out}, 2},
        {{QStringLiteral("export"), samplePath(), QStringLiteral("2025"), QStringLiteral("4"), QStringLiteral("5"), QStringLiteral("isq"), out}, 1},
        {{QStringLiteral("export"), samplePath(), QStringLiteral("2025"), QStringLiteral("1"), QStringLiteral("3"), QStringLiteral("bs,xx"), out}, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.args.join(' ').toStdString());
        const ToolRun r = runTool(QStringLiteral("booktool"), c.args);
        EXPECT_EQ(r.exitCode, c.exitCode) << r.err.toStdString();
        EXPECT_FALSE(QFileInfo::exists(out));
    }
}

// The period-end commands write nothing when there is nothing to write or the arguments are
// wrong: March is closed already, April has no vouchers to follow, row 4 is no asset row.
TEST(Conformance, PeriodEndCommandsThatStopWriteNothing) {
    zt::test::ScratchDir dir;
    const QString out = dir.file(QStringLiteral("out.xlsx"));
    const QString s = samplePath();
    struct Case {
        QStringList args;
        int exitCode;
        QString message;
    };
    const std::vector<Case> cases = {
        {{"close", s, "2025", "3", out}, 1, QStringLiteral("未找到需要结转的损益科目余额")},
        {{"close", s, "2025", "13", out}, 2, QStringLiteral("期间")},
        {{"close", s, "2025", "3", out, "--word", "收"}, 2, QStringLiteral("用法")},
        {{"depreciate", s, "2025", "4", out}, 1, QStringLiteral("2025 年 4 月的凭证")},
        {{"assets", s, "insert", "4", "4", out}, 1, QStringLiteral("插入行时请选择第5行以后的行")},
        {{"assets", s, "delete", "6", "30", out}, 1, QStringLiteral("删除行时请选择合计行以上的行")},
        {{"assets", s, "move", "6", "7", out}, 2, QStringLiteral("用法")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.args.join(' ').toStdString());
        const ToolRun r = runTool(QStringLiteral("booktool"), c.args);
        EXPECT_EQ(r.exitCode, c.exitCode) << r.err.toStdString();
        EXPECT_TRUE(QString::fromUtf8(r.err).contains(c.message)) << r.err.toStdString();
        EXPECT_FALSE(QFileInfo::exists(out));
    }
}

TEST(Conformance, AnotherWritersBookStaysValidThroughOurRoundTrip) {
    if (!haveOpenpyxl()) GTEST_SKIP() << "python3-openpyxl is not installed";
    const QStringList files = foreignBooks();
    ASSERT_EQ(files.size(), 4);
    expectValid({files[2], files[3]});
}

// ---- the independent reader -------------------------------------------------------------

// Undoes the dump's escapes; with `stopAtFormula`, ends at the escaped tab before "=" that
// our dump puts between a formula cell's value and its formula.
QString unescape(const QString& s, bool stopAtFormula = false, bool* stopped = nullptr) {
    QString out;
    out.reserve(s.size());
    for (qsizetype i = 0; i < s.size(); ++i) {
        if (s[i] != '\\' || i + 1 == s.size()) { out += s[i]; continue; }
        const QChar n = s[++i];
        if (stopAtFormula && n == 't' && i + 1 < s.size() && s[i + 1] == '=') {
            if (stopped) *stopped = true;
            break;
        }
        out += n == 't' ? QChar('\t') : n == 'n' ? QChar('\n') : n == 'r' ? QChar('\r') : n;
    }
    return out;
}

struct CellText {
    QString kind, value;
    bool formula = false;
};
struct SheetDump {
    QString name, state;
    QHash<QString, CellText> cells;
};
struct BookDump {
    QString error;
    QList<SheetDump> sheets;
};

// Parses lines of "sheet\tNAME\tSTATE" and "ADDR\tKIND\tVALUE[\tFORMAT]" after a file's line.
void parseDumpLine(const QString& line, BookDump& book, bool ours) {
    const QStringList f = line.split('\t');
    if (f.size() >= 3 && f[0] == QLatin1String("sheet")) {
        book.sheets.append({unescape(f[1]), f[2], {}});
        return;
    }
    if (f.size() >= 2 && f[0] == QLatin1String("error")) {
        book.error = unescape(f[1]);
        return;
    }
    if (f.size() < 3 || book.sheets.isEmpty()) return;
    // openpyxl gives a formula cell's cached value only
    CellText cell{f[1], QString(), false};
    cell.value = unescape(f[2], ours, &cell.formula);
    book.sheets.last().cells.insert(f[0], cell);
}

bool sameCell(const CellText& a, const CellText& b) {
    if (a.kind != b.kind) return false;
    if (a.kind != QLatin1String("number")) return a.value == b.value;
    bool okA = false, okB = false;
    const double x = a.value.toDouble(&okA), y = b.value.toDouble(&okB);
    return okA && okB && std::fabs(x - y) <= 1e-9 * std::max(1.0, std::fabs(x));
}

// Differences between the two readings of one file, at most a few per file. A formula the
// file stores without a value (openpyxl writes them so, and a save in manual calculation
// keeps a formula never calculated so) has no value to openpyxl, while our reader calculates
// it on opening.
QStringList compare(const BookDump& ours, const BookDump& theirs) {
    QStringList diffs;
    QStringList a, b;
    for (const SheetDump& s : ours.sheets) a << s.name + '/' + s.state;
    for (const SheetDump& s : theirs.sheets) b << s.name + '/' + s.state;
    if (a != b) return {QStringLiteral("sheets: ours %1, openpyxl %2").arg(a.join(','), b.join(','))};
    for (qsizetype i = 0; i < ours.sheets.size() && diffs.size() < 10; ++i) {
        const SheetDump& o = ours.sheets[i];
        const SheetDump& t = theirs.sheets[i];
        QStringList keys = o.cells.keys() + t.cells.keys();
        keys.removeDuplicates();
        keys.sort();
        for (const QString& k : keys) {
            const CellText mine = o.cells.value(k), other = t.cells.value(k);
            // an empty text cell is no value to openpyxl
            if (other.kind.isEmpty() && mine.kind == QLatin1String("text") && mine.value.isEmpty()) continue;
            // a formula stored without a value: empty to openpyxl, calculated by our reader
            if (other.kind.isEmpty() && (mine.kind == QLatin1String("empty") || mine.formula)) continue;
            if (mine.kind.isEmpty() && other.kind == QLatin1String("text") && other.value.isEmpty()) continue;
            if (sameCell(mine, other)) continue;
            diffs << QStringLiteral("%1!%2: ours %3 \"%4\", openpyxl %5 \"%6\"")
                         .arg(o.name, k, mine.kind.isEmpty() ? QStringLiteral("empty") : mine.kind, mine.value,
                              other.kind.isEmpty() ? QStringLiteral("empty") : other.kind, other.value);
            if (diffs.size() >= 10) break;
        }
    }
    return diffs;
}

// Reads "file\tPATH" headed dumps (openpyxl_dump.py's and sheettool dump's of several files).
void parseDumps(const QByteArray& text, QHash<QString, BookDump>& books, bool ours) {
    BookDump* cur = nullptr;
    for (const QString& line : QString::fromUtf8(text).split('\n')) {
        if (line.startsWith(QLatin1String("file\t"))) {
            cur = &books[unescape(line.mid(5))];
            *cur = BookDump();
            continue;
        }
        if (cur && !line.isEmpty()) parseDumpLine(line, *cur, ours);
    }
}

// openpyxl and sheettool dump read the files side by side; their sheet names and cell values
// must agree. Copies of one content (the same book saved by several tests) are read once, and
// a file whose sheettool dump is known already (`ourDumps`, by file) is not dumped again.
void expectOpenpyxlReadsAsWeDo(const QStringList& files, const QHash<QString, QString>& ourDumps = {}) {
    const QString python = QStringLiteral("/usr/bin/python3");
    ASSERT_FALSE(files.isEmpty());
    QElapsedTimer timer;
    timer.start();

    QHash<QByteArray, QString> firstOfContent;
    QHash<QString, QStringList> copiesOf;
    QStringList distinct;
    for (const QString& f : files) {
        QFile file(f);
        QCryptographicHash hash(QCryptographicHash::Sha256);
        if (file.open(QIODevice::ReadOnly)) hash.addData(&file);
        const QByteArray key = file.isOpen() ? hash.result() : f.toUtf8();
        const auto first = firstOfContent.constFind(key);
        if (first == firstOfContent.constEnd()) {
            firstOfContent.insert(key, f);
            distinct << f;
        } else {
            copiesOf[*first] << f;
        }
    }

    // openpyxl reads in a process per core but one (a slice of the list each), sheettool in a
    // process per four of them; outputs go to files so that no process waits on a full pipe
    zt::test::ScratchDir out;
    const int cores = std::max(QThread::idealThreadCount(), 1);
    struct Reader {
        std::unique_ptr<QProcess> process;
        QString out, err;
        QStringList files;
    };
    std::vector<Reader> readers;
    auto start = [&](const QString& program, const QStringList& args, const QStringList& slice, const QString& name) {
        Reader r{std::make_unique<QProcess>(), out.file(name + QStringLiteral(".txt")), out.file(name + QStringLiteral(".err")), slice};
        r.process->setStandardOutputFile(r.out);
        r.process->setStandardErrorFile(r.err);
        r.process->start(program, args + slice);
        readers.push_back(std::move(r));
    };
    const std::vector<QStringList> pySlices = balancedSlices(distinct, std::clamp(cores - 1, 1, 8));
    for (std::size_t k = 0; k < pySlices.size(); ++k)
        start(python, {QStringLiteral(ZT_OPENPYXL_DUMP)}, pySlices[k], QStringLiteral("openpyxl%1").arg(k));
    const std::size_t pyCount = readers.size();
    QStringList toDump;
    for (const QString& f : distinct)
        if (!ourDumps.contains(f)) toDump << f;
    // sheettool writes its "file" heads for two files or more only
    std::vector<QStringList> ourSlices = balancedSlices(toDump, std::clamp(cores / 4, 1, 4));
    for (QStringList& slice : ourSlices)
        if (slice.size() == 1) slice << slice.first();
    for (std::size_t k = 0; k < ourSlices.size(); ++k)
        start(QDir(binDir()).filePath(QStringLiteral("sheettool")), {QStringLiteral("dump")}, ourSlices[k], QStringLiteral("dump%1").arg(k));

    QHash<QString, BookDump> theirs, ours;
    QHash<QString, QString> ourFailure;
    for (const QString& f : distinct) {
        const auto known = ourDumps.constFind(f);
        if (known == ourDumps.constEnd()) continue;
        if (known->isEmpty()) ourFailure.insert(f, QStringLiteral("sheettool dump gave nothing"));
        else parseDumps((QStringLiteral("file\t") + f + QLatin1Char('\n') + *known).toUtf8(), ours, true);
    }
    for (std::size_t k = 0; k < readers.size(); ++k) {
        Reader& r = readers[k];
        const bool isPython = k < pyCount;
        const bool finished = r.process->waitForFinished(zt::test::kProcessWaitMs);
        if (!finished) { r.process->kill(); r.process->waitForFinished(5000); }
        QFile err(r.err);
        const QByteArray errText = err.open(QIODevice::ReadOnly) ? err.readAll() : QByteArray();
        QFile f(r.out);
        const QByteArray text = f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
        if (isPython) {
            ASSERT_TRUE(finished) << "openpyxl did not finish";
            ASSERT_EQ(r.process->exitCode(), 0) << "openpyxl failed: " << errText.toStdString();
            parseDumps(text, theirs, false);
            continue;
        }
        parseDumps(text, ours, true);
        // a file whose dump is missing or stopped: what sheettool said is its failure
        const bool crashed = !finished || r.process->exitStatus() != QProcess::NormalExit;
        for (const QString& file : r.files)
            if (crashed || !ours.contains(file) || !ours[file].error.isEmpty())
                ourFailure.insert(file, QStringLiteral("%1 (exit %2) %3")
                                            .arg(ours.value(file).error, QString::number(crashed ? -1 : r.process->exitCode()),
                                                 QString::fromUtf8(errText)));
    }
    // the comparisons on all cores (read-only access to both readings), reported in order after
    static const BookDump unread;
    std::vector<QStringList> diffsOf(std::size_t(distinct.size()));
    onAllCores(diffsOf.size(), [&](std::size_t k) {
        const QString& f = distinct[qsizetype(k)];
        const auto mine = std::as_const(ours).constFind(f), their = std::as_const(theirs).constFind(f);
        const BookDump& other = their == theirs.constEnd() ? unread : *their;
        if (!ourFailure.contains(f) && other.error.isEmpty()) diffsOf[k] = compare(mine == ours.constEnd() ? unread : *mine, other);
    });
    for (qsizetype k = 0; k < distinct.size(); ++k) {
        const QString& f = distinct[k];
        const QStringList copies = copiesOf.value(f);
        const std::string named = f.toStdString() + (copies.isEmpty() ? std::string() : " (and its copies " + copies.join(QStringLiteral(", ")).toStdString() + ")");
        if (ourFailure.contains(f)) {
            ADD_FAILURE() << "sheettool dump " << named << " failed: " << ourFailure[f].toStdString();
            continue;
        }
        const BookDump& other = theirs[f];
        if (!other.error.isEmpty()) {
            const zt::test::CheckedFaults faults = zt::test::sortFaults(zt::test::checkPackage(f));
            if (faults.failing.isEmpty() && !faults.known.isEmpty())
                std::printf("[known package fault] openpyxl cannot open %s: %s\n", named.c_str(), qPrintable(other.error));
            else
                ADD_FAILURE() << "openpyxl cannot open " << named << ": " << other.error.toStdString();
            continue;
        }
        const QStringList& diffs = diffsOf[std::size_t(k)];
        EXPECT_TRUE(diffs.isEmpty()) << named << ":\n  " << diffs.join(QStringLiteral("\n  ")).toStdString();
    }
    std::printf("%lld packages (%lld distinct) read by openpyxl and sheettool in %lld ms\n", static_cast<long long>(files.size()),
                static_cast<long long>(distinct.size()), static_cast<long long>(timer.elapsed()));
}

TEST(Conformance, OpenpyxlReadsWhatWeRead) {
    if (!haveOpenpyxl()) GTEST_SKIP() << "/usr/bin/python3 with python3-openpyxl is not installed";
    expectOpenpyxlReadsAsWeDo(generatedPackages() + toolOutputs() + readableForeignBooks(), toolOutputDumps());
}

// What the other test programs saved: run after them (ctest runs this case on its own once
// they are done), while the cases above run beside them.
TEST(Conformance, OpenpyxlReadsWhatTheTestsSaved) {
    if (!haveOpenpyxl()) GTEST_SKIP() << "/usr/bin/python3 with python3-openpyxl is not installed";
    // the large books of load tests were checked part by part when saved; reading them
    // again in Python would cost seconds for nothing the small ones do not show
    QStringList files;
    for (const QString& f : collectedPackages()) {
        if (QFileInfo(f).size() <= 1024 * 1024) files << f;
        else std::printf("not read by openpyxl (over 1 MB): %s\n", qPrintable(f));
    }
    if (files.isEmpty()) GTEST_SKIP() << "no saved packages collected under ZT_SAVED_PACKAGES";
    expectOpenpyxlReadsAsWeDo(files);
}

} // namespace
