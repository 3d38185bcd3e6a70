#pragma once
// The statement pages' window tests: a database main window on a scratch account set, the
// workbooks an export shows collected (and closed after every test), generated books, direct
// SQL on the open book, the period dialog confirmed, and amounts read back as numbers.

#include "app/core/attach.h"
#include "database/store/schema.h"
#include "database/window/fixture.h"
#include "database/window/ui/form8012.h"
#include "platform/db/db.h"
#include "platform/sheet/model.h"
#include "tools/bookgen/dbbook.h"
#include "tools/bookgen/systembook.h"

#include <QListWidget>

namespace dbstatementstest {

struct StatementPageTest : dbwindowtest::WindowTest {
    std::vector<sheet::Workbook*> shownBooks;
    void SetUp() override {
        WindowTest::SetUp();
        app::hooks().showWorkbookWindow = [this](sheet::Workbook* wb) { shownBooks.push_back(wb); };
    }
    void TearDown() override {
        sheet::Application& xl = app::spreadsheetApplication();
        while (xl.WorkbooksCount() > 0) xl.Workbooks(1)->Close(false);
        WindowTest::TearDown();
    }
    // A generated book of that workbook system (0 or 10): 60 accounts, 1,500 lines, 2025.
    QString generated(int workbookSystem, const QString& name) {
        const QString path = home.file(name);
        bookgen::writeDatabaseBook(bookgen::generateSystemBook(workbookSystem, 60, 1500, 2025, 1), path);
        return path;
    }
    void execute(const QString& sql) {
        db::Connection c(app::state().params.g_mdbPath, store::accountSetRequirements());
        c.execute(sql);
    }
    // The period dialog: a month (1-12) or a quarter (-1 … -4) of the listed year, confirmed.
    static void choose(int monthOrQuarter) {
        Form8012& d = ui::form<Form8012>();
        if (monthOrQuarter > 0) {
            d.List2->setCurrentRow(monthOrQuarter - 1);
            d.List2_Click();
        } else {
            d.List3->setCurrentRow(-monthOrQuarter - 1);
            d.List3_Click();
        }
        d.Command1_Click();
        QApplication::processEvents();
    }
    static double number(sheet::Worksheet& ws, int r, int c) {
        const sheet::CellValue v = ws.Cells(r, c).Value();
        return v.isNumber() ? v.asNumber() : 0;
    }
    // An amount as a number ("1,234.50"; empty 0).
    static double amount(const QString& text) {
        QString t = text;
        return t.remove(QLatin1Char(',')).toDouble();
    }
    static double amount(const ui::FlexGrid& g, int r, int c) { return amount(g.TextMatrix(r, c)); }
};

} // namespace dbstatementstest
