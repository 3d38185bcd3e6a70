#pragma once
// Base of the system's windows. Each window class has one program-wide instance, created on
// first use (`form<T>()`), loaded once (Form_Load), shown modal or modeless, hidden, and
// unloaded (Form_QueryUnload, Form_Unload), after which the next use creates it afresh.

#include <QString>
#include <QWidget>
#include <functional>
#include <memory>
#include <typeindex>
#include <vector>

namespace ui {

enum ShowMode { vbModeless = 0, vbModal = 1 };
// Why a window unloads, as VB reports it to Form_QueryUnload.
enum UnloadMode { vbFormControlMenu = 0, vbFormCode = 1, vbAppWindows = 2, vbAppTaskManager = 3 };

class Form : public QWidget {
    Q_OBJECT
public:
    explicit Form(const QString& name, QWidget* parent = nullptr);
    ~Form() override;

    QString Name() const { return objectName(); }

    void Show(int mode = vbModeless);
    void Hide();
    // Asks Form_QueryUnload and Form_Unload; returns false when either cancelled.
    bool Unload();
    bool isModalRunning() const { return modalRunning_; }

    // Window geometry in twips.
    void setTwipsGeometry(double left, double top, double width, double height);
    void setTwipsSize(double width, double height);
    double Left() const;
    double Top() const;
    double twipsWidth() const;
    double twipsHeight() const;
    void centreOnScreen();

    // A window that takes the main panel's place while it is open (the panel hides itself
    // for it): it stays above the sheet windows, in the always-on-top band as the panel
    // does, and the floating button brings it back (`shownStandIns`).
    void setStandsInForPanel(bool on);
    bool standsInForPanel() const { return standIn_; }

    // Caption as VB names it.
    void setCaption(const QString& c) { setWindowTitle(c); }
    QString Caption() const { return windowTitle(); }

    // Runs Form_Load once; form<T>() calls it right after construction.
    void load();
    bool loaded() const { return loaded_; }

protected:
    virtual void Form_Load() {}
    virtual void Form_QueryUnload(int& cancel, int unloadMode) { Q_UNUSED(cancel); Q_UNUSED(unloadMode); }
    virtual void Form_Unload(int& cancel) { Q_UNUSED(cancel); }

    void closeEvent(QCloseEvent* e) override;
    // Enter on a focused command button presses it, as in every Windows form.
    void keyPressEvent(QKeyEvent* e) override;

private:
    bool runUnloadHooks(int mode);
    void release();

    bool loaded_ = false;
    bool modalRunning_ = false;
    bool unloading_ = false;
    bool standIn_ = false;
};

namespace detail {
Form* findInstance(std::type_index type);
void registerInstance(std::type_index type, Form* f);
} // namespace detail

// The program-wide instance of window class T, created and loaded on first use.
template <class T>
T& form() {
    if (Form* f = detail::findInstance(std::type_index(typeid(T)))) return *static_cast<T*>(f);
    T* created = new T();
    detail::registerInstance(std::type_index(typeid(T)), created);
    created->load();
    return *created;
}

// Whether a window of that class is loaded, without loading it.
template <class T>
bool isLoaded() {
    return detail::findInstance(std::type_index(typeid(T))) != nullptr;
}

// Whether a loaded window has that Name ("Form8001").
bool IsFormLoaded(const QString& name);
Form* findForm(const QString& name);
// Unloads every loaded window (program end).
void unloadAll();
// Unloads every loaded window of its own (no embedded page) that `keep` does not keep, also
// those that closing another one shows again; a window that refuses to go is asked once.
void unloadAllBut(const std::function<bool(const Form*)>& keep);
// Whether a window runs its modal loop (a modal show has not returned yet).
bool anyModalRunning();
// The loaded windows that stand in for the main panel and are shown (minimised ones too),
// the most recently shown last.
std::vector<Form*> shownStandIns();

// Tests replace the modal loop: when set, Show(vbModal) calls the hook instead of blocking.
// The hook drives the window and is expected to hide or unload it.
void setModalHook(std::function<void(Form*)> hook);

} // namespace ui
