// Typing a voucher on page 1 of the working window, on the sample account set: the cell
// editor over the grid, Enter and the focus advance, the keys of the editor and the lists, the
// account list, the item picker Form8005, input-method commits, bad input, and one voucher
// typed with key events alone and saved. The timers' ticks are called directly.

#include "database/vouchers/entrycells.h"
#include "database/vouchers/ui/entrypage.h"
#include "database/vouchers/ui/form8005.h"
#include "entrywindow.h"
#include "fixture.h"
#include "support/test_env.h"

#include <QClipboard>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QListWidget>
#include <QProcess>
#include <QPushButton>
#include <QTextBlock>
#include <QTextDocument>
#include <QTest>
#include <QTimer>
#include <QWheelEvent>

using namespace dbwindowtest;
using namespace dbvouchers;
using dbvouchersui::Form8005;
using dbvouchersui::VoucherEntryPage;

namespace {

void key(QWidget* w, int qtKey, const QString& text = QString()) {
    QKeyEvent e(QEvent::KeyPress, qtKey, Qt::NoModifier, text);
    QApplication::sendEvent(w, &e);
}

// Types a text key by key: digits and letters with their keys, anything else as its text.
void type(QWidget* w, const QString& text) {
    for (const QChar c : text) {
        int k = Qt::Key_unknown;
        if (c.isDigit()) k = Qt::Key_0 + c.digitValue();
        else if (c == QLatin1Char(',')) k = Qt::Key_Comma;
        else if (c == QLatin1Char('.')) k = Qt::Key_Period;
        key(w, k, QString(c));
    }
}

void enter(QWidget* w) { key(w, Qt::Key_Return, QStringLiteral("\r")); }

QStringList listTexts(const QListWidget* l) {
    QStringList out;
    for (int i = 0; i < l->count(); ++i) out << l->item(i)->text();
    return out;
}

struct EditorTest : dbvoucherstest::EntryWindowTest {
    // Drives the item picker when it opens modally; without one it is closed as it came.
    std::function<void(Form8005&)> picker;
    int pickerOpened = 0;

    void SetUp() override {
        EntryWindowTest::SetUp();
        if (HasFatalFailure()) return;
        ui::setModalHook([this](ui::Form* f) {
            auto* form = dynamic_cast<Form8005*>(f);
            if (!form) return;
            ++pickerOpened;
            if (picker) picker(*form);
            if (ui::isLoaded<Form8005>()) form->Unload();
        });
    }
    VoucherEntryPage& p() { return *dbvouchersui::voucherEntryPage(); }
    ui::FlexGrid& g() { return *p().MSFlexGrid4; }
    QString cell(int r, int c) { return g().TextMatrix(r, c); }
    // The after-move step when it waits, then the end of the quiet period.
    void settle() {
        if (p().Timer1->isActive()) p().Timer1_Timer();
        p().Timer2_Timer();
    }
    void place(int r, int c) {
        g().setRow(r);
        g().setCol(c);
        p().MSFlexGrid4_Click();
        settle();
    }
    void typeHere(const QString& text) { type(p().Text3, text); }
    void enterHere() {
        enter(p().Text3);
        settle();
    }
    // Changes to the chart, seen by the page's dictionary from now on.
    void chart(const QString& sql) {
        db::Connection c(mdb, store::accountSetRequirements());
        c.execute(sql);
        p().kemuzidian();
    }
    void addItem(const char* code, const char* fullName) {
        db::Connection c(mdb, store::accountSetRequirements());
        c.execute(QStringLiteral("INSERT INTO 项目核算表 (项目代码, 级次, 项目名称, 排序代码, 项目代码及全名称) VALUES (?, 3, ?, ?, ?)"),
                  {db::Variant(QString::fromUtf8(code)), db::Variant(QString::fromUtf8(fullName)),
                   db::Variant(QString::fromUtf8(code).leftJustified(19, QLatin1Char('0'))),
                   db::Variant(QString::fromUtf8(code) + QLatin1Char('\t') + QString::fromUtf8(fullName))});
    }
    // The editor's place and size in twips, within a pixel.
    void expectEditor(double left, double top, double width, double height) {
        const QWidget* t = p().Text3;
        EXPECT_NEAR(t->x(), ui::twips(left), 1);
        EXPECT_NEAR(t->y(), ui::twips(top), 1);
        EXPECT_NEAR(t->width(), ui::twips(width), 1);
        EXPECT_NEAR(t->height(), ui::twips(height), 1);
    }
};

} // namespace

TEST_F(EditorTest, EditorOverTheCellByTextAndRowHeight) {
    const QString thirty = QStringLiteral("报销差旅费").repeated(6);
    g().setTextMatrix(1, 1, thirty);
    g().setTextMatrix(1, 2, thirty);
    // the cell's place on the page, as the grid reports it once the editor is placed
    const auto cellTop = [&] { return 1400.0 + g().CellTop(); };
    const auto cellLeft = [&] { return 1000.0 + g().CellLeft(); };
    place(1, 1);
    ASSERT_EQ(g().CellHeight(), 700);
    EXPECT_TRUE(p().Text3->isVisible());
    EXPECT_EQ(p().Text3->Text(), thirty);
    expectEditor(cellLeft() + 45, cellTop() + 122, 4130, 496);   // two lines centred in the 700 row
    for (int i = 0; i < 5; ++i) p().Command50_Click();
    place(1, 1);
    ASSERT_EQ(g().CellHeight(), 400);
    expectEditor(cellLeft() + 45, cellTop(), 4140, 400);          // flush with the low row
    place(1, 2);
    EXPECT_NEAR(p().Text3->height(), ui::twips(248), 1);
    EXPECT_EQ(p().Text3->textAlignment(), Qt::AlignLeft);
    place(1, 11);
    EXPECT_EQ(p().Text3->textAlignment(), Qt::AlignHCenter);
}

// A long 摘要 proposed from the line above: the editor is placed for the text it shows, as
// over a cell that held it, so that the cell's own wrapped lines do not show around it.
TEST_F(EditorTest, ASummaryCopiedDownIsPlacedForItsLength) {
    const QString thirty = QStringLiteral("报销差旅费").repeated(6);
    g().setTextMatrix(1, 1, thirty);
    place(2, 1);
    ASSERT_EQ(cell(2, 1), thirty);
    EXPECT_EQ(p().Text3->Text(), thirty);
    const EditorBox want = placeEditor(ecSummary, int(thirty.size()),
                                       {double(g().CellLeft()), double(g().CellTop()), double(g().CellWidth()), double(g().CellHeight())},
                                       {1000, 1400});
    EXPECT_GT(want.height, 400);   // two lines, not one
    expectEditor(want.left, want.top, want.width, want.height);
}

// A cell chosen with the mouse takes what is typed in place of its text, as a spreadsheet's
// does: the summary proposed from the line above, a summary of its own, a code, an amount.
TEST_F(EditorTest, TypingIntoACellChosenWithTheMouseReplacesItsText) {
    g().setTextMatrix(1, 1, QStringLiteral("cash sale"));
    place(2, 1);
    ASSERT_EQ(cell(2, 1), QStringLiteral("cash sale"));
    typeHere(QStringLiteral("refund"));
    EXPECT_EQ(cell(2, 1), QStringLiteral("refund"));

    struct Case {
        int col;
        const char* held;
        const char* typed;
    };
    const Case cases[] = {{ecSummary, "旧摘要", "新摘要"}, {ecCode, "1001", "1002"}, {ecDebit, "100", "250"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.held);
        g().setTextMatrix(3, c.col, QString::fromUtf8(c.held));
        place(3, c.col);
        typeHere(QString::fromUtf8(c.typed));
        EXPECT_EQ(p().Text3->Text(), QString::fromUtf8(c.typed));
    }
}

// The 摘要 proposed after Enter stands selected in the editor over its cell: a click on it
// chooses the cell as a click on the grid does, and what is typed then takes its place (it
// was put in where the click left the caret: "cash sacash salele"). Once chosen, or once
// typed into, a click places the caret for an edit within the text.
TEST_F(EditorTest, AClickOnAProposedSummaryChoosesItsCell) {
    g().setTextMatrix(1, ecSummary, QStringLiteral("cash sale"));
    place(1, ecCredit);
    enterHere();
    ASSERT_EQ(std::pair(g().Row(), g().Col()), std::pair(2, int(ecSummary)));
    ASSERT_EQ(p().Text3->textCursor().selectedText(), QStringLiteral("cash sale"));
    QWidget* face = p().Text3->viewport();
    const QPoint middle = p().Text3->cursorRect(QTextCursor(p().Text3->document()->findBlockByNumber(0))).center() +
                          QPoint(p().Text3->fontMetrics().horizontalAdvance(QStringLiteral("cash sa")), 0);
    QTest::mouseClick(face, Qt::LeftButton, {}, middle);
    typeHere(QStringLiteral("refund"));
    EXPECT_EQ(cell(2, ecSummary), QStringLiteral("refund"));

    QTest::mouseClick(face, Qt::LeftButton, {}, QPoint(1, middle.y()));
    typeHere(QStringLiteral("a "));
    EXPECT_EQ(cell(2, ecSummary), QStringLiteral("a refund"));

    // a cell chosen on the grid, then a click on its editor: still the whole text replaced
    place(1, ecSummary);
    QTest::mouseClick(face, Qt::LeftButton, {}, middle);
    typeHere(QStringLiteral("fee"));
    EXPECT_EQ(cell(1, ecSummary), QStringLiteral("fee"));

    // Escape, Shift or Ctrl pressed first changes neither the text nor its selection: the
    // click still chooses the cell (after Escape it went in as "feebank")
    for (const Qt::Key key : {Qt::Key_Escape, Qt::Key_Shift, Qt::Key_Control}) {
        place(1, ecSummary);
        QTest::keyClick(p().Text3, key);
        QTest::mouseClick(face, Qt::LeftButton, {}, middle);
        typeHere(QStringLiteral("bank"));
        EXPECT_EQ(cell(1, ecSummary), QStringLiteral("bank")) << key;
        g().setTextMatrix(1, ecSummary, QStringLiteral("fee"));
    }
}

TEST_F(EditorTest, EnterInTheCodeColumnOverTheHiddenItemColumn) {
    g().setTextMatrix(1, 2, QStringLiteral("1001"));
    place(1, 2);
    ASSERT_FALSE(p().List1->isVisible());
    int code = 13;
    p().Text3_KeyDown(code, 0);
    EXPECT_EQ(code, 0);
    EXPECT_EQ(g().Col(), 4);
    EXPECT_EQ(p().Text3->width(), 0);   // W − 70 on a hidden column
    int ascii = 13;
    p().Text3_KeyPress(ascii);
    EXPECT_EQ(g().Col(), 11);
    settle();
    enterHere();
    EXPECT_EQ(g().Col(), 12);
    EXPECT_TRUE(answers.messages().isEmpty());
}

TEST_F(EditorTest, EnterMovesOn) {
    place(1, 1);
    typeHere(QStringLiteral("报销差旅费"));
    EXPECT_EQ(cell(1, 1), QStringLiteral("报销差旅费"));
    enterHere();
    EXPECT_EQ(g().Col(), 2);
    EXPECT_TRUE(p().List1->isVisible());

    // 汇率 → 借方金额 while the quantity columns are hidden
    for (int c : {5, 6, 7}) g().setColWidth(c, 1600);
    place(1, 7);
    enterHere();
    EXPECT_EQ(g().Col(), 11);

    // the last row's 贷方金额 stays; another row's goes to the next 摘要, proposed and selected
    place(10, 12);
    enterHere();
    EXPECT_EQ(std::pair(g().Row(), g().Col()), std::pair(10, 12));
    place(1, 12);
    enterHere();
    EXPECT_EQ(std::pair(g().Row(), g().Col()), std::pair(2, 1));
    EXPECT_EQ(cell(2, 1), QStringLiteral("报销差旅费"));
    EXPECT_EQ(p().Text3->textCursor().selectedText(), QStringLiteral("报销差旅费"));
    EXPECT_TRUE(p().Text3->isVisible());

    // typing into the 摘要 of the last line but one appends one numbered line
    place(9, 1);
    typeHere(QStringLiteral("末行"));
    EXPECT_EQ(g().Rows(), 12);
    EXPECT_EQ(cell(11, 0), QStringLiteral("11"));
}

TEST_F(EditorTest, FocusAdvanceFollowsStandardPlacementsAndGrowth) {
    // a standard placement over the current cell: on to the next shown cell
    place(1, 1);
    p().MSFlexGrid4_GotFocus();
    EXPECT_EQ(g().Col(), 2);
    // not during the quiet period
    g().setCol(1);
    p().MSFlexGrid4_Click();
    p().MSFlexGrid4_GotFocus();
    EXPECT_EQ(g().Col(), 1);

    const QString twenty = QStringLiteral("报销差旅费").repeated(4);
    struct Case {
        const char* name;
        int rowHeight;
        int advancesTo;
    };
    const Case cases[] = {{"grown to 496 in a 900 row: advances", 900, 2}, {"grown flush in a 400 row: stays", 400, 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        g().setRowHeightMin(c.rowHeight);
        g().setTextMatrix(3, 1, QString());
        g().setTextMatrix(2, 1, QString());
        place(3, 1);
        typeHere(twenty);
        EXPECT_EQ(cell(3, 1), twenty);
        p().MSFlexGrid4_GotFocus();
        EXPECT_EQ(g().Col(), c.advancesTo);
    }
    // a wheel notch scrolls the grid (no paging) and hides the editor, whose placement is
    // forgotten
    g().setRowHeightMin(700);
    g().setRows(60);
    place(1, 11);
    const QPoint at = g().viewport()->rect().center();
    QWheelEvent wheel(at, g().viewport()->mapToGlobal(at), QPoint(), QPoint(0, -120), Qt::NoButton, Qt::NoModifier,
                      Qt::NoScrollPhase, false);
    QApplication::sendEvent(g().viewport(), &wheel);
    EXPECT_EQ(g().TopRow(), 4);   // three rows, not a page
    EXPECT_FALSE(p().Text3->isVisible());
    p().MSFlexGrid4_GotFocus();
    EXPECT_EQ(g().Col(), 11);
}

// A row or column resized while the editor is open, by code or by a drag: the editor stays
// over its cell, placed for the text it holds, and keeps the focus; once the grid no longer
// shows the cell whole it goes as on a scroll, the typed text left in the cell.
TEST_F(EditorTest, EditorFollowsItsCellThroughResizes) {
    struct Case {
        const char* name;
        int col;
        std::function<void()> change;
        bool stays;
    };
    const Case cases[] = {
        {"a column to the left widened", ecDebit, [&] { g().setColWidth(ecSummary, g().ColWidth(ecSummary) + 800); }, true},
        {"the row above made taller", ecDebit, [&] { g().setRowHeight(2, 1500); }, true},
        {"its own row made taller", ecSummary, [&] { g().setRowHeight(3, 1500); }, true},
        {"the heading row made taller", ecSummary, [&] { g().setRowHeight(0, 900); }, true},
        {"every row lowered", ecDebit, [&] { g().setRowHeightMin(400); }, true},
        {"the grid too low for the row", ecSummary, [&] { g().resize(g().width(), ui::twips(1500)); }, false},
    };
    const QSize gridSize = g().size();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        g().setRowHeightMin(700);
        for (int r = 0; r < g().Rows(); ++r) g().setRowHeight(r, 0);
        place(3, c.col);
        ASSERT_TRUE(p().Text3->isVisible());
        typeHere(c.col == ecSummary ? QStringLiteral("差旅") : QStringLiteral("5"));
        const QString typed = p().Text3->Text();
        const QRect before = p().Text3->geometry();
        c.change();
        QApplication::processEvents();
        if (!c.stays) {
            EXPECT_FALSE(p().Text3->isVisible());
            EXPECT_EQ(cell(3, c.col), typed);
            g().resize(gridSize);
            continue;
        }
        EXPECT_TRUE(p().Text3->isVisible());
        EXPECT_NE(p().Text3->geometry(), before);
        const EditorBox want = placeEditor(c.col, int(p().Text3->Text().size()),
                                           {double(g().CellLeft()), double(g().CellTop()), double(g().CellWidth()), double(g().CellHeight())},
                                           {1000, 1400});
        expectEditor(want.left, want.top, want.width, want.height);
        EXPECT_EQ(p().Text3->Text(), typed);
        g().resize(gridSize);
    }
    EXPECT_TRUE(answers.messages().isEmpty());
}

TEST_F(EditorTest, UpAndDownInTheCodeColumn) {
    place(1, 2);
    ASSERT_TRUE(p().List1->isVisible());
    ASSERT_EQ(p().List1->count(), 185);
    struct Case {
        int entries;
        int keyAfter;
        int rowAfter;
    };
    for (const Case& c : {Case{27, 0, 26}, Case{28, 38, 0}}) {
        SCOPED_TRACE(c.entries);
        p().List1->clear();
        for (int i = 0; i < c.entries; ++i) p().List1->addItem(QStringLiteral("%1\t科目").arg(5000 + i));
        p().List1->setCurrentRow(0);
        int code = 38;
        p().Text3_KeyDown(code, 0);
        EXPECT_EQ(code, c.keyAfter);
        EXPECT_EQ(p().List1->currentRow(), c.rowAfter);
    }
    p().List1->setCurrentRow(0);
    int down = 40;
    p().Text3_KeyDown(down, 0);
    EXPECT_EQ(down, 0);
    EXPECT_EQ(p().List1->currentRow(), 1);
    // Esc closes the list
    key(p().Text3, Qt::Key_Escape, QStringLiteral("\x1b"));
    EXPECT_FALSE(p().List1->isVisible());
}

TEST_F(EditorTest, AccountListTakesLeavesOnly) {
    place(1, 2);
    typeHere(QStringLiteral("1122"));
    ASSERT_EQ(p().List1->count(), 5);
    EXPECT_EQ(p().List1->currentRow(), 0);
    EXPECT_EQ(cell(1, 2), QString());   // the code column is never typed into
    enter(p().Text3);
    EXPECT_EQ(answers.messages(), QStringList{kNotLeafMessage});
    EXPECT_TRUE(p().List1->isVisible());
    EXPECT_EQ(cell(1, 2), QString());
    key(p().Text3, Qt::Key_Down);
    EXPECT_EQ(p().List1->currentRow(), 1);
    enter(p().List1);   // Enter in the list: no move on beyond the target
    EXPECT_EQ(cell(1, 2), QStringLiteral("112201"));
    EXPECT_EQ(cell(1, 3), QStringLiteral("应收账款-江城百货有限公司"));
    EXPECT_EQ(g().Col(), 11);
    EXPECT_FALSE(p().List1->isVisible());
    // the last entry is taken without the test, and so is a parent that ends the list
    settle();
    place(2, 2);
    typeHere(QStringLiteral("1122"));
    p().List1->setCurrentRow(4);
    enter(p().List1);
    EXPECT_EQ(cell(2, 2), QStringLiteral("112204"));
    place(3, 2);
    p().List1->clear();
    p().List1->addItem(QStringLiteral("1122\t应收账款"));
    p().List1->setCurrentRow(0);
    p().List1_DblClick();
    EXPECT_EQ(cell(3, 2), QStringLiteral("1122"));
    EXPECT_EQ(answers.messages().size(), 1);
    // an empty list only closes
    place(4, 2);
    typeHere(QStringLiteral("没有这个科目"));
    ASSERT_EQ(p().List1->count(), 0);
    enter(p().Text3);
    EXPECT_FALSE(p().List1->isVisible());
    EXPECT_EQ(cell(4, 2), QString());
}

// A typed code picks that account with Enter, not an account whose code holds it and comes
// first in code order (112203 holds 2203, 预收账款).
TEST_F(EditorTest, EnterTakesTheTypedCode) {
    place(1, 2);
    typeHere(QStringLiteral("2203"));
    ASSERT_GE(p().List1->count(), 2);
    EXPECT_EQ(p().List1->currentRow(), 0);
    EXPECT_TRUE(p().List1->item(0)->text().startsWith(QStringLiteral("2203\t")));
    enter(p().Text3);
    EXPECT_TRUE(answers.messages().isEmpty()) << answers.lastMessage().toStdString();
    EXPECT_EQ(cell(1, 2), QStringLiteral("2203"));
}

TEST_F(EditorTest, AccountListBesideTheCellThenLifted) {
    main().resize(main().width(), ui::twips(9000));
    QApplication::processEvents();
    const double mainHeight = main().twipsHeight();
    place(1, 2);
    const double cellTop = 1400 + g().CellTop();
    // the first opening reckons with the designed 870 twips: beside the cell
    EXPECT_NEAR(p().List1->y(), ui::twips(cellTop), 1);
    EXPECT_NEAR(p().List1->x(), ui::twips(1000 + g().CellLeft() + g().CellWidth() + 30), 1);
    EXPECT_NEAR(p().List1->width(), ui::twips(9000), 1);
    EXPECT_NEAR(p().List1->height(), ui::twips(6000), 1);
    ASSERT_GT(cellTop + 6000 + 1100, mainHeight);
    place(1, 1);
    EXPECT_FALSE(p().List1->isVisible());
    place(1, 2);
    EXPECT_NEAR(p().List1->y(), ui::twips(mainHeight - 6000 - 1100), 1);
}

TEST_F(EditorTest, TakenAccountsShowTheirColumnsAndMoveOn) {
    chart(QStringLiteral("UPDATE 科目设置表 SET 外币币种='USD', 外币汇率=6.5 WHERE 科目编码='100202'"));
    chart(QStringLiteral("UPDATE 科目设置表 SET 是否数量核算科目='是' WHERE 科目编码='140501'"));
    struct Case {
        const char* code;
        bool byEditor;
        std::vector<int> shown;
        int col;
        int pickers;
    };
    const Case cases[] = {
        {"1001", true, {}, 12, 0},          {"1001", false, {}, 11, 0},
        {"560204", true, {4}, 4, 1},        {"560204", false, {4}, 4, 1},
        {"100202", false, {5, 6, 7}, 5, 0}, {"100202", true, {5, 6, 7}, 5, 0},
        {"140501", false, {8, 9, 10}, 8, 0},
    };
    int row = 1;
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.code) + (c.byEditor ? " by the editor's Enter" : " by the list's Enter"));
        // room for the shown columns, so that no width is fitted
        for (int col = 4; col <= 10; ++col) g().setColWidth(col, 0);
        g().resize(ui::twips(30000), g().height());
        pickerOpened = 0;
        place(row, 2);
        typeHere(QString::fromUtf8(c.code));
        p().List1->setCurrentRow(0);
        enter(c.byEditor ? static_cast<QWidget*>(p().Text3) : p().List1);
        EXPECT_EQ(cell(row, 2), QString::fromUtf8(c.code));
        for (int col : c.shown) EXPECT_EQ(g().ColWidth(col), 1600) << col;
        EXPECT_EQ(g().Col(), c.col);
        EXPECT_EQ(pickerOpened, c.pickers);
        settle();
        ++row;
    }
}

// After an auxiliary cell the quiet period lasts 500 ms after every Enter. Keys typed in it
// are not lost: its end, Enter or the editor's leaving runs the change step for them, while
// text the program puts into the editor in the period still stays out of the grid.
TEST_F(EditorTest, KeysTypedInTheQuietPeriodCount) {
    // a period no busy machine outlasts while the keys are typed; where the test wants it to
    // end by itself, it is shortened then
    p().Timer2->setInterval(600000);
    const auto inQuiet = [&](int r, int c, const QString& typed) {
        place(r, c);
        p().startQuietPeriod();
        typeHere(typed);
        EXPECT_TRUE(p().inQuietPeriod());
    };
    // the list filters when the period ends by itself
    inQuiet(1, 2, QStringLiteral("560204"));
    EXPECT_EQ(p().List1->count(), 185);   // not yet
    p().Timer2->setInterval(50);           // restarts the running period
    EXPECT_TRUE(QTest::qWaitFor([&] { return !p().inQuietPeriod(); }, 60000));
    p().Timer2->setInterval(600000);
    EXPECT_EQ(listTexts(p().List1), QStringList{QStringLiteral("560204\t管理费用-差旅费")});
    settle();

    // Enter before the end takes what was typed, in the list and in the other cells
    struct Case {
        const char* name;
        int col;
        const char* typed;
        int cellCol;
        const char* cell;
    };
    const Case cases[] = {
        {"an account code", ecCode, "560204", ecCode, "560204"},
        {"a debit amount", ecDebit, "25", ecDebit, "25.00"},
        {"a summary", ecSummary, "差旅", ecSummary, "差旅"},
    };
    int row = 2;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.col == ecDebit) g().setTextMatrix(row, ecCode, QStringLiteral("1001"));
        inQuiet(row, c.col, QString::fromUtf8(c.typed));
        enter(p().Text3);
        EXPECT_EQ(cell(row, c.cellCol), QString::fromUtf8(c.cell));
        settle();
        ++row;
    }

    // leaving the editor takes them too
    inQuiet(row, ecCredit, QStringLiteral("8"));
    p().Text3_LostFocus();
    EXPECT_EQ(cell(row, ecCredit), QStringLiteral("8.00"));

    // the program's own text in the period stays out, also at its end
    ++row;
    place(row, ecSummary);
    p().startQuietPeriod();
    p().Text3->setText(QStringLiteral("程序的文字"));
    p().Timer2_Timer();
    EXPECT_EQ(cell(row, ecSummary), QString());
    // and keys typed before the editor moved on are not written into the next cell
    inQuiet(row, ecSummary, QStringLiteral("甲"));
    g().setCol(ecName);
    p().MSFlexGrid4_Click();
    p().Timer2_Timer();
    EXPECT_EQ(cell(row, ecName), QString());
    EXPECT_TRUE(answers.messages().isEmpty()) << answers.lastMessage().toStdString();
}

// The after-move step comes 30 ms after Enter and focuses the editor over a proposed 摘要 or
// amount; a button pressed before it came keeps the focus, and its click.
TEST_F(EditorTest, TheAfterMoveStepLeavesAPressedButtonItsClick) {
    int clicks = 0;
    QObject::connect(p().Command49, &QPushButton::clicked, [&] { ++clicks; });
    g().setTextMatrix(1, ecSummary, QStringLiteral("报销差旅费").repeated(6));
    place(1, ecCredit);
    enter(p().Text3);
    ASSERT_TRUE(p().Timer1->isActive());
    ASSERT_EQ(std::pair(g().Row(), g().Col()), std::pair(2, int(ecSummary)));
    QTest::mousePress(p().Command49, Qt::LeftButton);
    p().Timer1_Timer();
    QTest::mouseRelease(p().Command49, Qt::LeftButton);
    EXPECT_EQ(clicks, 1);
    // without a press the step focuses the editor, its proposal selected
    place(2, ecCredit);
    enter(p().Text3);
    p().Timer1_Timer();
    EXPECT_EQ(QApplication::focusWidget(), p().Text3);
    EXPECT_EQ(p().Text3->textCursor().selectedText(), cell(2, ecSummary));
}

TEST_F(EditorTest, ItemPicker) {
    addItem("3003001", "华东组");   // stored without its parent's name: a search for 销售部 leaves it out
    g().setTextMatrix(1, 2, QStringLiteral("560204"));
    g().setTextMatrix(1, 3, QStringLiteral("管理费用-差旅费"));
    g().setColWidth(4, 1600);
    QStringList seen;
    picker = [&](Form8005& f) {
        EXPECT_EQ(f.Caption(), QStringLiteral("选择核算项目明细 "));
        EXPECT_NEAR(f.geometry().right() + 1, ui::twips(ui::screenWidthTwips()), 40);
        seen = listTexts(f.List1);
        EXPECT_EQ(f.List1->currentRow(), 0);
        // 3003 has 3003001 after it: refused, the picker stays
        f.List1->setCurrentRow(2);
        EXPECT_FALSE(f.List1_DblClick());
        EXPECT_EQ(answers.lastMessage(), kNotLeafMessage);
        EXPECT_TRUE(f.loaded());
        // filtered out, the child no longer follows: taken from the search box
        type(f.Text6, QStringLiteral("销售部"));
        EXPECT_EQ(listTexts(f.List1), QStringList{QStringLiteral("3003\t销售部")});
        enter(f.Text6);
    };
    place(1, 4);
    EXPECT_EQ(pickerOpened, 1);
    EXPECT_EQ(dbwindow::state().g_voucherAuxCategory, 3);
    EXPECT_EQ(seen, (QStringList{"3001\t办公室", "3002\t财务部", "3003\t销售部", "3003001\t华东组", "3004\t仓储部"}));
    EXPECT_EQ(cell(1, 4), QStringLiteral("3003"));
    EXPECT_EQ(cell(1, 3), QStringLiteral("管理费用-差旅费【销售部】"));
    EXPECT_EQ(g().Col(), 11);
    EXPECT_EQ(p().Timer2->interval(), 500);
    settle();

    // a filled cell opens nothing; emptying it opens the picker again, whose choice replaces
    // the bracketed name; quantity columns shown: on to 数量借方
    g().setColWidth(8, 1600);
    picker = [](Form8005& f) {
        f.List1->setCurrentRow(0);
        key(f.List1, Qt::Key_Up);   // wraps to the last line
        EXPECT_EQ(f.List1->currentRow(), f.List1->count() - 1);
        key(f.List1, Qt::Key_Down);   // and back to the first
        EXPECT_EQ(f.List1->currentRow(), 0);
        enter(f.List1);
    };
    pickerOpened = 0;
    place(1, 4);
    EXPECT_EQ(pickerOpened, 0);
    key(p().Text3, Qt::Key_Backspace, QStringLiteral("\b"));
    key(p().Text3, Qt::Key_Backspace, QStringLiteral("\b"));
    key(p().Text3, Qt::Key_Backspace, QStringLiteral("\b"));
    key(p().Text3, Qt::Key_Backspace, QStringLiteral("\b"));
    EXPECT_EQ(pickerOpened, 1);
    EXPECT_EQ(cell(1, 4), QStringLiteral("3001"));
    EXPECT_EQ(cell(1, 3), QStringLiteral("管理费用-差旅费【办公室】"));
    EXPECT_EQ(g().Col(), 8);
    // foreign columns shown too: on to 外币借方
    g().setColWidth(5, 1600);
    g().setTextMatrix(1, 4, QString());
    place(1, 4);
    EXPECT_EQ(g().Col(), 5);
}

TEST_F(EditorTest, PickerKeysAndEmptyLists) {
    addItem("4004", "张强");
    struct Case {
        const char* search;
        int rowAfterDown;
    };
    for (const Case& c : {Case{"", 1}, Case{"强", 0}}) {
        SCOPED_TRACE(c.search);
        dbwindow::state().g_voucherAuxCategory = 4;
        Form8005& f = ui::form<Form8005>();
        type(f.Text6, QString::fromUtf8(c.search));
        key(f.Text6, Qt::Key_Down);
        EXPECT_EQ(f.List1->currentRow(), c.rowAfterDown);
        f.Unload();
        QApplication::processEvents();
    }
    // category 0: nothing listed; Enter does nothing, 确 定 closes and writes nothing
    dbwindow::state().g_voucherAuxCategory = 0;
    g().setRow(1);
    g().setCol(4);
    Form8005& f = ui::form<Form8005>();
    EXPECT_EQ(f.List1->count(), 0);
    enter(f.Text6);
    EXPECT_TRUE(ui::isLoaded<Form8005>());
    f.Command1->click();
    QApplication::processEvents();
    EXPECT_FALSE(ui::isLoaded<Form8005>());
    EXPECT_EQ(cell(1, 4), QString());
    EXPECT_TRUE(answers.messages().isEmpty());
}

TEST_F(EditorTest, InputMethodCommitReachesTheCellMousePasteDoesNot) {
    place(1, 1);
    QInputMethodEvent commit;
    commit.setCommitString(QStringLiteral("报销差旅费"));
    QApplication::sendEvent(p().Text3, &commit);
    EXPECT_EQ(cell(1, 1), QStringLiteral("报销差旅费"));
    QApplication::clipboard()->setText(QStringLiteral("粘贴的文字"));
    place(1, 3);
    p().Text3->paste();
    EXPECT_EQ(p().Text3->Text(), QStringLiteral("粘贴的文字"));
    EXPECT_EQ(cell(1, 3), QString());
    // Ctrl+V is a key
    place(2, 3);
    QKeyEvent ctrlV(QEvent::KeyPress, Qt::Key_V, Qt::ControlModifier, QStringLiteral("\x16"));
    QApplication::sendEvent(p().Text3, &ctrlV);
    EXPECT_EQ(cell(2, 3), QStringLiteral("粘贴的文字"));
}

TEST_F(EditorTest, BadInputAndATabChange) {
    place(1, 11);
    typeHere(QStringLiteral("12"));
    EXPECT_EQ(cell(1, 11), QStringLiteral("12.00"));
    typeHere(QStringLiteral("a"));
    EXPECT_EQ(answers.messages(), QStringList{kNotANumberMessage});
    EXPECT_EQ(cell(1, 11), QStringLiteral("12.00"));
    EXPECT_EQ(p().Text3->Text(), QStringLiteral("12a"));

    answers.clear();
    g().setTextMatrix(2, 2, QStringLiteral("1001"));
    g().setColWidth(5, 1600);
    place(2, 5);
    typeHere(QStringLiteral("5"));
    EXPECT_EQ(answers.messages(), QStringList{wrongKindMessage(5)});   // once
    EXPECT_EQ(cell(2, 5), QString());
    EXPECT_EQ(p().Text3->Text(), QString());

    // typing "1,234.5" keeps the caret after what was typed
    place(3, 12);
    typeHere(QStringLiteral("1,234.5"));
    EXPECT_EQ(cell(3, 12), QStringLiteral("1,234.50"));

    // a change of tab empties the editor, not the cell being typed
    place(4, 1);
    typeHere(QStringLiteral("差旅"));
    p().tabChanging(1, 2);
    EXPECT_EQ(p().Text3->Text(), QString());
    EXPECT_EQ(cell(4, 1), QStringLiteral("差旅"));
}

TEST_F(EditorTest, OneVoucherTypedWithKeysAlone) {
    picker = [](Form8005& f) {
        type(f.Text6, QStringLiteral("3003"));
        enter(f.Text6);
    };
    g().setRow(1);
    g().setCol(1);
    enter(&g());
    settle();
    typeHere(QStringLiteral("报销差旅费"));
    enterHere();
    typeHere(QStringLiteral("560204"));
    enterHere();
    EXPECT_EQ(pickerOpened, 1);
    EXPECT_EQ(g().Col(), 11);
    typeHere(QStringLiteral("2,000.00"));
    enterHere();
    enterHere();
    EXPECT_EQ(std::pair(g().Row(), g().Col()), std::pair(2, 1));
    EXPECT_EQ(p().Text3->textCursor().selectedText(), QStringLiteral("报销差旅费"));
    enterHere();
    typeHere(QStringLiteral("1001"));
    enterHere();
    EXPECT_EQ(g().Col(), 12);
    EXPECT_EQ(cell(2, 12), QStringLiteral("2,000.00"));   // proposed

    QApplication::processEvents();   // the picker gone
    QTest::keyClick(p().Command28, Qt::Key_Space);
    // a new voucher written shows no message: the emptied grid and the next number show it
    EXPECT_TRUE(answers.messages().isEmpty()) << answers.lastMessage().toStdString();
    EXPECT_EQ(cell(1, 1), QString());
    EXPECT_EQ(p().Text12->text(), QStringLiteral("30"));

    QProcess tool;
    tool.start(QDir(qEnvironmentVariable("ZT_BIN_DIR")).filePath(QStringLiteral("dbtool")),
               {QStringLiteral("vouchers"), mdb, QStringLiteral("2025"), QStringLiteral("--month"), QStringLiteral("3")});
    ASSERT_TRUE(tool.waitForFinished(zt::test::kProcessWaitMs));
    const QStringList lines = QString::fromUtf8(tool.readAllStandardOutput()).split(QLatin1Char('\n')).filter(QStringLiteral("记-29"));
    EXPECT_EQ(lines, (QStringList{
                         QStringLiteral("2025-03-31\t记-29\t1\t报销差旅费\t560204\t管理费用-差旅费【销售部】\t2000.00\t\t3003\t"),
                         QStringLiteral("2025-03-31\t记-29\t2\t报销差旅费\t1001\t库存现金\t\t2000.00\t\t")}));
}
