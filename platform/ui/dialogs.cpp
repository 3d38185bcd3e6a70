#include "platform/ui/dialogs.h"

#include <QApplication>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QPointer>
#include <QWindow>
#include <QFileInfo>
#include <QFileDialog>
#include <QInputDialog>
#include <QLabel>
#include <QFontMetrics>
#include <QGridLayout>
#include <QMessageBox>
#include <QPrintDialog>
#include <QPrinter>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>

namespace ui {
namespace {

// Room a window manager's title bar takes besides the title: icon, buttons, margins.
constexpr int kTitleBarDecoration = 120;

// A short message makes a narrow box whose title the window manager cuts ("墨枢…件"):
// the box is made wide enough for the title beside the title bar's buttons.
void keepTitleReadable(QMessageBox* box) {
    auto* grid = qobject_cast<QGridLayout*>(box->layout());
    if (!grid || box->windowTitle().isEmpty()) return;
    QFont bold = box->font();
    bold.setBold(true);
    const int want = QFontMetrics(bold).horizontalAdvance(box->windowTitle()) + kTitleBarDecoration;
    grid->addItem(new QSpacerItem(want, 0, QSizePolicy::Minimum, QSizePolicy::Minimum), grid->rowCount(), 0, 1,
                  grid->columnCount());
}

// A text taller than the screen (every running process, one a line) would push the box's
// buttons off the screen: the text then scrolls inside a part of the screen's height.
void keepTallTextReadable(QMessageBox* box) {
    auto* grid = qobject_cast<QGridLayout*>(box->layout());
    auto* label = box->findChild<QLabel*>(QStringLiteral("qt_msgbox_label"));
    if (!grid || !label) return;
    const QScreen* screen = box->screen();
    const int room = (screen ? screen->availableGeometry().height() : 768) * 3 / 5;
    if (label->sizeHint().height() <= room) return;
    const int index = grid->indexOf(label);
    if (index < 0) return;
    int row = 0, column = 0, rows = 1, columns = 1;
    grid->getItemPosition(index, &row, &column, &rows, &columns);
    grid->removeWidget(label);
    auto* area = new QScrollArea(box);
    area->setObjectName(QStringLiteral("zt_msgbox_scroll"));
    area->setFrameShape(QFrame::NoFrame);
    area->setWidgetResizable(true);
    area->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    area->setWidget(label);
    area->setFixedHeight(room);
    area->setMinimumWidth(label->sizeHint().width() + area->verticalScrollBar()->sizeHint().width() + 8);
    area->setFocusPolicy(Qt::StrongFocus);
    grid->addWidget(area, row, column, rows, columns);
}

// Shows real Qt dialogs with the VB button sets and Chinese captions.
class QtAnswerer : public Answerer {
public:
    int message(const QString& text, int flags, const QString& title) override {
        QMessageBox box;
        prepareDialog(&box);
        box.setWindowTitle(title);
        box.setText(text);
        switch (flags & 0x70) {
        case vbCritical: box.setIcon(QMessageBox::Critical); break;
        case vbQuestion: box.setIcon(QMessageBox::Question); break;
        case vbExclamation: box.setIcon(QMessageBox::Warning); break;
        case vbInformation: box.setIcon(QMessageBox::Information); break;
        default: box.setIcon(QMessageBox::NoIcon); break;
        }
        // System-modal boxes stay above every window, also when no window is topmost.
        if (flags & vbSystemModal) box.setWindowFlag(Qt::WindowStaysOnTopHint, true);
        struct Btn { QString caption; int result; QMessageBox::ButtonRole role; };
        std::vector<Btn> buttons;
        // The letters in brackets answer the box from the keyboard, as users press Y and N.
        const QString ok = QStringLiteral("确定"), cancel = QStringLiteral("取消");
        const QString yes = QStringLiteral("是(&Y)"), no = QStringLiteral("否(&N)");
        switch (flags & 0x7) {
        case vbOKCancel: buttons = {{ok, vbOK, QMessageBox::AcceptRole}, {cancel, vbCancel, QMessageBox::RejectRole}}; break;
        case vbAbortRetryIgnore:
            buttons = {{QStringLiteral("中止(&A)"), vbAbort, QMessageBox::RejectRole},
                       {QStringLiteral("重试(&R)"), vbRetry, QMessageBox::AcceptRole},
                       {QStringLiteral("忽略(&I)"), vbIgnore, QMessageBox::AcceptRole}};
            break;
        case vbYesNoCancel:
            buttons = {{yes, vbYes, QMessageBox::YesRole}, {no, vbNo, QMessageBox::NoRole}, {cancel, vbCancel, QMessageBox::RejectRole}};
            break;
        case vbYesNo:
            buttons = {{yes, vbYes, QMessageBox::YesRole}, {no, vbNo, QMessageBox::NoRole}};
            break;
        case vbRetryCancel:
            buttons = {{QStringLiteral("重试(&R)"), vbRetry, QMessageBox::AcceptRole}, {cancel, vbCancel, QMessageBox::RejectRole}};
            break;
        default: buttons = {{ok, vbOK, QMessageBox::AcceptRole}}; break;
        }
        std::vector<QPushButton*> made;
        for (const auto& b : buttons) made.push_back(box.addButton(b.caption, b.role));
        const size_t def = static_cast<size_t>((flags >> 8) & 0x3);
        if (def < made.size()) box.setDefaultButton(made[def]);
        keepTitleReadable(&box);
        keepTallTextReadable(&box);
        box.exec();
        for (size_t i = 0; i < made.size(); ++i)
            if (box.clickedButton() == made[i]) return buttons[i].result;
        // Closed with Esc or the title bar: VB answers Cancel where there is one, else the only button.
        for (const auto& b : buttons)
            if (b.result == vbCancel || b.result == vbNo) return b.result;
        return buttons.front().result;
    }
    bool input(const QString& prompt, const QString& title, const QString& defaultText, QString* out) override {
        QInputDialog box;
        prepareDialog(&box);
        box.setWindowTitle(title);
        box.setLabelText(prompt);
        box.setTextValue(defaultText);
        box.setOkButtonText(QStringLiteral("确定"));
        box.setCancelButtonText(QStringLiteral("取消"));
        const bool ok = box.exec() == QDialog::Accepted;
        if (ok && out) *out = box.textValue();
        return ok;
    }
    QString openFile(const QString& title, const QString& dir, const QString& filter) override {
        return runFileDialog(title, dir, filter, QFileDialog::AcceptOpen, QFileDialog::ExistingFile);
    }
    QString saveFile(const QString& title, const QString& path, const QString& filter) override {
        return runFileDialog(title, path, filter, QFileDialog::AcceptSave, QFileDialog::AnyFile);
    }
    QString folder(const QString& title, const QString& dir) override {
        return runFileDialog(title, dir, QString(), QFileDialog::AcceptOpen, QFileDialog::Directory);
    }
    bool print(const QString& title, PrintChoice* choice) override {
        QPrinter printer;
        QPrintDialog box(&printer);
        prepareDialog(&box);
        box.setWindowTitle(title);
        box.setOption(QAbstractPrintDialog::PrintPageRange, true);
        if (box.exec() != QDialog::Accepted) return false;
        if (choice) {
            choice->fromPage = printer.fromPage();
            choice->toPage = printer.toPage();
            choice->copies = printer.copyCount();
            choice->landscape = printer.pageLayout().orientation() == QPageLayout::Landscape;
        }
        return true;
    }

private:
    static QString runFileDialog(const QString& title, const QString& start, const QString& filter,
                                 QFileDialog::AcceptMode accept, QFileDialog::FileMode mode) {
        QFileDialog box(nullptr, title, start, filter);
        prepareDialog(&box);
        box.setAcceptMode(accept);
        box.setFileMode(mode);
        if (mode == QFileDialog::Directory) box.setOption(QFileDialog::ShowDirsOnly, true);
        if (accept == QFileDialog::AcceptSave) {
            const QFileInfo info(start);
            if (!info.isDir()) {
                box.setDirectory(info.absolutePath());
                box.selectFile(info.fileName());
            }
        }
        if (box.exec() != QDialog::Accepted || box.selectedFiles().isEmpty()) return QString();
        return box.selectedFiles().constFirst();
    }
};

QtAnswerer& qtAnswerer() {
    static QtAnswerer a;
    return a;
}

// The window last asked to come to the front, until the window system has made it active.
QPointer<QWidget> g_raised;
QElapsedTimer g_raisedAt;
// A window manager that refuses the activation does not leave dialogs over it for long.
constexpr qint64 kRaisePendingMs = 3000;

// The window that asked: the one the user last clicked or typed into, or whose close box the
// window manager passed on; the boxes of this facade aside, they only answer. The window
// manager activates a window of its own choice when the asking one hides or minimises
// itself (another account set's sheet window, say): that window did not ask.
QPointer<QWidget> g_asker;
// Windows the program showed since: a command's own windows, where its messages belong.
QList<QPointer<QWidget>> g_shownSince;
std::function<QWidget*()> g_fallbackOwner;

const char* const kFacadeDialog = "zt_facadeDialog";

QWidget* askingWindow(QObject* o) {
    if (!o->isWidgetType()) return nullptr;
    QWidget* w = static_cast<QWidget*>(o)->window();
    // a menu or a list dropped from a window belongs to that window
    while (w && (w->windowType() == Qt::Popup || w->windowType() == Qt::ToolTip) && w->parentWidget())
        w = w->parentWidget()->window();
    if (!w || w->windowType() == Qt::Popup || w->windowType() == Qt::ToolTip || w->property(kFacadeDialog).toBool())
        return nullptr;
    return w;
}

class AskerWatch : public QObject {
protected:
    bool eventFilter(QObject* o, QEvent* e) override {
        switch (e->type()) {
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonDblClick:
        case QEvent::KeyPress:
            take(askingWindow(o));
            break;
        case QEvent::Close:
            if (e->spontaneous() && o->isWidgetType() && static_cast<QWidget*>(o)->isWindow()) take(askingWindow(o));
            break;
        case QEvent::Show:
            if (o->isWidgetType() && static_cast<QWidget*>(o)->isWindow()) {
                QWidget* w = static_cast<QWidget*>(o);
                if (w != g_asker && !g_shownSince.contains(w)) g_shownSince.append(w);
            }
            break;
        default:
            break;
        }
        return false;
    }

private:
    static void take(QWidget* w) {
        if (!w) return;
        g_asker = w;
        g_shownSince.clear();
    }
};

void watchAskers() {
    if (auto* a = QCoreApplication::instance()) a->installEventFilter(new AskerWatch);
}

} // namespace

Q_COREAPP_STARTUP_FUNCTION(watchAskers)

void bringWindowToFront(QWidget* window) {
    if (!window) return;
    window->raise();
    window->activateWindow();
    static const bool followed = [] {
        QObject::connect(qApp, &QGuiApplication::focusWindowChanged, qApp, [](QWindow* now) {
            if (g_raised && now && g_raised->windowHandle() == now) g_raised = nullptr;
        });
        return true;
    }();
    Q_UNUSED(followed);
    g_raised = window->isActiveWindow() ? nullptr : window;
    g_raisedAt.start();
}

void setDialogOwnerFallback(std::function<QWidget*()> owner) { g_fallbackOwner = std::move(owner); }

QWidget* dialogOwner() {
    auto usable = [](QWidget* w) { return w && w->isWindow() && w->isVisible() && !w->isMinimized(); };
    // Activation is asynchronous: a message right after a raise belongs over the raised window;
    // over the one still active it would hand the focus back there when it closes.
    if (g_raised && usable(g_raised) && g_raisedAt.elapsed() < kRaisePendingMs) return g_raised;
    QWidget* active = QApplication::activeWindow();
    // The active window is where the user looks when the user or the command brought it up;
    // the dialog itself joins the always-on-top band (prepareDialog), so a topmost window
    // elsewhere (the floating button in a corner of the screen) neither covers it nor draws it
    // away from the window the user works in.
    if (usable(active) && (!g_asker || active == g_asker || g_shownSince.contains(active))) return active;
    // A box goes over the window that asked; the window manager's own pick would be raised
    // with it (another account set's window brought to the front).
    if (usable(g_asker)) return g_asker;
    // the asking window hid itself: the window of the account set the command works on
    if (g_fallbackOwner)
        if (QWidget* w = g_fallbackOwner(); usable(w)) return w;
    if (usable(active)) return active;
    // none active: the largest shown window, the sheet window or the panel, rather than the
    // small floating button
    QWidget* largest = nullptr;
    for (QWidget* w : QApplication::topLevelWidgets()) {
        if (!usable(w) || w->property(kFacadeDialog).toBool()) continue;
        if (!largest || w->width() * w->height() > largest->width() * largest->height()) largest = w;
    }
    return largest;
}

void prepareDialog(QWidget* dialog) {
    if (!dialog) return;
    dialog->setProperty(kFacadeDialog, true);
    QWidget* owner = dialogOwner();
    if (owner && owner != dialog) dialog->setParent(owner, dialog->windowFlags() | Qt::Dialog);
    // A box opened from a window kept on top is itself on top, over it; so is every box while
    // any window of the program is there, else it could open beneath one and the program
    // would look frozen.
    bool topmostShown = owner && (owner->windowFlags() & Qt::WindowStaysOnTopHint);
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w != dialog && w->isVisible() && (w->windowFlags() & Qt::WindowStaysOnTopHint)) topmostShown = true;
    if (topmostShown) dialog->setWindowFlag(Qt::WindowStaysOnTopHint, true);
    // QDialog places itself over its parent within the screen's available area.
}

bool registerWidgetDialogs() {
    setDefaultAnswerer(&qtAnswerer());
    return true;
}

} // namespace ui
