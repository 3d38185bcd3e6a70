// Fuzz target: the input replaces XML parts of the small sound package as in fuzz_parts; the
// workbook that opens is recalculated and every cell's shown text read. A second
// recalculation must change nothing.
#include "fuzz/parts.h"
#include "fuzz/recalc.h"
#include "fuzz/roundtrip.h"

#include "platform/sheet/model.h"
#include "platform/sheet/package.h"
#include "platform/sheet/sheeterror.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const QByteArray input(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    const QString path = fuzz::workDir() + QStringLiteral("/recalc.xlsx");
    fuzz::writePackage(input, path);
    sheet::Application app;
    sheet::Workbook* wb = nullptr;
    try {
        wb = app.Open(path);
    } catch (const sheet::SheetError&) {
        return 0;
    }
    fuzz::recalculateTwice(*wb);
    return 0;
}
