// Fuzz target: the input is a whole package file. It is opened, saved and opened again
// through the sheet layer; the two openings must show the same workbook.
#include "fuzz/roundtrip.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const QString in = fuzz::workDir() + QStringLiteral("/input.xlsx");
    fuzz::writeFile(in, QByteArray(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size)));
    // The length picks the save path, so that mutations reach both kinds of file and the
    // unchanged-part copying as well as a full rewrite.
    fuzz::roundTrip(in, size % 2 == 0, size % 4 != 3);
    return 0;
}
