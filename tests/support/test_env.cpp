#include "test_env.h"
#include <QDir>

namespace zt::test {

ScratchDir::ScratchDir() : dir_(QDir::tempPath() + "/zt-test-XXXXXX") {}

QString dataPath(const QString& relative) {
    QString root = qEnvironmentVariable("ZT_TEST_DATA");
    if (root.isEmpty()) root = QStringLiteral(ZT_SOURCE_TESTS_DIR "/data");
    return QDir(root).filePath(relative);
}

} // namespace zt::test
