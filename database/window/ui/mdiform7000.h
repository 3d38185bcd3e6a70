#pragma once
// The main window of a database account set: the navigation panel Picture1 down the left
// edge with six hover entries and the collapse toggle, and the client area beside it that
// holds the working window Form8001 and the navigation pages. Closing it ends the program,
// once the modified workbooks and the pages' unsaved work were asked about.

#include "database/window/navigation.h"
#include "platform/ui/form.h"

#include <array>

class QFrame;
class QLabel;

namespace dbwindowui {
class EventLabel;
class EventPanel;
class NavigationPage;
}

class MDIForm7000 : public ui::Form {
public:
    MDIForm7000();

    dbwindowui::EventPanel* Picture1;
    std::array<dbwindowui::EventLabel*, 6> backgrounds;   // Label1 … Label4, Label10, Label11
    std::array<QLabel*, 6> captions;                      // Label5 … Label8, Label12, Label13
    dbwindowui::EventLabel* Label9;                       // 《《 / 》
    std::array<QFrame*, 7> lines;                         // Line1 … Line7

    // Where Form8001 and the navigation pages live.
    QWidget* clientArea() const { return client_; }
    double panelWidth() const;

    // Entry k (0-5) hovered: highlighted, its page shown beside it, the others hidden.
    void entryMouseMove(int k);
    void Picture1_MouseMove();
    void Label9_Click();
    // The pointer over Form8001's tab control: the first four entries plain, pages hidden.
    void tabControlHover();
    // Hides the seven navigation pages (created hidden when not loaded yet).
    void hideNavigationPages();
    dbwindowui::NavigationPage& navigationPage(dbwindow::NavPage page);

    // Whether the load gave up on the account set (its reason was shown).
    bool loadFailed() const { return loadFailed_; }
    // Closes the window after a failed load, asking nothing and ending nothing.
    void discard();

protected:
    void Form_Load() override;
    void Form_QueryUnload(int& cancel, int unloadMode) override;
    void Form_Unload(int& cancel) override;
    void resizeEvent(QResizeEvent* e) override;

private:
    void layoutPanel();
    void placeClient();
    void setEntryColours(int k, bool highlighted);

    QWidget* client_;
    double panelWidth_ = dbwindow::kPanelExpanded;
    bool loadFailed_ = false;
    bool discarding_ = false;
};
