#pragma once
// What the statement tests share: the sample account set opened and attached, and amounts
// read back from a filled sheet.

#include "app/core/appstate.h"
#include "app/core/attach.h"
#include "common/amount.h"
#include "workbook/balances/hooks.h"
#include "platform/sheet/model.h"
#include "sheetlayout/readers/cells.h"

#include <QDir>
#include <QFileInfo>
#include <gtest/gtest.h>

namespace statementtest {

// A cell's amount in whole cents, as the statements sum it (blank and text read as 0).
inline qint64 cents(const sheet::CellValue& v) {
    double d = 0;
    readers::cellNumber(v, &d);
    return common::Amount::of(d).cents();
}

// The sample account set of the build (示例账套.xlsx), opened into the program's spreadsheet
// application and attached; every workbook is closed and the program state reset after the test.
class SampleBookTest : public ::testing::Test {
protected:
    sheet::Workbook* wb = nullptr;
    void openSample() {
        close();
        const QString path = QDir(qEnvironmentVariable("ZT_BIN_DIR")).filePath(QStringLiteral("templates/示例账套.xlsx"));
        ASSERT_TRUE(QFileInfo::exists(path)) << path.toStdString();
        wb = app::spreadsheetApplication().Open(path);
        app::attachWorkbook(wb);
    }
    void TearDown() override { close(); }
    static void close() {
        sheet::Application& a = app::spreadsheetApplication();
        while (a.WorkbooksCount() > 0) a.Workbooks(1)->Close(false);
        app::resetState();
        balances::hooks() = balances::Hooks();
    }
};

} // namespace statementtest
