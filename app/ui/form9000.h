#pragma once
// 墨枢小灵雀财务软件: the main panel of the workbook format, a small always-on-top window
// beside the spreadsheet. One window whose content changes with the selected tab of the
// strip at its top: 凭证, 账簿, 报表, 设置, 固资, 帮助.

#include "app/core/ledgerpage.h"
#include "app/core/reportperiod.h"
#include "platform/ui/form.h"

#include <QList>
#include <array>
#include <functional>

class QFrame;
class QLabel;
class QLineEdit;
class QListWidget;
class QPlainTextEdit;
class QPushButton;

namespace sheet {
class Workbook;
}
namespace ui {
class LinkLabel;
}

// The grip at the panel's lower right corner: dragged by the user, it widens the panel as far
// as its last development command; the width stays until a tab puts the panel back.
class PanelWidthGrip : public QWidget {
public:
    PanelWidthGrip(QWidget* panel, int narrowest, int widest);
    void place();

protected:
    void paintEvent(QPaintEvent* e) override;
    void mousePressEvent(QMouseEvent* e) override;
    void mouseMoveEvent(QMouseEvent* e) override;
    void mouseReleaseEvent(QMouseEvent* e) override;

private:
    int narrowest_, widest_;
    int startX_ = -1, startWidth_ = 0, requested_ = 0;
};

class Form9000 : public ui::Form, public app::LedgerPage {
    Q_OBJECT
public:
    Form9000();

    // The ledger page as the ledgers see it.
    void fillList(const QStringList& lines) override;
    void clearList() override;
    QString selectedLine() const override;
    void setOptionCaption(OptionLabel which, const QString& text) override;
    void showPageControls() override;
    void showHint() override;
    void minimisePanel() override;
    void raiseSheetWindow() override;
    QStringList listLines() const override;
    void selectLine(int i) override;
    QPoint dialogPlace(OptionLabel which) const override;
    void setPanelTopmost(bool on) override;
    void showPanel() override;
    void hidePanel() override;

    // Start-up (runs once when the program starts): attaches to the account-set workbook
    // when one is open and shows the panel, else shows the start window and loads the
    // panel hidden.
    static void Form_Initialize();

    // ---- tab strip, left to right: 凭证, 账簿, 报表, 设置, 固资, 帮助 ----
    ui::LinkLabel* Label2;
    ui::LinkLabel* Label7;
    ui::LinkLabel* Label6;
    ui::LinkLabel* Label8;
    ui::LinkLabel* Label54;
    ui::LinkLabel* Label3;
    QFrame* Line1;
    ui::LinkLabel* Image2;   // 点击收起界面

    void Label2_Click();      // 凭证
    void Label7_Click();      // 账簿
    void Label6_Click();      // 报表
    // When the user has brought another account set to the front since the page was laid
    // out, the page is laid out again for it (report commands by its system, ledger list,
    // signatories), so no button shows another book's captions.
    // Returns whether the page was laid out again.
    bool followActiveAccountSet();
    void Label8_Click();      // 设置
    // The 设置 page's boxes read the workbook's unit name and signatories again (after an
    // initialisation cleared them under the panel).
    void reloadSettingsBoxes();
    void Label54_Click();     // 固资
    void Label3_Click();      // 帮助

    // ---- 凭证 page ----
    ui::LinkLabel* Label5;
    ui::LinkLabel* Label41;
    ui::LinkLabel* Label42;
    ui::LinkLabel* Label53;
    ui::LinkLabel* Label58;
    ui::LinkLabel* Label71;
    ui::LinkLabel* Label77;
    ui::LinkLabel* Label80;
    ui::LinkLabel* Label81;
    ui::LinkLabel* Label82;
    ui::LinkLabel* Label60;
    ui::LinkLabel* Label62;
    ui::LinkLabel* Label63;
    ui::LinkLabel* Label67;
    ui::LinkLabel* Label78;
    ui::LinkLabel* Image6;
    QLineEdit* Text6;
    QLineEdit* Text9;

    // ---- 账簿 page (its own commands belong to the ledgers) ----
    QListWidget* List1;
    ui::LinkLabel* Label1;    // 切换视图
    ui::LinkLabel* Label39;
    ui::LinkLabel* Label49;
    ui::LinkLabel* Label50;
    ui::LinkLabel* Label52;
    ui::LinkLabel* Label59;
    ui::LinkLabel* Label64;
    ui::LinkLabel* Label69;
    ui::LinkLabel* Label70;   // 帮 助
    ui::LinkLabel* Label74;   // 功能演示
    ui::LinkLabel* Label79;
    ui::LinkLabel* Label34;
    ui::LinkLabel* Label35;
    QLineEdit* Text7;
    QLineEdit* Text8;
    std::array<QFrame*, 4> ledgerLines{};   // Line10-Line13

    void Label64_Click();      // all/used switch; callers that only want a refill flip the mode first
    void Text8_Click();
    void Text8_Change();
    void Text8_KeyDown(int keyCode, int shift);
    void Text7_Click();
    void Label49_Click();
    void Label50_Click();
    void Label52_Click();
    void Label59_Click();      // opens or closes the auxiliary-mode dialog
    void Label39_Click();
    void Label69_Click();
    // The screen height the stretch works with (twips); 0 takes the screen's own.
    int screenHeightTwips = 0;

    // ---- 报表 page ----
    ui::LinkLabel* Label4;    // row headings, links to their sheets
    ui::LinkLabel* Label9;
    ui::LinkLabel* Label10;
    ui::LinkLabel* Label11;
    ui::LinkLabel* Label12;   // 选择  年度
    ui::LinkLabel* Label13;   // 月份 /季度
    ui::LinkLabel* Label36;   // status labels of the statements, never shown here
    ui::LinkLabel* Label37;
    ui::LinkLabel* Label84;   // 辅助核算利润表
    ui::LinkLabel* Image3;    // balance-table options
    QPushButton* Command1;
    QPushButton* Command2;
    QPushButton* Command4;
    QPushButton* Command6;
    QPushButton* Command8;
    QPushButton* Command9;
    QPushButton* Command10;
    QPushButton* Command12;
    QPushButton* Command20;
    QPushButton* Command13;
    QPushButton* Command14;
    QPushButton* Command15;
    QPushButton* Command17;
    QPushButton* Command19;
    QPushButton* Command22;
    QPushButton* Command16;    // 收支明细表: never shown, reached through Command16_Click
    void Command16_Click();
    QPushButton* Command25;
    // Period labels (Label14-Label25 months, Label44-Label47 quarters, Label26-Label28 and
    // Label48 years, Label65/Label66 arrows, Label83 hint) mirror the selector.
    std::array<ui::LinkLabel*, 12> monthLabels{};
    std::array<ui::LinkLabel*, 4> quarterLabels{};
    std::array<ui::LinkLabel*, 4> yearLabels{};
    ui::LinkLabel* Label65;
    ui::LinkLabel* Label66;
    ui::LinkLabel* Label83;
    app::period::PeriodSelector period;
    bool image3Hot = false;    // Image3 shows its highlighted picture

    void Label14_Click(int month);   // the month handlers, month 1-12
    void Label44_Click(int quarter); // the quarter handlers, 1-4
    void Label26_Click(int slot);    // the year handlers, slot 1-4
    void Label65_Click();
    void Label66_Click();

    // ---- 设置 page ----
    ui::LinkLabel* Label29;
    ui::LinkLabel* Label30;
    ui::LinkLabel* Label31;
    ui::LinkLabel* Label32;
    ui::LinkLabel* Label33;   // the settings are written, to be saved with the workbook
    ui::LinkLabel* Label75;   // 首次使用功能导航（新手提示）
    QLineEdit* Text1;
    QLineEdit* Text2;
    QLineEdit* Text3;
    QLineEdit* Text4;
    QPlainTextEdit* Text5;
    QPushButton* Command3;     // 保存修改
    QPushButton* Command5;     // 软件设置
    QPushButton* Command7;     // 新建账套

    void Command3_Click();
    void Command7_Click();

    // ---- 固资 page ----
    ui::LinkLabel* Label55;
    ui::LinkLabel* Label56;
    ui::LinkLabel* Label57;

    void Label55_Click();
    void Label56_Click();

    // ---- 帮助 page ----
    ui::LinkLabel* Label43;
    ui::LinkLabel* Label40;
    QPushButton* Command27;
    QPushButton* Command29;

    // ---- launchers and small commands ----
    void Label80_Click();
    void Label62_Click();
    void Label63_Click();
    void Label67_Click();
    void Label43_Click();
    void Label74_Click();
    void Image2_Click();
    void sheetLink_Click(const QString& sheetName);   // Label4, Label9, Label10, Label11
    // The ledger builder (the floating button's hot keys call it).
    void List1_Click();
    // The older ledger builders, kept as public entries: the selected account's ledger by
    // their seams. No control calls them.
    void List1Clickbeifen();
    void sanlanzhang();

    // Development commands beyond the panel's visible width, and the grip that widens it.
    PanelWidthGrip* widthGrip = nullptr;
    QPushButton* Command21;   // 版本信息
    QPushButton* Command24;   // 判断宏行数
    QPushButton* Command23;   // access测试
    QPushButton* Command26;
    QPushButton* Command28;   // MDIForm7000
    QPushButton* Command30;   // 打印测试
    QPushButton* Command18;   // 调试专用 解除固定资产表保护

    void Command21_Click();
    void Command24_Click();
    void Command18_Click();

    // The pointer over the bare window: every highlight but the selected tab's goes back.
    void Form_MouseMove();

    // The panel's top when it loaded (twips).
    qint16 savedPanelTop = 0;
    // The warnings the load step showed (installed-programs scan).
    QStringList loadWarnings;

    // A numbered control by its name ("Label14").
    QWidget* control(const QString& name) const;
    // The label of the selected tab (BackColor &H80C0FF and opaque), nullptr when none.
    ui::LinkLabel* selectedTab() const;

protected:
    void Form_Load() override;
    void Form_QueryUnload(int& cancel, int unloadMode) override;
    void Form_Unload(int& cancel) override;
    void changeEvent(QEvent* e) override;
    void showEvent(QShowEvent* e) override;
    void mouseMoveEvent(QMouseEvent* e) override;
    void resizeEvent(QResizeEvent* e) override;
    void leaveEvent(QEvent* e) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    enum Page { VoucherPage, LedgerPage, ReportPage, SettingsPage, FixedAssetPage, HelpPage, PageCount };
    void buildVoucherPage();
    void buildLedgerPage();
    void buildReportPage();
    void buildSettingsPage();
    void buildFixedAssetAndHelpPages();
    void buildDevelopmentCommands();
    // The tab rule: size, strip colours, the other pages' controls hidden.
    void selectTab(Page page);
    void placeVoucherPage();
    void layoutReportCommands();
    void showPeriodLabels();
    // Enables a command when its hook is wired, else disables it with the not-available tip.
    void bindCommand(QWidget* control, const std::function<bool()>& available, const std::function<void()>& run);
    // Runs a launcher whose window once needed table controls the machine might lack: a
    // failure shows its own message and the panel stays; with hideAfter the panel hides once
    // the window is up.
    void guardedLaunch(const std::function<void()>& hook, const QString& what, bool hideAfter);
    void refreshAvailability();
    // Every command of the panel runs on the account set in front when it runs, not on the one
    // in front when its tab was clicked: the page follows that set and it is attached. False
    // when the page, laid out again, no longer offers `control` (nullptr: no control).
    bool attachFront(QWidget* control);
    // The account set in front attached (a tab and every command start with it).
    void attachInFront();

    QList<QWidget*> pages_[PageCount];
    // The page whose controls are shown; the period labels belong to the report page only.
    Page page_ = VoucherPage;
    // The account set the shown page was laid out for.
    const sheet::Workbook* pageBook_ = nullptr;
    // The account set the ledger page's search box text was typed for.
    const sheet::Workbook* searchBook_ = nullptr;
    // The search box back to its hint, without a search.
    void resetAccountSearch();
    int stretchedFromTop_ = 0;       // the panel's top before the list was stretched
    QLabel* ledgerNote_ = nullptr;   // says the ledgers are not part of the program yet
    QList<QWidget*> ledgerLater_;    // ledger-page controls whose commands are not there yet
    std::array<ui::LinkLabel*, PageCount> tabs_{};
    QList<std::pair<QWidget*, std::function<bool()>>> bound_;
    // The report commands whose caption, place or visibility depends on the accounting
    // system, as built; every layout starts from them.
    struct DesignLook {
        QWidget* control;
        QString caption;
        QRect geometry;
    };
    QList<DesignLook> reportDesign_;
};
