#pragma once
// The list pages of the working window (会计科目, 项目核算 and the opening-balance pages): one
// grid filled from one query's rows, names indented by level, rows coloured by class, the
// first empty row current; the find of their 查找 buttons; and the page refresh every window
// that changed a page's table runs. A table per page (ListPageSpec) says how it differs.

#include "database/chart/listrows.h"

#include <QString>
#include <functional>
#include <vector>

namespace ui {
class FlexGrid;
}

namespace dbchartui {

struct ListPageSpec {
    QString format;               // the grid's format string
    std::vector<int> widths;      // twips, from column 0
    bool coloured = true;         // row colours by level class
    int findFirstCol = 1, findLastCol = 1;
    int findCurrentCol = 1;       // the column a find leaves current
};

// Row colours (VB colour values).
inline constexpr qint64 kLevel1Colour = 15130800;   // RGB(176, 224, 230)
inline constexpr qint64 kParentColour = 0xADDEFF;   // RGB(255, 222, 173)
inline constexpr qint64 kFoundColour = 8438015;     // RGB(255, 192, 128)

// A page keeps a grid already filled (row 3, column 2 holds text) unless a refresh asks
// for a rebuild (g_refreshingGrid is -1).
bool gridFilled(const ui::FlexGrid* grid);
bool keepGrid(const ui::FlexGrid* grid);

// Clears the grid and fills it: header, one row per list row, two empty rows; the first empty
// row current, the list shown from row 1.
void fillListGrid(ui::FlexGrid* grid, const ListPageSpec& spec, const std::vector<dbchart::ListRow>& rows);

// The find: the next row holding the text after the current one, wrapping once; the hit
// scrolled near the top and coloured, or "未找到内容". An empty text does nothing.
void findInListGrid(ui::FlexGrid* grid, const ListPageSpec& spec, const QString& text);

// The page refresh: rebuild through `build` with g_refreshingGrid at -1, the first visible row
// kept (as far as the new grid reaches), grid and working window repainted.
void refreshListGrid(ui::FlexGrid* grid, const std::function<void()>& build);

// Runs a step on the open account set; a database failure stops the command with a message
// naming the file and what failed, and nothing of the step is kept.
void onAccountSet(const QString& what, const std::function<void(const QString& path)>& step);
// The same on a connection to the open account set.
void withAccountSet(const QString& what, const std::function<void(db::Connection&)>& step);

} // namespace dbchartui
