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

// Runs LibreOffice headless with its own profile inside `scratch`, so that runs from tests
// in parallel (or a LibreOffice the user has open) never meet. Returns false, with the
// reason in *log, when LibreOffice is absent, fails or times out.
bool runLibreOffice(const QString& scratch, const QStringList& args, QString* log = nullptr,
                    int timeoutMs = 180000);
// Whether LibreOffice (soffice) is installed.
bool haveLibreOffice();

} // namespace zt::test
