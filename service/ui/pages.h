#pragma once
// Opening the help and service pages, and what a page does when it closes.

namespace ui {
class Form;
}

namespace serviceui {

// A modeless window shown (restored when minimised), raised and given the focus.
void showModeless(ui::Form& f);

// The support page Form9912 in the panel's place (the panel's 软件问题处理流程).
void showSupportPage();
// The control download page Form9030; `forPanel` when the panel hid itself for it.
void showControlDownload(bool forPanel);
// The help downloads page Form9005 of the start window.
void showHelpDownloads();
// The first-use guide Form9007; it stands in for the panel when an account set is attached
// (the panel's launcher hid itself), not from the start window.
void showFirstUseGuide();

// A page closing: the panel comes back when it is hidden and a workbook account set is
// attached (a launcher of the panel hid it); from the start window nothing changes.
void returnToPanel();

} // namespace serviceui
