#pragma once
// Conditional formats drawn: which fill the expression rules of a sheet give a cell. The
// window and the printer ask it for every cell they paint; each rule's formula is taken
// relative to the top-left cell of its range, and the answers are kept until the sheet
// changes.

#include "platform/sheet/model.h"

#include <QHash>
#include <cstdint>
#include <memory>

namespace sheet {

class ConditionalFills {
public:
    explicit ConditionalFills(const Worksheet* ws);
    ~ConditionalFills();
    // The fill (RGB) of the first rule by priority that holds at the cell and has a fill.
    bool fillAt(int row, int col, std::uint32_t* rgb);

private:
    struct Rule;
    void sync();
    const Worksheet* ws_;
    std::uint64_t seen_ = ~std::uint64_t(0);
    std::size_t rulesSeen_ = ~std::size_t(0);
    std::vector<std::unique_ptr<Rule>> rules_;
    QHash<quint64, qint64> memo_;   // cell key -> rgb, or -1 for none
};

} // namespace sheet
