#pragma once
#include <QString>
#include <QTemporaryDir>

namespace zt::test {

// A fresh scratch folder for one test; removed when the object goes away.
class ScratchDir {
public:
    ScratchDir();
    QString path() const { return dir_.path(); }
    QString file(const QString& name) const { return dir_.filePath(name); }
private:
    QTemporaryDir dir_;
};

// Folder of small fixture files kept in the repository (tests/data).
QString dataPath(const QString& relative);

} // namespace zt::test
