/*
 * Drives a window that pairs the account tree with a ledger grid. Loading restores the
 * used-accounts switch, builds and expands the tree, reads the ledger years and prepares the grid,
 * in that order. The window state decides what the mouse does: maximised, a click on an account
 * builds its ledger preview; otherwise a double-click writes a leaf's code into the selected
 * voucher cell. The switch, the years and the voucher to view sit in the shared program state,
 * where hooks and later handlers find them.
 */
#include "workbook/vouchers/ui/accounttreewindow.h"

#include "app/core/appstate.h"
#include "app/core/attach.h"
#include "app/core/codestructure.h"
#include "platform/sheet/model.h"
#include "platform/sheet/sheeterror.h"
#include "platform/ui/core/dialogs.h"
#include "platform/ui/core/errortrap.h"
#include "platform/ui/twips.h"
#include "platform/ui/window_helpers.h"
#include "sheetlayout/cells.h"
#include "sheetlayout/layout.h"
#include "sheetlayout/settingsrows.h"
#include "workbook/vouchers/ledgerpreview.h"

namespace vouchers::ui {

namespace L = ::layout;
namespace S = layout::settings;

namespace {

constexpr int kFirstWidthRow = 72;   // C74: the width of grid column 1
const QString kGridFormat = QStringLiteral("^ |^年 月|^日|^凭证号|<摘    要|>借   方|>贷   方|^方向|>余   额");

void say(const QString& text) { ::ui::MsgBox(text, ::ui::vbOKOnly | ::ui::vbSystemModal); }

// Uses the digits already in the program state, loads them from the workbook when there are none,
// and falls back to the table below when that gives nothing either.
QMap<int, int> levelDigitsOf(sheet::Workbook& wb) {
    app::AccountSetParams& p = app::state().params;
    if (p.g_dicLevelDigits.isEmpty()) ::ui::tryStep([&] { app::LoadCodeStructure(wb); });
    if (!p.g_dicLevelDigits.isEmpty()) return p.g_dicLevelDigits;
    // Keyed by the total code length, with the digits the last level adds: a first level of 4,
    // then 2 each, so an 8-digit code splits as 4 + 2 + 2.
    return {{4, 4}, {6, 2}, {8, 2}, {10, 2}, {12, 2}, {14, 2}};
}

} // namespace

// The base class gets the first width row and a count of 8, matching grid columns 1 to 8, which
// prepareGrid reads from settings rows 72 to 79.
AccountTreeWindow::AccountTreeWindow(const QString& name) : SplitPaneWindow(name, kFirstWidthRow, 8) {
    setCaption(kTreeWindowCaption);
    Command6 = button(QStringLiteral("Command6"), QStringLiteral("////"), 5360, 4200);
    Command6->setToolTip(QStringLiteral("在【显示全部科目】和【只显示使用过的科目】间切换"));
    Label4 = new QLabel(QStringLiteral("科目名称："), this);
    Label4->setObjectName(QStringLiteral("Label4"));
    place(Label4, 6500, 600, 5655, 255);
    Label3 = new QLabel(QStringLiteral("明细账"), this);
    Label3->setObjectName(QStringLiteral("Label3"));
    Label3->setAlignment(Qt::AlignCenter);
    Label3->setFont(QFont(QStringLiteral("新宋体"), 14));
    place(Label3, 11160, 120, 5535, 375);
    Label49 = new ClickLabel(QStringLiteral("年度： 2016-2016"), this);
    Label49->setObjectName(QStringLiteral("Label49"));
    Label49->setToolTip(QStringLiteral("点击选择起止年度"));
    Label49->setCursor(Qt::PointingHandCursor);
    place(Label49, 13200, 600, 2055, 180);
    connect(Command6, &QPushButton::clicked, this, [this] { Command6_Click(); });
    Label49->onClick = [this] { Label49_Click(); };
    TreeView1->onClick = [this] { TreeView1_Click(); };
    TreeView1->onDblClick = [this] { TreeView1_DblClick(); };
    MSFlexGrid1->onDblClick = [this] { MSFlexGrid1_DblClick(); };
}

QList<QWidget*> AccountTreeWindow::buttonColumn() const { return SplitPaneWindow::buttonColumn() << Command6; }

void AccountTreeWindow::homeExtras() {
    setLeft(Label4, 6500);
    setLeft(Label3, 11160);
    setLeft(Label49, 13200);
}

// Label4 gets fixed positions, but Label3 and Label49 move by 1200 from where they are, so calls
// must alternate between left and right; two shifts the same way would add up to 2400. homeExtras
// sets all three back to their design places.
void AccountTreeWindow::shiftExtras(bool left) {
    setLeft(Label4, left ? 5300 : 6500);
    setLeft(Label3, leftOf(Label3) + (left ? -1200 : 1200));
    setLeft(Label49, leftOf(Label49) + (left ? -1200 : 1200));
}

void AccountTreeWindow::Form_Load() {
    app::AppState& as = app::state();
    sheet::Workbook* wb = as.link.g_workbook;
    // 1. the used-accounts switch as the account set keeps it
    bool usedOnly = false;
    if (wb) {
        ::ui::runCommand([&] {
            double v = 0;
            const sheet::CellValue c38 = S::setting(*wb, S::UsedAccountsOnly);
            // The cell may hold the switch as a number or as text that parses to 1; a blank or
            // other content counts as off.
            usedOnly = c38.isNumber() ? c38.asNumber() == 1 : c38.isText() && vb::parseNumber(c38.asText(), &v) && v == 1;
        });
    }
    as.ledger.g_usedAccountsOnly = usedOnly ? 1 : 0;
    Command6->setText(usedOnly ? QStringLiteral("//") : QStringLiteral("////"));
    // 2. on top of the spreadsheet
    ::ui::SetTopmost(this, -1);
    // 3-5. the tree, fully expanded
    buildTree(usedOnly ? UsedFilter::VoucherUse : UsedFilter::All);
    TreeView1->setAllExpanded(true);
    nodesExpanded = true;
    // 6. at the right edge of the screen
    pickerGeometry(6600);
    afterPlaced();
    // 7-8. the ledger years and their label
    LedgerYears years{as.link.g_firstVoucherYear, as.link.g_lastVoucherYear};
    if (wb) {
        ::ui::tryStep([&] {
            years = ledgerYears(S::setting(*wb, S::LedgerStartYear), S::setting(*wb, S::LedgerEndYear),
                                as.link.g_firstVoucherYear, as.link.g_lastVoucherYear);
        });
    }
    as.ledger.g_ledgerStartYear = years.start;
    as.ledger.g_ledgerEndYear = years.end;
    Label49->setVisible(true);
    Label49->setText(yearLabel(years));
    // 9. the grid
    prepareGrid();
}

void AccountTreeWindow::prepareGrid() {
    ::ui::FlexGrid* g = MSFlexGrid1;
    g->setFormatString(kGridFormat);
    const auto widths = defaultColumnWidths();
    for (int c = 0; c < 9; ++c) g->setColWidth(c, widths[std::size_t(c)]);
    if (sheet::Workbook* wb = app::state().link.g_workbook) {
        ::ui::tryStep([&] {
            // Column i reads settings row 72 + i - 1, so column 8 comes from row 79. If a reading
            // fails, the columns not yet reached keep their default widths.
            for (int i = 1; i <= 8; ++i) g->setColWidth(i, storedWidth(S::setting(*wb, kFirstWidthRow + i - 1), widths[std::size_t(i)]));
        });
    }
    // Row -1 stands for all rows, so the header's own height has to be set after it.
    g->setRowHeight(-1, 330);
    g->setRowHeight(0, 350);
    g->setRow(0);
    // The format string aligns the summary left and the amounts right for whole columns; their
    // header cells are centred one by one, which needs the current cell moved to each.
    for (int c = 4; c <= 8; ++c) {
        g->setCol(c);
        g->setCellAlignment(::ui::flexAlignCenterCenter);
    }
    g->setRow(1);
    g->setCol(1);
}

// Clears the tree before any check, so a missing workbook or sheet leaves an empty tree and not
// the accounts of an earlier build.
void AccountTreeWindow::buildTree(UsedFilter filter) {
    TreeView1->clearNodes();
    app::AppState& as = app::state();
    sheet::Workbook* wb = as.link.g_workbook;
    if (!wb) {
        say(QStringLiteral("    提示：还没有打开账套文件，无法列出科目。"));
        return;
    }
    sheet::Worksheet* chart = wb->findSheet(L::kChartSheet);
    sheet::Worksheet* vouchers = wb->findSheet(L::kVoucherSheet);
    for (auto [ws, name] : {std::pair{chart, L::kChartSheet}, std::pair{vouchers, L::kVoucherSheet}}) {
        if (!ws) {
            say(QStringLiteral("    提示：当前账套文件中找不到工作表【%1】，无法列出科目，请检查账套文件。").arg(name));
            return;
        }
    }
    const AccountTree tree =
        buildAccountTree(readers::SheetColumns(*chart, treeChartColumns()), readers::SheetColumns(*vouchers, treeVoucherColumns()),
                         as.link.g_lastVoucherRow, filter, levelDigitsOf(*wb));
    TreeView1->setUpdatesEnabled(false);
    for (const TreeRow& r : tree.rows) TreeView1->addNode(r.parentKey, ::ui::tvwChild, r.key, r.text);
    TreeView1->setUpdatesEnabled(true);
    for (const QString& m : tree.messages) say(m);
}

// Flips the switch in the workbook first. When that write fails the handler returns, so the
// program state, the button's caption and the tree still agree with what the account set holds.
void AccountTreeWindow::Command6_Click() {
    app::AppState& as = app::state();
    sheet::Workbook* wb = as.link.g_workbook;
    const bool on = as.ledger.g_usedAccountsOnly == 0;
    if (wb) {
        const bool written = ::ui::runCommand([&] {
            if (on) S::setSetting(*wb, S::UsedAccountsOnly, 1.0);
            else S::setSetting(*wb, S::UsedAccountsOnly, QString());
        });
        if (!written) return;
    }
    as.ledger.g_usedAccountsOnly = on ? 1 : 0;
    Command6->setText(on ? QStringLiteral("//") : QStringLiteral("////"));
    buildTree(on ? UsedFilter::VoucherUseOrOpening : UsedFilter::All);
    TreeView1->setAllExpanded(true);
    nodesExpanded = true;
}

void AccountTreeWindow::Command2_Click() {
    SplitPaneWindow::Command2_Click();
    if (WindowState() == 2 && !TreeView1->SelectedItem().isNull()) TreeView1_Click();
}

void AccountTreeWindow::Label49_Click() {
    auto& h = app::hooks();
    const app::YearLabelLink link = yearLabelLink();
    app::runHook(::ui::facadeTalk(), h.showLedgerYears ? std::function<void()>([&h, link] { h.showLedgerYears(link); }) : std::function<void()>(),
                 QStringLiteral("选择明细账起止年度"));
}

void AccountTreeWindow::TreeView1_DblClick() {
    if (WindowState() == 2) return;
    app::AppState& as = app::state();
    try {
        app::AttachSpreadsheet();
    } catch (const std::exception& e) {
        say(::ui::failureMessage(e));
        return;
    }
    // From here a step that fails is passed over; the spreadsheet comes to the front anyway.
    const ::ui::TreeNode node = TreeView1->SelectedItem();
    sheet::Worksheet* ws = as.link.g_activeSheet;
    const bool leaf = !node.isNull() && node.Children() == 0;
    // Writes only for an account without children, and only when the selected column of 凭证表 is the
    // account code column. A cell that already holds something is left as it is.
    if (leaf && ws && ws->Name() == L::kVoucherSheet && as.link.g_selColumn == L::vcCode && as.link.g_selFirstRow >= 1) {
        const int row = as.link.g_selFirstRow;
        const sheet::Range cell = ws->Cells(row, L::vcCode);
        if (layout::isBlank(cell.Value())) {
            try {
                // as if typed, so Ctrl+Z takes it back; with events on, 凭证表's own procedure
                // fills 科目名称
                ws->checkWritable({row, L::vcCode, row, L::vcCode}, false);
                // A node key is one leading character followed by the account code, so mid(1)
                // gives the code. The selection moves on to the debit cell only when the entry was
                // taken.
                if (sheet::enterAsUser(*ws, row, L::vcCode, node.Key().mid(1))) ws->Cells(row, L::vcDebit).Select();
            } catch (const sheet::SheetError&) {
                say(QStringLiteral("    提示：凭证表 D%1 单元格受保护，科目代码没有写入。请先撤销凭证表的保护。").arg(row));
            }
        }
    }
    app::bringSpreadsheetToFront();
}

// Each return after buildStarts is preceded by buildEnds, with false when no ledger was built, so
// a subclass can take back what it showed; a new return needs the same call.
void AccountTreeWindow::TreeView1_Click() {
    if (WindowState() != 2) return;
    app::AppState& as = app::state();
    as.ledger.g_ledgerFormat = 1;
    buildStarts();
    const ::ui::TreeNode node = TreeView1->SelectedItem();
    sheet::Workbook* wb = as.link.g_workbook;
    if (node.isNull() || !wb) {
        buildEnds(false);
        return;
    }
    PreviewRequest rq;
    rq.code = node.Key().mid(1);
    // The choice between general and detailed ledger is read from the button's caption, so
    // changing that text changes the request.
    rq.general = Command2->text() == QStringLiteral("总账");
    rq.startYear = as.ledger.g_ledgerStartYear;
    rq.endYear = as.ledger.g_ledgerEndYear;
    rq.firstVoucherYear = as.link.g_firstVoucherYear;
    rq.lastVoucherYear = as.link.g_lastVoucherYear;
    Preview p;
    try {
        // The preview is complete before the grid is touched, so a refusal leaves the earlier
        // ledger and titles in place.
        p = buildPreview(*wb, rq);
    } catch (const PreviewError& e) {
        buildEnds(false);
        say(e.message());
        return;
    }
    ::ui::FlexGrid* g = MSFlexGrid1;
    g->setRedraw(false);
    g->setRows(g->FixedRows() + 1);   // the one stale row the finishing pass removes
    for (const QString& row : p.rows) g->AddItem(row);
    g->setRedraw(true);
    Label3->setText(p.title);
    Label4->setText(p.caption);
    buildEnds(true);
    Command3_Click();
}

void AccountTreeWindow::MSFlexGrid1_DblClick() {
    ::ui::FlexGrid* g = MSFlexGrid1;
    const int r = g->Row();
    if (r < g->FixedRows() || r >= g->Rows()) return;
    ViewerRequest rq;
    if (!viewerRequestOf(g->TextMatrix(r, 1), g->TextMatrix(r, 2), g->TextMatrix(r, 3), &rq)) return;
    app::VoucherViewRequest& v = app::state().viewer;
    v.g_viewVoucherYearMonth = rq.yearMonth;
    v.g_viewVoucherDate = rq.date;
    v.g_viewVoucherYear = std::int16_t(rq.year);
    v.g_viewVoucherMonth = std::int16_t(rq.month);
    v.g_viewVoucherNo = rq.voucherNo;
    // The viewer takes no arguments; the request fields above must be set before the hook runs.
    app::runHook(::ui::facadeTalk(), app::hooks().showVoucherViewer, QStringLiteral("查看凭证"));
}

} // namespace vouchers::ui
