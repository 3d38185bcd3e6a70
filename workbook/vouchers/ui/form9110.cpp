/*
 * Shows one voucher in a grid, opens its attached picture and jumps to its row in the sheet. Which
 * voucher is meant comes from the viewer request in the shared app state, so the request must be
 * filled before showVoucherViewer is called. That function discards any open viewer, lets a new
 * one load, and shows it only if loaded_ was set. The resize and state handlers also wait for
 * loaded_ before they lay out the grid.
 */
#include "workbook/vouchers/ui/form9110.h"

#include "app/core/appstate.h"
#include "app/core/hooks.h"
#include "platform/sheet/model.h"
#include "platform/sys/paths.h"
#include "platform/sys/shell.h"
#include "platform/ui/core/dialogs.h"
#include "platform/ui/core/errortrap.h"
#include "platform/ui/twips.h"
#include "sheetlayout/layout.h"
#include "workbook/vouchers/ui/form9090.h"
#include "workbook/vouchers/ui/form9100.h"
#include "workbook/vouchers/voucherlist.h"

#include <QDir>
#include <QEvent>

namespace vouchers::ui {

namespace {

void say(const QString& text) { ::ui::MsgBox(text, ::ui::vbOKOnly | ::ui::vbSystemModal); }

QLabel* label(QWidget* parent, const QString& name, const QString& text, double l, double t, double w, double h) {
    auto* x = new QLabel(text, parent);
    x->setObjectName(name);
    ::ui::placeTwips(x, l, t, w, h);
    return x;
}

QPushButton* button(QWidget* parent, const QString& name, const QString& text, double l, double t) {
    auto* b = new QPushButton(text, parent);
    b->setObjectName(name);
    ::ui::placeTwips(b, l, t, 1575, 420);
    return b;
}

// Tests isLoaded first, because form<W>() would otherwise create the window just to minimise it.
// Adding the minimised flag to the present state keeps a maximised window maximised when it is
// restored.
template <class W> void minimiseIfShown() {
    if (!::ui::isLoaded<W>()) return;
    W& w = ::ui::form<W>();
    if (w.isVisible()) w.setWindowState(w.windowState() | Qt::WindowMinimized);
}

} // namespace

Form9110::Form9110() : ::ui::Form(QStringLiteral("Form9110")) {
    setCaption(QStringLiteral("凭证查询页"));
    Label1 = label(this, QStringLiteral("Label1"), QStringLiteral("记 账 凭 证"), 6550, 120, 2655, 585);
    Label1->setFont(QFont(QStringLiteral("宋体"), 21.75));
    Command1 = button(this, QStringLiteral("Command1"), QStringLiteral("关  闭"), 720, 120);
    Command2 = button(this, QStringLiteral("Command2"), QStringLiteral("查看附件"), 10920, 120);
    Command3 = button(this, QStringLiteral("Command3"), QStringLiteral("到凭证表编辑"), 12840, 120);
    Label5 = label(this, QStringLiteral("Label5"), QString(), 3360, 240, 2055, 255);
    Label5->setFont(QFont(QStringLiteral("宋体"), 10.5));
    Label5->setStyleSheet(QStringLiteral("color: red"));
    Label3 = label(this, QStringLiteral("Label3"), QStringLiteral("核算单位： xxx"), 795, 960, 5655, 180);
    Label2 = label(this, QStringLiteral("Label2"), QStringLiteral("2017  年  12  月  20  日"), 6760, 960, 3255, 180);
    Label4 = label(this, QStringLiteral("Label4"), QStringLiteral("凭证号：  xx号"), 12840, 960, 2415, 180);
    // These labels were placed 180 twips high; the minimum raises them to 240.
    for (QLabel* l : {Label3, Label2, Label4}) l->setMinimumHeight(::ui::twips(240));
    MSFlexGrid1 = new ::ui::FlexGrid(this);
    MSFlexGrid1->setObjectName(QStringLiteral("MSFlexGrid1"));
    MSFlexGrid1->setFont(QFont(QStringLiteral("宋体"), 9));
    ::ui::placeTwips(MSFlexGrid1, 720, 1250, 14415, 6735);
    connect(Command1, &QPushButton::clicked, this, [this] { Command1_Click(); });
    connect(Command2, &QPushButton::clicked, this, [this] { Command2_Click(); });
    connect(Command3, &QPushButton::clicked, this, [this] { Command3_Click(); });
    setTwipsSize(15600, 8445);
}

// Each early return leaves loaded_ false after telling the user why, and the caller then drops the
// window unseen.
void Form9110::Form_Load() {
    app::AppState& as = app::state();
    const app::VoucherViewRequest& rq = as.viewer;
    ::ui::FlexGrid* g = MSFlexGrid1;
    g->setRows(10);
    g->setCols(6);
    g->setFormatString(kViewerFormat);
    for (int c = 0; c < 6; ++c) g->setColWidth(c, kViewerWidths[c]);
    g->setRowHeight(0, 450);
    // setCellAlignment acts on the current cell, so row and column are set before each call.
    // Column 0 keeps the alignment it has from the format string.
    for (int c = 1; c <= 5; ++c) {
        g->setRow(0);
        g->setCol(c);
        g->setCellAlignment(::ui::flexAlignCenterCenter);
    }
    sheet::Workbook* wb = as.link.g_workbook;
    if (!wb) {
        say(QStringLiteral("    提示：还没有打开账套文件，无法查看凭证。"));
        return;
    }
    ViewerContent v;
    // A to G: the viewer has no bands, so U (格式标识) is not read.
    std::vector<int> columns = listColumns();
    // Relies on listColumns() ending with U; a column added after it there would be dropped here
    // instead.
    columns.pop_back();
    try {
        // read where the book keeps it: a copy of a million lines' columns cost more than the list
        v = buildViewer(readVoucherTable(*wb, columns, readers::SheetColumns::Reading::InPlace), rq.g_viewVoucherYear,
                        rq.g_viewVoucherMonth, rq.g_viewVoucherNo);
    } catch (const VoucherListError& e) {
        say(e.message());
        return;
    } catch (const std::exception& e) {
        say(::ui::failureMessage(e));
        return;
    }
    // One row is the header and the grid never has fewer than ten: 3 lines give max(10, 4) = 10
    // rows, 12 lines give 13.
    g->setRows(std::max(10, int(v.rows.size()) + 1));
    for (std::size_t i = 0; i < v.rows.size(); ++i)
        for (int c = 0; c < 6; ++c) g->setTextMatrix(int(i) + 1, c, v.rows[i].value(c));
    g->setWordWrap(true);
    for (int r = 1; r < g->Rows(); ++r) g->setRowHeight(r, 680);
    Label5->setText(v.warning);
    Label3->setText(QStringLiteral("核算单位： ") + as.params.g_unitName);
    Label2->setText(v.dateLabel);
    Label4->setText(QStringLiteral("凭证号： ") + rq.g_viewVoucherNo);
    // Set last, so the layout handlers never work on a half-filled grid.
    loaded_ = true;
}

// Header row 0 keeps the height set by the load; the other rows take the layout's height in place
// of the 680 set there.
void Form9110::applyLayout(bool maximised, double screenWidth, double screenHeight) {
    ::ui::FlexGrid* g = MSFlexGrid1;
    const ViewerGridLayout l = viewerGridLayout(maximised, screenWidth, screenHeight);
    ::ui::placeTwips(g, l.left, l.top, l.width, l.height);
    for (const auto& [c, w] : l.columnWidths) g->setColWidth(c, w);
    for (int r = 1; r < g->Rows(); ++r) g->setRowHeight(r, l.rowHeight);
}

// Works from the screen size, not the window's own. A minimised window keeps its last layout.
void Form9110::Form_Resize() {
    if (windowState() & Qt::WindowMinimized) return;
    applyLayout(windowState() & Qt::WindowMaximized, ::ui::screenWidthTwips(), ::ui::screenHeightTwips());
}

void Form9110::resizeEvent(QResizeEvent* e) {
    ::ui::Form::resizeEvent(e);
    if (loaded_) Form_Resize();
}

// Maximising can bring both a state change and a resize; the layout sets absolute values, so
// running it twice gives the same result.
void Form9110::changeEvent(QEvent* e) {
    ::ui::Form::changeEvent(e);
    if (e->type() == QEvent::WindowStateChange && loaded_) Form_Resize();
}

void Form9110::Command2_Click() {
    const app::VoucherViewRequest& rq = app::state().viewer;
    QString folder, message;
    if (!attachmentFolder(sys::programFolder(), rq.g_viewVoucherYearMonth, rq.g_viewVoucherNo, &folder, &message)) {
        say(message);
        return;
    }
    // A missing folder and a folder without a picture both end as an empty path and share one
    // message.
    const QString picture = QDir(folder).exists() ? firstPicture(folder) : QString();
    if (picture.isEmpty()) {
        say(kNoAttachmentMessage);
        return;
    }
    if (!sys::openInDefaultProgram(picture))
        say(QStringLiteral("提示：无法打开附件“%1”，电脑上没有可以打开它的默认程序。").arg(QDir::toNativeSeparators(picture)));
}

// The request is copied, not referenced, so the search after Unload() doesn't depend on what
// unloading does to the shared state. The windows are minimised even when no workbook is open.
void Form9110::Command3_Click() {
    const app::VoucherViewRequest rq = app::state().viewer;
    Unload();
    minimiseIfShown<Form9100>();
    minimiseIfShown<Form9090>();
    sheet::Workbook* wb = app::state().link.g_workbook;
    if (!wb) return;
    // Failures of the last steps are passed over, as a jump that lands short harms nothing.
    ::ui::tryStep([&] {
        // The row is looked up before the sheet is touched, so a failed read leaves the user's
        // selection as it was. Only the date and number columns are needed for it.
        const int row = editRow(readVoucherTable(*wb, {::layout::vcDate, ::layout::vcNumber}), rq.g_viewVoucherDate, rq.g_viewVoucherNo);
        app::bringSpreadsheetToFront();
        sheet::Worksheet* ws = wb->Sheets(::layout::kVoucherSheet);
        ws->Activate();
        ws->Cells(row, ::layout::vcSummary).Select();
        app::bringSpreadsheetToFront();
    });
}

// Form_Load reads the request only once per window, so an open viewer is unloaded first to make
// the next form<Form9110>() load the new voucher. After a failed load the window is unloaded too,
// so the next call starts afresh.
void showVoucherViewer() {
    if (::ui::isLoaded<Form9110>()) ::ui::form<Form9110>().Unload();
    Form9110& f = ::ui::form<Form9110>();
    if (!f.loaded()) {
        f.Unload();
        return;
    }
    f.Show(::ui::vbModeless);
    f.raise();
    f.activateWindow();
}

} // namespace vouchers::ui
