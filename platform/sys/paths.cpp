/*
 * Works out the program's folders afresh on each call, from an environment variable first, else
 * from the home folder or the executable's place.
 */
#include "platform/sys/paths.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

namespace sys {

QString programFolder() {
    QString root = qEnvironmentVariable("ZHANGTAO_HOME");
    if (root.isEmpty()) root = QDir::home().filePath(QStringLiteral("zhangtao"));
    // mkpath() also succeeds when the folder is already there, so each call may repeat it. The
    // path is returned whether or not the folder could be made.
    QDir().mkpath(root);
    return QDir::cleanPath(root);
}

QString workDrive() { return programFolder(); }

QString templateFolder() {
    const QString env = qEnvironmentVariable("ZHANGTAO_TEMPLATES");
    if (!env.isEmpty()) return QDir::cleanPath(env);
    const QString appDir = QCoreApplication::applicationDirPath();
    const QString beside = QDir(appDir).filePath(QStringLiteral("templates"));
    if (QFileInfo(beside).isDir()) return QDir::cleanPath(beside);
    // This last choice is returned without a check, so the folder may not exist.
    return QDir::cleanPath(QDir(appDir).filePath(QStringLiteral("../share/zhangtao/templates")));
}

QString helpFolder() {
    const QString env = qEnvironmentVariable("ZHANGTAO_HELP");
    if (!env.isEmpty()) return QDir::cleanPath(env);
    const QString appDir = QCoreApplication::applicationDirPath();
    const QString beside = QDir(appDir).filePath(QStringLiteral("help"));
    if (QFileInfo(beside).isDir()) return QDir::cleanPath(beside);
    return QDir::cleanPath(QDir(appDir).filePath(QStringLiteral("../share/zhangtao/help")));
}

// Leading slashes are removed because QDir::filePath() returns an absolute path unchanged, without
// `folder`: "\a\b.xls" under /d gives /d/a/b.xls.
QString joinPath(const QString& folder, const QString& relative) {
    QString rel = relative;
    rel.replace(QLatin1Char('\\'), QLatin1Char('/'));
    while (rel.startsWith(QLatin1Char('/'))) rel.remove(0, 1);
    return QDir::cleanPath(QDir(folder).filePath(rel));
}

QString executablePath() { return QCoreApplication::applicationFilePath(); }

} // namespace sys
