#pragma once
// The commands the four statement pages share: 刷新 recomputes the period the page's label
// shows, the label opens the period dialog, 行高+ and 行高- step the grid's minimum row
// height. One table says how the members differ; the pages run the same steps.

#include <QString>
#include <optional>

namespace dbstatements {

struct StatementPageCommands {
    int tab = 0;
    bool hidesHint = false;        // the small-enterprise balance sheet's hint goes first
    bool clearsAuxDetail = false;  // g_showAuxDetail 0 before the filler
    bool setsStartMonth = false;   // g_reportStartMonth = the report month
    bool focusesGrid = false;      // the grid gets the focus after a refresh
    bool rowHeightUp = false;      // 行高+ on the page
    bool rowHeightDown = false;    // 行高- on the page
};
// The member of a tab (29, 33, 46, 47); none for another tab.
std::optional<StatementPageCommands> statementPageCommands(int tab);

// The months a cash-flow page's refresh computes for the month read from its label: a chosen
// quarter q is kept (months 3q-2 to 3q) when the label shows its last month, so the period
// opening cash and the movements cover the same months; otherwise the month alone, quarter 0.
struct RefreshSpan {
    int startMonth = 0, endMonth = 0, quarter = 0;
    bool operator==(const RefreshSpan&) const = default;
};
RefreshSpan refreshSpan(int month, int quarter);

// The grid's minimum row height: designed 360 twips, steps of 28; 行高+ only below 360,
// 行高- only above 300.
inline constexpr int kDesignedRowHeight = 360;
int rowHeightUp(int twips);
int rowHeightDown(int twips);

} // namespace dbstatements
