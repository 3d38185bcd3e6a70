#include "platform/ui/flexgrid.h"
#include "platform/ui/treeview.h"
#include "platform/ui/twips.h"

#include <QApplication>
#include <QHeaderView>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPushButton>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTest>
#include <QWheelEvent>
#include <QPointer>
#include <gtest/gtest.h>

namespace {

QString ledgerFormat() { return QStringLiteral("^ |^年 月|^日|^凭证号|<摘    要|>借   方|>贷   方|^方向|>余   额"); }

} // namespace

// ---------------------------------------------------------------------------------------
// Tree

TEST(TreeView, KeysAreUniqueAndRelativesMustExist) {
    ui::TreeView t;
    t.addNode(QString(), ui::tvwLast, QStringLiteral("A1001"), QStringLiteral("1001  库存现金"));
    t.addNode(QStringLiteral("A1001"), ui::tvwChild, QStringLiteral("A100101"), QStringLiteral("100101  人民币"));
    struct Case { const char* name; QString relative; QString key; ui::TreeError::Kind kind; };
    const Case cases[] = {
        {"repeated root key", QString(), QStringLiteral("A1001"), ui::TreeError::KeyNotUnique},
        {"repeated child key", QStringLiteral("A1001"), QStringLiteral("A100101"), ui::TreeError::KeyNotUnique},
        {"orphan", QStringLiteral("A1002"), QStringLiteral("A100201"), ui::TreeError::RelativeMissing},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        try {
            t.addNode(c.relative, ui::tvwChild, c.key, QStringLiteral("x"));
            ADD_FAILURE() << "added";
        } catch (const ui::TreeError& e) {
            EXPECT_EQ(e.kind(), c.kind);
        }
        EXPECT_EQ(t.nodeCount(), 2);   // the refused node left nothing behind
    }
    EXPECT_EQ(t.node(QStringLiteral("A1001")).Children(), 1);
    EXPECT_EQ(t.node(QStringLiteral("A100101")).Parent().Key(), QStringLiteral("A1001"));
    EXPECT_TRUE(t.node(QStringLiteral("A9")).isNull());
}

TEST(TreeView, SiblingPlacesSelectionExpandAndClear) {
    ui::TreeView t;
    t.addNode(QString(), ui::tvwLast, QStringLiteral("b"), QStringLiteral("b"));
    t.addNode(QStringLiteral("b"), ui::tvwPrevious, QStringLiteral("a"), QStringLiteral("a"));
    t.addNode(QStringLiteral("b"), ui::tvwNext, QStringLiteral("c"), QStringLiteral("c"));
    t.addNode(QStringLiteral("b"), ui::tvwChild, QStringLiteral("b1"), QStringLiteral("b1"));
    ASSERT_EQ(t.topLevelItemCount(), 3);
    EXPECT_EQ(t.topLevelItem(0)->text(0), QStringLiteral("a"));
    EXPECT_EQ(t.topLevelItem(2)->text(0), QStringLiteral("c"));
    EXPECT_TRUE(t.SelectedItem().isNull());
    t.setSelectedItem(t.node(QStringLiteral("b1")));
    EXPECT_EQ(t.SelectedItem().Key(), QStringLiteral("b1"));
    EXPECT_EQ(t.SelectedItem().Children(), 0);
    t.setAllExpanded(true);
    EXPECT_TRUE(t.node(QStringLiteral("b")).Expanded());
    t.setAllExpanded(false);
    EXPECT_FALSE(t.node(QStringLiteral("b")).Expanded());
    t.clearNodes();
    EXPECT_EQ(t.nodeCount(), 0);
    EXPECT_EQ(t.topLevelItemCount(), 0);
    t.addNode(QString(), ui::tvwLast, QStringLiteral("b"), QStringLiteral("b"));   // the key is free again
}

// The full 100,000-node load is timed in the benchmarks; here the collection order and the
// key index hold over many nodes.
TEST(TreeView, ManyNodesKeepOrderAndKeys) {
    ui::TreeView t;
    for (int i = 0; i < 100; ++i) {
        const QString root = QStringLiteral("A%1").arg(1000 + i);
        t.addNode(QString(), ui::tvwLast, root, root);
        for (int j = 0; j < 99; ++j) t.addNode(root, ui::tvwChild, root + QString::number(10 + j), QString());
    }
    EXPECT_EQ(t.nodeCount(), 10000);
    ASSERT_EQ(t.allNodes().size(), 10000u);
    EXPECT_EQ(t.allNodes()[100]->text(0), QStringLiteral("A1001"));
    EXPECT_EQ(t.node(QStringLiteral("A109910")).Parent().Key(), QStringLiteral("A1099"));
    t.setAllExpanded(true);
}

// Children added later have their items made when their parent is opened or one of them is
// asked for, in the order they were added, under the same rules as the others.
TEST(TreeView, ChildrenAddedLaterAreMadeWhenWanted) {
    ui::TreeView t;
    t.show();
    t.addNode(QString(), ui::tvwLast, QStringLiteral("A2025"), QStringLiteral("2025年度"));
    for (const char* month : {"A202501", "A202502"}) {
        t.addNode(QStringLiteral("A2025"), ui::tvwChild, QString::fromUtf8(month), QString::fromUtf8(month));
        for (int v = 1; v <= 3; ++v)
            t.addChildLater(QString::fromUtf8(month), QString::fromUtf8(month) + QStringLiteral("记-%1").arg(v), QStringLiteral("记-%1").arg(v));
    }
    ui::TreeNode january = t.node(QStringLiteral("A202501"));
    EXPECT_EQ(t.nodeCount(), 9);
    EXPECT_EQ(january.Children(), 0);
    EXPECT_EQ(january.item()->childIndicatorPolicy(), QTreeWidgetItem::ShowIndicator);
    // refused as Add refuses: a key already there, made or not, and a parent that is not
    const auto refused = [&](const QString& parent, const QString& key) {
        try {
            t.addChildLater(parent, key, QString());
        } catch (const ui::TreeError& e) {
            return int(e.kind());
        }
        return -1;
    };
    EXPECT_EQ(refused(QStringLiteral("A202501"), QStringLiteral("A202501记-2")), int(ui::TreeError::KeyNotUnique));
    EXPECT_EQ(refused(QStringLiteral("A202503"), QStringLiteral("A202503记-1")), int(ui::TreeError::RelativeMissing));
    EXPECT_EQ(t.nodeCount(), 9);
    // opening January makes its three, in order
    january.setExpanded(true);
    ASSERT_EQ(january.Children(), 3);
    EXPECT_EQ(january.item()->child(2)->text(0), QStringLiteral("记-3"));
    EXPECT_EQ(t.node(QStringLiteral("A202502")).Children(), 0);
    // asking for a node of February makes February's
    const ui::TreeNode second = t.node(QStringLiteral("A202502记-2"));
    ASSERT_FALSE(second.isNull());
    EXPECT_EQ(second.Parent().Key(), QStringLiteral("A202502"));
    EXPECT_EQ(second.Parent().Children(), 3);
    EXPECT_EQ(t.node(QStringLiteral("A202502")).item()->child(1), second.item());
    // a node added to a parent with children still to be made comes after them
    t.addNode(QString(), ui::tvwLast, QStringLiteral("A2026"), QStringLiteral("2026年度"));
    t.addNode(QStringLiteral("A2026"), ui::tvwChild, QStringLiteral("A202601"), QString());
    t.addChildLater(QStringLiteral("A202601"), QStringLiteral("A202601记-1"), QString());
    t.addNode(QStringLiteral("A202601"), ui::tvwChild, QStringLiteral("A202601记-2"), QString());
    EXPECT_EQ(t.node(QStringLiteral("A202601")).item()->child(0)->data(0, Qt::UserRole + 1).toString(), QStringLiteral("A202601记-1"));
    // every node in the order added, and all of them opened
    t.addChildLater(QStringLiteral("A202601"), QStringLiteral("A202601记-3"), QString());
    QStringList keys;
    for (QTreeWidgetItem* n : t.allNodes()) keys << ui::TreeNode(n).Key();
    EXPECT_EQ(keys.size(), 14);
    EXPECT_EQ(keys.mid(0, 5), (QStringList{"A2025", "A202501", "A202501记-1", "A202501记-2", "A202501记-3"}));
    EXPECT_EQ(keys.mid(9), (QStringList{"A2026", "A202601", "A202601记-1", "A202601记-2", "A202601记-3"}));
    t.clearNodes();
    EXPECT_EQ(t.nodeCount(), 0);
}

// ---------------------------------------------------------------------------------------
// Grid

TEST(FlexGrid, FormatStringSetsColumnsHeaderAndAlignment) {
    ui::FlexGrid g;
    g.setFormatString(ledgerFormat());
    ASSERT_EQ(g.Cols(), 9);
    struct Case { int col; QString header; int alignment; };
    const Case cases[] = {
        {0, QStringLiteral(" "), ui::flexAlignCenterCenter},
        {1, QStringLiteral("年 月"), ui::flexAlignCenterCenter},
        {4, QStringLiteral("摘    要"), ui::flexAlignLeftCenter},
        {5, QStringLiteral("借   方"), ui::flexAlignRightCenter},
        {7, QStringLiteral("方向"), ui::flexAlignCenterCenter},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.col);
        EXPECT_EQ(g.TextMatrix(0, c.col), c.header);
        EXPECT_EQ(g.ColAlignment(c.col), c.alignment);
    }
    // no marker: the text is kept whole and the column left-aligned
    g.setFormatString(QStringLiteral("a|b^"));
    EXPECT_EQ(g.TextMatrix(0, 1), QStringLiteral("b^"));
    EXPECT_EQ(g.ColAlignment(1), ui::flexAlignLeftCenter);
}

TEST(FlexGrid, AddItemAndRemoveItemKeepOneRow) {
    ui::FlexGrid g;
    g.setFormatString(ledgerFormat());
    ASSERT_EQ(g.Rows(), 2);
    g.AddItem(QStringLiteral("1\t2024-01\t1\t记-1\t摘要\t100.00"));
    g.AddItem(QStringLiteral("2"), 1);   // inserted before the row just added
    ASSERT_EQ(g.Rows(), 4);
    EXPECT_EQ(g.TextMatrix(1, 0), QStringLiteral("2"));
    EXPECT_EQ(g.TextMatrix(3, 3), QStringLiteral("记-1"));
    EXPECT_EQ(g.TextMatrix(3, 8), QString());   // parts beyond the text stay empty
    g.RemoveItem(1);
    g.RemoveItem(1);
    ASSERT_EQ(g.Rows(), 2);
    EXPECT_EQ(g.TextMatrix(1, 3), QStringLiteral("记-1"));
    // the last non-fixed row and the fixed row are refused; the grid keeps them
    EXPECT_THROW(g.RemoveItem(1), ui::GridError);
    EXPECT_THROW(g.RemoveItem(0), ui::GridError);
    EXPECT_THROW(g.TextMatrix(2, 0), ui::GridError);
    EXPECT_EQ(g.Rows(), 2);
    g.Clear();
    EXPECT_EQ(g.TextMatrix(1, 3), QString());
    EXPECT_EQ(g.TextMatrix(0, 1), QString());
    EXPECT_EQ(g.Rows(), 2);
}

// A block of rows: texts from the given column on, the rest of each row untouched, texts past
// the last column dropped, one change notice for the block, and a block reaching past the
// grid refused with the grid as it was.
TEST(FlexGrid, TextRowsTakeABlockAtOnce) {
    struct Case {
        const char* what;
        int row, col;
        std::vector<QStringList> rows;
        bool refused;
        std::vector<std::tuple<int, int, const char*>> expect;   // row, column, text
    };
    const std::vector<Case> cases = {
        {"rows from column 0", 1, 0, {{"1", "2024-01", "5"}, {"2", "2024-02"}}, false,
         {{1, 0, "1"}, {1, 2, "5"}, {1, 3, "old"}, {2, 1, "2024-02"}, {2, 2, "old"}, {3, 0, "old"}}},
        {"from column 7, the rest dropped", 2, 7, {{"借", "1,000.00", "past", "past"}}, false,
         {{2, 6, "old"}, {2, 7, "借"}, {2, 8, "1,000.00"}, {1, 7, "old"}}},
        {"the fixed row and the first below", 0, 4, {{"摘要"}, {"期初余额"}}, false,
         {{0, 4, "摘要"}, {1, 4, "期初余额"}, {0, 3, "old"}}},
        {"empty texts empty the cells", 3, 1, {{"", ""}}, false, {{3, 1, ""}, {3, 2, ""}, {3, 3, "old"}}},
        {"past the last row", 3, 0, {{"x"}, {"y"}}, true, {{3, 0, "old"}}},
        {"past the last column", 1, 9, {{"x"}}, true, {{1, 0, "old"}}},
        {"nothing", 1, 0, {}, false, {{1, 0, "old"}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ui::FlexGrid g;
        g.setFormatString(ledgerFormat());
        g.setRows(4);
        for (int r = 0; r < 4; ++r)
            for (int k = 0; k < 9; ++k) g.setTextMatrix(r, k, QStringLiteral("old"));
        QSignalSpy changed(g.gridModel(), &QAbstractItemModel::dataChanged);
        if (c.refused) {
            EXPECT_THROW(g.setTextRows(c.row, c.col, c.rows), ui::GridError);
        } else {
            g.setTextRows(c.row, c.col, c.rows);
            const bool body = !c.rows.empty() && c.row + int(c.rows.size()) > 1;
            EXPECT_EQ(changed.count(), body ? 1 : 0);
        }
        for (const auto& [r, k, text] : c.expect) EXPECT_EQ(g.TextMatrix(r, k), QString::fromUtf8(text)) << r << "," << k;
    }
}

// Tab leaves the grid for the next control and Shift+Tab for the one before, the current cell
// staying where it was; the arrows still move between cells.
TEST(FlexGrid, TabMovesTheFocusOnAndArrowsMoveTheCell) {
    QWidget w;
    auto* before = new QPushButton(QStringLiteral("前"), &w);
    auto* g = new ui::FlexGrid(&w);
    auto* after = new QPushButton(QStringLiteral("后"), &w);
    g->setFormatString(ledgerFormat());
    for (int i = 0; i < 5; ++i) g->AddItem(QString::number(i + 1));
    g->move(0, 40);
    after->move(0, 300);
    QWidget::setTabOrder(before, g);
    QWidget::setTabOrder(g, after);
    std::vector<int> pressed;
    g->onKeyPress = [&](int& key) { pressed.push_back(key); };
    w.show();
    w.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&w));
    g->setFocus();
    g->setRow(2);
    g->setCol(3);
    QTest::keyClick(g, Qt::Key_Tab);
    EXPECT_EQ(QApplication::focusWidget(), after);
    EXPECT_EQ(g->Row(), 2);
    EXPECT_EQ(g->Col(), 3);
    QTest::keyClick(after, Qt::Key_Backtab, Qt::ShiftModifier);
    EXPECT_EQ(QApplication::focusWidget(), g);
    QTest::keyClick(g, Qt::Key_Backtab, Qt::ShiftModifier);
    EXPECT_EQ(QApplication::focusWidget(), before);
    EXPECT_EQ(g->Col(), 3);
    g->setFocus();
    QTest::keyClick(g, Qt::Key_Right);
    QTest::keyClick(g, Qt::Key_Down);
    EXPECT_EQ(QApplication::focusWidget(), g);
    EXPECT_EQ(g->Row(), 3);
    EXPECT_EQ(g->Col(), 4);
    EXPECT_TRUE(pressed.empty());   // Tab is no key press of the grid
}

TEST(FlexGrid, CellBackColorOverARepeatSelection) {
    ui::FlexGrid g;
    g.setFormatString(ledgerFormat());
    for (int i = 0; i < 4; ++i) g.AddItem(QString::number(i + 1));
    g.setRedraw(false);
    g.setFillStyle(ui::flexFillRepeat);
    g.setRow(2);
    g.setCol(1);
    g.setColSel(8);
    g.setCellBackColor(0xE6E0B0);
    g.setRedraw(true);
    struct Case { int row, col; qint64 colour; };
    const Case cases[] = {{2, 1, 0xE6E0B0}, {2, 8, 0xE6E0B0}, {2, 0, 0}, {1, 4, 0}, {3, 4, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(QStringLiteral("%1,%2").arg(c.row).arg(c.col).toStdString());
        g.setRow(c.row);
        g.setCol(c.col);
        EXPECT_EQ(g.CellBackColor(), c.colour);
    }
    // the shade follows its row when a row above is removed
    g.RemoveItem(1);
    g.setRow(1);
    g.setCol(4);
    EXPECT_EQ(g.CellBackColor(), 0xE6E0B0);
    const QVariant bg = g.gridModel()->data(g.gridModel()->index(0, 4), Qt::BackgroundRole);
    EXPECT_EQ(bg.value<QColor>(), ui::vbColor(0xE6E0B0));
    // single fill: the current cell only
    g.setFillStyle(ui::flexFillSingle);
    g.setRow(3);
    g.setCol(2);
    g.setColSel(5);
    g.setCellBackColor(0xFF);
    g.setCol(3);
    EXPECT_EQ(g.CellBackColor(), 0);
}

TEST(FlexGrid, WidthsAndHeightsInTwips) {
    ui::FlexGrid g;
    g.setFormatString(ledgerFormat());
    for (int w : {400, 1000, 600, 5000, 2055}) {
        g.setColWidth(4, w);
        EXPECT_EQ(g.ColWidth(4), w);   // read back as set, not through pixels
        EXPECT_EQ(g.columnWidth(4), ui::twips(w));
    }
    g.setRowHeight(0, 350);
    g.setRowHeight(1, 330);
    EXPECT_EQ(g.horizontalHeader()->height(), ui::twips(350));
    EXPECT_EQ(g.rowHeight(0), ui::twips(330));
    g.setRowHeight(-1, 330);
    g.AddItem(QString());
    EXPECT_EQ(g.RowHeight(2), 330);   // a row added later takes the height of every row
}

TEST(FlexGrid, CellAlignmentOverridesTheColumn) {
    ui::FlexGrid g;
    g.setFormatString(ledgerFormat());
    g.setRow(0);
    g.setCol(5);
    g.setCellAlignment(ui::flexAlignCenterCenter);
    EXPECT_EQ(g.CellAlignment(), ui::flexAlignCenterCenter);
    EXPECT_EQ(g.ColAlignment(5), ui::flexAlignRightCenter);
    const QVariant a = g.gridModel()->headerData(5, Qt::Horizontal, Qt::TextAlignmentRole);
    EXPECT_TRUE(a.value<Qt::Alignment>() & Qt::AlignHCenter);
}

// Rows added while repainting is off appear when it is on again (200,000 rows are timed in
// the benchmarks).
TEST(FlexGrid, RowsAddedWithoutRedrawAppear) {
    ui::FlexGrid g;
    g.setFormatString(ledgerFormat());
    g.resize(800, 600);
    g.setRedraw(false);
    for (int i = 0; i < 20000; ++i)
        g.AddItem(QStringLiteral("%1\t2024-01\t1\t记-1\t摘要\t1,000.00\t\t借\t1,000.00").arg(i + 1));
    g.setRedraw(true);
    EXPECT_EQ(g.Rows(), 20002);
    EXPECT_EQ(g.gridModel()->rowCount(), 20001);
    g.setTopRow(15000);
    EXPECT_EQ(g.TextMatrix(20001, 0), QStringLiteral("20000"));
}

TEST(FlexGrid, MovingTheCurrentCellKeepsTheTopRow) {
    ui::FlexGrid g;
    g.setFormatString(ledgerFormat());
    g.resize(600, 300);
    g.show();
    for (int i = 0; i < 200; ++i) g.AddItem(QString::number(i + 1));
    g.setTopRow(1);
    g.setRow(150);
    g.setCol(2);
    g.setColSel(8);
    EXPECT_EQ(g.TopRow(), 1);
    g.setTopRow(100);
    g.setRow(3);
    EXPECT_EQ(g.TopRow(), 100);
}

TEST(FlexGrid, WheelPagingIsAnOption) {
    struct Case { const char* name; bool paging; int delta; bool pages; };
    const Case cases[] = {
        {"off: the wheel scrolls lines", false, -120, false},
        {"on: a notch towards the user pages down", true, -120, true},
        {"on: half a notch scrolls", true, -60, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ui::FlexGrid g;
        g.setFormatString(ledgerFormat());
        g.resize(600, 300);
        g.show();
        for (int i = 0; i < 200; ++i) g.AddItem(QString::number(i + 1));
        g.setWheelPaging(c.paging);
        g.setFocus();
        g.setRow(1);
        g.setCol(1);
        QWheelEvent ev(QPointF(50, 50), QPointF(50, 50), QPoint(), QPoint(0, c.delta), Qt::NoButton, Qt::NoModifier,
                       Qt::NoScrollPhase, false);
        QApplication::sendEvent(g.viewport(), &ev);
        EXPECT_EQ(g.Row() > 5, c.pages) << g.Row();
    }
}

TEST(FlexGrid, WithoutFixedRowsEveryRowIsData) {
    ui::FlexGrid g;
    g.setFormatString(QStringLiteral("a|b"));
    g.setFixedRows(0);
    g.setFixedCols(0);
    EXPECT_EQ(g.gridModel()->rowCount(), 2);
    EXPECT_EQ(g.gridModel()->data(g.gridModel()->index(0, 0), Qt::DisplayRole).toString(), QStringLiteral("a"));
    EXPECT_FALSE(g.horizontalHeader()->isVisible() && g.isVisible());
    EXPECT_THROW(g.setFixedRows(2), ui::GridError);
}

TEST(FlexGrid, RowCountChangesKeepTheRowsLeftAndEmptyTheNewOnes) {
    ui::FlexGrid g;
    g.setRows(4);
    g.setCols(3);
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 3; ++c) g.setTextMatrix(r, c, QStringLiteral("%1,%2").arg(r).arg(c));
    g.setRows(2);
    g.setRows(5);
    EXPECT_EQ(g.TextMatrix(1, 2), QStringLiteral("1,2"));
    for (int r = 2; r < 5; ++r)
        for (int c = 0; c < 3; ++c) EXPECT_TRUE(g.TextMatrix(r, c).isEmpty()) << r << "," << c;
    // A change of columns keeps each text in its row and column.
    g.setCols(2);
    g.setCols(4);
    EXPECT_EQ(g.TextMatrix(1, 1), QStringLiteral("1,1"));
    EXPECT_TRUE(g.TextMatrix(1, 2).isEmpty());
    EXPECT_TRUE(g.TextMatrix(1, 3).isEmpty());
}

namespace {

// Rows of texts "row,col", every second row (the even ones) banded from column 1 on.
class CountingSource : public ui::FlexRowSource {
public:
    QString text(int row, int col) const override { return QStringLiteral("%1,%2").arg(row).arg(col); }
    QColor back(int row, int col) const override { return row % 2 == 0 && col >= 1 ? ui::vbColor(0xE6E0B0) : QColor(); }
};

qint64 backOf(ui::FlexGrid& g, int row, int col) {
    g.setRow(row);
    g.setCol(col);
    return g.CellBackColor();
}

} // namespace

// A grid that goes lets go of its texts and its rows' owner: a window of a million lines
// closed gives their memory back.
TEST(FlexGrid, AGridThatGoesLetsGoOfItsRowSource) {
    auto source = std::make_shared<CountingSource>();
    const std::weak_ptr<CountingSource> held = source;
    auto* g = new ui::FlexGrid;
    g->setRows(4);
    g->setRowSource(1, 2, std::move(source));
    QPointer<QAbstractItemModel> model(g->gridModel());
    ASSERT_FALSE(held.expired());
    delete g;
    EXPECT_TRUE(held.expired());
    EXPECT_TRUE(model.isNull());
}

TEST(FlexGrid, RowsReadTheirTextsAndBandsFromTheirOwner) {
    ui::FlexGrid g;
    g.setRows(6);
    g.setCols(3);
    for (int r = 0; r < 6; ++r)
        for (int c = 0; c < 3; ++c) g.setTextMatrix(r, c, QStringLiteral("held"));
    const auto source = std::make_shared<CountingSource>();
    g.setRowSource(1, 3, source);
    struct Case { int row, col; const char* text; qint64 back; };
    const Case shown[] = {
        {0, 1, "held", 0},           // the fixed row keeps its own
        {1, 0, "1,0", 0}, {2, 0, "2,0", 0}, {2, 1, "2,1", 0xE6E0B0}, {3, 2, "3,2", 0},
        {4, 1, "held", 0},           // below the source's rows the grid's own
    };
    for (const Case& c : shown) {
        SCOPED_TRACE(QStringLiteral("%1,%2").arg(c.row).arg(c.col).toStdString());
        EXPECT_EQ(g.TextMatrix(c.row, c.col), QString::fromUtf8(c.text));
        EXPECT_EQ(backOf(g, c.row, c.col), c.back);
    }
    EXPECT_EQ(g.gridModel()->data(g.gridModel()->index(1, 2), Qt::BackgroundRole).value<QColor>(), ui::vbColor(0xE6E0B0));
    // a text or a colour set on a source row is kept over the source's
    g.setTextMatrix(2, 1, QStringLiteral("own"));
    g.setRow(2);
    g.setCol(2);
    g.setCellBackColor(0xFF);
    EXPECT_EQ(g.TextMatrix(2, 1), QStringLiteral("own"));
    EXPECT_EQ(g.TextMatrix(2, 2), QStringLiteral("2,2"));
    EXPECT_EQ(backOf(g, 2, 2), 0xFF);
    EXPECT_EQ(backOf(g, 2, 1), 0xE6E0B0);
    // the same source again takes in the rows after its own (a list read on)
    g.setRows(8);
    g.setRowSource(1, 5, source);
    EXPECT_EQ(g.TextMatrix(4, 1), QStringLiteral("4,1"));
    EXPECT_EQ(g.TextMatrix(5, 0), QStringLiteral("5,0"));
    EXPECT_TRUE(g.TextMatrix(6, 0).isEmpty());
    EXPECT_EQ(g.TextMatrix(2, 1), QStringLiteral("own"));
    // fewer rows keep the source's that stay
    g.setRows(4);
    EXPECT_EQ(g.TextMatrix(3, 2), QStringLiteral("3,2"));
    g.setRows(6);
    EXPECT_EQ(g.TextMatrix(3, 2), QStringLiteral("3,2"));
    EXPECT_TRUE(g.TextMatrix(4, 2).isEmpty());
    // a row added above makes the grid hold the texts and bands, which move down with it
    g.AddItem(QStringLiteral("a\tb\tc"), 1);
    EXPECT_EQ(g.TextMatrix(1, 1), QStringLiteral("b"));
    EXPECT_EQ(g.TextMatrix(2, 0), QStringLiteral("1,0"));
    EXPECT_EQ(g.TextMatrix(3, 1), QStringLiteral("own"));
    EXPECT_EQ(g.TextMatrix(3, 2), QStringLiteral("2,2"));
    EXPECT_EQ(backOf(g, 3, 1), 0xE6E0B0);
    EXPECT_EQ(backOf(g, 3, 2), 0xFF);
    EXPECT_EQ(backOf(g, 4, 1), 0);
    // Clear empties them as any
    g.setRowSource(2, 3, source);
    g.Clear();
    EXPECT_EQ(g.Rows(), 7);
    for (int r = 0; r < 7; ++r) EXPECT_TRUE(g.TextMatrix(r, 1).isEmpty()) << r;
    EXPECT_EQ(backOf(g, 2, 1), 0);
    // rows past the last are added as the source's
    g.setRowSource(6, 3, source);
    EXPECT_EQ(g.Rows(), 9);
    EXPECT_EQ(g.gridModel()->rowCount(), 8);
    EXPECT_EQ(g.TextMatrix(8, 2), QStringLiteral("8,2"));
    EXPECT_TRUE(g.TextMatrix(5, 2).isEmpty());
    EXPECT_THROW(g.setRowSource(0, 1, source), ui::GridError);
    EXPECT_THROW(g.setRowSource(10, 3, source), ui::GridError);
    EXPECT_THROW(g.setRowSource(1, 0, source), ui::GridError);
}

// Rows added below the last, as a list read in steps adds them, leave the view where it is.
TEST(FlexGrid, RowsAddedBelowKeepTheView) {
    ui::FlexGrid g;
    g.setFormatString(ledgerFormat());
    g.resize(600, 300);
    g.show();
    const auto source = std::make_shared<CountingSource>();
    g.setRows(203);
    g.setRowSource(1, 200, source);
    QApplication::processEvents();
    g.setTopRow(100);
    g.setRow(150);
    ASSERT_EQ(g.TopRow(), 100);
    g.setRows(403);
    g.setRowSource(1, 400, source);
    QApplication::processEvents();
    EXPECT_EQ(g.TopRow(), 100);
    EXPECT_EQ(g.Row(), 150);
    EXPECT_EQ(g.TextMatrix(300, 4), QStringLiteral("300,4"));
}

// ---------------------------------------------------------------------------------------
// Grid additions: the current cell's rectangle, merging, row heights and events

namespace {

// A shown grid of five columns (one hidden), rows 300 twips high including the header.
struct RectGrid {
    ui::FlexGrid g;
    RectGrid() {
        g.setFormatString(QStringLiteral("a|b|c|d|e"));
        const int widths[] = {600, 0, 900, 1200, 1500};
        for (int c = 0; c < 5; ++c) g.setColWidth(c, widths[c]);
        g.setRowHeight(-1, 300);
        for (int i = 0; i < 60; ++i) g.AddItem(QString::number(i + 1));
        g.resize(ui::twips(6000), ui::twips(3000));
        g.show();
        QApplication::processEvents();
    }
    QRect cell(int row, int col) {
        g.setRow(row);
        g.setCol(col);
        return QRect(g.CellLeft(), g.CellTop(), g.CellWidth(), g.CellHeight());
    }
};

} // namespace

TEST(FlexGrid, CellRectanglesCountHiddenColumnsAndTheTopRow) {
    RectGrid t;
    t.g.setTopRow(10);
    const QRect origin = t.cell(0, 0);   // the header's first cell: the frame's inside corner
    struct Case { const char* name; int row, col, dx, dy, width, height; };
    const Case cases[] = {
        {"the hidden column takes no room", 5 + 10, 2, 600, 300 + 5 * 300, 900, 300},
        {"the hidden column itself", 10, 1, 600, 300, 0, 300},
        {"the top row right under the header", 10, 0, 0, 300, 600, 300},
        {"a row scrolled away lies above", 4, 3, 1500, 300 - 6 * 300, 1200, 300},
        {"a header cell", 0, 4, 2700, 0, 1500, 300},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QRect r = t.cell(c.row, c.col);
        EXPECT_EQ(r.x() - origin.x(), c.dx);
        EXPECT_EQ(r.y() - origin.y(), c.dy);
        EXPECT_EQ(r.width(), c.width);
        EXPECT_EQ(r.height(), c.height);
    }
    // the corner lies inside the grid's own frame, whatever scrolls
    EXPECT_GE(origin.x(), 0);
    EXPECT_LT(origin.x(), 100);
    EXPECT_EQ(origin.x(), origin.y());
}

TEST(FlexGrid, RowHeightMinRaisesEveryRowAndLetsDefaultRowsBack) {
    RectGrid t;
    t.g.setRowHeight(7, 600);
    t.g.setRowHeightMin(450);
    EXPECT_EQ(t.g.RowHeight(3), 450);
    EXPECT_EQ(t.g.RowHeight(0), 450);
    EXPECT_EQ(t.g.RowHeight(7), 600);   // a higher row keeps its height
    t.g.AddItem(QStringLiteral("new"));
    EXPECT_EQ(t.g.RowHeight(t.g.Rows() - 1), 450);
    t.g.setRowHeightMin(0);
    EXPECT_EQ(t.g.RowHeight(3), 300);
    EXPECT_EQ(t.g.RowHeight(0), 300);
    EXPECT_EQ(t.g.RowHeight(7), 600);
    // the current cell's text
    t.g.setRow(2);
    t.g.setCol(3);
    t.g.setText(QStringLiteral("记-5"));
    EXPECT_EQ(t.g.TextMatrix(2, 3), QStringLiteral("记-5"));
    EXPECT_EQ(t.g.Text(), QStringLiteral("记-5"));
}

// The two-row header of a balance table: 序号, 科目代码 and 科目名称 down both rows, each
// amount heading over its 借 方 and 贷 方.
TEST(FlexGrid, MergesInTheFixedRowsAndTheRowsBelow) {
    ui::FlexGrid g;
    g.setCols(7);
    g.setRows(6);
    g.setFixedRows(2);
    const QStringList row0{QStringLiteral("序号"), QStringLiteral("科目代码"), QStringLiteral("科目名称"),
                           QStringLiteral("年初余额"), QStringLiteral("年初余额"), QStringLiteral("本期发生"), QStringLiteral("本期发生")};
    const QStringList row1{QStringLiteral("序号"), QStringLiteral("科目代码"), QStringLiteral("科目名称"),
                           QStringLiteral("借 方"), QStringLiteral("贷 方"), QStringLiteral("借 方"), QStringLiteral("贷 方")};
    for (int c = 0; c < 7; ++c) {
        g.setTextMatrix(0, c, row0[c]);
        g.setTextMatrix(1, c, row1[c]);
    }
    // rows 2-5: 科目代码 repeats in 2-4, and so does column 2 in 2-5 (the last row behind a
    // different code), column 3 in 2-3 only after an empty cell in 4
    const char* body[4][4] = {{"1", "1001", "x", "5"}, {"2", "1001", "x", "5"}, {"3", "1001", "x", ""}, {"4", "1002", "x", ""}};
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c) g.setTextMatrix(r + 2, c, QString::fromUtf8(body[r][c]));
    using R = ui::FlexCellRange;
    EXPECT_EQ(g.MergedRange(0, 1), (R{0, 1, 0, 1}));   // nothing merges before merging is on
    g.setMergeCells(ui::flexMergeFree);
    for (int c = 0; c < 4; ++c) g.setMergeCol(c, true);
    g.setMergeRow(0, true);
    struct Case { const char* name; int row, col; R expected; };
    const Case free[] = {
        {"序号 down both header rows", 1, 0, {0, 0, 1, 0}},
        {"科目名称 down both header rows", 0, 2, {0, 2, 1, 2}},
        {"年初余额 across its two columns", 0, 4, {0, 3, 0, 4}},
        {"本期发生 beyond the merging columns", 0, 6, {0, 5, 0, 6}},
        {"借 方 and 贷 方 differ", 1, 3, {1, 3, 1, 3}},
        {"a header text never merges with the rows below", 2, 1, {2, 1, 4, 1}},
        {"column 2 merges all four rows", 3, 2, {2, 2, 5, 2}},
        {"an empty cell merges with none", 4, 3, {4, 3, 4, 3}},
        {"a row not merging keeps equal texts apart", 2, 2, {2, 2, 5, 2}},
    };
    for (const Case& c : free) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(g.MergedRange(c.row, c.col), c.expected);
    }
    // restricted rows: a cell merges down only where the cells to its left merge too
    g.setMergeCells(ui::flexMergeRestrictRows);
    const Case restricted[] = {
        {"column 2 stops where 科目代码 changes", 3, 2, {2, 2, 4, 2}},
        {"the row after it stands alone", 5, 2, {5, 2, 5, 2}},
        {"the first merging column is free", 2, 1, {2, 1, 4, 1}},
    };
    for (const Case& c : restricted) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(g.MergedRange(c.row, c.col), c.expected);
    }
    // the rows below the header become spans of the view once the event loop runs
    g.show();
    QApplication::processEvents();
    EXPECT_EQ(g.rowSpan(0, 1), 3);
    EXPECT_EQ(g.rowSpan(0, 2), 3);
    EXPECT_EQ(g.rowSpan(3, 2), 1);
    g.setMergeCells(ui::flexMergeNever);
    QApplication::processEvents();
    EXPECT_EQ(g.rowSpan(0, 1), 1);
}

TEST(FlexGrid, KeyMouseAndScrollEvents) {
    RectGrid t;
    ui::FlexGrid& g = t.g;
    g.setFocus();
    // KeyPress: the character, and a key the handler drops goes no further
    std::vector<int> pressed;
    g.onKeyPress = [&](int& key) {
        pressed.push_back(key);
        if (key == 13) key = 0;
    };
    int upCode = -1, upShift = -1;
    g.onKeyUp = [&](int& code, int shift) {
        upCode = code;
        upShift = shift;
    };
    g.setRow(3);
    g.setCol(2);
    QKeyEvent a(QEvent::KeyPress, Qt::Key_A, Qt::NoModifier, QStringLiteral("a"));
    QApplication::sendEvent(&g, &a);
    QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier, QStringLiteral("\r"));
    QApplication::sendEvent(&g, &enter);
    QKeyEvent down(QEvent::KeyPress, Qt::Key_Down, Qt::NoModifier);
    QApplication::sendEvent(&g, &down);
    EXPECT_EQ(pressed, (std::vector<int>{97, 13}));   // the arrow types no character
    EXPECT_EQ(g.Row(), 4);
    QKeyEvent up(QEvent::KeyRelease, Qt::Key_Down, Qt::ShiftModifier);
    QApplication::sendEvent(&g, &up);
    EXPECT_EQ(upCode, 40);
    EXPECT_EQ(upShift, 1);

    // MouseDown: the cell under the pointer is current already; MouseMove over the body and
    // over the header, without a button
    struct Mouse { int button, shift; double x, y; int row; };
    std::vector<Mouse> downs, moves;
    g.onMouseDown = [&](int b, int s, double x, double y) { downs.push_back({b, s, x, y, g.Row()}); };
    g.onMouseMove = [&](int b, int s, double x, double y) { moves.push_back({b, s, x, y, g.Row()}); };
    g.setTopRow(1);
    g.setRow(5);
    g.setCol(3);
    const QRect cell = g.visualRect(g.gridModel()->index(5 - 1, 3));
    const QPointF inside = cell.center();
    QMouseEvent press(QEvent::MouseButtonPress, inside, g.viewport()->mapToGlobal(inside), Qt::LeftButton, Qt::LeftButton,
                      Qt::ControlModifier);
    g.setRow(1);
    QApplication::sendEvent(g.viewport(), &press);
    QMouseEvent release(QEvent::MouseButtonRelease, inside, g.viewport()->mapToGlobal(inside), Qt::LeftButton, Qt::NoButton,
                        Qt::NoModifier);
    QApplication::sendEvent(g.viewport(), &release);
    ASSERT_EQ(downs.size(), 1u);
    EXPECT_EQ(downs[0].button, 1);
    EXPECT_EQ(downs[0].shift, 2);
    EXPECT_EQ(downs[0].row, 5);
    EXPECT_NEAR(downs[0].y, ui::toTwips(g.viewport()->mapTo(&g, inside.toPoint()).y()), 0.01);
    QMouseEvent move(QEvent::MouseMove, QPointF(5, 5), g.viewport()->mapToGlobal(QPointF(5, 5)), Qt::NoButton, Qt::NoButton,
                     Qt::NoModifier);
    QApplication::sendEvent(g.viewport(), &move);
    QApplication::sendEvent(g.horizontalHeader()->viewport(), &move);
    ASSERT_EQ(moves.size(), 2u);
    EXPECT_EQ(moves[0].button, 0);
    EXPECT_GT(moves[0].y, moves[1].y);   // the header lies above the rows

    // Scroll: TopRow moved by code or by the scroll bar
    int scrolled = 0;
    g.onScroll = [&] { ++scrolled; };
    g.setTopRow(20);
    EXPECT_EQ(scrolled, 1);
    g.verticalScrollBar()->setValue(5);
    EXPECT_EQ(scrolled, 2);
    EXPECT_EQ(g.TopRow(), 6);
}

TEST(TreeView, MouseMoveReportsThePointer) {
    ui::TreeView t;
    t.addNode(QString(), ui::tvwLast, QStringLiteral("A1001"), QStringLiteral("1001  库存现金"));
    t.resize(300, 200);
    t.show();
    QApplication::processEvents();
    int calls = 0;
    double y = -1;
    t.onMouseMove = [&](int button, int, double, double py) {
        ++calls;
        EXPECT_EQ(button, 0);
        y = py;
    };
    QMouseEvent move(QEvent::MouseMove, QPointF(10, 10), t.viewport()->mapToGlobal(QPointF(10, 10)), Qt::NoButton,
                     Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(t.viewport(), &move);
    EXPECT_EQ(calls, 1);
    EXPECT_NEAR(y, ui::toTwips(t.viewport()->mapTo(&t, QPoint(10, 10)).y()), 0.01);
}
