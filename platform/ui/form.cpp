#include "platform/ui/form.h"
#include "platform/ui/dialogs.h"
#include "platform/ui/twips.h"
#include "platform/ui/window_helpers.h"

#include <QCloseEvent>
#include <QKeyEvent>
#include <QPushButton>
#include <QEventLoop>
#include <QApplication>
#include <QGuiApplication>
#include <QPointer>
#include <QScreen>
#include <map>
#include <set>
#include <vector>

namespace ui {
namespace {

struct Registry {
    std::map<std::type_index, Form*> byType;
    // stand-ins in the order they were last shown
    std::vector<QPointer<Form>> standInsShown;
};

Registry& registry() {
    static Registry r;
    return r;
}

std::function<void(Form*)> g_modalHook;

} // namespace

namespace detail {
Form* findInstance(std::type_index type) {
    auto& r = registry().byType;
    auto it = r.find(type);
    return it == r.end() ? nullptr : it->second;
}
void registerInstance(std::type_index type, Form* f) { registry().byType[type] = f; }
} // namespace detail

Form::Form(const QString& name, QWidget* parent) : QWidget(parent) {
    setObjectName(name);
    setAttribute(Qt::WA_DeleteOnClose, false);
}

Form::~Form() { release(); }

void Form::release() {
    auto& r = registry().byType;
    for (auto it = r.begin(); it != r.end(); ++it) {
        if (it->second == this) {
            r.erase(it);
            break;
        }
    }
}

void Form::load() {
    if (loaded_) return;
    loaded_ = true;
    Form_Load();
}

void Form::setStandsInForPanel(bool on) {
    standIn_ = on;
    if (on) SetTopmost(this, -1);
}

void Form::Show(int mode) {
    load();
    if (standIn_) {
        auto& shown = registry().standInsShown;
        std::erase_if(shown, [this](const QPointer<Form>& f) { return !f || f == this; });
        shown.push_back(this);
    }
    // A window placed beside another (the panel at a screen edge) still opens fully in view;
    // one without a place of its own opens centred rather than where the window manager
    // would drop it (partly below the screen's edge).
    if (isWindow()) {
        // the window it is opened from: the one whose button asked, as for a box, also when a
        // message in between left no window active
        QWidget* opener = dialogOwner();
        if (opener == this) opener = nullptr;
        if (!testAttribute(Qt::WA_Moved)) placeCentred(this, opener);
        else keepOnScreen(this);
        // opened from a window in the always-on-top band (the panel, a picker), it joins the
        // band, so it never opens behind the window it came from
        if (opener && (opener->windowFlags() & Qt::WindowStaysOnTopHint) && !(windowFlags() & Qt::WindowStaysOnTopHint))
            setWindowFlag(Qt::WindowStaysOnTopHint, true);
    }
    if (mode == vbModal) {
        setWindowModality(Qt::ApplicationModal);
        show();
        raise();
        if (g_modalHook) {
            QPointer<Form> self(this);
            g_modalHook(this);
            if (self) self->setWindowModality(Qt::NonModal);
            return;
        }
        // A modal show returns when the window is hidden or unloaded.
        QPointer<Form> self(this);
        QEventLoop loop;
        modalRunning_ = true;
        while (self && self->isVisible()) loop.processEvents(QEventLoop::WaitForMoreEvents);
        if (self) {
            self->modalRunning_ = false;
            self->setWindowModality(Qt::NonModal);
        }
        return;
    }
    show();
    raise();
    // a window shown beside the one being worked in leaves it the keyboard
    if (!testAttribute(Qt::WA_ShowWithoutActivating)) activateWindow();
}

void Form::Hide() { hide(); }

bool Form::runUnloadHooks(int mode) {
    int cancel = 0;
    Form_QueryUnload(cancel, mode);
    if (cancel) return false;
    Form_Unload(cancel);
    return cancel == 0;
}

bool Form::Unload() {
    if (unloading_) return true;
    if (!runUnloadHooks(vbFormCode)) return false;
    unloading_ = true;
    hide();
    release();
    deleteLater();
    return true;
}

void Form::closeEvent(QCloseEvent* e) {
    if (unloading_) {
        e->accept();
        return;
    }
    if (!runUnloadHooks(vbFormControlMenu)) {
        e->ignore();
        return;
    }
    e->accept();
    unloading_ = true;
    release();
    deleteLater();
}

void Form::keyPressEvent(QKeyEvent* e) {
    // a push button outside a dialog ignores Enter and lets it come up here
    const bool enter = (e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter) &&
                       (e->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier;
    auto* button = qobject_cast<QPushButton*>(focusWidget());
    if (enter && button && button->isEnabled() && button->window() == this) {
        e->accept();
        button->click();
        return;
    }
    QWidget::keyPressEvent(e);
}

void Form::setTwipsGeometry(double left, double top, double width, double height) {
    move(twips(left), twips(top));
    resize(twips(width), twips(height));
}

void Form::setTwipsSize(double width, double height) { resize(twips(width), twips(height)); }

double Form::Left() const { return toTwips(x()); }
double Form::Top() const { return toTwips(y()); }
double Form::twipsWidth() const { return toTwips(frameGeometry().width()); }
double Form::twipsHeight() const { return toTwips(frameGeometry().height()); }

void Form::centreOnScreen() {
    if (auto* screen = QGuiApplication::primaryScreen()) {
        const QRect g = screen->availableGeometry();
        move(g.x() + (g.width() - width()) / 2, g.y() + (g.height() - height()) / 2);
    }
}

bool IsFormLoaded(const QString& name) { return findForm(name) != nullptr; }

Form* findForm(const QString& name) {
    for (const auto& [type, f] : registry().byType)
        if (f && f->Name() == name) return f;
    return nullptr;
}

void unloadAll() {
    std::vector<Form*> all;
    for (const auto& [type, f] : registry().byType) all.push_back(f);
    for (Form* f : all) f->Unload();
}

void unloadAllBut(const std::function<bool(const Form*)>& keep) {
    std::set<const Form*> asked;
    for (;;) {
        std::vector<QPointer<Form>> left;
        for (const auto& [type, f] : registry().byType)
            if (f && f->isWindow() && !keep(f) && asked.insert(f).second) left.push_back(f);
        if (left.empty()) return;
        for (const QPointer<Form>& f : left)
            if (f) f->Unload();
    }
}

bool anyModalRunning() {
    for (const auto& [type, f] : registry().byType)
        if (f && f->isModalRunning()) return true;
    return false;
}

std::vector<Form*> shownStandIns() {
    std::vector<Form*> out;
    for (const QPointer<Form>& f : registry().standInsShown)
        if (f && f->loaded() && f->standsInForPanel() && f->isVisible()) out.push_back(f);
    return out;
}

void setModalHook(std::function<void(Form*)> hook) { g_modalHook = std::move(hook); }

} // namespace ui
