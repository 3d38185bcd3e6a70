/*
 * One class serves three statement pages, and the tables in lookOf() supply their control names,
 * sizes, headings and positions. The constructor makes the controls, build() lays out the grid
 * with its fixed texts, and writeReport() later fills the amount columns from a request made of
 * the program state. Refreshing, picking an item and clearing it all end in writeReport(). The
 * title text doubles as the switch for the project statement, so it has to be set before the
 * computation. Export and print take the texts standing in the grid, without a call to
 * writeReport().
 */
#include "database/statements/ui/incomepage.h"

#include "app/core/appstate.h"
#include "app/core/attach.h"
#include "app/core/hooks.h"
#include "database/statements/incomeexport.h"
#include "database/statements/pagecommands.h"
#include "database/statements/ui/sheetruns.h"
#include "database/statements/ui/form8046.h"
#include "database/statements/ui/printcommand.h"
#include "database/statements/ui/resultcommands.h"
#include "database/store/ui/hooks.h"
#include "database/window/pages.h"
#include "database/window/periods.h"
#include "database/window/ui/controls.h"
#include "database/window/ui/form8001.h"
#include "database/window/ui/window.h"
#include "platform/ui/core/dialogs.h"
#include "platform/ui/core/errortrap.h"
#include "platform/ui/flexgrid.h"
#include "platform/ui/form.h"
#include "platform/ui/twips.h"

#include <QPushButton>

namespace dbstatementsui {

using dbstatements::ActivityLayout;
using dbstatements::CellTable;

namespace {

// Filled by the constructor and emptied by the destructor, without ownership; an entry is null
// while its page does not exist. The index is the enum value, so ResultPage must stay 0, 1, 2.
IncomeStatementPage* pages[3] = {nullptr, nullptr, nullptr};

int slot(ResultPage k) { return int(k); }

ActivityLayout layoutOf(ResultPage k) { return k == ResultPage::Activity ? ActivityLayout::Split : ActivityLayout::Totals; }

// The tables in lookOf() fill this by position, so a field moved here must move there too. widths
// needs at least as many entries as columns says, since build() reads it without a check.
struct PageLook {
    const char *grid, *date, *unit, *title, *form, *amountUnit, *refresh, *exportButton;
    int rows, columns, fixedRows;
    QString formatString;
    std::vector<int> widths;
    std::vector<int> bandRows;
    int bandLastColumn;
    double titleLeft, amountUnitLeft, formLeft, dateLeft;
};

const PageLook& lookOf(ResultPage k) {
    static const PageLook income{"MSFlexGrid8", "Label16", "Label15", "Label12", "Label13", "Label14", "Command42", "Command40",
                                 dbstatements::kIncomeGridRows, dbstatements::kIncomeGridColumns, 1,
                                 QStringLiteral("^|<项  目|^行次|>本月金额|>本年累计金额|>上年累计金额"),
                                 {500, 4995, 600, 2000, 2000, 2000}, {21, 30, 32}, 5, 5900, 11000, 10800, 7100};
    static const PageLook activity{"MSFlexGrid14", "Label22", "Label30", "Label25", "Label24", "Label23", "Command80", "Command82", 23, 9, 2,
                                   QStringLiteral("^|<项  目|^行次|>本  月  数|>本  月  数|>本  月  数|>本年累计金额|>本年累计金额|>本年累计金额"),
                                   {500, 4995, 600, 2000, 2000, 2000, 2000, 2000, 2000},
                                   dbstatements::activityBandRows(ActivityLayout::Split), 8, 7900, 17000, 16800, 9095};
    static const PageLook activity2{"MSFlexGrid15", "Label26", "Label31", "Label29", "Label28", "Label27", "Command85", "Command87", 22, 6, 1,
                                    QStringLiteral("^|<项  目|^行次|>本月金额|>本年累计金额"), {500, 4995, 600, 3000, 3000, 0},
                                    dbstatements::activityBandRows(ActivityLayout::Totals), 5, 5900, 11000, 10800, 7095};
    return k == ResultPage::Income ? income : k == ResultPage::Activity ? activity : activity2;
}

QString pageName(ResultPage k) {
    return k == ResultPage::Income     ? QStringLiteral("IncomeStatementPage")
           : k == ResultPage::Activity ? QStringLiteral("ActivityStatementPage")
                                       : QStringLiteral("ActivityStatement2Page");
}

} // namespace

IncomeStatementPage::IncomeStatementPage(QWidget* tabPage, ResultPage k)
    : StatementPage(tabPage, pageName(k), QString::fromLatin1(lookOf(k).grid), lookOf(k).rows, lookOf(k).columns, lookOf(k).fixedRows),
      kind_(k) {
    const PageLook& l = lookOf(k);
    const bool income = k == ResultPage::Income;
    QFont gridFont(QStringLiteral("宋体"));
    gridFont.setPointSizeF(9.75);
    grid->setFont(gridFont);

    unitLabel = eventLabel(QStringLiteral("编制单位："), QString::fromLatin1(l.unit), 1260, 5775);
    dateLabel = eventLabel(QStringLiteral("xxxx 年 xx 月份"), QString::fromLatin1(l.date), l.dateLeft, 2295);
    makeHeadings(income ? dbstatements::kIncomeTitle : QStringLiteral("业务活动表"), QString::fromLatin1(l.title),
                 income ? QStringLiteral("会小企02表") : QStringLiteral("会民非02表"), QString::fromLatin1(l.form),
                 QStringLiteral("单位：元"), QString::fromLatin1(l.amountUnit));
    refreshButton = button("刷新", QString::fromLatin1(l.refresh), 1560, [this] { refresh(); });
    exportButton = button("导出", QString::fromLatin1(l.exportButton), income ? 3960 : 2360, [this] { exportSheet(); });
    exportButton->setToolTip(QStringLiteral("导出当前报表到Excel文件"));
    // page 37's button sits below 说明; the activity pages have the slot under 导出 free
    printButton = button(income ? "dayin" : "打印",
                         income ? QStringLiteral("Command97") : k == ResultPage::Activity ? QStringLiteral("Command81") : QStringLiteral("Command86"),
                         income ? 5520 : 3160, [this] { printSheet(); });
    if (income) {
        taller = button("行高+", QStringLiteral("Command43"), 2360, [this] { rowHeightUp(); });
        shorter = button("行高-", QStringLiteral("Command41"), 3160, [this] { rowHeightDown(); });
        noteButton = button("说明", QStringLiteral("Command75"), 4760, [this] { usageNote(); });
        unitLabel->onClick = [this] { ui::runCommand([this] { unitClick(); }); };
        for (QLabel* w : {titleLabel, formLabel, amountUnitLabel, static_cast<QLabel*>(dateLabel)})
            w->setToolTip(QStringLiteral("点击选择起止年度"));
    }
    dateLabel->onClick = [this] { ui::runCommand([this] { dateClick(); }); };
    pages[slot(k)] = this;
}

IncomeStatementPage::~IncomeStatementPage() {
    // Both handlers capture this, so they are emptied before the page goes; a label that outlived
    // it would otherwise call into a dead object.
    dateLabel->onClick = nullptr;
    unitLabel->onClick = nullptr;
    // A newer page of the same kind may already have taken the entry, which must then stay.
    if (pages[slot(kind_)] == this) pages[slot(kind_)] = nullptr;
}

int IncomeStatementPage::tabNumber() const {
    switch (kind_) {
    case ResultPage::Income: return dbwindow::kIncomeStatementPage;
    case ResultPage::Activity: return dbwindow::kActivityStatementPage;
    case ResultPage::Activity2: return dbwindow::kActivityStatement2Page;
    }
    return 0;
}

QLabel* IncomeStatementPage::periodLabel() { return dateLabel; }

void IncomeStatementPage::build() {
    const PageLook& l = lookOf(kind_);
    auto& as = app::state();
    // written by the page switch before the layout, with the settings it has just loaded
    unitLabel->setText(dbstatements::incomeUnitLine(as.params.g_unitName));
    dbstoreui::loadSettings();
    dateLabel->setText(dbwindow::periodText(dbwindow::PeriodText::C, as.period.g_reportYear, as.period.g_reportEndMonth));
    fitGridToTab();
    grid->setRedraw(false);
    grid->setRows(l.rows);
    // Setting the format string also sets the column count and the texts of row 0, so the count
    // and the heading texts have to follow it.
    grid->setFormatString(l.formatString);
    // the second layout's format string names five columns; the hidden sixth stays
    grid->setCols(l.columns);
    // The table is indexed below without a size check, so it must have at least l.rows rows;
    // writeCells() does check.
    const CellTable cells = kind_ == ResultPage::Income ? dbstatements::incomeLayoutCells() : dbstatements::activityLayoutCells(layoutOf(kind_));
    for (int r = 0; r < l.fixedRows; ++r)
        for (int c = 0; c < l.columns; ++c) grid->setTextMatrix(r, c, cells[std::size_t(r)].value(c));
    centreHeadings(l.fixedRows, l.columns);
    if (kind_ == ResultPage::Activity) {
        // Free merging joins neighbours with equal text, so in row 0 a heading repeated over
        // columns 3 to 5 or 6 to 8 becomes one wide cell. In columns 0 to 2 equal texts one below
        // another join too, in the body as well as in the two heading rows.
        grid->setMergeCells(ui::flexMergeFree);
        grid->setMergeRow(0, true);
        for (int c = 0; c < 3; ++c) grid->setMergeCol(c, true);
    }
    for (int c = 0; c < l.columns; ++c) grid->setColWidth(c, l.widths[std::size_t(c)]);
    for (int r = l.fixedRows; r < l.rows; ++r)
        for (int c : {0, 1, 2}) grid->setTextMatrix(r, c, cells[std::size_t(r)][c]);
    // With repeat fill, a property set on a selection reaches all its cells, which lets one
    // paintBand call format a whole row. It goes back to single afterwards, or later settings
    // would spread over whatever is selected.
    grid->setFillStyle(ui::flexFillRepeat);
    for (int r : l.bandRows) paintBand(r, 1, r, l.bandLastColumn);
    grid->setFillStyle(ui::flexFillSingle);
    // The second activity layout starts the cursor in column 5, which has width 0, so no visible
    // cell is marked; the other two start in the item column.
    selectCell(l.fixedRows, kind_ == ResultPage::Activity2 ? 5 : 1);
    grid->setRedraw(true);
    placeHeadings(l.titleLeft, l.amountUnitLeft, l.formLeft);
    dbwindowui::setLeft(dateLabel, l.dateLeft);
    laidOut_ = true;
}

// Columns 0 to 2 keep what build() wrote. Row 0 is written again because the amount headings come
// with each result; the second heading row of the split layout is left alone. The table must have
// a first row, and grid rows beyond its end keep their old texts.
void IncomeStatementPage::writeCells(const CellTable& cells) {
    const PageLook& l = lookOf(kind_);
    grid->setRedraw(false);
    for (int c = 3; c < l.columns; ++c) grid->setTextMatrix(0, c, cells[0].value(c));
    for (int r = l.fixedRows; r < grid->Rows() && r < int(cells.size()); ++r)
        for (int c = 3; c < l.columns; ++c) grid->setTextMatrix(r, c, cells[std::size_t(r)].value(c));
    grid->setRedraw(true);
}

void IncomeStatementPage::writeReport() {
    auto& as = app::state();
    if (kind_ == ResultPage::Income) {
        // In project mode the picked code goes into the request; otherwise an empty one does, even
        // if a code is still kept from an earlier pick.
        const dbstatements::ResultRun run = dbstatements::computeIncome(resultRequest(as, projectMode() ? itemCode_ : QString()));
        // takeResult() comes before the noData test so that the message is shown and g_stepFailed
        // set while the old amounts still stand. Another kind of stop gives no cells, and the grid
        // is not touched.
        const std::optional<CellTable> cells = takeResult(as, run);
        if (run.noData) {
            // the amounts go, the heading of the period column stays
            grid->setRedraw(false);
            for (int r = 1; r < grid->Rows(); ++r)
                for (int c = 3; c < dbstatements::kIncomeGridColumns; ++c) grid->setTextMatrix(r, c, QString());
            grid->setRedraw(true);
            return;
        }
        if (cells) writeCells(*cells);
        return;
    }
    // The activity pages have no emptying step: after a no-data stop too, the former amounts
    // remain.
    if (const std::optional<CellTable> cells = takeResult(as, dbstatements::computeActivity(layoutOf(kind_), resultRequest(as))))
        writeCells(*cells);
}

void IncomeStatementPage::refresh() {
    setRefreshPeriod(dateLabel->text());
    writeReport();
    auto& as = app::state();
    // takeResult() sets the flag after an empty period; it is used up here, and the focus then
    // does not move to the grid.
    if (as.flags.g_stepFailed == 1) as.flags.g_stepFailed = 0;
    else grid->setFocus();
}

void IncomeStatementPage::dateClick() { askReportPeriod(); }

void IncomeStatementPage::unitClick() {
    const QString initials = dbstatements::incomeAuxInitials(app::state().params.g_mdbPath);
    if (initials.isEmpty()) {
        ui::MsgBox(dbstatements::noAuxAccountMessage(), ui::vbOKOnly | ui::vbSystemModal);
        return;
    }
    Form8046::pick(this, initials);
}

void IncomeStatementPage::usageNote() { ui::MsgBox(dbstatements::incomeUsageNote(), ui::vbOKOnly | ui::vbSystemModal); }

void IncomeStatementPage::exportSheet() {
    if (kind_ == ResultPage::Activity2) {
        ui::MsgBox(dbstatements::kNotEnabledMessage, ui::vbOKOnly);
        return;
    }
    if (refusedForOpenSet(kind_ == ResultPage::Income ? dbstatements::StatementPrint::IncomeStatement
                                                      : dbstatements::StatementPrint::ActivityFirstLayout))
        return;
    auto& as = app::state();
    sheet::Application& xl = app::spreadsheetApplication();
    const dbstatements::IncomeHeading heading{dateLabel->text(), unitLabel->text()};
    // Declared outside the block so that the run flag is dropped before showExported() while the
    // workbook stays at hand.
    sheet::Workbook* wb = nullptr;
    {
        // raised while the export runs, as the page's other exports do
        const dbstatementsui::StatementRunFlag running(as);
        wb = kind_ == ResultPage::Income ? dbstatements::exportIncome(xl, cellTexts(), heading, ui::facadeTalk())
                                         : dbstatements::exportActivity(xl, cellTexts(), heading, ui::facadeTalk());
    }
    showExported(wb);
}

// The grid as it stands, a project statement too, under the plain statement's title.
void IncomeStatementPage::printSheet() {
    const dbstatements::StatementPrint kind = kind_ == ResultPage::Income     ? dbstatements::StatementPrint::IncomeStatement
                                              : kind_ == ResultPage::Activity ? dbstatements::StatementPrint::ActivityFirstLayout
                                                                              : dbstatements::StatementPrint::ActivitySecondLayout;
    // The period caption is the page's, but the unit name is read again from the program state, so
    // a picked item's name in unitLabel does not reach the print.
    printStatementPage(kind, cellTexts(), dateLabel->text());
}

// There is no separate flag: the title text is the mode. itemChosen() cannot stand in for it,
// because clearItem() keeps the code.
bool IncomeStatementPage::projectMode() const { return titleLabel->text() == dbstatements::kProjectIncomeTitle; }

void IncomeStatementPage::chooseItem(const QString& code, const QString& name) {
    itemCode_ = code;
    itemName_ = name;
    // The title goes before writeReport(), which would otherwise see the plain mode and send no
    // code.
    titleLabel->setText(dbstatements::kProjectIncomeTitle);
    unitLabel->setText(dbstatements::incomeUnitLine(app::state().params.g_unitName, name));
    writeReport();
}

void IncomeStatementPage::clearItem() {
    // itemCode_ is left as it is, so the picker's 确  定 still accepts; the plain title alone makes
    // writeReport() send an empty code.
    titleLabel->setText(dbstatements::kIncomeTitle);
    unitLabel->setText(dbstatements::incomeUnitLine(app::state().params.g_unitName));
    writeReport();
}

IncomeStatementPage* incomeStatementPage(ResultPage kind) { return pages[slot(kind)]; }

// What is registered are factories: a page exists once the window has called its factory, and
// incomeStatementPage() returns null until then.
void registerIncomeStatementPages() {
    dbwindowui::registerPage(dbwindow::kIncomeStatementPage,
                             [](QWidget* tab) { return std::make_unique<IncomeStatementPage>(tab, ResultPage::Income); });
    dbwindowui::registerPage(dbwindow::kActivityStatementPage,
                             [](QWidget* tab) { return std::make_unique<IncomeStatementPage>(tab, ResultPage::Activity); });
    dbwindowui::registerPage(dbwindow::kActivityStatement2Page,
                             [](QWidget* tab) { return std::make_unique<IncomeStatementPage>(tab, ResultPage::Activity2); });
}

} // namespace dbstatementsui
