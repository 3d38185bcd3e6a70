/*
 * Fills the three project tables from one list of their layouts, each run through the same steps:
 * check that the account moved on the table's side, make room, choose the projects, write them
 * from row 11. The amounts come from the snapshot's columns and no ledger is requested. An account
 * without sub-accounts takes a shorter path that writes its own row alone.
 */
#include "audit/papers_construction_in_progress.h"

#include "audit/papersteps.h"
#include "platform/sheet/model.h"

namespace audit {

using namespace layout;

namespace {

constexpr int kFirstRow = 11;

TableGrowth growth(int templateRows, int insertRow, std::vector<int> formulas = {}) {
    TableGrowth g;
    g.templateRows = templateRows;
    g.insertRow = insertRow;
    g.formulaColumns = std::move(formulas);
    return g;
}

} // namespace

const std::vector<ProjectTable>& projectTables() {
    static const std::vector<ProjectTable> t = {
        {QStringLiteral("ZP2"), 0, {{1, btName}, {7, btOpeningDebit}, {9, btYearDebit}, {11, btYearCredit}, {15, btClosingDebit}},
         growth(21, 25, {15, 18}), 20},
        {QStringLiteral("ZP3"), btYearDebit, {{1, btName}, {2, btOpeningDebit}, {3, btYearDebit}}, growth(19, 25), 9},
        {QStringLiteral("ZP4"), btYearCredit, {{1, btName}, {2, btOpeningDebit}, {3, btYearCredit}}, growth(9, 15), 8},
    };
    return t;
}

void fillPapersConstructionInProgress(PaperRun& run) {
    const int r = run.accountRow.value(QStringLiteral("在建工程"));
    run.say(QStringLiteral("正在生成在建工程底稿"));
    steps::show(run, {QStringLiteral("ZP"), QStringLiteral("ZP1"), QStringLiteral("ZP2")});
    const std::vector<ScheduleRow> projects = scheduleRows(run.snapshot.values, r, run.snapshot.rowCount);
    for (const ProjectTable& t : projectTables()) {
        // ZP3 and ZP4 only when the account moved on their side in the year
        if (t.column != 0) {
            // Column 0 never reaches this check, so ZP2 is filled even in a year without movement;
            // for the others a skipped table keeps its visibility and its cells as they were.
            if (!steps::moved(run, r, BalanceTableColumn(t.column))) continue;
            steps::paper(run, t.sheet).setVisible(true);
        }
        sheet::Worksheet& ws = steps::paper(run, t.sheet);
        if (projects.empty()) {
            // the account's own row; the movement tables name it 在建工程 and take its opening
            for (const auto& [column, snapshotColumn] : t.columns)
                ws.Cells(kFirstRow, column).setValue(run.snapshot.values(r, snapshotColumn));
            if (t.column != 0) ws.Cells(kFirstRow, 1).setValue(sheet::CellValue::text(QStringLiteral("在建工程")));
            continue;
        }
        // the insertion counts every project, listed or not
        GrowTable(ws, t.growth, int(projects.size()));
        // Can be shorter than the room made: with 30 projects of which 4 had additions, ZP3 is
        // grown for 30 and gets 4 rows. Growing has to come first, since the insertion rows 25 and
        // 15 lie inside the lists and would push down rows already written.
        std::vector<ScheduleRow> listed;
        for (const ScheduleRow& p : projects)
            if (t.column == 0 || steps::moved(run, p.snapshotRow, BalanceTableColumn(t.column))) listed.push_back(p);
        std::vector<ScheduleColumn> cols;
        for (const auto& [column, snapshotColumn] : t.columns) cols.push_back({column, snapshotColumn});
        WriteSchedule(ws, run.snapshot.values, listed, kFirstRow, cols, t.depthColumn);
    }
    steps::finish(run);
}

} // namespace audit
