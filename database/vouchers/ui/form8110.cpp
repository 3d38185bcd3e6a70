/*
 * Lays one stored voucher out in a grid with its title, unit, date, number and balance warning,
 * and can pass it on for modification. The request comes from AppState's viewer fields.
 * showVoucherView unloads an open viewer and takes a new one, whose Form_Load reads the voucher
 * and sets loaded_ as its last act. Until then the resize and state events change nothing, and a
 * viewer that stays unloaded is dropped without being shown. 凭证修改 goes the other way: it copies
 * the request, unloads the form and has the query page's code load the voucher into the entry
 * page.
 */
#include "database/vouchers/ui/form8110.h"

#include "app/core/appstate.h"
#include "database/store/schema.h"
#include "database/vouchers/ui/querypage.h"
#include "platform/db/db.h"
#include "platform/ui/core/dialogs.h"
#include "platform/ui/core/errortrap.h"
#include "platform/ui/flexgrid.h"
#include "platform/ui/twips.h"
#include "platform/ui/window_helpers.h"

#include <QEvent>

namespace dbvouchersui {

namespace {

QLabel* label(QWidget* parent, const char* name, const QString& text, double l, double t, double w, double h) {
    auto* x = new QLabel(text, parent);
    x->setObjectName(QString::fromUtf8(name));
    ::ui::placeTwips(x, l, t, w, h);
    // the designed heights are less than a line of text
    x->setMinimumHeight(x->sizeHint().height());
    return x;
}

QPushButton* button(QWidget* parent, const char* name, const QString& text, double l) {
    auto* b = new QPushButton(text, parent);
    b->setObjectName(QString::fromUtf8(name));
    ::ui::placeTwips(b, l, 120, 1575, 420);
    return b;
}

QString dateText(double d) { return vb::Format(vb::Variant::date(d), QStringLiteral("yyyy-mm-dd")); }

} // namespace

Form8110::Form8110() : ::ui::Form(QStringLiteral("Form8110")) {
    setCaption(QStringLiteral("凭证查询页"));
    Command1 = button(this, "Command1", QStringLiteral("关  闭"), 720);
    Label5 = label(this, "Label5", QString(), 3360, 240, 2055, 255);
    Label5->setFont(QFont(QStringLiteral("宋体"), 10.5));
    Label5->setStyleSheet(QStringLiteral("color: #FF0000"));
    Label1 = label(this, "Label1", QStringLiteral("记 账 凭 证"), 6550, 120, 2655, 585);
    Label1->setFont(QFont(QStringLiteral("宋体"), 21.75));
    Command3 = button(this, "Command3", QStringLiteral("凭证修改"), 12840);
    Label3 = label(this, "Label3", QStringLiteral("核算单位： xxx"), 795, 960, 5655, 180);
    Label2 = label(this, "Label2", QStringLiteral("2017  年  12  月  20  日"), 6760, 960, 3255, 180);
    Label4 = label(this, "Label4", QStringLiteral("凭证号：  xx号"), 12840, 960, 2415, 180);
    MSFlexGrid1 = new ::ui::FlexGrid(this);
    MSFlexGrid1->setObjectName(QStringLiteral("MSFlexGrid1"));
    MSFlexGrid1->setRows(10);
    MSFlexGrid1->setCols(6);
    MSFlexGrid1->setFixedRows(1);
    MSFlexGrid1->setFixedCols(1);
    MSFlexGrid1->setWheelPaging(true);
    ::ui::placeTwips(MSFlexGrid1, 720, 1250, 14415, 6735);
    connect(Command1, &QPushButton::clicked, this, [this] { Command1_Click(); });
    // The modification reads the database and switches pages, so it runs under runCommand; closing
    // is a bare Unload and is connected directly.
    connect(Command3, &QPushButton::clicked, this, [this] { ::ui::runCommand([this] { Command3_Click(); }); });
    setTwipsSize(15600, 8445);
}

void Form8110::Form_Load() {
    const app::AppState& as = app::state();
    const app::VoucherViewRequest& rq = as.viewer;
    ::ui::FlexGrid* g = MSFlexGrid1;
    g->setFormatString(vouchers::kViewerFormat);
    for (int c = 0; c < 6; ++c) g->setColWidth(c, vouchers::kViewerWidths[c]);
    g->setRowHeight(0, 450);
    g->setRow(0);
    for (int c = 1; c <= 5; ++c) {
        g->setCol(c);
        g->setCellAlignment(::ui::flexAlignCenterCenter);
    }
    // Year, month and number of the request pick the voucher; the request's date adds just the day
    // for the date label.
    const dbvouchers::VoucherKey key{rq.g_viewVoucherYear, rq.g_viewVoucherMonth, rq.g_viewVoucherNo};
    std::vector<dbvouchers::StoredLine> lines;
    // A database error is reported here and leaves loaded_ false, which showVoucherView takes as
    // the sign to drop the form. A voucher without lines is no error at this point: the empty
    // vector goes on to viewerContent and the form counts as loaded.
    try {
        db::Connection c(as.params.g_mdbPath, store::accountSetRequirements());
        lines = dbvouchers::readVoucher(c, key);
    } catch (const db::Error& e) {
        ::ui::MsgBox(e.message(), ::ui::vbOKOnly | ::ui::vbSystemModal);
        return;
    }
    content_ = dbvouchers::viewerContent(lines, key.year, key.month, vb::Day(rq.g_viewVoucherDate));
    // One header row plus the content, but at least ten rows, so a short voucher still fills the
    // page: 3 content rows leave 10 rows, 12 give 13.
    g->setRows(std::max(10, int(content_.rows.size()) + 1));
    for (std::size_t i = 0; i < content_.rows.size(); ++i)
        for (int c = 0; c < 6; ++c) g->setTextMatrix(int(i) + 1, c, content_.rows[i].value(c));
    g->setWordWrap(true);
    for (int r = 1; r < g->Rows(); ++r) g->setRowHeight(r, 680);
    Label5->setText(content_.warning);
    Label3->setText(QStringLiteral("核算单位： ") + as.params.g_unitName);
    Label2->setText(content_.dateLabel);
    Label4->setText(QStringLiteral("凭证号： ") + rq.g_viewVoucherNo);
    // Set last, so that size and state events arriving during construction and loading find it
    // false and leave the half-filled grid alone.
    loaded_ = true;
}

void Form8110::applyLayout(bool maximised, double screenWidth, double screenHeight) {
    ::ui::FlexGrid* g = MSFlexGrid1;
    // the user may size rows and columns of the maximised window only
    g->setAllowUserResizing(maximised ? 3 : 0);
    const vouchers::ViewerGridLayout l = vouchers::viewerGridLayout(maximised, screenWidth, screenHeight);
    ::ui::placeTwips(g, l.left, l.top, l.width, l.height);
    // The layout lists pairs of column and width; a column it does not list keeps the width it
    // has. The row loop below starts at 1, so the header keeps its 450 twips.
    for (const auto& [c, w] : l.columnWidths) g->setColWidth(c, w);
    for (int r = 1; r < g->Rows(); ++r) g->setRowHeight(r, l.rowHeight);
}

void Form8110::Form_Resize() {
    // A minimised window keeps the layout it had.
    if (windowState() & Qt::WindowMinimized) return;
    applyLayout(windowState() & Qt::WindowMaximized, ::ui::screenWidthTwips(), ::ui::screenHeightTwips());
}

void Form8110::resizeEvent(QResizeEvent* e) {
    ::ui::Form::resizeEvent(e);
    if (loaded_) Form_Resize();
}

void Form8110::changeEvent(QEvent* e) {
    ::ui::Form::changeEvent(e);
    if (e->type() == QEvent::WindowStateChange && loaded_) Form_Resize();
}

// Everything needed is copied into locals before Unload, because the load that follows must not
// depend on the form.
void Form8110::Command3_Click() {
    app::VoucherViewRequest& rq = app::state().viewer;
    // the date as the entry page's date box takes it
    const QString date = dateText(rq.g_viewVoucherDate);
    // Year and month are taken afresh from the date and written back to the request, so key and
    // date text agree: a date of 2017-12-20 gives 2017 and 12, whatever the two fields held
    // before.
    rq.g_viewVoucherYear = std::int16_t(vb::Year(rq.g_viewVoucherDate));
    rq.g_viewVoucherMonth = std::int16_t(vb::Month(rq.g_viewVoucherDate));
    const dbvouchers::VoucherKey key{rq.g_viewVoucherYear, rq.g_viewVoucherMonth, rq.g_viewVoucherNo};
    Unload();
    loadStoredVoucher(key, date, true);
}

void showVoucherView() {
    // a new request replaces the voucher an open viewer shows
    if (::ui::isLoaded<Form8110>()) ::ui::form<Form8110>().Unload();
    Form8110& f = ::ui::form<Form8110>();
    // Relies on form() having run Form_Load by now. After a failed read the message has been
    // given, so the form is unloaded again and nothing more is said.
    if (!f.loaded()) {
        f.Unload();
        return;
    }
    ::ui::placeCentred(&f);
    f.Show(::ui::vbModeless);
    f.raise();
    f.activateWindow();
}

} // namespace dbvouchersui
