#pragma once
// The print-format vouchers of the account-set workbook: the rows selected in 凭证表 become
// whole vouchers on the sheet 凭证打印, laid out by the paper style's template sheet, left
// on screen for the preview or printed at once. No widgets: messages go through the dialogs
// facade, the panel is minimised through a hook.

#include <QString>
#include <functional>

namespace app {
struct AppState;
}

namespace sheet {
class CellValue;
}

namespace vouchers {

struct PrintHooks {
    // Minimises the main panel and shows the floating button (Form9001).
    std::function<void()> minimisePanel;
};
PrintHooks& printHooks();

// A paper style (账套基础信息表 C22) as the print commands take it.
struct PaperStyle {
    int style = 1;                 // 1-7; anything else counts as 1
    QString templateName;
    int blockRows = 15, lineRows = 5;
    bool breakEveryBlock = false;  // style 7 in the preview and the database print
};
// `oneClick`: the one-click print sets no page breaks. A value that is no number 1-7 (empty,
// text, 0, 8) is style 1.
PaperStyle paperStyle(const sheet::CellValue& c22, bool oneClick = false);
PaperStyle paperStyle(int style, bool oneClick = false);

// Texts of the commands.
QString noVouchersMessage();          // 凭证表 holds no voucher
QString noSelectionMessage();         // the selection starts on an empty row
QString emptySelectionMessage();      // the selection holds no voucher rows
QString adviceMessage();              // more than 200 rows in the preview
QString refusalMessage();             // more than 200 rows in the one-click print
QString runTitle();                   // "墨枢财务软件，运行提示！"
QString hintText();                   // H15 of a small account set's preview
QString missingTemplateMessage(const QString& templateName);
QString printFailedMessage(const QString& cause);

// "2、打印预览选中凭证" (Label41_Click). False when a check stopped it (its message shown);
// true when it ran through, or the user cancelled at the 200-row advice. Both read the
// selected rows, the unit and the attached account set from `as`, the panel's program state.
bool runPrintPreview(app::AppState& as);
// "6、一键打印选中凭证" (Label71_Click). False when a check stopped it; true when 凭证打印
// was made, whether or not the printer took it (a failed print shows its cause).
bool runPrintNow(app::AppState& as);

} // namespace vouchers
