#pragma once
// The sheet layer's own door to the file state the model keeps private: the reader, the
// writer and the model's helpers outside its classes. Code above the sheet layer never
// includes this header.

#include "platform/sheet/model.h"

namespace sheet::xlsx {

namespace detail {
// Friend of Worksheet and Workbook; hands out their file state and nothing else.
struct Access {
    static WorksheetFileState& file(Worksheet& ws) { return ws; }
    static const WorksheetFileState& file(const Worksheet& ws) { return ws; }
    static WorkbookFileState& file(Workbook& wb) { return wb; }
    static const WorkbookFileState& file(const Workbook& wb) { return wb; }
};
} // namespace detail

inline WorksheetFileState& fileOf(Worksheet& ws) { return detail::Access::file(ws); }
inline const WorksheetFileState& fileOf(const Worksheet& ws) { return detail::Access::file(ws); }
inline WorkbookFileState& fileOf(Workbook& wb) { return detail::Access::file(wb); }
inline const WorkbookFileState& fileOf(const Workbook& wb) { return detail::Access::file(wb); }

} // namespace sheet::xlsx
