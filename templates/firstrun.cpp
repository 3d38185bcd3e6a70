/*
 * Fetches the sample workbook into a program folder that is missing or holds no matching file, and
 * gives back an empty path when nothing was copied.
 */
#include "templates/firstrun.h"

#include "templates/generator.h"

#include "platform/net/net.h"

#include <QDir>

namespace tpl {

QString installSampleOnFirstRun(const QString& programFolder) {
    const QDir dir(programFolder);
    // the same patterns the start window lists
    if (dir.exists() && !dir.entryList({QStringLiteral("*.x*"), QStringLiteral("*.mdb")}, QDir::Files).isEmpty()) return QString();
    const net::FetchResult r = net::fetch(kSampleWorkbook, programFolder);
    return r.ok ? r.path : QString();
}

} // namespace tpl
