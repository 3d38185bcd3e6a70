/*
 * Carries out, one command at a time, the steps that bring another program's balance table or
 * journal into an account set. importStepCommand matches the command word and argument count,
 * opens the workbook, runs the step, prints what it found and saves to the output path. Two
 * commands share tidyAndPrepare, which gathers the row and column moves of both steps in one
 * SheetMoves, so that the renumbering can name rows of the file as given. A step that stops with a
 * message goes through stopped() and leaves no output.
 */
#include "tools/booktool/importsteps.h"

#include "import/normalisecodes.h"
#include "import/preparebalance.h"
#include "import/stagingcopy.h"
#include "import/tidybalance.h"
#include "platform/sheet/model.h"
#include "tools/booktool/openbook.h"
#include "tools/cli/outputs.h"

#include <cstdio>
#include <memory>
#include <random>

namespace booktool {

namespace {

void field(const char* name, int value) { std::printf("%s=%d\n", name, value); }

void printTidy(const import::TidyOutcome& o) {
    const import::TidyFields& f = o.fields;
    field("balHeaderRow", f.balHeaderRow);
    field("balTwoRowHeader", f.balTwoRowHeader);
    field("stagedFirstDataRow", f.stagedFirstDataRow);
    field("balUsedRows", f.balUsedRows);
    field("balUsedCols", f.balUsedCols);
    field("balCodeCol", f.balCodeCol);
    field("balNameCol", f.balNameCol);
    field("balTidyLevelCol", f.balTidyLevelCol);
    field("balTidyOpeningDebitCol", f.balTidyOpeningDebitCol);
    field("balTidyOpeningCreditCol", f.balTidyOpeningCreditCol);
    field("balTidyYearDebitCol", f.balTidyYearDebitCol);
    field("balTidyYearCreditCol", f.balTidyYearCreditCol);
    field("balTidyClosingDebitCol", f.balTidyClosingDebitCol);
    field("balTidyClosingCreditCol", f.balTidyClosingCreditCol);
    field("balTidyOpeningBalanceCol", f.balTidyOpeningBalanceCol);
    field("balTidyOpeningDirCol", f.balTidyOpeningDirCol);
    field("balTidyClosingBalanceCol", f.balTidyClosingBalanceCol);
    field("balTidyClosingDirCol", f.balTidyClosingDirCol);
    field("balLastRow", f.balLastRow);
    field("balLastCol", f.balLastCol);
    for (const QString& w : o.warnings) std::printf("%s\n", qPrintable(w));   // the warnings say 提示： themselves
    for (const QString& n : o.notes) std::printf("跳过的格式操作：%s\n", qPrintable(n));
}

void printPrepare(const import::PrepareOutcome& o) {
    const import::PrepareFields& f = o.fields;
    field("balHeaderRow", f.balHeaderRow);
    field("balLastRow", f.balLastRow);
    field("balLastCol", f.balLastCol);
    field("balUsedRows", f.balUsedRows);
    field("balUsedCols", f.balUsedCols);
    field("balCodeCol", f.balCodeCol);
    field("balNameCol", f.balNameCol);
    field("balLevelCol", f.balLevelCol);
    field("balAuxFlagCol", f.balAuxFlagCol);
    field("balDottedCodes", f.balDottedCodes);
    QStringList rows;
    for (const int r : o.markedRows) rows << QString::number(r);
    // The joined text is a temporary that lives until printf has returned, so the pointer
    // qPrintable gives stays valid; with no marked rows the line says 无.
    std::printf("标记为辅助核算明细的行：%s\n", rows.isEmpty() ? "无" : qPrintable(rows.join(QLatin1Char(','))));
    for (const QString& n : o.notes) std::printf("跳过的格式操作：%s\n", qPrintable(n));
}

// Returns 1 so that a caller can write return stopped(...). Its text says that nothing was saved,
// so it has to be called before save().
int stopped(const QString& message) {
    std::fprintf(stderr, "%s\n未保存。\n", qPrintable(message));
    return 1;
}

void save(sheet::Workbook* wb, const QString& out) {
    cli::saveAs(*wb, out);
    std::printf("已保存：%s\n", qPrintable(out));
}

// Tidying and preparation of 余额表导入用 as the run does them, the rows and columns they moved
// noted in `moves`; 0 when both went through.
int tidyAndPrepare(sheet::Workbook* wb, bool answerNo, import::PrepareOutcome* prepared, const QString& out, import::SheetMoves& moves) {
    sheet::Worksheet* ws = wb->findSheet(import::kStagedBalanceSheet);
    if (!ws) return stopped(QStringLiteral("账套中没有工作表【%1】。").arg(import::kStagedBalanceSheet));
    const import::TidyOutcome tidy = import::TidyBalanceTable(*ws);
    if (!tidy.stop.isEmpty()) return stopped(tidy.stop);
    // Appended before the preparation, which reads these moves through req.tidied; its own moves
    // follow below, so the list keeps the order in which the sheet was changed.
    moves.append(tidy.moves);
    for (const QString& w : tidy.warnings) std::printf("%s\n", qPrintable(w));   // the warnings say 提示： themselves
    import::PrepareRequest req;
    req.workbook = wb;
    req.tidied = &moves;
    // Stands in for the message box: prints the question and gives the same fixed answer to each
    // one the preparation asks.
    req.talk.show = [answerNo](const QString& text, int, const QString& title) {
        std::printf("%s\n%s\n%s\n", qPrintable(title.trimmed()), qPrintable(text), answerNo ? "（回答：否）" : "（回答：是）");
        return answerNo ? int(ui::vbNo) : int(ui::vbYes);
    };
    *prepared = import::PrepareStagedBalanceTable(req);
    moves.append(prepared->moves);
    // A stop with an empty text is the No at the pause and must be tested before the general stop
    // below, which would print a blank message and drop the marked sheet. This path saves and
    // still returns 1, so the caller must not save again.
    if (prepared->stopped && prepared->stop.isEmpty()) {
        // No at the pause: the sheet keeps its marks for the user's own
        printPrepare(*prepared);
        save(wb, out);
        std::fprintf(stderr, "在暂停提示处选择了“否”，导入停止。\n");
        return 1;
    }
    if (prepared->stopped) return stopped(prepared->stop);
    return 0;
}

} // namespace

// Each branch tests the command word and the argument count together, so a known command with a
// wrong count also reaches the usage text. value(0) gives an empty string for an empty list.
int importStepCommand(const QStringList& args) {
    const QString cmd = args.value(0);
    if (cmd == QLatin1String("tidy-balance") && args.size() == 4) {
        sheet::Workbook* wb = openExisting(args[1]);
        sheet::Worksheet* ws = wb->findSheet(args[2]);
        if (!ws) return stopped(QStringLiteral("文件中没有工作表【%1】。").arg(args[2]));
        const import::TidyOutcome o = import::TidyBalanceTable(*ws);
        if (!o.stop.isEmpty()) return stopped(o.stop);
        printTidy(o);
        save(wb, args[3]);
        return 0;
    }
    // True for exactly four arguments with the flag last; a different fourth argument matches
    // neither this nor the three-argument form and ends in the usage text.
    const bool stopAtPause = args.size() == 4 && args[3] == QLatin1String("--stop-at-pause");
    if (cmd == QLatin1String("prepare-balance") && (args.size() == 3 || stopAtPause)) {
        sheet::Workbook* wb = openExisting(args[1]);
        import::PrepareOutcome o;
        import::SheetMoves moves;
        if (const int code = tidyAndPrepare(wb, stopAtPause, &o, args[2], moves)) return code;
        printPrepare(o);
        save(wb, args[2]);
        return 0;
    }
    if (cmd == QLatin1String("normalise-codes") && (args.size() == 3 || (args.size() == 5 && args[3] == QLatin1String("--seed")))) {
        bool ok = true;
        // Without --seed the 0 is a placeholder that no generator receives. A seed such as -1 or
        // abc clears ok and is refused before the workbook is opened.
        const quint64 seed = args.size() == 5 ? args[4].toULongLong(&ok) : 0;
        if (!ok) {
            std::fprintf(stderr, "种子“%s”无效：应为非负整数。\n", qPrintable(args[4]));
            return 2;
        }
        sheet::Workbook* wb = openExisting(args[1]);
        import::PrepareOutcome p;
        import::SheetMoves moves;
        if (const int code = tidyAndPrepare(wb, false, &p, args[2], moves)) return code;
        import::NormaliseRequest req;
        req.workbook = wb;
        req.moves = &moves;   // a stop names the rows of the file as given
        req.balHeaderRow = p.fields.balHeaderRow;
        req.balLastRow = p.fields.balLastRow;
        req.balCodeCol = p.fields.balCodeCol;
        req.balDottedCodes = p.fields.balDottedCodes;
        if (args.size() == 5) {
            // The engine is held by a shared pointer so that copies of the lambda draw from one
            // sequence; an engine captured by value would start again in each copy. The draws lie
            // from 0 up to but not including 1.
            auto engine = std::make_shared<std::mt19937_64>(seed);
            req.random01 = [engine] { return std::uniform_real_distribution<double>(0.0, 1.0)(*engine); };
        }
        const import::NormaliseOutcome o = import::NormaliseStagedCodes(req);
        if (!o.stop.isEmpty()) return stopped(o.stop);
        // Codes without dots skip the renumbering, yet the file is still saved below with the
        // tidying and preparation in it.
        if (!o.ran) {
            std::printf("余额表的科目代码不含“.”，未转换。\n");
        } else {
            std::printf("科目代码结构：%s\n", qPrintable(o.structure));
            for (const auto& [from, to] : o.mapped) std::printf("%s → %s\n", qPrintable(from), qPrintable(to));
            std::printf("序时账改写的代码：%d 个\n", o.journalRewritten);
        }
        save(wb, args[2]);
        return 0;
    }
    if (cmd == QLatin1String("copy-staging") && args.size() == 5 && (args[3] == QLatin1String("journal") || args[3] == QLatin1String("balance"))) {
        // Checked before the workbook is opened, so a path that cannot be written ends the command
        // before any copying.
        cli::refuseUnwritable(args[4]);
        sheet::Workbook* wb = openExisting(args[1]);
        wb->Activate();
        const QString exportFile = args[2];
        const import::ExportChoice choice = import::chooseExport(*wb->Parent(), wb, [&] { return exportFile; });
        if (!choice.refusal.isEmpty()) return stopped(choice.refusal);
        const import::StagingKind kind = args[3] == QLatin1String("journal") ? import::StagingKind::Journal : import::StagingKind::Balance;
        const import::StagingCopyOutcome o = import::copyExportToStaging({wb, choice.book, kind, choice.opened});
        // The message field holds the refusal when nothing was copied and the success text
        // otherwise; the latter is printed after the save.
        if (!o.copied) return stopped(o.message);
        // what the copy did is said once it is kept
        cli::saveAs(*wb, args[4]);
        std::printf("%s\n", qPrintable(o.message));
        for (const QString& n : o.notes) std::printf("%s\n", qPrintable(n));
        std::printf("删除的标题行：%d\n", o.rowsDeleted);
        std::printf("已保存：%s\n", qPrintable(args[4]));
        return 0;
    }
    std::fprintf(stderr,
                 "用法：\n"
                 "  booktool tidy-balance 文件 工作表 输出文件\n"
                 "  booktool prepare-balance 账套文件 输出文件 [--stop-at-pause]\n"
                 "  booktool normalise-codes 账套文件 输出文件 [--seed N]\n"
                 "  booktool copy-staging 账套文件 导出文件 journal|balance 输出文件\n");
    return 2;
}

} // namespace booktool
