#include "platform/sys/process.h"
#include "support/test_groups.h"
#include "support/wm_session.h"

#include <QApplication>
#include <cstdio>
#include <gtest/gtest.h>

// The tests of what only a real window manager does run on a display of their own with
// openbox; without the tools they still start, offscreen, and skip themselves.
int main(int argc, char** argv) {
    QString why;
    if (!zt::test::wm::start(&why)) {
        std::fprintf(stderr, "window-manager tests skipped: %s\n", qPrintable(why));
        qputenv("QT_QPA_PLATFORM", "offscreen");
    }
    int status = 0;
    {
        QApplication app(argc, argv);
        sys::seeOwnProcessesOnly(true);
        ::testing::InitGoogleTest(&argc, argv);
        status = zt::test::selectGroup(&argc, argv) ? RUN_ALL_TESTS() : 1;
    }
    zt::test::wm::stop();
    return status;
}
