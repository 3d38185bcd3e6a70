// Fuzz target: the input replaces XML parts of a small sound package (the sheet, the shared
// strings, the styles, the workbook part, the comments; see parts.h), which is then zipped
// and round-tripped like a whole file. Mutations of a zipped file rarely survive the zip
// layer; here every one reaches the XML readers.
#include "fuzz/parts.h"
#include "fuzz/roundtrip.h"

#include "platform/sheet/package.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const QByteArray input(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    const QList<QByteArray> fed = fuzz::splitInput(input);
    sheet::Package pkg;
    for (const fuzz::DefaultPart& p : fuzz::fixedParts()) pkg.put(QString::fromLatin1(p.name), QByteArray(p.xml));
    for (qsizetype i = 0; i < fuzz::fedParts().size(); ++i) {
        const fuzz::DefaultPart& p = fuzz::fedParts()[i];
        pkg.put(QString::fromLatin1(p.name), i < fed.size() ? fed[i] : QByteArray(p.xml));
    }
    const QString in = fuzz::workDir() + QStringLiteral("/parts.xlsx");
    pkg.write(in);
    // reproducing a finding: keep the package as a file that other tools can open
    const QString keep = qEnvironmentVariable("ZT_FUZZ_PACKAGE_OUT");
    if (!keep.isEmpty()) pkg.write(keep);
    fuzz::roundTrip(in, size % 2 == 0, size % 4 != 3);
    return 0;
}
