#pragma once
// What 固定资产表 holds of the organisation's own: the asset rows typed in by the user and the
// depreciation date of L2. The register's layout is layout.h's (FixedAssetColumn).

#include "platform/sheet/formula/cellvalue.h"

#include <vector>

namespace sheet {
class Worksheet;
}

namespace layout {

// The row whose B reads 合计, below the asset rows; 0 when the register has none.
int assetTotalRow(const sheet::Worksheet& ws);

// The rows the user types into: from the formula row down to the row above 合计 (down to the
// sheet's last row when there is none).
struct AssetRows {
    int first = 0, last = 0;   // last < first: none
};
AssetRows assetRows(const sheet::Worksheet& ws);

struct AssetRegister {
    std::vector<int> rows;    // asset rows with anything in A-M or S-X
    sheet::CellValue date;    // L2 as it stands
    bool empty() const { return rows.empty() && date.isEmpty(); }
};
AssetRegister readAssetRegister(const sheet::Worksheet& ws);

// Clears what readAssetRegister reads: the typed columns of every asset row and L2. The
// register's own protection is lifted for it and put back as it was; the formula columns,
// the rows and the 合计 row stay.
void clearAssetRegister(sheet::Worksheet& ws);

} // namespace layout
