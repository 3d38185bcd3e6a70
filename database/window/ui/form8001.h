#pragma once
// The working window of a database account set: one tab control, SSTab1, with 48 pages
// numbered 0 to 47, a child of the main window's client area. Pages come from the areas that
// own them (page.h); this window shows their tabs per accounting system, runs the dispatcher
// on every change of the selected page and holds the hover cleanup and hints of 11.103.

#include "database/window/ui/page.h"
#include "platform/ui/form.h"

#include <array>
#include <memory>

class QPushButton;
class QTabWidget;

class Form8001 : public ui::Form {
public:
    Form8001();
    ~Form8001() override;

    QTabWidget* SSTab1;
    QPushButton* Command4;   // 关闭选项卡2
    QPushButton* Command5;   // 显示1
    QPushButton* Command6;   // 显示2
    QPushButton* Command20;  // 备用: no function here, disabled

    // The selected page; selecting another raises the dispatcher.
    int Tab() const;
    void setTab(int page);
    bool TabVisible(int page) const;
    void setTabVisible(int page, bool on);
    QString TabCaption(int page) const;
    void setTabCaption(int page, const QString& caption);
    // How other windows open a page: its tab made visible, then selected.
    void openPage(int page);

    // The registered page of a tab, null for none; the widget its controls stand on.
    dbwindowui::WorkingPage* page(int n) const;
    QWidget* tabPage(int n) const;
    // The page of the selected tab.
    dbwindowui::WorkingPage* currentPage() const { return page(Tab()); }

    // The dispatcher: `previous` is the page selected before.
    void SSTab1_Click(int previous);
    void SSTab1_MouseMove();
    void Command4_Click();
    void Command5_Click();
    void Command6_Click();
    // Empties the hints of the ledger and statement grids.
    void quxiaotishi();
    // Asks every page about unsaved work; false when one keeps the main window open.
    bool askUnsavedWork();
    // Every page, before and after a first sub-account takes its parent's voucher lines (see
    // WorkingPage): the first refusal; the pages' sentences, one a line.
    QString accountLinesMoveRefusal(const QString& account) const;
    QString accountLinesMoved(const QString& from, const QString& to) const;
    // Where a label of a page stands in twips, relative to the tab control (the dialogs
    // place themselves by it).
    QPointF placeInTabControl(const QWidget* control) const;

protected:
    void Form_Load() override;
    void resizeEvent(QResizeEvent* e) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void dispatch(int page);
    void fitTabControl();

    std::array<QWidget*, 48> tabs_{};
    std::array<std::unique_ptr<dbwindowui::WorkingPage>, 48> pages_;
    int current_ = 0;
};
