#include "platform/ui/dialogs.h"

#include <QApplication>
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

} // namespace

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

QWidget* dialogOwner() {
    auto usable = [](QWidget* w) { return w && w->isWindow() && w->isVisible() && !w->isMinimized(); };
    // Activation is asynchronous: a message right after a raise belongs over the raised window;
    // over the one still active it would hand the focus back there when it closes.
    if (g_raised && usable(g_raised) && g_raisedAt.elapsed() < kRaisePendingMs) return g_raised;
    QWidget* active = QApplication::activeWindow();
    // The active window is where the user looks; the dialog itself joins the always-on-top
    // band (prepareDialog), so a topmost window elsewhere (the floating button in a corner of
    // the screen) neither covers it nor draws it away from the window the user works in.
    if (usable(active)) return active;
    // none active (the window that asked has hidden itself): the largest shown window, the
    // sheet window or the panel, rather than the small floating button
    QWidget* largest = nullptr;
    for (QWidget* w : QApplication::topLevelWidgets()) {
        if (!usable(w)) continue;
        if (!largest || w->width() * w->height() > largest->width() * largest->height()) largest = w;
    }
    return largest;
}

void prepareDialog(QWidget* dialog) {
    if (!dialog) return;
    QWidget* owner = dialogOwner();
    if (owner && owner != dialog) dialog->setParent(owner, dialog->windowFlags() | Qt::Dialog);
    bool topmostShown = false;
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
