/*
 * Offers matching accounts in a small list while an account code is typed into the voucher sheet.
 * Each new window is hooked once, and every cell editor opened in the code column gets its own
 * hint, which goes away with that editor. Typing refills, sizes and places the list, while an
 * event filter takes the keys ahead of the grid and puts the chosen code into the editor. The
 * account list is shared per workbook and read again when one of its source sheets has changed.
 */
#include "workbook/vouchers/ui/accounthint.h"

#include "platform/sheetwindow/sheetview.h"
#include "platform/sheetwindow/sheetwindow.h"
#include "platform/sheetwindow/workbookmanager.h"
#include "platform/ui/core/errortrap.h"
#include "sheetlayout/layout.h"
#include "sheetlayout/macros.h"
#include "sheetlayout/settingsrows.h"
#include "sheetlayout/readers/cells.h"
#include "workbook/vouchers/entry.h"

#include <QHash>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMouseEvent>
#include <QVBoxLayout>

#include <cmath>

namespace vouchers::ui {


namespace {
// The kept place is stored in twips and used in pixels: 200 pixels are written as 3000.
constexpr int kTwipsPerPixel = 15;
// Upper limit of the hint's height in pixels; fitHeight goes below it for few matches.
constexpr int kFullHeight = 220;

// Combines the change counts of the three source sheets into one number. The + 1 makes a sheet
// with count 0 differ from an absent one, and the multiplication makes the order of the counts
// matter.
std::uint64_t sourceStamp(sheet::Workbook& wb) {
    std::uint64_t stamp = 0;
    for (const QString& name : {layout::kChartSheet, layout::kLookupSheet, layout::kItemSheet})
        if (sheet::Worksheet* ws = wb.findSheet(name)) stamp = stamp * 1000003u + ws->changeCount + 1;
    return stamp;
}
} // namespace

// Callers share ownership, so an open hint keeps its list, and the indexes into it, even after the
// cache has moved on to a newer one.
std::shared_ptr<const AccountList> accountsOf(sheet::Workbook& wb) {
    struct Cached {
        std::uint64_t stamp = 0;
        std::shared_ptr<const AccountList> list;
    };
    static QHash<const sheet::Workbook*, Cached> cache;
    Cached& c = cache[&wb];
    const std::uint64_t stamp = sourceStamp(wb);
    // A new cache entry has no list yet, which forces the first read whatever the stamp is.
    if (!c.list || c.stamp != stamp) {
        c.list = std::make_shared<const AccountList>(AccountList::read(wb));
        c.stamp = stamp;
    }
    return c.list;
}

void attachAccountHint(sheetwindow::SheetWindow* window) {
    QObject::connect(window->view(), &sheetwindow::SheetView::editorStarted, window,
                     [window](QLineEdit* editor, int row, int col) {
                         sheet::Worksheet* ws = window->view()->sheet();
                         // Tested on every editor start, since the view may show another sheet by
                         // then; the cheap tests on column and row come first.
                         if (!ws || col != layout::vcCode || row < layout::kFirstDataRow) return;
                         if (ws->Name() != layout::kVoucherSheet) return;
                         if (layout::workbookKind(*ws->Parent()) != layout::WorkbookKind::AccountSet) return;
                         if (switchOn(*ws->Parent(), HintOff)) return;
                         // No pointer is kept here: the window is the Qt parent, and the hint
                         // deletes itself when the editor is destroyed.
                         new AccountHint(window, editor, row, col);
                     });
}

void installAccountHint(sheetwindow::WorkbookManager* manager) {
    // Reaches only windows created after this call; one that is already open needs
    // attachAccountHint itself.
    QObject::connect(manager, &sheetwindow::WorkbookManager::windowCreated, manager,
                     [](sheetwindow::SheetWindow* w) { attachAccountHint(w); });
}

// Builds the hint hidden; it first appears when an edit finds matches.
AccountHint::AccountHint(sheetwindow::SheetWindow* window, QLineEdit* editor, int row, int col)
    // A window of its own that never takes the focus: a child of the sheet window would sit
    // under the floating panel (kept on top) wherever the two overlap.
    : QFrame(window, Qt::ToolTip | Qt::FramelessWindowHint), window_(window), editor_(editor), row_(row), col_(col) {
    setObjectName(QStringLiteral("AccountHint"));
    setAttribute(Qt::WA_ShowWithoutActivating);
    setFrameShape(QFrame::Box);
    setAutoFillBackground(true);
    auto* box = new QVBoxLayout(this);
    box->setContentsMargins(1, 1, 1, 1);
    box->setSpacing(0);
    caption_ = new QLabel(QStringLiteral(" 科目提示（↓进入列表，回车确认，Esc关闭）"), this);
    caption_->setStyleSheet(QStringLiteral("background:#dde8f6;"));
    caption_->setCursor(Qt::SizeAllCursor);
    // The caption serves as the drag handle, and its mouse events are handled in eventFilter.
    caption_->installEventFilter(this);
    list_ = new QListWidget(this);
    // The focus stays in the cell editor, so the arrow keys reach the list only through
    // eventFilter.
    list_->setFocusPolicy(Qt::NoFocus);
    list_->setObjectName(QStringLiteral("AccountHintList"));
    list_->setMinimumHeight(1);   // the list's own minimum would keep a one-line hint tall
    box->addWidget(caption_);
    box->addWidget(list_);
    resize(360, kFullHeight);
    sheet::Workbook& wb = *window->workbook();
    // Accounts and threshold are taken once per editor; a change to them shows from the next cell
    // edit on.
    accounts_ = accountsOf(wb);
    threshold_ = hintThreshold(wb);
    hide();
    // textEdited reports typing but not setText, so writing the chosen code into the editor does
    // not open the list again.
    connect(editor, &QLineEdit::textEdited, this, &AccountHint::update);
    // the hint lives as long as the cell editor
    connect(editor, &QObject::destroyed, this, &QObject::deleteLater);
}

QStringList AccountHint::codes() const {
    QStringList out;
    for (int i = 0; i < list_->count(); ++i) out << list_->item(i)->data(Qt::UserRole).toString();
    return out;
}

void AccountHint::update(const QString& typed) {
    // The grid hangs its delegate onto the editor after the editor is made; the hint's filter
    // goes on top of it at the first keystroke, so that Enter and Esc reach the hint first.
    if (editor_ && !filtering_) {
        // Qt calls the filter installed last first, which is why this waits until the delegate's
        // own is in place.
        editor_->installEventFilter(this);
        filtering_ = true;
    }
    list_->clear();
    // After further typing Enter takes the typed text again, until Down re-enters the new list.
    inList_ = false;
    const auto matches = matchAccounts(*accounts_, typed, threshold_);
    for (const AccountMatch& m : matches) {
        const Account& a = accounts_->accounts()[std::size_t(m.index)];
        auto* item = new QListWidgetItem(a.code + QStringLiteral("  ") + a.fullName, list_);
        // The bare code is stored beside the display text, so choosing an entry never has to split
        // code from name.
        item->setData(Qt::UserRole, a.code);
    }
    if (matches.empty()) { hide(); return; }
    // The height must be settled before place(), which uses it to keep the hint inside the window
    // and off the cell.
    fitHeight();
    place();
    show();
    raise();
}

void AccountHint::fitHeight() {
    // As high as the matches need, up to the usual size: one match is one line, not a tall box.
    const int rows = list_->count();
    // Qt returns -1 for a row that does not exist, hence the lower bound of 1.
    const int row = std::max(1, list_->sizeHintForRow(0));
    const int listHeight = rows * row + 2 * list_->frameWidth();
    // With rows of 18, a caption of 20 and both frames 1 wide, three matches need 56 + 20 + 4 = 80
    // pixels. Twelve would need 242 and are held at 220, where the list scrolls.
    const int wanted = caption_->sizeHint().height() + listHeight + 2 * (frameWidth() + 1);
    resize(width(), std::min(kFullHeight, wanted));
}

void AccountHint::place() {
    if (!window_ || !editor_) return;
    sheet::Workbook& wb = *window_->workbook();
    double top = 0, left = 0;
    bool kept = false;
    ::ui::tryStep([&] {
        // A kept place counts only if both settings are numbers and at least one is above 0;
        // otherwise the hint opens just below the cell.
        kept = readers::cellNumber(layout::settings::setting(wb, HintTop), &top) &&
               readers::cellNumber(layout::settings::setting(wb, HintLeft), &left) && (top > 0 || left > 0);
    });
    const QRect cell(editor_->mapTo(window_, QPoint(0, 0)), editor_->size());
    QPoint at;
    if (kept) at = QPoint(int(left) / kTwipsPerPixel, int(top) / kTwipsPerPixel);
    else at = QPoint(cell.left(), cell.bottom() + 1);
    // The inner max keeps the upper bound from falling below 0 when the window is smaller than the
    // hint, as std::clamp requires ordered bounds.
    at.setX(std::clamp(at.x(), 0, std::max(0, window_->width() - width())));
    at.setY(std::clamp(at.y(), 0, std::max(0, window_->height() - height())));
    // Pushed back into the window, the list would hide the cell being typed: above it then.
    if (QRect(at, size()).intersects(cell)) at.setY(std::max(0, cell.top() - height()));
    // The hint is a top-level window, so the place worked out inside the sheet window is turned
    // into screen coordinates.
    move(window_->mapToGlobal(at));
}

// Stores the place relative to the sheet window, so it still fits after that window has moved.
// Events are off during the two writes, and the switch then gets its earlier value back rather
// than simply true.
void AccountHint::keepPlace() {
    if (!window_) return;
    sheet::Workbook& wb = *window_->workbook();
    sheet::Application& application = *wb.Parent();
    const bool was = application.EnableEvents;
    application.EnableEvents = false;
    const QPoint at = window_->mapFromGlobal(pos());
    ::ui::tryStep([&] {
        layout::settings::setSetting(wb, HintTop, double(at.y() * kTwipsPerPixel));
        layout::settings::setSetting(wb, HintLeft, double(at.x() * kTwipsPerPixel));
    });
    application.EnableEvents = was;
}

bool AccountHint::eventFilter(QObject* watched, QEvent* event) {
    if (watched == caption_) {
        auto* me = static_cast<QMouseEvent*>(event);
        // Remembers where inside the hint it was gripped: pressed at 500,300 with the hint at
        // 480,290 gives 20,10, and a move to 600,350 puts the hint at 580,340.
        if (event->type() == QEvent::MouseButtonPress) { dragFrom_ = me->globalPosition().toPoint() - pos(); dragged_ = false; return true; }
        if (event->type() == QEvent::MouseMove && (me->buttons() & Qt::LeftButton)) {
            move(me->globalPosition().toPoint() - dragFrom_);
            dragged_ = true;
            return true;
        }
        if (event->type() == QEvent::MouseButtonRelease) {
            // A plain click on the caption stores nothing, so the hint keeps following the cell.
            if (dragged_) keepPlace();
            if (editor_) editor_->setFocus();
            return true;
        }
        return false;
    }
    // While the hint is hidden every key passes on to the editor and the grid.
    if (watched != editor_ || event->type() != QEvent::KeyPress || !isVisible()) return false;
    auto* ke = static_cast<QKeyEvent*>(event);
    switch (ke->key()) {
    case Qt::Key_Down:
        // The first Down enters the list at its top row; later ones stop at the last row.
        if (!inList_) { inList_ = true; list_->setCurrentRow(0); }
        else if (list_->currentRow() + 1 < list_->count()) list_->setCurrentRow(list_->currentRow() + 1);
        return true;
    case Qt::Key_Up:
        // Up halts at the first entry and does not leave the list. It is consumed even before the
        // list is entered, so the grid does not see it.
        if (inList_ && list_->currentRow() > 0) list_->setCurrentRow(list_->currentRow() - 1);
        return true;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        // Without a chosen entry the typed text stays as it is.
        if (inList_ && list_->currentItem()) editor_->setText(list_->currentItem()->data(Qt::UserRole).toString());
        hide();
        return false;   // the cell takes the code as typed input and the grid moves on
    case Qt::Key_Escape:
        hide();
        // Consumed, so the first Esc closes only the hint and the cell edit goes on; the next one
        // finds it hidden and passes through.
        return true;
    case Qt::Key_Tab:
    case Qt::Key_Backtab:
        // a chosen entry is taken as with Enter, and the grid moves sideways to the amounts
        if (inList_ && list_->currentItem()) editor_->setText(list_->currentItem()->data(Qt::UserRole).toString());
        hide();
        return false;
    default:
        return false;
    }
}

} // namespace vouchers::ui
