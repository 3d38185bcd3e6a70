#pragma once
// The two ways a file is kept from every save by its permissions (the superuser's too, as the
// program tests the permissions themselves): the file read-only, or its folder.
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QString>
#include <gtest/gtest.h>
#include <sys/stat.h>

namespace zt::test {

struct UnwritableCase {
    const char* what;   // also the name of the folder the copy goes into
    mode_t file, folder;
};

inline constexpr UnwritableCase kUnwritableCases[] = {
    {"a read-only file", 0444, 0755},
    {"a file in a folder that cannot be written", 0644, 0555},
};

// A copy of `source` named `name` in a folder of its own under `under`, kept as the case says;
// its path. The folder stays so until writable() gives it back.
inline QString unwritableCopy(const UnwritableCase& c, const QString& source, const QString& under, const QString& name) {
    const QString folder = QDir(under).filePath(QString::fromUtf8(c.what));
    EXPECT_TRUE(QDir().mkpath(folder));
    const QString path = QDir(folder).filePath(name);
    EXPECT_TRUE(QFile::copy(source, path)) << source.toStdString();
    EXPECT_EQ(::chmod(QFile::encodeName(path).constData(), c.file), 0);
    EXPECT_EQ(::chmod(QFile::encodeName(folder).constData(), c.folder), 0);
    return path;
}

// The copy's folder writable again, so that the scratch folder can go.
inline void writable(const QString& path) {
    ::chmod(QFile::encodeName(QFileInfo(path).path()).constData(), 0755);
}

} // namespace zt::test
