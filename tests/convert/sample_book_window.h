#pragma once
// What the window tests of the conversions share: a private program folder, the sample
// workbook attached as the open account set (small-enterprise system), scripted dialogs, and
// afterwards the window unloaded, the panel hook cleared and the state reset.

#include "app/core/appstate.h"
#include "app/core/hooks.h"
#include "platform/sheet/model.h"
#include "platform/ui/core/dialogs.h"
#include "platform/ui/form.h"
#include "support/test_env.h"

#include <QDir>
#include <gtest/gtest.h>

namespace zt::test {

inline QString binFile(const QString& name) { return QDir(qEnvironmentVariable("ZT_BIN_DIR")).filePath(name); }

template <class Window>
struct SampleBookWindowTest : ::testing::Test {
    ScratchDir home;
    QByteArray oldHome = qgetenv("ZHANGTAO_HOME");
    sheet::Application xl;
    ui::ScriptedAnswerer answers;

    void SetUp() override {
        qputenv("ZHANGTAO_HOME", home.path().toUtf8());
        app::resetState();
        app::state().link.g_workbook = xl.Open(binFile(QStringLiteral("templates/示例账套.xlsx")));
        ASSERT_TRUE(app::state().link.g_workbook);
        app::state().params.g_accountingSystem = 0;
    }
    void TearDown() override {
        if (ui::isLoaded<Window>()) ui::form<Window>().Unload();
        app::hooks().showMainWindow = nullptr;
        app::resetState();
        qputenv("ZHANGTAO_HOME", oldHome);
    }
    Window& window() { return ui::form<Window>(); }
};

} // namespace zt::test
