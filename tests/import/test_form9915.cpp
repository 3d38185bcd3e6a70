// Form9915 offscreen on a blank account set attached as the program attaches it: typed codes,
// the button, the messages in their order, the boxes kept between runs.

#include "app/core/appstate.h"
#include "app/core/attach.h"
#include "import/ui/form9915.h"
#include "platform/sheet/model.h"
#include "platform/ui/controls.h"
#include "platform/ui/core/dialogs.h"
#include "templates/generator.h"
#include "sheetlayout/layout.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <gtest/gtest.h>

using namespace importui;
using sheet::CellValue;

namespace {

// Drives the code replacement window over a small account set: two accounts added to the chart, a
// parent and its child, and three voucher lines standing on the parent. The fixture builds and
// attaches the workbook before the window is shown, and its destructor unloads the windows, clears
// the link and closes the workbook, so it has to outlive the use of the form. The test runs the
// replacement with a code that is no number, then with a good one, then again from each box,
// reading both the sheet's cells and the collected messages.
struct Attached {
    sheet::Application& app = app::spreadsheetApplication();
    sheet::Workbook* wb = tpl::buildAccountSet(app, 0);
    sheet::Worksheet* vouchers = wb->findSheet(layout::kVoucherSheet);
    Attached() {
        sheet::Worksheet* chart = wb->findSheet(layout::kChartSheet);
        // The search for the first row with an empty code cell starts at row 3, so the two
        // accounts go below whatever the template already lists.
        int r = 3;
        while (!chart->Cells(r, 1).Value2().isEmpty()) ++r;
        chart->Cells(r, 1).setValue(1151.0);
        chart->Cells(r, 2).setValue(1.0);
        chart->Cells(r, 3).setValue(QStringLiteral("预付账款"));
        chart->Cells(r + 1, 1).setValue(115101.0);
        chart->Cells(r + 1, 2).setValue(2.0);
        chart->Cells(r + 1, 3).setValue(QStringLiteral("甲供应商"));
        // One date (45658 is 2025-01-01) and one number make the three lines one voucher. Column 4
        // holds the code to be replaced, column 5 an old name that the run must overwrite as well.
        for (int v = 3; v <= 5; ++v) {
            vouchers->Cells(v, 1).setValue(45658.0);
            vouchers->Cells(v, 2).setValue(QStringLiteral("记-1"));
            vouchers->Cells(v, 4).setValue(1151.0);
            vouchers->Cells(v, 5).setValue(QStringLiteral("旧"));
        }
        app::attachWorkbook(wb);
        app::AttachSpreadsheet();
    }
    ~Attached() {
        ui::unloadAll();
        // The link is cleared while the workbook still exists, so the next test finds no pointer
        // to a closed one.
        app::state().link.g_workbook = nullptr;
        if (app::isOpen(app, wb)) wb->Close(false);
    }
};

} // namespace

TEST(CodeReplacementWindow, TypedCodesReplacedByTheButton) {
    Attached a;
    showCodeReplacement();
    Form9915& f = ui::form<Form9915>();
    EXPECT_EQ(f.windowTitle(), QStringLiteral("凭证表科目替换"));
    EXPECT_EQ(f.Command1->text(), QStringLiteral("开始替换"));
    EXPECT_EQ(ui::foreColor(f.Label7), 0x0000FF);
    EXPECT_EQ(ui::foreColor(f.Label8), 0x0000FF);
    EXPECT_LT(f.Text1->geometry().bottom(), f.Text2->geometry().top());
    if (const QString dir = qEnvironmentVariable("ZT_SCREENSHOT_DIR"); !dir.isEmpty()) f.grab().save(dir + QStringLiteral("/form9915.png"));

    ui::ScriptedAnswerer answers;
    QTest::keyClicks(f.Text1, QStringLiteral("yf1151"));
    QTest::keyClicks(f.Text2, QStringLiteral("115101"));
    QTest::mouseClick(f.Command1, Qt::LeftButton);
    EXPECT_EQ(answers.messages(), QStringList({QStringLiteral("请在替换前的代码位置输入数值，请勿输入非数字字符。")}));
    // The refused code leaves the sheet as it was; only the message was added.
    EXPECT_EQ(a.vouchers->Cells(3, 4).Value2(), CellValue::number(1151));

    f.Text1->setText(QStringLiteral("1151"));
    QTest::mouseClick(f.Command1, Qt::LeftButton);
    EXPECT_EQ(answers.messages().size(), 2);
    EXPECT_EQ(answers.lastMessage(), QStringLiteral("替换完成，共进行了 3处替换。"));
    for (int r = 3; r <= 5; ++r) {
        EXPECT_EQ(a.vouchers->Cells(r, 4).Value2(), CellValue::number(115101)) << r;
        // The name comes from the chart, parent and child joined by a hyphen, not from the old
        // text in the cell.
        EXPECT_EQ(a.vouchers->Cells(r, 5).Value2(), CellValue::text(QStringLiteral("预付账款-甲供应商"))) << r;
    }
    // the boxes keep their codes: a second run, by Enter in either box, finds nothing left
    for (QLineEdit* box : {f.Text1, f.Text2}) {
        // Counted anew for each box, so that one Enter is seen to start exactly one run.
        const qsizetype before = answers.messages().size();
        box->setFocus();   // the typing box has the focus, not the button clicked before
        QTest::keyClick(box, Qt::Key_Return);
        EXPECT_EQ(answers.messages().size(), before + 1) << qPrintable(box->objectName());
        EXPECT_EQ(answers.lastMessage(), QStringLiteral("替换完成，共进行了 0处替换。"));
    }
    EXPECT_EQ(f.Text1->text(), QStringLiteral("1151"));
}
