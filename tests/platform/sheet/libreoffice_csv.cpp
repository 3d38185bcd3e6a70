/*
 * Collects workbook writers by name while the program starts, then has a single LibreOffice run
 * convert what they wrote. The first request triggers that run; its folder, log and outcome stay
 * in a static that later requests read. A writer registered after the first request is never run.
 */
#include "tests/platform/sheet/libreoffice_csv.h"
#include "tests/support/test_env.h"

#include <QFile>
#include <map>

namespace sheettest {
namespace {

// A function-local static, so initialisers in other source files can register in whatever order
// they run.
std::map<QString, std::function<void(const QString&)>>& writers() {
    static std::map<QString, std::function<void(const QString&)>> w;
    return w;
}

struct Converted {
    zt::test::ScratchDir dir;
    QString log;
    bool ran = false, ok = false;
};

const Converted& converted() {
    static Converted c;
    if (!c.ran) {
        // Set before the work, so a failed run is not repeated for each later case.
        c.ran = true;
        QStringList args{QStringLiteral("--convert-to"), QStringLiteral("csv:Text - txt - csv (StarCalc):44,34,76"),
                         QStringLiteral("--outdir"), c.dir.path()};
        for (const auto& [name, write] : writers()) {
            const QString path = c.dir.file(name + QStringLiteral(".xlsx"));
            write(path);
            args << path;
        }
        c.ok = zt::test::runLibreOffice(c.dir.path(), args, &c.log);
    }
    return c;
}

} // namespace

bool convertToCsvWithOthers(const QString& name, std::function<void(const QString& path)> write) {
    writers()[name] = std::move(write);
    return true;
}

LibreOfficeCsv libreOfficeCsvOf(const QString& name) {
    const Converted& c = converted();
    if (!c.ok) return {{}, QStringLiteral("LibreOffice failed converting %1.xlsx with the others: %2").arg(name, c.log)};
    QFile csv(c.dir.file(name + QStringLiteral(".csv")));
    if (!csv.open(QIODevice::ReadOnly))
        return {{}, QStringLiteral("LibreOffice made no CSV of %1.xlsx: %2").arg(name, c.log)};
    return {QString::fromUtf8(csv.readAll()).split('\n'), QString()};
}

} // namespace sheettest
