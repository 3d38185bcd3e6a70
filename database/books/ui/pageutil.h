#pragma once
// What the two ledger pages and their pickers share: the account set they read, a database
// failure ending the command with its message (the grid stays as it was), the window whose
// drawing pauses while a ledger is written, the shading of rows and the find in a grid. The
// pickers' own layout is picker.h.

#include "platform/db/db.h"
#include "platform/ui/core/errortrap.h"

#include <QString>
#include <vector>

class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class QWidget;

namespace ui {
class FlexGrid;
class Form;
}

namespace dbbooks {
struct LedgerGrid;
}

namespace dbbooksui {

QString mdbPath();

template <class F>
auto onAccountSet(F&& f) {
    try {
        return f();
    } catch (const db::Error& e) {
        throw ui::CommandStop(e.message());
    }
}

// Form8001 when it is loaded, else null.
QWidget* workingWindow();

// The ledger years a page shows when it is laid out: the chosen range, else the last year of
// the vouchers in the two-year form, else the current year.
void settleYearRange(QLabel* label);

// Writes a ledger into its grid: every earlier row dropped, the rows, the total rows shaded
// over columns 1 to cols - 1, the current cell on `currentRow` in the ledger's column.
void fillLedgerGrid(ui::FlexGrid* grid, dbbooks::LedgerGrid ledger, int cols, int currentRow);

// Colours grid rows over columns 1 to `lastCol` in the ledgers' total colour.
void shadeRows(ui::FlexGrid* grid, const std::vector<int>& rows, int lastCol);

// The find of a ledger page (columns 1 to `lastCol`): the next row holding the text after
// the current one, wrapping; the hit made current, scrolled to and coloured; "未找到内容" when
// there is none. An empty text does nothing.
void findInGrid(ui::FlexGrid* grid, const QString& text, int lastCol);

inline constexpr qint64 kTotalColour = 15130800;   // RGB(176, 224, 230)
inline constexpr qint64 kFoundColour = 8438015;    // RGB(255, 192, 128)

} // namespace dbbooksui
