/*
 * Prints which columns were recognised in a set's data, or runs the whole import on a set and
 * saves the result. importCommand picks the path from the command name. Both paths do their work
 * inside ui::runCommand and judge success by its result together with what the work reported,
 * since a command can return normally without having finished. The column map in the import state
 * is shared: recognition fills it for printing, and the full import hands the same map to its
 * steps.
 */
#include "tools/booktool/importcmd.h"

#include "app/core/appstate.h"
#include "import/fullimport.h"
#include "import/recognise.h"
#include "import/run.h"
#include "import/state.h"
#include "import/tidyup.h"
#include "platform/sheet/model.h"
#include "platform/ui/core/dialogs.h"
#include "platform/ui/core/errortrap.h"
#include "tools/booktool/answerer.h"
#include "tools/booktool/openbook.h"
#include "tools/cli/outputs.h"

#include <QFileInfo>
#include <cstdio>
#include <memory>
#include <optional>
#include <random>

namespace booktool {

namespace {

int columnsCommand(const QStringList& args) {
    const bool journal = args.size() == 3 && args[2] == QLatin1String("journal");
    const bool balance = args.size() == 3 && args[2] == QLatin1String("staged-balance");
    if (!journal && !balance) {
        std::fprintf(stderr, "用法：\n  booktool import-columns 账套文件 journal|staged-balance\n");
        return 2;
    }
    if (!QFileInfo::exists(args[1])) {
        std::fprintf(stderr, "找不到账套文件“%s”。\n", qPrintable(args[1]));
        return 1;
    }
    import::StagingRecognition found;
    const bool done = ui::runCommand([&] {
        sheet::Workbook* wb = openAccountSet(args[1]);
        import::ImportColumnMap& map = import::state().g_importColumns;
        // `map` refers to the shared import state, so the recogniser's finds are read back from it
        // through the member pointers in the field tables. Nothing is saved by this command.
        found = journal ? import::RecogniseJournalColumns(*wb, map) : import::RecogniseStagedBalanceColumns(*wb, map);
        for (const import::NamedField& f : journal ? import::journalFields() : import::stagedBalanceFields())
            std::printf("%s\t%d\n", f.name, int(map.*f.field));
        for (const QString& m : found.messages) std::printf("%s\n", qPrintable(m));
    });
    return done && !found.failed ? 0 : 1;
}

int runUsage() {
    std::fprintf(stderr, "用法：\n  booktool import 账套文件 输出文件 [--stop-at-pause] [--seed N]\n");
    return 2;
}

int runCommand(const QStringList& args) {
    if (args.size() < 3) return runUsage();
    bool stopAtPause = false;
    std::optional<quint64> seed;
    for (int i = 3; i < args.size(); ++i) {
        if (args[i] == QLatin1String("--stop-at-pause")) {
            stopAtPause = true;
        } else if (args[i] == QLatin1String("--seed") && i + 1 < args.size()) {
            bool ok = false;
            // A text that is no unsigned whole number, such as abc or -1, ends in the usage text.
            // When --seed is repeated, the last one counts.
            seed = args[++i].toULongLong(&ok);
            if (!ok) return runUsage();
        } else {
            return runUsage();
        }
    }
    if (!QFileInfo::exists(args[1])) {
        std::fprintf(stderr, "找不到账套文件“%s”。\n", qPrintable(args[1]));
        return 1;
    }
    ConsoleAnswerer answerer(ui::vbYes);
    // the preparation's pause is answered here, every other question by the console
    ui::Talk talk = ui::facadeTalk();
    talk.show = [stopAtPause, show = talk.show](const QString& text, int flags, const QString& title) {
        // The title alone tells the pause from other messages, which go on to the `show` captured
        // before it was replaced.
        if (title != import::kPauseTitle) return show(text, flags, title);
        std::fprintf(stderr, "[%s] %s\n", qPrintable(title.trimmed()), qPrintable(text));
        return stopAtPause ? int(ui::vbNo) : int(ui::vbYes);
    };
    import::FullImportOptions options;
    options.tidyUp = import::importTidyUp();
    if (seed) {
        // The engine is shared because copying a std::function copies what it captured: copies of
        // random01 then draw on from one sequence instead of each restarting it. The same seed
        // gives the same sequence.
        auto engine = std::make_shared<std::mt19937_64>(*seed);
        options.random01 = [engine] { return std::uniform_real_distribution<double>(0.0, 1.0)(*engine); };
    }
    import::RunOutcome outcome;
    import::ChartWritten chart;
    int lines = 0;
    const bool done = ui::runCommand([&] {
        sheet::Workbook* wb = openAccountSet(args[1]);
        app::AppState& as = app::state();
        import::ImportRun run(wb, import::state().g_importColumns, talk);
        run.accountingSystem = as.params.g_accountingSystem;
        run.stagedChangesKept = false;   // a stop saves nothing: the file is as the user gave it
        outcome = import::runImportSteps(import::importSteps(import::fullImportParts(options)), run);
        // Copied out because `run` ends with the lambda, while the summary is printed after it.
        chart = run.chart;
        lines = run.journalLinesWritten;
        // Returning here skips the save but still lets runCommand succeed, which is why the test
        // after it looks at outcome.completed as well as `done`.
        if (!outcome.completed) return;
        cli::saveAs(*wb, args[2]);
        // Shown after the save, so a failed save is not preceded by the completion message.
        ui::MsgBox(outcome.message, ui::vbOKOnly | ui::vbSystemModal);
    });
    if (!done || !outcome.completed) {
        if (!outcome.stoppedAt.isEmpty()) std::fprintf(stderr, "导入停在 %s\n", qPrintable(outcome.stoppedAt));
        return 1;
    }
    for (const QString& line : chart.accountLines) std::printf("%s\n", qPrintable(line));
    std::printf("已导入 %d 个科目、%d 行凭证，会计制度 %d：%s\n", chart.accounts, lines, chart.accountingSystem, qPrintable(args[2]));
    if (outcome.differsFromExport || outcome.failsDataCheck) {
        // as the data check's findings: the set is written so that the user can look
        const QString what = outcome.differsFromExport && outcome.failsDataCheck ? QStringLiteral("导入结果与余额表不符，且通不过数据检查")
                             : outcome.differsFromExport                         ? QStringLiteral("导入结果与余额表不符")
                                                                                 : QStringLiteral("导入后的账套通不过数据检查");
        std::fprintf(stderr, "%s（见上），账套已照导入的结果保存到 %s，以便查看。\n", qPrintable(what), qPrintable(args[2]));
        return 3;
    }
    return 0;
}

} // namespace

// value(0) gives an empty string for an empty list, so a call without arguments falls through to 2
// instead of reading out of range.
int importCommand(const QStringList& args) {
    if (args.value(0) == QLatin1String("import-columns")) return columnsCommand(args);
    if (args.value(0) == QLatin1String("import")) return runCommand(args);
    return 2;
}

} // namespace booktool
