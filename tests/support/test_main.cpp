#include "platform/sys/process.h"
#include "support/test_groups.h"

#include <QApplication>
#include <gtest/gtest.h>

// Every test binary gets a QApplication so that window tests and the sheet layer's
// font metrics work alike; the platform is offscreen unless the caller chose one.
int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    // A stand-in program (FakeProcess) of one test program is no business of another.
    sys::seeOwnProcessesOnly(true);
    ::testing::InitGoogleTest(&argc, argv);
    if (!zt::test::selectGroup(&argc, argv)) return 1;
    return RUN_ALL_TESTS();
}
