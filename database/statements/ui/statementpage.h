#pragma once
// What the statement pages of the working window have in common: the grid under the heading
// labels at the designed row height, the command buttons down the left edge, the bold title,
// the highlighted bands, the page interface's answers about the grid, and the commands that
// act alike on every page (row heights, the period dialog, the exported workbook shown).

#include "database/statements/balancesheet.h"
#include "database/window/ui/page.h"
#include "platform/ui/core/errortrap.h"
#include "platform/ui/flexgrid.h"

#include <QObject>
#include <QPushButton>

class QLabel;

namespace dbwindowui {
class EventLabel;
}

namespace sheet {
class Workbook;
}

namespace dbstatementsui {

// Where every statement page's grid starts on its tab, in twips.
inline constexpr double kGridLeft = 1080, kGridTop = 1200;
// The top of the organisation and period labels.
inline constexpr double kHeadingTop = 960;

class StatementPage : public QObject, public dbwindowui::WorkingPage {
public:
    ~StatementPage() override;

    bool laidOut() const override { return laidOut_; }
    ui::FlexGrid* panelGrid() override { return grid; }
    QWidget* focusTarget() override { return grid; }
    ui::FlexGrid* hintGrid() override { return grid; }

    // The page's texts, row by row (what the export and the print read).
    dbstatements::CellTable cellTexts() const;

    // 行高+ and 行高-: the least row height one step up or down within the designed bounds.
    void rowHeightUp();
    void rowHeightDown();

    QWidget* tab;
    ui::FlexGrid* grid;
    QLabel* titleLabel = nullptr;
    QLabel* formLabel = nullptr;
    QLabel* amountUnitLabel = nullptr;
    QPushButton* refreshButton = nullptr;
    QPushButton* printButton = nullptr;

protected:
    // The page named `pageName` with its grid of that size, one fixed column.
    StatementPage(QWidget* tab, const QString& pageName, const QString& gridName, int rows, int columns, int fixedRows = 1);

    QLabel* label(const QString& text, const QString& name, double left, double top, double width);
    // A clickable label on the heading line (the period, and on some pages the organisation).
    dbwindowui::EventLabel* eventLabel(const QString& text, const QString& name, double left, double width);
    // The title, the form code and the amount unit, placed by build().
    void makeHeadings(const QString& title, const QString& titleName, const QString& formCode, const QString& formName,
                      const QString& amountUnit, const QString& amountUnitName);
    // A button of the left edge whose click runs `command` as a command.
    template <class F>
    QPushButton* button(const char* caption, const QString& name, double top, F command) {
        QPushButton* b = makeButton(caption, name, top);
        QObject::connect(b, &QPushButton::clicked, this, [command] { ui::runCommand(command); });
        return b;
    }

    // Steps of build(): the grid over the rest of the tab, the headings' places (left offsets
    // from the grid's left), the column headings centred, a band of cells highlighted, the
    // current cell with nothing else selected.
    void fitGridToTab();
    void placeHeadings(double titleLeft, double amountUnitLeft, double formLeft);
    void centreHeadings(int fixedRows, int columns);
    void paintBand(int firstRow, int firstColumn, int lastRow, int lastColumn);
    void selectCell(int row, int column);

    // The date label's click on every page: the ledger's hints go, the period dialog opens.
    static void askReportPeriod();
    // A workbook an export made, shown to the user.
    static void showExported(sheet::Workbook* wb);

    bool laidOut_ = false;

private:
    QPushButton* makeButton(const char* caption, const QString& name, double top);
};

// Step 2 of every statement page's commands: the grids' hint tooltips go while the ledger
// grid still carries one.
void dropLedgerHints();

// The first steps of a cash-flow or income page's 刷新: the ledger's hints dropped, the
// settings reloaded and the report period taken from the page's period label, a chosen
// quarter kept only while the label shows its last month.
void setRefreshPeriod(const QString& periodLabel);

// Every cell text of a statement page's grid, row by row from row 0: what its export and print read.
dbstatements::CellTable gridTexts(const ui::FlexGrid& grid);

} // namespace dbstatementsui
