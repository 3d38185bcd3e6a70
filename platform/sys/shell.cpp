#include "platform/sys/shell.h"

#include <QDesktopServices>
#include <QFileInfo>
#include <QUrl>

namespace sys {
namespace {
QString* g_recorder = nullptr;
}

void setShellRecorder(QString* lastTarget) { g_recorder = lastTarget; }

bool openInDefaultProgram(const QString& target) {
    if (target.trimmed().isEmpty()) return false;
    if (g_recorder) {
        *g_recorder = target;
        return true;
    }
    QUrl url;
    if (QFileInfo::exists(target)) url = QUrl::fromLocalFile(QFileInfo(target).absoluteFilePath());
    else url = QUrl::fromUserInput(target);
    return url.isValid() && QDesktopServices::openUrl(url);
}

} // namespace sys
