#pragma once
// What the ledger page of the main panel offers the ledgers: its account list, the option
// captions, its controls and the window effects of a ledger build. The panel implements it;
// the ledgers reach the page only through it.

#include <QPoint>
#include <QString>
#include <QStringList>

namespace app {

class LedgerPage {
public:
    enum class OptionLabel { Years /* Label49 */, Format /* Label50 */, Type /* Label52 */, AuxMode /* Label59 */,
                         UsedMarks /* Label64 */ };
    virtual ~LedgerPage() = default;
    // List1.
    virtual void fillList(const QStringList& lines) = 0;
    virtual void clearList() = 0;
    virtual QString selectedLine() const = 0;
    virtual void setOptionCaption(OptionLabel which, const QString& text) = 0;
    // The page's controls, and the hint frame with its text for small account sets.
    virtual void showPageControls() = 0;
    virtual void showHint() = 0;
    // A build minimises the panel and shows the floating button, and at its end brings the
    // sheet window forward.
    virtual void minimisePanel() = 0;
    virtual void raiseSheetWindow() = 0;

    // The list's lines, in order.
    virtual QStringList listLines() const { return {}; }
    // Selects line i of the list (without building).
    virtual void selectLine(int i) { (void)i; }
    // Where an option dialog opens (twips): the label's Left + the panel's Left - 50 and the
    // label's Top + the panel's Top + 800.
    virtual QPoint dialogPlace(OptionLabel which) const { (void)which; return {}; }
    // The panel in and out of the topmost band, shown, hidden (the bulk export hides it).
    virtual void setPanelTopmost(bool on) { (void)on; }
    virtual void showPanel() {}
    virtual void hidePanel() {}
};

// The year label (Label49) of an account picker, which the year dialog writes too and
// lines up with.
class PickerYearLabel {
public:
    virtual ~PickerYearLabel() = default;
    virtual void setCaption(const QString& text) = 0;
    virtual double left() const = 0;   // twips
};

} // namespace app
