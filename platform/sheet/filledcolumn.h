#pragma once
// Formulas written down a column cell after cell (a fill, a column written with one formula
// moved row by row): a run of copies of one formula, each the one above moved down a row, is
// held as one shared group: one record with the text at its first cell and one record its other
// cells share. A voucher table's band of a million formulas then costs its cells and two
// records. The group is spelled: a save writes each cell's own formula, as it was typed.

#include <QString>

#include <cstdint>
#include <vector>

namespace sheet {

class Worksheet;

class FilledColumn {
public:
    explicit FilledColumn(Worksheet* ws) : ws_(ws) {}
    ~FilledColumn() { close(); }
    FilledColumn(const FilledColumn&) = delete;
    FilledColumn& operator=(const FilledColumn&) = delete;

    // The formula `text` (A1, without "=") into (r, c), as Worksheet::setFormulaCell. True when
    // the cell joined the run above it (it holds the group's shared record, not one of its own).
    bool put(int r, int c, const QString& text);
    // Ends every run: a run too short to be worth a group gives each cell its own record back.
    void close();

private:
    struct Run {
        int col = 0, first = 0, last = 0;
        std::uint32_t head = 0;     // the first cell's record
        std::uint32_t child = 0;    // the record the other cells share; 0 while the run is one cell
        QString lastText;
    };
    void end(Run& run);
    Worksheet* ws_;
    std::vector<Run> runs_;         // one per column written, few
    int nextSi_ = -1;
};

} // namespace sheet
