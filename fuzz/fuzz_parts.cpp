// Fuzz target: the input replaces XML parts of a small sound package (the sheet, the shared
// strings, the styles, the workbook part, the comments; see parts.h), which is then zipped
// and round-tripped like a whole file. Mutations of a zipped file rarely survive the zip
// layer; here every one reaches the XML readers.
#include "fuzz/parts.h"
#include "fuzz/roundtrip.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const QString in = fuzz::workDir() + QStringLiteral("/parts.xlsx");
    fuzz::writePackage(QByteArray(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size)), in);
    fuzz::roundTrip(in, size % 2 == 0, size % 4 != 3);
    return 0;
}
