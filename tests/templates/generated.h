#pragma once
// The generated files, written once per test run into a scratch folder.
#include "templates/generator.h"
#include "support/test_env.h"

#include <QDir>

namespace zt::test {

inline const QString& generatedFolder() {
    static ScratchDir dir;
    static const bool written = [] {
        tpl::writeTemplates(dir.path());
        tpl::writeSamples(dir.path(), QStringLiteral(ZT_SAMPLE_DIR));
        return true;
    }();
    (void)written;
    static const QString path = dir.path();
    return path;
}

inline QString generatedFile(const QString& name) { return QDir(generatedFolder()).filePath(name); }

} // namespace zt::test
