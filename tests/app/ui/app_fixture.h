#pragma once
// The environment the window tests share: a private program folder, the built templates,
// a fresh spreadsheet application with its native macros, empty hooks and scripted dialogs.

#include "app/core/attach.h"
#include "app/core/hooks.h"
#include "app/fixtures.h"
#include "platform/ui/dialogs.h"
#include "platform/ui/form.h"
#include "support/test_env.h"
#include "sheetlayout/macros.h"

#include <QApplication>
#include <gtest/gtest.h>

namespace zt::test {

struct AppWindowTest : ::testing::Test {
    ScratchDir home;
    QByteArray oldHome = qgetenv("ZHANGTAO_HOME");
    QByteArray oldTemplates = qgetenv("ZHANGTAO_TEMPLATES");
    ui::ScriptedAnswerer answers;

    void SetUp() override {
        qputenv("ZHANGTAO_HOME", home.path().toUtf8());
        qputenv("ZHANGTAO_TEMPLATES", (qgetenv("ZT_BIN_DIR") + "/templates"));
        resetSpreadsheet();
        layout::registerStartupMacros(app::spreadsheetApplication());
        app::hooks() = app::Hooks{};
    }
    void TearDown() override {
        ui::unloadAll();
        QApplication::processEvents();
        resetSpreadsheet();
        app::hooks() = app::Hooks{};
        qputenv("ZHANGTAO_HOME", oldHome);
        qputenv("ZHANGTAO_TEMPLATES", oldTemplates);
    }
    QString templates() const { return QString::fromLocal8Bit(qgetenv("ZHANGTAO_TEMPLATES")); }
};

} // namespace zt::test
