#include "import/fullimport.h"

#include "import/chart.h"
#include "import/chartwrite.h"
#include "import/exportcheck.h"
#include "import/journalphase.h"
#include "import/messages.h"
#include "import/normalisecodes.h"
#include "import/preparebalance.h"
#include "import/setcheck.h"
#include "import/tidybalance.h"
#include "platform/sheet/model.h"
#include "platform/sheet/sheeterror.h"
#include "sheetlayout/layout.h"
#include "templates/charts.h"

#include <algorithm>
#include <memory>
#include <random>

namespace import {

namespace {

void fail(ImportRun& run, const QString& message) {
    if (!message.isEmpty()) tell(run, message);
    run.failed = true;
}

void tidyStep(ImportRun& run) {
    sheet::Worksheet* ws = run.importWorkbook->ActiveSheet();
    const TidyOutcome o = TidyBalanceTable(*ws);
    run.tidied = o.fields;
    run.stagedMoves.append(o.moves);
    for (const QString& w : o.warnings) tell(run, w);
    if (!o.stop.isEmpty()) fail(run, o.stop);
}

void prepareStep(ImportRun& run) {
    const PrepareOutcome o = PrepareStagedBalanceTable({run.importWorkbook, run.talk, &run.stagedMoves});
    run.prepared = o.fields;
    run.stagedMoves.append(o.moves);
    run.notes.itemRows = int(o.markedRows.size());
    if (o.stopped) fail(run, o.stop);
}

void normaliseStep(ImportRun& run, const std::function<double()>& random01) {
    // the staged table as the preparation left it
    const PrepareFields p = run.prepared.value_or(PrepareFields());
    const NormaliseOutcome o =
        NormaliseStagedCodes({run.importWorkbook, p.balHeaderRow, p.balLastRow, p.balCodeCol, p.balDottedCodes, random01, &run.stagedMoves});
    if (!o.stop.isEmpty()) {
        fail(run, o.stop);
        return;
    }
    if (o.ran) {
        run.normalisedStructure = o.structure;
        run.renumbered = o.mapped;
        run.normalisedHeld = o.held;
    }
}

// Nothing the check meets stops the run: the set is written, what it found goes into the message.
void checkStep(ImportRun& run) {
    if (!run.setWritten || run.chart.accounts == 0) return;
    ExportCheckRequest request;
    request.workbook = run.importWorkbook;
    request.accountRows = &run.chart.accountRows;
    request.renumbered = &run.renumbered;
    request.lastVoucherRow = layout::kFirstDataRow + run.journalLinesWritten - 1;
    request.moves = &run.stagedMoves;
    try {
        run.exportCheck = checkAgainstExport(request);
    } catch (const sheet::SheetError& e) {
        run.exportCheck = nothingCompared(e.message());
    } catch (const common::AmountOverflow& e) {
        run.exportCheck = nothingCompared(e.message());
    }
}

// The set as `booktool check` would judge it, the accounts the journal brought told apart.
void setCheckStep(ImportRun& run) {
    if (!run.setWritten || run.chart.accounts == 0) return;
    SetCheckRequest request;
    request.workbook = run.importWorkbook;
    request.brought = run.notes.added;
    request.accountingSystem = run.chart.accountingSystem;
    request.brought.insert(request.brought.end(), run.notes.addedWithoutFigures.begin(), run.notes.addedWithoutFigures.end());
    try {
        run.setCheck = checkImportedSet(request);
    } catch (const sheet::SheetError& e) {
        // a set the rules cannot read is one the data check will not pass either
        SetCheck failed;
        failed.findings << e.message();
        failed.findingCount = 1;
        run.setCheck = failed;
    }
}

} // namespace

ChartWritten importStagedChart(const ChartPhaseRequest& r) {
    ChartWritten out;
    const StagedBalance& staged = *r.staged;
    const ImportColumnMap& m = staged.columns;
    ChartRequest rq;
    rq.rows.reserve(staged.rows.size());
    // every row with a numeric code is an account, marked 是 or not: an item code of the
    // journal may well be an account's code too (银行存款 1002 beside a customer [1002])
    for (const StagedBalanceRow& s : staged.rows) rq.rows.push_back({s.row, s.code, s.name, s.debit, s.credit, s.direction, s.currency});
    rq.columns = {text::kStagedBalanceSheet, m.balCodeCol, m.balAccountNameCol, m.balOpeningDebitCol, m.balOpeningCreditCol,
                  m.balDirectionCol, r.stagedMoves, staged.currencyCol};
    rq.rules.blanks = ChartRules::Blanks::RemoveAll;
    rq.rules.rows = ChartRules::Rows::NumericCodes;
    rq.rules.firstLevel = ChartRules::FirstLevel::Provisional;
    rq.rules.codeOrder = true;
    rq.rules.parentsRequired = true;
    if (staged.oneBalanceColumn())
        rq.rules.balances = BalanceMode::DirectionColumn;
    else if (m.balOpeningCreditCol > 0 && m.balOpeningCreditCol != m.balOpeningDebitCol)
        rq.rules.balances = BalanceMode::TwoColumns;
    else
        rq.rules.balances = BalanceMode::None;
    rq.rules.examineVillage = r.accountingSystem != 30;
    rq.accountingSystem = r.accountingSystem;
    ChartResult chart = buildChart(rq);
    if (!chart.ok()) {
        out.stop = chart.stop;
        return out;
    }
    // An account of the preset chart at any level keeps the preset's side: the set's statements
    // are built on it, and the name rules would turn 进项税额 under 应交税费 or 商品进销差价 the
    // other way. A first-level code only where the name is the preset's (another chart's 4001 is
    // not the preset's); a lower-level code by itself (22210101 exported as 进项税 is 进项税额),
    // unless the names say income against expense (another chart's 560301 利息费用 where the
    // preset has 利息收入): the name rules decide that one.
    const accounting::PresetChart& preset = tpl::presetAccounts(chart.village ? 30 : r.accountingSystem);
    for (ChartEntry& e : chart.entries) {
        const auto byCode = preset.constFind(e.code);
        const accounting::PresetAccount* p = e.level == 1 ? accounting::presetAccount(preset, e.code, e.name)
                                             : byCode != preset.cend() && !accounting::incomeAgainstExpense(byCode->name, e.name) ? &*byCode
                                                                                                                            : nullptr;
        if (p && !p->kind.direction.isEmpty()) e.direction = p->kind.direction;
    }
    // the renumbering of dotted codes knows the widths it gave; the codes alone may not show them
    const QString structure = r.structure.isEmpty() ? chart.structure : r.structure;
    if (r.beforeWrite && !r.beforeWrite(chart.widened, structure)) {
        out.held = true;
        return out;
    }
    const ChartWriteResult written =
        writeImportedChart({r.workbook, &chart.entries, structure, chart.village, r.accountingSystem, r.talk});
    out.accounts = written.accounts;
    out.accountingSystem = written.accountingSystem;
    out.codeStructure = written.codeStructure;
    out.stop = written.stop;
    for (const ChartEntry& e : chart.entries) {
        out.accountLines << QStringLiteral("%1\t%2\t%3").arg(e.code, e.name).arg(e.level);
        out.accountRows.emplace_back(e.sourceRow, e.code);
    }
    // the check names differences as the table lists its accounts
    std::sort(out.accountRows.begin(), out.accountRows.end());
    out.threeDigitCode = chart.threeDigitCode;
    out.fourDigitCode = chart.fourDigitCode;
    out.widened = chart.widened;
    return out;
}

ImportParts fullImportParts(const FullImportOptions& options) {
    ImportParts parts;
    parts.tidyBalanceTable = tidyStep;
    parts.prepareStagedBalanceTable = prepareStep;
    std::function<double()> random01 = options.random01;
    if (!random01) {
        // seeded once per run, not once per draw
        auto engine = std::make_shared<std::mt19937_64>(std::random_device{}());
        random01 = [engine] { return std::uniform_real_distribution<double>(0.0, 1.0)(*engine); };
    }
    parts.normaliseStagedCodes = [random01](ImportRun& run) { normaliseStep(run, random01); };
    parts.chart = importStagedChart;
    parts.readJournal = readStagedJournal;
    std::vector<TidyCommand> tidyUp = options.tidyUp;
    parts.journalPhase = [tidyUp](ImportRun& run) { writeStagedJournal(run, tidyUp); };
    parts.checkAgainstExport = checkStep;
    parts.checkImportedSet = setCheckStep;
    return parts;
}

} // namespace import
