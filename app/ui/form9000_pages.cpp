// The main panel's pages: their controls, the tab rule, hover highlighting, the report-period
// labels and the launchers and small commands on the pages.

#include "app/core/appstate.h"
#include "app/core/attach.h"
#include "app/core/codestructure.h"
#include "app/core/hooks.h"
#include "app/core/panelcommands.h"
#include "platform/ui/controls.h"
#include "app/ui/form9000.h"
#include "app/ui/form9001.h"
#include "app/ui/ownband.h"
#include "common/accountingsystem.h"
#include "platform/sheet/model.h"
#include "platform/sheet/sheeterror.h"
#include "platform/ui/core/errortrap.h"
#include "platform/ui/dialogs.h"
#include "platform/ui/twips.h"
#include "platform/ui/window_helpers.h"
#include "sheetlayout/layout.h"

#include <QFrame>
#include <QKeyEvent>
#include <QLineEdit>
#include <QListWidget>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScopeGuard>
#include <QScrollBar>
#include <QSignalBlocker>

#include <cmath>

using ui::LinkLabel;

namespace {

// Colour numbers here hold blue in the high byte and red in the low one: 0x80C0FF is red 255,
// green 192, blue 128, an orange. selectedTab() recognises the selected tab by this exact value,
// and the constructor paints Label2 with the same literal, so the two must be changed together.
constexpr qint64 kSelectedColour = 0x80C0FF;
// Form_MouseMove() finds a highlighted tab by comparing its colour with this value. The tabs'
// onEnter handlers in the constructor write the same number as a literal; if the two differed, a
// tab's highlight would stay after the pointer had gone.
constexpr qint64 kHoverColour = 0xFFC0C0;
constexpr qint64 kWindowColour = 0xE0E0E0;
constexpr qint64 kBlue = 0xFF0000;

// Texts of our own where no wording is fixed elsewhere.
const QString kPublicAccountName = QStringLiteral("   墨枢财务公众号");
const QString kWebAddressText = QStringLiteral("墨枢财务官网（点击打开）");
const QString kUserGroupText = QStringLiteral("   加入软件用户交流群（点击打开加入页面）");
// No web site is set unless the user sets one: the line names the contact set, or says none is.
QString supportLineText() {
    // Trimming first makes a contact of nothing but spaces count as not set. Label40 takes this
    // text once, while the help page is built, so a contact changed later does not reach a panel
    // that already exists.
    const QString contact = app::supportContact().trimmed();
    return contact.isEmpty() ? QStringLiteral("   售后服务联系方式：本机尚未设置") : QStringLiteral("   售后服务：") + contact;
}
const QString kNotAttachedMessage = QStringLiteral(
    "提示： 你好，发现在打开本财务软件前，未打开与本软件关联的 Excel 数据文件，正确打开方式需要先打开 Excel数据文件，"
    "再打开本软件，以便可以提取 Excel 文件中的相关财务信息到软件列表中。");
// The settings go into the workbook; they last once the workbook is saved.
const QString kSettingsWritten = QStringLiteral("以上信息已写入账套，保存工作簿后生效。");
const QString kSettingsNote = QStringLiteral(
    "说明：会计科目的设置和期初余额的录入，直接在 Excel 账套文件的“科目设置表”中进行：\n"
    "1、增加一级科目或明细科目时，在科目设置表中插入行后录入；\n"
    "2、删除科目时，直接删除科目所在的行；\n"
    "3、在科目设置表中录入各科目的期初余额；\n"
    "4、新增一级科目后，需设置该科目的报表公式（归属报表项目）；\n"
    "5、科目设置表中不能插入列或删除列。");

// A picture button drawn in two states (in place of swapping two hidden pictures).
QPixmap optionsPicture(bool hot, const QSize& size, bool enabled = true) {
    // The picture is as large as the label in pixels, and the outline is drawn one pixel inside it
    // so that its edge is not cut off. The disabled state decides the text colour before the hot
    // state does: a hot, disabled picture has the orange fill but grey text.
    QPixmap pm(size);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    p.setBrush(hot ? QColor(255, 192, 128) : QColor(240, 240, 240));
    p.setPen(QColor(128, 128, 128));
    p.drawRoundedRect(QRectF(pm.rect()).adjusted(1, 1, -1, -1), 4, 4);
    p.setPen(!enabled ? QColor(160, 160, 160) : hot ? QColor(0, 0, 255) : Qt::black);
    p.drawText(pm.rect(), Qt::AlignCenter, QStringLiteral("选项"));
    return pm;
}

} // namespace

// ---------------------------------------------------------------------------------------
// Building the pages

void Form9000::buildVoucherPage() {
    // The position 0, 0 is only a start: placeVoucherPage() gives each line its place. Adding the
    // label to pages_ is what lets selectTab() hide it when another tab is chosen, and
    // Form_MouseMove() takes the bold type off again.
    auto item = [this](const QString& name, const QString& caption) {
        LinkLabel* l = ui::makeLink(this, name, caption, 0, 0, 2100, 300);
        l->onEnter = [l] { ui::setBold(l, true); };
        l->hide();
        pages_[VoucherPage] << l;
        return l;
    };
    Label5 = item(QStringLiteral("Label5"), QStringLiteral("1、常用设置软件升级"));
    Label41 = item(QStringLiteral("Label41"), QStringLiteral("2、打印预览选中凭证"));
    Label41->setToolTip(QStringLiteral("生成打印预览前请先在凭证表中选中要生成凭证的对应数据行，可以一次选择和生成多张。"));
    Label42 = item(QStringLiteral("Label42"), QStringLiteral("3、打开科目选择界面"));
    Label42->setToolTip(QStringLiteral("在凭证表中录入科目代码时，可以在打开的科目列表中双击选择录入。"));
    Label53 = item(QStringLiteral("Label53"), QStringLiteral("4、期末损益结转"));
    Label58 = item(QStringLiteral("Label58"), QStringLiteral("5、数据检查"));
    Label58->setToolTip(QStringLiteral("对科目设置表、凭证表中的数据进行全面的合规性检查。"));
    Label71 = item(QStringLiteral("Label71"), QStringLiteral("6、一键打印选中凭证"));
    // Copied from Label41, so this must come after that label's tip is set. It must also come
    // before Label71 is bound below, because bindCommand() stores the tip it finds at that moment
    // and later refreshes write the stored one back.
    Label71->setToolTip(Label41->toolTip());
    Label77 = item(QStringLiteral("Label77"), QStringLiteral("7、其他财务软件导入"));
    Label77->setToolTip(QStringLiteral("根据从其他财务软件导出的科目余额表和序时账，自动生成本软件账套数据。"));
    Label80 = item(QStringLiteral("Label80"), QStringLiteral("8、凭证表选项"));
    Label81 = item(QStringLiteral("Label81"), QStringLiteral("9、浪潮云会计"));
    Label82 = item(QStringLiteral("Label82"), QStringLiteral("10、凭证列表"));

    // The idle colour passed here is written a second time in Form_MouseMove(), which restores
    // 0xFF00 to Label60 and Label62 and 0x80FF to Label63 and Label78. A new idle colour has to go
    // into both places, or the label changes colour after the first hover.
    auto service = [this](const QString& name, const QString& caption, qint64 idle) {
        LinkLabel* l = ui::makeLink(this, name, caption, 0, 0, 2500, 300);
        l->setAlignment(Qt::AlignVCenter | Qt::AlignLeft);
        ui::setBackColor(l, idle);
        l->onEnter = [l] { ui::setBackColorOnly(l, kHoverColour); };
        l->hide();
        pages_[VoucherPage] << l;
        return l;
    };
    Label60 = service(QStringLiteral("Label60"), QStringLiteral("   软件问题处理流程"), 0xFF00);
    Label62 = service(QStringLiteral("Label62"), kPublicAccountName, 0xFF00);
    Label63 = service(QStringLiteral("Label63"), QStringLiteral("   下载 Word版使用教程"), 0x80FF);
    Label78 = service(QStringLiteral("Label78"), QStringLiteral("  凭证表搜索"), 0x80FF);
    // The height of 360 equals that of the Text9 box, and both are placed at top 3315, so the
    // search command lines up with the box to its left.
    Label78->resize(ui::twips(1300), ui::twips(360));
    // Label60 belongs to two pages. selectTab() leaves a control alone when the page being opened
    // also lists it, and each of the two pages moves the label to its own place when it opens:
    // 4620, 950 on the voucher page and 720, 2900 on the help page.
    pages_[HelpPage] << Label60;

    Label67 = ui::makeLink(this, QStringLiteral("Label67"), kWebAddressText, 0, 0, 3000, 300);
    Label67->setToolTip(QStringLiteral("点击打开"));
    ui::setForeColor(Label67, kBlue);
    Label67->hide();
    Image6 = ui::makeLink(this, QStringLiteral("Image6"), QStringLiteral("浪潮云会计  云进销存"), 0, 0, 3195, 825);
    Image6->setToolTip(QStringLiteral("浪潮云会计、云进销存使用更方便"));
    Image6->setAlignment(Qt::AlignCenter);
    Image6->setFrameShape(QFrame::Box);
    ui::setBackColor(Image6, 0xF0E0C0);
    Image6->hide();
    pages_[VoucherPage] << Label67 << Image6;

    // The search field is made of two boxes. Text9 is a read-only frame of 1500 by 360 twips, and
    // the frameless Text6 of 1440 by 260 lies inside it: placed at 2940 and 2965, they end at 4440
    // and 4405. Typing goes into Text6 only.
    Text9 = new QLineEdit(this);
    Text9->setObjectName(QStringLiteral("Text9"));
    Text9->setReadOnly(true);
    ui::placeTwips(Text9, 0, 0, 1500, 360);
    Text9->hide();
    Text6 = new QLineEdit(this);
    Text6->setObjectName(QStringLiteral("Text6"));
    ui::placeTwips(Text6, 0, 0, 1440, 260);
    Text6->setFrame(false);
    Text6->hide();
    // A click into the frame box puts the cursor into the search text.
    Text9->installEventFilter(this);
    // Both boxes must be in the list, or one of them would stay visible over the next page.
    pages_[VoucherPage] << Text6 << Text9;

    // The lambdas below refer to the hook table itself, not to a copy of it. A hook wired after
    // the panel was built is therefore found when the command runs, though the control is enabled
    // only by the next refreshAvailability(). The table has to outlive the panel.
    auto& h = app::panelHooks();
    // runHook() returns nothing, so the Hide() after it cannot depend on how the hook fared.
    // Commands that must keep the panel in view after a failure go through guardedLaunch()
    // instead.
    bindCommand(Label5, [&h] { return bool(h.optionsWindow); }, [this, &h] { app::runHook(ui::facadeTalk(), h.optionsWindow, Label5->text()); Hide(); });
    bindCommand(Label41, [&h] { return bool(h.printPreviewVouchers); }, [&h, this] { app::runHook(ui::facadeTalk(), h.printPreviewVouchers, Label41->text()); });
    bindCommand(Label42, [&h] { return bool(h.accountTree); }, [this, &h] { guardedLaunch(h.accountTree, Label42->text(), true); });
    bindCommand(Label53, [&h] { return bool(h.periodEndClosing); }, [this, &h] { app::runHook(ui::facadeTalk(), h.periodEndClosing, Label53->text()); Hide(); });
    // Here the panel is hidden before the check starts, so it does not stand in front of what the
    // hook shows. Label5 and Label53 do it the other way round and hide only after their hook has
    // returned.
    bindCommand(Label58, [&h] { return bool(h.dataCheck); }, [this, &h] { Hide(); app::runHook(ui::facadeTalk(), h.dataCheck, Label58->text()); });
    bindCommand(Label71, [&h] { return bool(h.printVouchers); }, [&h, this] { app::runHook(ui::facadeTalk(), h.printVouchers, Label71->text()); });
    bindCommand(Label77, [&h] { return bool(h.importFromOtherSoftware); }, [this, &h] { Hide(); app::runHook(ui::facadeTalk(), h.importFromOtherSoftware, Label77->text()); });
    Label80->onClick = [this] { Label80_Click(); };
    bindCommand(Label81, [&h] { return bool(h.cloudAccountingPage); }, [this, &h] { Hide(); app::runHook(ui::facadeTalk(), h.cloudAccountingPage, Label81->text()); });
    bindCommand(Image6, [&h] { return bool(h.cloudAccountingPage2); }, [this, &h] { Hide(); app::runHook(ui::facadeTalk(), h.cloudAccountingPage2, Image6->toolTip()); });
    bindCommand(Label82, [&h] { return bool(h.voucherList); }, [this, &h] { guardedLaunch(h.voucherList, Label82->text(), false); });
    bindCommand(Label60, [&h] { return bool(h.serviceWindow); }, [this, &h] { guardedLaunch(h.serviceWindow, QStringLiteral("软件问题处理流程"), true); });
    Label62->onClick = [this] { Label62_Click(); };
    Label63->onClick = [this] { Label63_Click(); };
    Label67->onClick = [this] { Label67_Click(); };
    // Reads Text6 at the moment of the search. The flag is the one difference between the two ways
    // in: true from the Label78 command, false from the Return key.
    auto search = [this, &h](bool numberRule) {
        if (!h.searchVoucherTable) return app::runHook(ui::facadeTalk(), {}, QStringLiteral("凭证表搜索"));
        h.searchVoucherTable(Text6->text(), numberRule);
    };
    bindCommand(Label78, [&h] { return bool(h.searchVoucherTable); }, [search] { search(true); });
    // The Return key does not pass through bindCommand(), so its checks are repeated here: the
    // hook must be wired and the set in front attached. The order matters, because an empty text
    // ends the test before anything is attached. Label78, in contrast, hands even an empty text to
    // the hook.
    connect(Text6, &QLineEdit::returnPressed, this, [this, search] {
        if (!Text6->text().isEmpty() && app::panelHooks().searchVoucherTable && attachFront(Text6)) search(false);
    });
}

// Controls are created hidden and entered in pages_[LedgerPage]. Label7_Click() later either lets
// the ledgerPage hook show them through the LedgerPage methods or shows a reduced set itself.
void Form9000::buildLedgerPage() {
    List1 = new QListWidget(this);
    List1->setObjectName(QStringLiteral("List1"));
    ui::placeTwips(List1, 720, 1000, 3600, 2760);
    List1->hide();
    auto label = [this](const QString& name, const QString& caption, double left, double top, double width) {
        LinkLabel* l = ui::makeLink(this, name, caption, left, top, width, 300);
        l->hide();
        pages_[LedgerPage] << l;
        return l;
    };
    // Options on the right of the list, the list's own switches under it; the hint frame
    // (Line10-Line13, Label79) stands at the right edge for small account sets.
    Label49 = label(QStringLiteral("Label49"), QStringLiteral("年度："), 4560, 1000, 2200);
    Label49->setToolTip(QStringLiteral("点击选择起止年度"));
    Label50 = label(QStringLiteral("Label50"), QStringLiteral("格式： 三栏式"), 4560, 1360, 2200);
    Label50->setToolTip(QStringLiteral("点击选择"));
    Label52 = label(QStringLiteral("Label52"), QStringLiteral("类型： 明细账"), 4560, 1720, 2200);
    Label59 = label(QStringLiteral("Label59"), QStringLiteral("辅助核算： 无"), 4560, 2080, 2200);
    Label1 = label(QStringLiteral("Label1"), QStringLiteral("切换视图"), 4560, 2440, 1200);
    Label70 = label(QStringLiteral("Label70"), QStringLiteral(" 帮 助"), 4560, 2800, 1200);
    Label74 = label(QStringLiteral("Label74"), QStringLiteral("功能演示"), 4560, 3160, 1200);
    ui::setForeColor(Label74, 0xFF8080);
    Label39 = label(QStringLiteral("Label39"), QStringLiteral("上下拉伸/收起"), 720, 3820, 1500);
    Label39->setToolTip(QStringLiteral("点击后，以上窗口上下拉伸，扩展显示更多科目便于选择。"));
    Label64 = label(QStringLiteral("Label64"), QStringLiteral("显示已用/全部"), 2300, 3820, 1200);
    Label64->setToolTip(QStringLiteral("点击后，以上窗口中科目在显示全部科目和只显示已使用科目间切换。"));
    Label69 = label(QStringLiteral("Label69"), QStringLiteral("导出电子账本"), 3600, 3820, 1300);
    Label69->setToolTip(QStringLiteral("一键导出、打印所有明细账"));
    Label79 = label(QStringLiteral("Label79"), QStringLiteral("点击左侧的“年度”“格式”“类型”“辅助核算”文字，可以选择明细账的年度、格式（三栏式、多栏式、数量金额、外币金额）和辅助核算项目；"
                                                          "也可以在下方的搜索框中查找科目。然后点击列表中的科目查看账簿。"),
                    7100, 1060, 1450);
    Label79->setWordWrap(true);
    // the whole hint inside its frame: the frame's width, and the small type of the search box
    {
        QFont f = Label79->font();
        f.setPointSize(8);
        Label79->setFont(f);
    }
    ui::placeTwips(Label79, 7010, 1000, 1600, 2570);
    Label34 = label(QStringLiteral("Label34"), QString(), 4560, 4080, 2000);
    Label35 = label(QStringLiteral("Label35"), QString(), 6600, 4080, 2000);
    // Shown only by Label7_Click() when no ledgerPage hook is wired; showPageControls() hides it
    // once the ledgers run the page.
    ledgerNote_ = ui::makeLabel(this, QStringLiteral("ledgerNote"), QStringLiteral("明细账、总账等账簿功能尚未提供。"), 720, 4150, 6000, 300);
    ledgerNote_->hide();
    pages_[LedgerPage] << ledgerNote_;
    Text7 = new QLineEdit(this);
    Text7->setObjectName(QStringLiteral("Text7"));
    Text7->hide();
    ui::placeTwips(Text7, 4960, 3820, 1300, 300);
    Text8 = new QLineEdit(this);
    Text8->setObjectName(QStringLiteral("Text8"));
    // Puts the grey hint text in before textChanged is connected further down. The method also
    // blocks the box's signals itself, so filling in the hint starts no search at either time.
    resetAccountSearch();
    Text8->hide();
    ui::placeTwips(Text8, 6300, 3820, 1300, 300);
    pages_[LedgerPage] << List1 << Text7 << Text8;
    // Line10-Line13: the hint frame (6950, 960)-(8650, 3600).
    const std::array<std::array<double, 4>, 4> frame = {{{6950, 960, 15, 2640}, {8650, 960, 15, 2640}, {6950, 960, 1700, 15}, {6950, 3600, 1715, 15}}};
    // Each row of the table is left, top, width and height in twips. The bottom line is 1715 wide
    // and not 1700, so that it also covers the thickness of the right-hand line: 6950 + 1715 =
    // 8665 = 8650 + 15.
    for (int i = 0; i < 4; ++i) {
        auto* line = new QFrame(this);
        line->setObjectName(QStringLiteral("Line%1").arg(10 + i));
        line->setFrameShape(QFrame::Box);
        ui::placeTwips(line, frame[std::size_t(i)][0], frame[std::size_t(i)][1], frame[std::size_t(i)][2], frame[std::size_t(i)][3]);
        line->hide();
        ledgerLines[i] = line;
        pages_[LedgerPage] << line;
    }
    // These highlights have no leave handler of their own. Form_MouseMove() sets the same labels
    // back to black and normal weight, so a label added here has to be added to its list as well.
    for (LinkLabel* l : {Label1, Label49, Label50, Label52, Label59})
        l->onEnter = [l] { ui::setForeColor(l, kBlue); ui::setBold(l, true); };
    Label74->onEnter = [l = Label74] { ui::setForeColor(l, kBlue); };
    // Form_MouseMove() empties this caption, and entering the label writes it back. The visibility
    // of Label1 serves as the test that the ledger page is the one on show.
    Label70->onEnter = [this] { if (Label1->isVisible()) Label70->setText(QStringLiteral("帮 助")); };

    auto& h = app::panelHooks();
    bindCommand(Label1, [&h] { return bool(h.switchLedgerView); }, [this, &h] { guardedLaunch(h.switchLedgerView, Label1->text(), true); });
    bindCommand(Label70, [&h] { return bool(h.controlDownload); }, [this, &h] { Hide(); app::runHook(ui::facadeTalk(), h.controlDownload, QStringLiteral("帮助")); });
    Label74->onClick = [this] { Label74_Click(); };
    // A disabled list sends no click, so while Label7_Click() keeps List1 disabled nothing reaches
    // List1_Click() from here.
    connect(List1, &QListWidget::itemClicked, this, [this] { List1_Click(); });
    bindCommand(Label64, [&h] { return bool(h.switchUsedAccounts); }, [this] { Label64_Click(); });
    bindCommand(Label49, [&h] { return bool(h.yearDialog); }, [this] { Label49_Click(); });
    bindCommand(Label50, [&h] { return bool(h.formatDialog); }, [this] { Label50_Click(); });
    bindCommand(Label52, [&h] { return bool(h.switchLedgerType); }, [this] { Label52_Click(); });
    bindCommand(Label59, [&h] { return bool(h.auxModeDialog); }, [this] { Label59_Click(); });
    bindCommand(Label69, [&h] { return bool(h.exportLedgers); }, [this] { Label69_Click(); });
    Label39->onClick = [this] { Label39_Click(); };
    // textChanged is also sent when code sets the text, not only when the user types. That is why
    // resetAccountSearch() blocks signals, while Text8_Click() lets its emptying of the box
    // through as a search.
    connect(Text8, &QLineEdit::textChanged, this, [this] { Text8_Change(); });
    // QLineEdit reports Return as a signal of its own; it is handed on as key code 13, the only
    // code Text8_KeyDown() acts on.
    connect(Text8, &QLineEdit::returnPressed, this, [this] { Text8_KeyDown(13, 0); });
    // eventFilter() needs both registrations: a press in Text8 clears the hint, and a press in
    // Text7 passes the focus to Text8.
    Text8->installEventFilter(this);
    Text7->installEventFilter(this);
}

QStringList Form9000::listLines() const {
    QStringList lines;
    for (int i = 0; i < List1->count(); ++i) lines << List1->item(i)->text();
    return lines;
}

// Setting the current row sends no itemClicked signal, so this selects a line without building its
// ledger. A caller that wants the ledger calls List1_Click() afterwards, as Text8_KeyDown() does.
void Form9000::selectLine(int i) { List1->setCurrentRow(i); }

QPoint Form9000::dialogPlace(OptionLabel which) const {
    // Only Format, Type and AuxMode have a label of their own here; every other option falls back
    // to the year label, Label49.
    const QWidget* l = which == OptionLabel::Format ? Label50 : which == OptionLabel::Type ? Label52
                     : which == OptionLabel::AuxMode ? Label59 : Label49;
    // Gives a screen position in twips: the label's place inside the panel plus the panel's own,
    // 50 to the left and 800 down. With the panel at left 1000, top 500, Label50 at 4560, 1360
    // gives x = 4560 + 1000 - 50 = 5510 and y of about 1360 + 500 + 800 = 2660, apart from pixel
    // rounding.
    return {int(ui::toTwips(l->x()) + Left() - 50), int(ui::toTwips(l->y()) + Top() + 800)};
}

void Form9000::setPanelTopmost(bool on) { ui::keepAboveOwnWindows(this, on); }
void Form9000::showPanel() { Show(); }
void Form9000::hidePanel() { Hide(); }

void Form9000::Label64_Click() {
    auto& h = app::panelHooks();
    // The bound label is disabled while its hook is missing, but this method is public and can be
    // called directly, so the check is made again. The methods for the other ledger options follow
    // the same pattern, and each passes the page itself to the hook so that the ledger can call
    // back into it.
    if (!h.switchUsedAccounts) return app::runHook(ui::facadeTalk(), {}, QStringLiteral("显示已用/全部"));
    h.switchUsedAccounts(*this);
}

void Form9000::Text8_Click() {
    // The hint text is its own marker: the box counts as untouched only while it holds exactly
    // these characters. The literal must therefore match the one in resetAccountSearch(). On any
    // other text a click changes nothing, so a search already typed survives it.
    if (Text8->text() != QStringLiteral("在此搜索科目")) return;
    QFont f = Text8->font();
    f.setPointSize(9);
    Text8->setFont(f);
    QPalette p = Text8->palette();
    p.setColor(QPalette::Text, ui::vbColor(0));
    Text8->setPalette(p);
    // This sends textChanged, so Text8_Change() runs at once with an empty text. It records the
    // attached workbook in searchBook_ and passes the empty search to the hook.
    Text8->setText(QString());
}

void Form9000::resetAccountSearch() {
    // Without the blocker the hint would reach Text8_Change() as if the user had typed it: the
    // accounts would be searched for the hint's words, and searchBook_ would be set although
    // nothing had been typed.
    const QSignalBlocker quiet(Text8);
    Text8->setText(QStringLiteral("在此搜索科目"));
    QFont f = Text8->font();
    f.setPointSize(8);
    Text8->setFont(f);
    QPalette p = Text8->palette();
    p.setColor(QPalette::Text, ui::vbColor(0x808080));
    Text8->setPalette(p);
}

void Form9000::Text8_Change() {
    // Remembers which set the text was meant for, whether or not a search hook is wired.
    // Label7_Click() compares it with the set then attached and clears a text left over from
    // another one.
    searchBook_ = app::attachedWorkbook();
    auto& h = app::panelHooks();
    if (h.searchAccounts) h.searchAccounts(*this, Text8->text());
}

void Form9000::Text8_KeyDown(int keyCode, int shift) {
    Q_UNUSED(shift);
    // Return takes the first line of the list as the search currently leaves it. With an empty
    // list nothing happens, so row 0 exists whenever it is selected below.
    if (keyCode != 13 || List1->count() == 0) return;
    List1->setCurrentRow(0);
    List1_Click();
}

void Form9000::Text7_Click() { Text8->setFocus(); }

void Form9000::Label49_Click() {
    auto& h = app::panelHooks();
    if (!h.yearDialog) return app::runHook(ui::facadeTalk(), {}, QStringLiteral("起止年度"));
    h.yearDialog(*this);
}

void Form9000::Label50_Click() {
    auto& h = app::panelHooks();
    if (!h.formatDialog) return app::runHook(ui::facadeTalk(), {}, QStringLiteral("明细账格式"));
    h.formatDialog(*this);
}

void Form9000::Label52_Click() {
    auto& h = app::panelHooks();
    if (!h.switchLedgerType) return app::runHook(ui::facadeTalk(), {}, QStringLiteral("明细账/总账"));
    h.switchLedgerType(*this);
}

void Form9000::Label59_Click() {
    auto& h = app::panelHooks();
    if (!h.auxModeDialog) return app::runHook(ui::facadeTalk(), {}, QStringLiteral("辅助核算"));
    h.auxModeDialog(*this);
}

void Form9000::Label39_Click() {
    const int screen = screenHeightTwips > 0 ? screenHeightTwips : ui::screenHeightTwips();
    // The stretch is what the screen has beyond the normal height of 4850 and a reserve of 2000.
    // On a screen of 16200 twips it is 9350: the panel becomes 14200 high, the list 2760 + 9350 =
    // 12110.
    const int extra = int(std::lround(double(screen) - 4850 - 2000));
    auto top = [](QWidget* w) { return ui::toTwips(w->y()); };
    auto setTop = [](QWidget* w, double t) { w->move(w->x(), ui::twips(t)); };
    // The panel's height is the only record of whether it is stretched. selectTab() sets 4850, so
    // a freshly opened ledger page always takes this branch; any other height counts as stretched
    // and is put back. A changed normal height must be changed here and in selectTab() alike.
    if (height() == ui::twips(4850)) {
        // Must be taken before the move below, since the second click returns the panel to this
        // top.
        stretchedFromTop_ = int(std::lround(Top()));
        move(x(), ui::twips(300));
        resize(width(), ui::twips(4850 + extra));
        List1->resize(List1->width(), ui::twips(ui::toTwips(List1->height()) + extra));
        // Labels under the list have to go down by as much as the list grows, or the taller list
        // would cover them.
        for (QWidget* w : {static_cast<QWidget*>(Label34), static_cast<QWidget*>(Label35)}) setTop(w, top(w) + extra);
        for (QWidget* w : {static_cast<QWidget*>(Label39), static_cast<QWidget*>(Label64), static_cast<QWidget*>(Label69)})
            setTop(w, top(w) + extra - 80);
        return;
    }
    // Going back uses fixed heights and tops and does not subtract the stretch, so the result does
    // not depend on the screen height still being the same as when the panel was stretched.
    move(x(), ui::twips(stretchedFromTop_));
    resize(width(), ui::twips(4850));
    List1->resize(List1->width(), ui::twips(2760));
    for (QWidget* w : {static_cast<QWidget*>(Label34), static_cast<QWidget*>(Label35)}) setTop(w, 4080);
    for (QWidget* w : {static_cast<QWidget*>(Label39), static_cast<QWidget*>(Label64), static_cast<QWidget*>(Label69)}) setTop(w, 3880);
}

void Form9000::Label69_Click() {
    auto& h = app::panelHooks();
    if (!h.exportLedgers) return app::runHook(ui::facadeTalk(), {}, QStringLiteral("导出电子账本"));
    h.exportLedgers(*this);
}

void Form9000::fillList(const QStringList& lines) {
    // Has to be read before the lines are added. Lines are appended, so a ledger can fill the list
    // in several calls; only the first call after clearList() scrolls to the top, and later ones
    // leave the user's scroll position alone.
    const bool fresh = List1->count() == 0;
    List1->addItems(lines);
    // a list filled anew opens at its top, not where the last one was scrolled to
    if (fresh) List1->scrollToTop();
}

void Form9000::clearList() {
    List1->clear();
    List1->verticalScrollBar()->setValue(0);
}
QString Form9000::selectedLine() const {
    const QListWidgetItem* item = List1->currentItem();
    // With no current line this is an empty string, so a caller cannot tell it from a selected
    // line that has no text.
    return item ? item->text() : QString();
}

void Form9000::setOptionCaption(OptionLabel which, const QString& text) {
    switch (which) {
    case OptionLabel::Years: Label49->setText(text); break;
    case OptionLabel::Format: Label50->setText(text); break;
    case OptionLabel::Type: Label52->setText(text); break;
    case OptionLabel::AuxMode: Label59->setText(text); break;
    // This caption belongs to the switch under the list; the four cases above belong to the
    // options beside it.
    case OptionLabel::UsedMarks: Label64->setText(text); break;
    }
}

void Form9000::showPageControls() {
    // Undoes the state Label7_Click() leaves when no ledger hook is wired: a disabled list with
    // the not-available tip and the note below it.
    List1->setEnabled(true);
    List1->setToolTip(QString());
    for (QWidget* w : {static_cast<QWidget*>(List1), static_cast<QWidget*>(Label49), static_cast<QWidget*>(Label50),
                       static_cast<QWidget*>(Label52), static_cast<QWidget*>(Label59), static_cast<QWidget*>(Label1),
                       static_cast<QWidget*>(Label70), static_cast<QWidget*>(Label39), static_cast<QWidget*>(Label64),
                       static_cast<QWidget*>(Label69), static_cast<QWidget*>(Label74), static_cast<QWidget*>(Text7),
                       static_cast<QWidget*>(Text8)})
        w->show();
    Label34->hide();
    Label35->hide();
    ledgerNote_->hide();
    for (QWidget* w : ledgerLater_) {
        w->setEnabled(false);
        w->setToolTip(app::kNotAvailableTip);
    }
}

void Form9000::showHint() {
    // Kept apart from showPageControls(), so the ledger decides whether the frame and its text
    // appear. They are listed in pages_, so selectTab() hides them with the rest when another page
    // opens.
    for (QFrame* line : ledgerLines) line->show();
    Label79->show();
}

void Form9000::minimisePanel() {
    setWindowState(windowState() | Qt::WindowMinimized);
    // the floating button appears without the keyboard: the ledger's sheet window gets it
    Form9001& button = ui::form<Form9001>();
    // The old value is kept and put back after Show(), so the button avoids taking the focus for
    // this one appearance only. Shown from elsewhere, it behaves as it did before.
    const bool quiet = button.testAttribute(Qt::WA_ShowWithoutActivating);
    button.setAttribute(Qt::WA_ShowWithoutActivating, true);
    button.Show();
    button.setAttribute(Qt::WA_ShowWithoutActivating, quiet);
}

void Form9000::raiseSheetWindow() { app::bringSpreadsheetToFront(); }

void Form9000::buildReportPage() {
    auto label = [this](const QString& name, const QString& caption, double left, double top, double width) {
        LinkLabel* l = ui::makeLink(this, name, caption, left, top, width, 255);
        l->hide();
        pages_[ReportPage] << l;
        return l;
    };
    // The page is a grid in twips: headings at left 720, one row every 500, and the command
    // buttons 60 higher than their heading because they are taller. The same tops appear again in
    // layoutReportCommands() and must be kept equal.
    Label12 = label(QStringLiteral("Label12"), QStringLiteral("选择  年度"), 720, 1100, 1200);
    Label13 = label(QStringLiteral("Label13"), QStringLiteral("月份 /季度"), 720, 1600, 1200);
    Label13->setToolTip(QStringLiteral("选择季度时仅对利润表本期有影响，本期数为本季数。"));
    Label4 = label(QStringLiteral("Label4"), QStringLiteral("科目余额表"), 720, 2100, 1200);
    Label4->setToolTip(QStringLiteral("点击回到科目余额表"));
    Label9 = label(QStringLiteral("Label9"), QStringLiteral("资产负债表"), 720, 2600, 1200);
    Label10 = label(QStringLiteral("Label10"), QStringLiteral("利  润  表"), 720, 3100, 1200);
    Label11 = label(QStringLiteral("Label11"), QStringLiteral("现金流量表"), 720, 3600, 1200);
    Label36 = label(QStringLiteral("Label36"), QStringLiteral("开始重算"), 8500, 2100, 1000);
    Label37 = label(QStringLiteral("Label37"), QStringLiteral("重算完成"), 8500, 2100, 1000);
    Label84 = label(QStringLiteral("Label84"), QStringLiteral("辅助核算利润表"), 7440, 3070, 1560);
    for (LinkLabel* l : {Label4, Label9, Label10, Label11})
        l->onEnter = [l] { ui::setForeColor(l, kBlue); ui::setBold(l, true); };
    Label84->onEnter = [l = Label84] { ui::setBold(l, true); };
    Label4->onClick = [this] { sheetLink_Click(QStringLiteral("科目余额表")); };
    Label9->onClick = [this] { sheetLink_Click(QStringLiteral("资产负债表")); };
    // The link carries the name of the sheet, not the caption of the label: Label10 shows its
    // characters spaced out, while the sheet is looked up without the spaces.
    Label10->onClick = [this] { sheetLink_Click(QStringLiteral("利润表")); };
    Label11->onClick = [this] { sheetLink_Click(QStringLiteral("现金流量表")); };

    auto button = [this](const QString& name, const QString& caption, double left, double top) {
        QPushButton* b = ui::makeButton(this, name, caption, left, top, 1200, 300);
        b->hide();
        pages_[ReportPage] << b;
        return b;
    };
    Command2 = button(QStringLiteral("Command2"), QStringLiteral("科目余额表"), 2000, 2040);
    Command8 = button(QStringLiteral("Command8"), QStringLiteral("科目汇总表"), 3360, 2040);
    Command19 = button(QStringLiteral("Command19"), QStringLiteral("逐月余额表"), 4720, 2040);
    Command25 = button(QStringLiteral("Command25"), QStringLiteral("数量余额表"), 6080, 2040);
    Command4 = button(QStringLiteral("Command4"), QStringLiteral("新准则格式"), 2000, 2540);
    Command9 = button(QStringLiteral("Command9"), QStringLiteral("原制度格式"), 3360, 2540);
    Command13 = button(QStringLiteral("Command13"), QStringLiteral("小企业准则"), 4720, 2540);
    Command13->setToolTip(QStringLiteral("适用执行2013年新小企业会计准则的企业（税务申报用）"));
    Command6 = button(QStringLiteral("Command6"), QStringLiteral("新准则格式"), 2000, 3040);
    Command10 = button(QStringLiteral("Command10"), QStringLiteral("原制度格式"), 3360, 3040);
    Command14 = button(QStringLiteral("Command14"), QStringLiteral("小企业准则"), 4720, 3040);
    Command14->setToolTip(QStringLiteral("适用执行小企业会计准则的企业（税务申报用）"));
    Command22 = button(QStringLiteral("Command22"), QStringLiteral("利润表04"), 6080, 3040);
    Command22->setToolTip(QStringLiteral("税务申报用格式02"));
    // Designed invisible and kept out of the page's controls, so no page ever shows it.
    Command16 = ui::makeButton(this, QStringLiteral("Command16"), QStringLiteral("收支明细表"), 6080, 3540, 1200, 300);
    Command16->hide();
    // Command1 and Command12 share one place. That works because layoutReportCommands() never
    // shows both: the non-profit layout shows Command12, the village and small-enterprise layouts
    // show Command1, and the government layout shows neither.
    Command1 = button(QStringLiteral("Command1"), QStringLiteral("小企业准则"), 2000, 3540);
    Command1->setToolTip(QStringLiteral("适用执行2013年新小企业会计准则的企业（税务申报用）"));
    Command12 = button(QStringLiteral("Command12"), QStringLiteral("民非格式"), 2000, 3540);
    Command20 = button(QStringLiteral("Command20"), QStringLiteral("自动设置现金流量"), 6080, 3540);
    Command20->resize(ui::twips(1600), Command20->height());   // its eight characters need the room
    Command15 = button(QStringLiteral("Command15"), QStringLiteral("报表导出"), 3360, 3540);
    Command17 = button(QStringLiteral("Command17"), QStringLiteral("财务指标表"), 4720, 3540);

    // What a system's layout may change, kept as built: each layout starts from here, so any
    // order of opened account sets gives the page a fresh start gives.
    for (QWidget* w : std::initializer_list<QWidget*>{Label10, Label11, Label84, Command1, Command4, Command6, Command9,
                                                      Command10, Command12, Command13, Command14, Command15, Command17,
                                                      Command20, Command22})
        reportDesign_.append({w, w->property("text").toString(), w->geometry()});

    Image3 = ui::makeLink(this, QStringLiteral("Image3"), QString(), 7440, 2040, 720, 300);
    Image3->setToolTip(QStringLiteral("科目余额表设置"));
    // A first picture only. The constructor calls refreshAvailability() after all pages are built,
    // and that draws it again to match whether the command is enabled.
    Image3->setPixmap(optionsPicture(false, Image3->size()));
    Image3->onEnter = [this] {
        // The flag lets Form_MouseMove() redraw the picture once, when the pointer has left,
        // instead of on every move over the window.
        image3Hot = true;
        Image3->setPixmap(optionsPicture(true, Image3->size(), Image3->isEnabled()));
    };
    Image3->hide();
    pages_[ReportPage] << Image3;

    // Period labels: months, quarters, year slots, arrows and the hint.
    for (int n = 1; n <= 12; ++n) {
        // Numbers and places follow from n: month 1 is Label14 at 2000, month 12 is Label25 at
        // 2000 + 360 * 11 = 5960. The caption is empty here because showPeriodLabels() copies it
        // from the selector.
        LinkLabel* l = label(QStringLiteral("Label%1").arg(13 + n), QString(), 2000 + 360 * (n - 1), 1447, 330);
        l->setAlignment(Qt::AlignCenter);
        l->onClick = [this, n] { Label14_Click(n); };
        // A hover changes the selector first and the labels second. Colours are not set on the
        // label directly, since the next showPeriodLabels() would write the selector's state over
        // them.
        l->onEnter = [this, n] { period.hoverMonth(n); showPeriodLabels(); };
        monthLabels[n - 1] = l;
    }
    for (int q = 1; q <= 4; ++q) {
        // Three month steps of 360 make one quarter step of 1080, so each quarter lies under its
        // months: quarter 2 is Label45 at 3080, where month 4 starts too.
        LinkLabel* l = label(QStringLiteral("Label%1").arg(43 + q), QString(), 2000 + 1080 * (q - 1), 1725, 1050);
        l->onClick = [this, q] { Label44_Click(q); };
        l->onEnter = [this, q] { period.hoverQuarter(q); showPeriodLabels(); };
        quarterLabels[q - 1] = l;
    }
    // The names cannot be computed as for the months, because the fourth slot breaks the run of
    // numbers. The position in this array plus one is the slot passed to the selector.
    const char* yearNames[] = {"Label26", "Label27", "Label28", "Label48"};
    for (int s = 1; s <= 4; ++s) {
        LinkLabel* l = label(QString::fromLatin1(yearNames[s - 1]), QString(), 2000 + 1080 * (s - 1), 1080, 1000);
        l->resize(l->width(), ui::twips(300));
        l->onClick = [this, s] { Label26_Click(s); };
        l->onEnter = [this, s] { period.hoverYear(s); showPeriodLabels(); };
        yearLabels[s - 1] = l;
    }
    // The arrows stand on either side of the four year slots: the left one ends at 1970, just
    // before slot 1 at 2000, and the right one starts at 6340, after slot 4 ends at 6240.
    Label65 = label(QStringLiteral("Label65"), QString(), 1640, 1080, 330);
    Label66 = label(QStringLiteral("Label66"), QString(), 6340, 1080, 330);
    for (LinkLabel* a : {Label65, Label66}) a->resize(a->width(), ui::twips(300));
    Label65->onClick = [this] { Label65_Click(); };
    Label66->onClick = [this] { Label66_Click(); };
    Label65->onEnter = [this] { period.hoverEarlier(); showPeriodLabels(); };
    Label66->onEnter = [this] { period.hoverLater(); showPeriodLabels(); };
    // The hint lies across the same row as the year slots, so what can be read there depends on
    // the visible flags the selector gives to each of them.
    Label83 = label(QStringLiteral("Label83"), period.hint.caption, 2000, 1080, 4320);
    ui::setForeColor(Label83, 0x808080);

    // Each binding below pairs two tests of the same hook: the first lambda decides whether the
    // control is enabled, the second runs the command. Both must name the same hook, or a control
    // would be enabled for a command that is not there.
    auto& h = app::panelHooks();
    // Balance tables: wired by the balance engine's area.
    bindCommand(Command2, [&h] { return bool(h.balanceTable); }, [&h] { app::runHook(ui::facadeTalk(), h.balanceTable, QStringLiteral("科目余额表")); });
    bindCommand(Command8, [&h] { return bool(h.summaryTable); }, [&h] { app::runHook(ui::facadeTalk(), h.summaryTable, QStringLiteral("科目汇总表")); });
    bindCommand(Command19, [&h] { return bool(h.monthlyBalanceTable); }, [&h] { app::runHook(ui::facadeTalk(), h.monthlyBalanceTable, QStringLiteral("逐月余额表")); });
    bindCommand(Command25, [&h] { return bool(h.quantityBalanceTable); }, [&h] { app::runHook(ui::facadeTalk(), h.quantityBalanceTable, QStringLiteral("数量余额表")); });
    bindCommand(Image3, [&h] { return bool(h.balanceTableOptions); }, [&h] { app::runHook(ui::facadeTalk(), h.balanceTableOptions, QStringLiteral("科目余额表设置")); });
    // Statements.
    bindCommand(Command4, [&h] { return bool(h.balanceSheet); }, [&h] { app::runHook(ui::facadeTalk(), h.balanceSheet, QStringLiteral("资产负债表")); });
    bindCommand(Command9, [&h] { return bool(h.balanceSheetOldFormat); }, [&h] { app::runHook(ui::facadeTalk(), h.balanceSheetOldFormat, QStringLiteral("资产负债表")); });
    bindCommand(Command13, [&h] { return bool(h.balanceSheetSmallEnterprise); }, [&h] { app::runHook(ui::facadeTalk(), h.balanceSheetSmallEnterprise, QStringLiteral("资产负债表")); });
    bindCommand(Command6, [&h] { return bool(h.incomeStatement); }, [&h] { app::runHook(ui::facadeTalk(), h.incomeStatement, QStringLiteral("利润表")); });
    bindCommand(Command10, [&h] { return bool(h.incomeStatementSecondFormat); }, [&h] { app::runHook(ui::facadeTalk(), h.incomeStatementSecondFormat, QStringLiteral("利润表")); });
    bindCommand(Command14, [&h] { return bool(h.incomeStatementSmallEnterprise); }, [&h] { app::runHook(ui::facadeTalk(), h.incomeStatementSmallEnterprise, QStringLiteral("利润表")); });
    bindCommand(Command22, [&h] { return bool(h.incomeStatement04); }, [&h] { app::runHook(ui::facadeTalk(), h.incomeStatement04, QStringLiteral("利润表04")); });
    bindCommand(Command16, [&h] { return bool(h.incomeDetail); }, [this] { Command16_Click(); });
    bindCommand(Label84, [&h] { return bool(h.auxiliaryItemChoice); }, [this, &h] {
        app::runHook(ui::facadeTalk(), h.auxiliaryItemChoice, QStringLiteral("辅助核算利润表"));
        // Minimised and not hidden, so the panel can be restored as a window. Restoring it reaches
        // changeEvent(), which lays the page out again if another account set has come to the
        // front meanwhile.
        setWindowState(windowState() | Qt::WindowMinimized);
    });
    bindCommand(Command1, [&h] { return bool(h.cashFlowStatement); }, [&h] { app::runHook(ui::facadeTalk(), h.cashFlowStatement, QStringLiteral("现金流量表")); });
    bindCommand(Command12, [&h] { return bool(h.nonProfitCashFlowStatement); }, [&h] { app::runHook(ui::facadeTalk(), h.nonProfitCashFlowStatement, QStringLiteral("现金流量表")); });
    bindCommand(Command20, [&h] { return bool(h.cashFlowItems); }, [&h] { app::runHook(ui::facadeTalk(), h.cashFlowItems, QStringLiteral("自动设置现金流量")); });
    // The last argument hides the panel only after the export window has come up; a failure leaves
    // the panel in view. Command17 below hides first, whatever follows.
    bindCommand(Command15, [&h] { return bool(h.reportExport); }, [this, &h] { guardedLaunch(h.reportExport, QStringLiteral("报表导出"), true); });
    bindCommand(Command17, [&h] { return bool(h.financialIndicators); }, [this, &h] { Hide(); app::runHook(ui::facadeTalk(), h.financialIndicators, QStringLiteral("财务指标表")); });
}

void Form9000::buildSettingsPage() {
    auto label = [this](const QString& name, const QString& caption, double left, double top, double width, double height) {
        LinkLabel* l = ui::makeLink(this, name, caption, left, top, width, height);
        // These are captions, although they are made as links, so the hand cursor is taken away.
        // Label75 is the exception and gets it back below.
        l->setCursor(Qt::ArrowCursor);
        l->hide();
        pages_[SettingsPage] << l;
        return l;
    };
    Label29 = label(QStringLiteral("Label29"), QStringLiteral("单位名称："), 720, 1220, 1500, 255);
    Label30 = label(QStringLiteral("Label30"), QStringLiteral("企业负责人："), 720, 1700, 1500, 255);
    Label31 = label(QStringLiteral("Label31"), QStringLiteral("会计机构负责人："), 720, 2175, 1500, 255);
    Label32 = label(QStringLiteral("Label32"), QStringLiteral("制表人："), 720, 2660, 1500, 255);
    Label33 = label(QStringLiteral("Label33"), kSettingsWritten, 2400, 4200, 4800, 255);
    ui::setForeColor(Label33, 0xFF);
    Label75 = label(QStringLiteral("Label75"), QStringLiteral("首次使用功能导航（新手提示）"), 2920, 3140, 2775, 195);
    Label75->resize(Label75->width(), ui::twips(255));
    ui::setForeColor(Label75, kBlue);
    Label75->setCursor(Qt::PointingHandCursor);
    Label75->onEnter = [l = Label75] { ui::setBold(l, true); };

    // The array holds the addresses of the four member pointers, so the loop can both create a box
    // and store it in its member. Box i gets the name and the row of i + 1: Text1 at top 1100,
    // Text4 at 1100 + 480 * 3 = 2540.
    QLineEdit** boxes[] = {&Text1, &Text2, &Text3, &Text4};
    for (int i = 0; i < 4; ++i) {
        auto* t = new QLineEdit(this);
        t->setObjectName(QStringLiteral("Text%1").arg(i + 1));
        ui::placeTwips(t, 2400, 1100 + 480 * i, 3135, 390);
        t->hide();
        *boxes[i] = t;
        pages_[SettingsPage] << t;
    }
    Text5 = new QPlainTextEdit(kSettingsNote, this);
    Text5->setObjectName(QStringLiteral("Text5"));
    ui::placeTwips(Text5, 5800, 1100, 3000, 2535);
    Text5->setReadOnly(true);
    Text5->hide();
    pages_[SettingsPage] << Text5;

    auto button = [this](const QString& name, const QString& caption, double left, double width) {
        QPushButton* b = ui::makeButton(this, name, caption, left, 3480, width, 375);
        b->hide();
        pages_[SettingsPage] << b;
        return b;
    };
    Command3 = button(QStringLiteral("Command3"), QStringLiteral("保存修改"), 700, 1335);
    Command5 = button(QStringLiteral("Command5"), QStringLiteral("软件设置"), 2400, 1455);
    Command7 = button(QStringLiteral("Command7"), QStringLiteral("新建账套"), 4100, 1455);
    // Connected directly and not through bindCommand(), because saving depends on no hook and the
    // button stays enabled. Command3_Click() therefore has to call attachFront() itself.
    connect(Command3, &QPushButton::clicked, this, [this] { Command3_Click(); });

    auto& h = app::panelHooks();
    bindCommand(Command5, [&h] { return bool(h.optionsWindow); }, [this, &h] { app::runHook(ui::facadeTalk(), h.optionsWindow, QStringLiteral("软件设置")); Hide(); });
    bindCommand(Command7, [&h] { return bool(h.newAccountSetConfirmation); }, [this] { Command7_Click(); });
    // This hook comes from app::hooks(), not from the panel's table. Both lambdas ask for it again
    // each time, so wiring it later is enough.
    bindCommand(Label75, [] { return bool(app::hooks().showFirstUseGuide); }, [this] {
        Hide();
        app::runHook(ui::facadeTalk(), app::hooks().showFirstUseGuide, QStringLiteral("首次使用功能导航"));
    });
}

void Form9000::buildFixedAssetAndHelpPages() {
    auto item = [this](Page page, const QString& name, const QString& caption, double top, double width) {
        LinkLabel* l = ui::makeLink(this, name, caption, 720, top, width, 300);
        l->hide();
        pages_[page] << l;
        return l;
    };
    Label55 = item(FixedAssetPage, QStringLiteral("Label55"), QStringLiteral("1、插入行（先在Excel文件中的固定资产表中选中整行）。"), 1100, 7000);
    Label56 = item(FixedAssetPage, QStringLiteral("Label56"), QStringLiteral("2、删除行（删除固定资产表中选中的区域所在行）。"), 1460, 7000);
    Label57 = item(FixedAssetPage, QStringLiteral("Label57"), QStringLiteral("3、折旧计提。"), 1820, 7000);
    Label57->setToolTip(QStringLiteral("根据当前报表期间的本期应计提折旧，生成报表期间的折旧计提凭证，并写入到凭证表中。"));
    for (LinkLabel* l : {Label55, Label56, Label57}) l->onEnter = [l] { ui::setBold(l, true); };
    // Inserting and deleting rows needs no hook, so both labels are connected directly and their
    // handlers attach the account set themselves. Label57 does depend on a hook and is bound.
    Label55->onClick = [this] { Label55_Click(); };
    Label56->onClick = [this] { Label56_Click(); };
    auto& h = app::panelHooks();
    bindCommand(Label57, [&h] { return bool(h.depreciationVoucher); }, [this, &h] {
        app::runHook(ui::facadeTalk(), h.depreciationVoucher, QStringLiteral("折旧计提"));
        Hide();
    });

    Label43 = item(HelpPage, QStringLiteral("Label43"), kUserGroupText, 1460, 4200);
    Label40 = item(HelpPage, QStringLiteral("Label40"), supportLineText(), 1820, 4200);
    Label40->setCursor(Qt::ArrowCursor);
    ui::setForeColor(Label43, kBlue);
    Label43->onClick = [this] { Label43_Click(); };
    Command27 = ui::makeButton(this, QStringLiteral("Command27"), QStringLiteral("根据当前账套生成审计底稿"), 5160, 1080, 2775, 375);
    Command29 = ui::makeButton(this, QStringLiteral("Command29"), QStringLiteral("账套格式转换"), 5160, 1480, 2775, 375);
    Command27->hide();
    Command29->hide();
    pages_[HelpPage] << Command27 << Command29;
    bindCommand(Command27, [&h] { return bool(h.auditPapers); }, [this, &h] { app::runHook(ui::facadeTalk(), h.auditPapers, Command27->text()); Hide(); });
    bindCommand(Command29, [&h] { return bool(h.convertToDatabase); }, [this, &h] { app::runHook(ui::facadeTalk(), h.convertToDatabase, Command29->text()); Hide(); });
}

void Form9000::buildDevelopmentCommands() {
    // All seven start at 9840 or further right, outside the panel's normal width of 9600. They are
    // in no page list and are never hidden; only the window's width keeps them out of sight. The
    // constructor takes the furthest right edge, 15720 + 1200 = 16920, adds 120 and lets the grip
    // widen the panel that far.
    Command21 = ui::makeButton(this, QStringLiteral("Command21"), QStringLiteral("版本信息"), 15720, 600, 1200, 400);
    Command24 = ui::makeButton(this, QStringLiteral("Command24"), QStringLiteral("判断宏行数"), 15000, 1200, 1200, 400);
    Command28 = ui::makeButton(this, QStringLiteral("Command28"), QStringLiteral("MDIForm7000"), 9840, 480, 1200, 400);
    Command23 = ui::makeButton(this, QStringLiteral("Command23"), QStringLiteral("access测试"), 9840, 1080, 1200, 400);
    Command30 = ui::makeButton(this, QStringLiteral("Command30"), QStringLiteral("打印测试"), 9840, 1800, 1200, 400);
    Command26 = ui::makeButton(this, QStringLiteral("Command26"), QStringLiteral("Command26"), 13320, 3600, 1200, 400);
    Command18 = ui::makeButton(this, QStringLiteral("Command18"), QStringLiteral("调试专用 解除固定资产表保护"), 13320, 2400, 1695, 495);
    // These three work without a hook. Of them only Command18 works on the account set's sheet,
    // and its handler calls attachFront() before it does.
    connect(Command21, &QPushButton::clicked, this, [this] { Command21_Click(); });
    connect(Command18, &QPushButton::clicked, this, [this] { Command18_Click(); });
    connect(Command24, &QPushButton::clicked, this, [this] { Command24_Click(); });
    auto& h = app::panelHooks();
    bindCommand(Command28, [] { return bool(app::hooks().showDatabaseWindow); }, [this] {
        app::runHook(ui::facadeTalk(), app::hooks().showDatabaseWindow, QStringLiteral("MDIForm7000"));
        Hide();
    });
    bindCommand(Command23, [&h] { return bool(h.databaseTestBench); }, [this, &h] { Hide(); app::runHook(ui::facadeTalk(), h.databaseTestBench, QStringLiteral("access测试")); });
    bindCommand(Command26, [&h] { return bool(h.diagnostics); }, [&h] { app::runHook(ui::facadeTalk(), h.diagnostics, QStringLiteral("Command26")); });
    bindCommand(Command30, [&h] { return bool(h.printerTest); }, [&h] { app::runHook(ui::facadeTalk(), h.printerTest, QStringLiteral("打印测试")); });
}

void Form9000::bindCommand(QWidget* control, const std::function<bool()>& available, const std::function<void()>& run) {
    // Keeps the control's own tip before refreshAvailability() begins to replace it. A tip set
    // after this call is lost at the next refresh, so texts must be complete before a control is
    // bound.
    control->setProperty("ownTip", control->toolTip());
    auto command = [this, control, run] {
        // Attaching at the click, not when the tab was opened, makes the command work on the set
        // now in front. When attachFront() refuses, run is not called at all, and neither is any
        // Hide() inside it.
        if (attachFront(control)) run();
    };
    // Only these two kinds of control get a click. The command is connected once per call, so
    // binding the same button twice would run its command twice for each click.
    if (auto* b = qobject_cast<QPushButton*>(control)) connect(b, &QPushButton::clicked, this, command);
    else if (auto* l = qobject_cast<LinkLabel*>(control)) l->onClick = command;
    bound_.append({control, available});
}

void Form9000::attachInFront() {
    // Must stay a named local that is created before the attach, so that it lasts until the attach
    // is over. A failed attach is not reported here; callers find out by testing
    // app::attachedWorkbook() for null.
    const app::panel::SwitchesOff off(true, true, false);
    ui::tryStep([] { app::AttachSpreadsheet(); });
}

bool Form9000::attachFront(QWidget* control) {
    // Has to be read before the page is laid out again, because the new layout may hide the
    // control. Example: Command22 is clicked on a small-enterprise page after a non-profit set
    // came to the front; it was shown, the new layout hides it, and the command stops with a
    // message. Without a control the value is false and the command goes on.
    const bool wasShown = control && control->isVisible();
    const bool laidOut = followActiveAccountSet();
    attachInFront();
    if (!laidOut) return true;
    // The page now shows the set in front: a button that set's page lacks, or a line of the
    // other set's account list, is no command for it; the user is told, not left wondering
    // why the click did nothing.
    if (control != List1 && (!wasShown || control->isVisible())) return true;
    // The page is already that of the new set, so the user can click again at once. List1 always
    // ends here after a new layout, even though it is still visible, because the clicked line came
    // from the other set's accounts.
    const sheet::Workbook* wb = app::attachedWorkbook();
    ui::MsgBox(QStringLiteral("提示：前面的账套已换成“%1”，面板已换成它的页面，刚才点击的不是它的命令，请在面板上重新点击。")
                   .arg(wb ? wb->Name() : QString()),
               ui::vbOKOnly | ui::vbInformation);
    return false;
}

// With hideAfter the panel goes only when runCommand() reports success. A launcher that should
// leave the panel in view passes false, as Label82 does.
void Form9000::guardedLaunch(const std::function<void()>& hook, const QString& what, bool hideAfter) {
    // The windows need no ActiveX controls here: a failure is the window's own and says so;
    // the panel stays where it is.
    if (ui::runCommand([&] { app::runHook(ui::facadeTalk(), hook, what); }) && hideAfter) Hide();
}

void Form9000::refreshAvailability() {
    // Runs at the end of the constructor and at every tab change, so a hook wired or removed in
    // between shows at the next tab click.
    for (const auto& [control, available] : bound_) {
        const bool on = available();
        const QString own = control->property("ownTip").toString();
        control->setEnabled(on);
        // Three results: an enabled control shows its own tip; a disabled one without a tip shows
        // the not-available text; a disabled one with a tip shows both, on two lines. The own tip
        // comes from the stored property, so repeated refreshes do not add the text again.
        control->setToolTip(on ? own : own.isEmpty() ? app::kNotAvailableTip : own + QLatin1Char('\n') + app::kNotAvailableTip);
    }
    // Image3 is a drawn picture and has no text for the disabled state to grey out, so the state
    // is painted into it anew.
    Image3->setPixmap(optionsPicture(image3Hot, Image3->size(), Image3->isEnabled()));
}

// Searches by object name, so it finds only controls that were given one, and returns nullptr for
// an unknown name.
QWidget* Form9000::control(const QString& name) const { return findChild<QWidget*>(name); }

LinkLabel* Form9000::selectedTab() const {
    // Both tests are needed. selectTab() only makes the other tabs transparent and leaves their
    // colour, so a tab selected earlier can still carry the selected colour. Reading the look and
    // not page_ also finds a tab that another window has highlighted.
    for (LinkLabel* t : tabs_)
        if (ui::backStyle(t) == 1 && ui::backColor(t) == kSelectedColour) return t;
    return nullptr;
}

// ---------------------------------------------------------------------------------------
// The tab rule and the pages

void Form9000::selectTab(Page page) {
    // Sets back both ways the user can resize the panel: the width left by the grip and the height
    // left by stretching the ledger list. The width comes first, as it is fixed and would
    // otherwise limit the size set next.
    setFixedWidth(ui::twips(9600));
    setTwipsSize(9600, 4850);
    page_ = page;
    // The page number is the index into tabs_, so the order in which the constructor fills that
    // array has to match the Page enum.
    LinkLabel* own = tabs_[page];
    ui::setBackColorOnly(own, kSelectedColour);
    // Opaque as well: a tab selected by another window (the first-use guide) must look selected.
    ui::setBackStyle(own, 1);
    for (LinkLabel* t : tabs_)
        if (t != own) ui::setBackStyle(t, 0);
    // This only hides. Showing the page's own controls is left to the tab's handler, since several
    // of them depend on the workbook or the hooks. The test for membership keeps a shared control
    // such as Label60 from being hidden for the page that is opening.
    for (int p = 0; p < PageCount; ++p) {
        if (p == page) continue;
        for (QWidget* w : pages_[p])
            if (!pages_[page].contains(w)) w->hide();
    }
    refreshAvailability();
}

void Form9000::placeVoucherPage() {
    struct Place { QWidget* w; double left, top; };
    const Place places[] = {
        {Label5, 720, 1000}, {Label80, 2880, 1000}, {Label41, 720, 1360}, {Label81, 2880, 1360},
        {Label42, 720, 1720}, {Label82, 2880, 1720}, {Label53, 720, 2080}, {Label58, 720, 2440},
        {Label71, 720, 2800}, {Label77, 720, 3160}, {Text6, 2965, 3405}, {Text9, 2940, 3315},
        {Label78, 4620, 3315}, {Label67, 4950, 3850}, {Label60, 4620, 950}, {Label62, 4620, 1670},
        {Label63, 4620, 2030}, {Image6, 4620, 2390},
    };
    for (const Place& p : places) {
        // Label5 keeps the left edge Form_Load() gave it; only its top is set here. Every other
        // control gets both coordinates, which also brings Label60 back from its place on the help
        // page.
        if (p.w != Label5) p.w->move(ui::twips(p.left), p.w->y());
        p.w->move(p.w->x(), ui::twips(p.top));
        p.w->show();
    }
    // Text6 lies inside Text9, so it has to be on top, or the frame box would cover the text being
    // typed.
    Text6->raise();
}

void Form9000::Label2_Click() {
    auto& st = app::state();
    // The report tab sets this shared flag to 1 and this tab clears it again, so its value depends
    // on which of the two was opened last.
    st.flags.g_showAuxDetail = 0;
    selectTab(VoucherPage);
    placeVoucherPage();
    {
        // The block ends the life of this object before the voucher sheet is activated below; it
        // spans the attach and nothing more.
        const app::panel::SwitchesOff off(true, true, false);
        ui::tryStep([] { app::AttachSpreadsheet(); });
    }
    // Bring 凭证表 to the front.
    sheet::Workbook* wb = app::attachedWorkbook();
    // Three failures lead to the same message: no workbook attached, no voucher sheet in it, or an
    // activation that fails. The page itself has already been laid out and stays; only bringing
    // the spreadsheet forward is skipped.
    sheet::Worksheet* v = wb ? wb->findSheet(layout::kVoucherSheet) : nullptr;
    if (!v || !ui::tryStep([v] { v->Activate(); })) {
        ui::MsgBox(kNotAttachedMessage, ui::vbOKOnly | ui::vbSystemModal);
        return;
    }
    app::bringSpreadsheetToFront();
}

void Form9000::Label7_Click() {
    selectTab(LedgerPage);
    // Runs at either way out of this method, so the book is recorded both after the hook has
    // filled the page and when there is no hook. Without the record followActiveAccountSet() would
    // go on laying the page out again.
    const auto recordBook = qScopeGuard([this] {
        pageBook_ = app::attachedWorkbook();
        // what was typed searched another set's accounts
        if (searchBook_ && searchBook_ != pageBook_) {
            // The reset sends no signal, so it does not disturb the list the hook has just filled.
            // A null searchBook_ means no search has been made, and then the box is left as it is.
            resetAccountSearch();
            searchBook_ = nullptr;
        }
    });
    // selectTab() has put the window back to its normal height, so the list and the labels below
    // it must return as well, or a list stretched before would reach past the window.
    List1->resize(List1->width(), ui::twips(2760));
    for (QWidget* w : {static_cast<QWidget*>(Label34), static_cast<QWidget*>(Label35)}) w->move(w->x(), ui::twips(4080));
    for (QWidget* w : {static_cast<QWidget*>(Label39), static_cast<QWidget*>(Label64), static_cast<QWidget*>(Label69)})
        w->move(w->x(), ui::twips(3820));
    auto& h = app::panelHooks();
    if (h.ledgerPage) {
        // From here the ledger runs the page through the LedgerPage methods, such as clearList(),
        // fillList() and showPageControls(). Nothing below applies then.
        h.ledgerPage(*this);
        return;
    }
    // Until the ledgers are part of the program the page shows its list and launchers only.
    List1->setEnabled(false);
    List1->setToolTip(app::kNotAvailableTip);
    for (QWidget* w : {static_cast<QWidget*>(List1), static_cast<QWidget*>(Label1), static_cast<QWidget*>(Label70),
                       static_cast<QWidget*>(Label74), static_cast<QWidget*>(ledgerNote_)})
        w->show();
}

void Form9000::Label6_Click() {
    auto& st = app::state();
    st.flags.g_showAuxDetail = 1;
    // Any quarter chosen before is dropped each time the page is laid out, including when
    // followActiveAccountSet() calls this method for another set.
    st.period.g_reportQuarter = 0;
    // The attach comes first because the voucher span, the accounting system and the period labels
    // below all belong to the attached set.
    attachInFront();
    ui::tryStep([&] {
        sheet::Workbook* wb = app::attachedWorkbook();
        // Ends this step only. The page is still laid out without a workbook.
        if (!wb) throw sheet::SheetError(QStringLiteral("no workbook"));
        app::readVoucherSpan(*wb);
    });
    Label84->setText(QStringLiteral("辅助核算利润表"));
    selectTab(ReportPage);
    // These controls are common to all accounting systems. The ones that differ are shown or left
    // hidden by layoutReportCommands(), which must run after selectTab().
    for (QWidget* w : {static_cast<QWidget*>(Label12), static_cast<QWidget*>(Label13), static_cast<QWidget*>(Label4),
                       static_cast<QWidget*>(Label9), static_cast<QWidget*>(Label10), static_cast<QWidget*>(Label11),
                       static_cast<QWidget*>(Command2), static_cast<QWidget*>(Command8), static_cast<QWidget*>(Image3),
                       static_cast<QWidget*>(Command19), static_cast<QWidget*>(Command25), static_cast<QWidget*>(Command4),
                       static_cast<QWidget*>(Command6), static_cast<QWidget*>(Command15)})
        w->show();
    layoutReportCommands();
    // Builds the selector's labels anew for the set just attached; showPeriodLabels() then copies
    // them to the controls. In the opposite order the page would show the previous set's periods.
    period.build();
    showPeriodLabels();
    ui::tryStep([] { app::LoadCodeStructure(); });
    // Tells followActiveAccountSet() that the page now fits this book, so its timer does not lay
    // it out again.
    pageBook_ = app::attachedWorkbook();
}

void Form9000::layoutReportCommands() {
    auto setWidth = [](QWidget* w, double twips) { w->resize(ui::twips(twips), w->height()); };
    auto setLeft = [](QWidget* w, double twips) { w->move(ui::twips(twips), w->y()); };
    // From the design: captions, places and widths as built, the system's own commands hidden
    // (the four shown for every system are shown by the tab).
    for (const DesignLook& d : std::as_const(reportDesign_)) {
        // Labels and buttons both have a "text" property, so one list can restore either kind.
        // Without this step a government set would leave its mark: Command15 would stay 2580 wide
        // with the spaced caption when a small-enterprise set follows.
        d.control->setProperty("text", d.caption);
        d.control->setGeometry(d.geometry);
        // Command4, Command6, Command15, Label10 and Label11 stay as Label6_Click() showed them.
        // All other entries of the list start hidden, so each case below names just the ones it
        // wants.
        if (d.control != Command4 && d.control != Command6 && d.control != Command15 && d.control != Label10
            && d.control != Label11)
            d.control->hide();
    }
    switch (common::workbookSystemOrSmallEnterprise(app::state().params.g_accountingSystem)) {
    case common::AccountingSystem::NonProfit:
        Command4->setText(QStringLiteral("民非格式"));
        Command13->show();
        // Command13 moves into the place of Command9, which this system does not show, so the row
        // has no gap.
        setLeft(Command13, 3360);
        Command6->setText(QStringLiteral("民非格式1"));
        Command10->setText(QStringLiteral("民非格式2"));
        Command10->show();
        Command14->show();
        Command12->show();
        setLeft(Command15, 3360);
        break;
    case common::AccountingSystem::Government:
        Command4->setText(QStringLiteral("行政事业单位制度"));
        // At left 2000 this reaches 4580, across the first two button columns. There is room
        // because Command9 and Command10 stay hidden in this layout.
        setWidth(Command4, 2580);
        Command6->setText(QStringLiteral("行政事业单位制度"));
        setWidth(Command6, 2580);
        // This layout has no cash-flow commands, so the last row serves the export: Command15
        // takes the first column, and Label11 is renamed to match.
        setLeft(Command15, 2000);
        setWidth(Command15, 2580);
        Label10->setText(QStringLiteral("业务收支表"));
        Label11->setText(QStringLiteral("报表  导出"));
        Command15->setText(QStringLiteral("报    表    导   出"));
        break;
    case common::AccountingSystem::VillageCollective:
        Command4->setText(QStringLiteral("村集体制度"));
        Command6->setText(QStringLiteral("村集体制度"));
        // Compared with the small-enterprise layout, Command22, Label84 and Command17 are missing
        // here and stay hidden.
        for (QWidget* w : {Command9, Command13, Command10, Command14, Command1, Command20}) w->show();
        setLeft(Command15, 3360);
        break;
    case common::AccountingSystem::SmallEnterprise:
        Command4->setText(QStringLiteral("新准则格式"));
        Command6->setText(QStringLiteral("新准则格式"));
        for (QWidget* w : {static_cast<QWidget*>(Command9), static_cast<QWidget*>(Command13),
                           static_cast<QWidget*>(Command10), static_cast<QWidget*>(Command14),
                           static_cast<QWidget*>(Command22), static_cast<QWidget*>(Label84),
                           static_cast<QWidget*>(Command1), static_cast<QWidget*>(Command20)})
            w->show();
        setLeft(Command15, 3360);
        Command17->show();
        setLeft(Command17, 4720);
        break;
    }
    Label36->hide();
    Label37->hide();
    auto top = [](QWidget* w, double twips) { w->move(w->x(), ui::twips(twips)); };
    // The rows are set again for every system, including controls such as Label12 and Command2
    // that are not in reportDesign_ and so were not restored above.
    top(Label12, 1100);
    top(Label13, 1600);
    top(Label4, 2100);
    for (QWidget* w : {Command2, Command8, Command19, Command25}) top(w, 2040);
    top(Image3, 2040);
    top(Label9, 2600);
    for (QWidget* w : {Command4, Command9, Command13}) top(w, 2540);
    top(Label10, 3100);
    for (QWidget* w : {Command6, Command10, Command14, Command22}) top(w, 3040);
    top(Label84, 3070);
    top(Label11, 3600);
    for (QWidget* w : {Command1, Command12, Command15, Command17, Command20}) top(w, 3540);
    for (QWidget* w : {Label12, Label13, Label4, Label9, Label10, Label11}) w->move(ui::twips(720), w->y());
    // Command15 is left out on purpose of place: its left edge differs between systems and was set
    // in the switch.
    for (QWidget* w : {Command2, Command4, Command6, Command1, Command12}) w->move(ui::twips(2000), w->y());
}

void Form9000::showPeriodLabels() {
    // Hover resets run on every page; only the report page may show the labels.
    const bool onReportPage = page_ == ReportPage;
    auto mirror = [onReportPage](LinkLabel* l, const app::period::PeriodLabel& p) {
        // This runs at every move over the bare window, so an unchanged caption is not written
        // again.
        if (l->text() != p.caption) l->setText(p.caption);
        ui::setBackColorOnly(l, p.backColor);
        ui::setBackStyle(l, p.opaque ? 1 : 0);
        // Visibility needs both the page and the selector. On any other page the label is hidden
        // whatever the selector says, so hover resets there cannot bring it up.
        l->setVisible(onReportPage && p.visible);
    };
    for (int i = 0; i < 12; ++i) mirror(monthLabels[i], period.months[i]);
    for (int i = 0; i < 4; ++i) mirror(quarterLabels[i], period.quarters[i]);
    for (int i = 0; i < 4; ++i) mirror(yearLabels[i], period.years[i]);
    mirror(Label65, period.earlier);
    mirror(Label66, period.later);
    Label83->setText(period.hint.caption);
    Label83->setVisible(onReportPage && period.hint.visible);
}

void Form9000::Label14_Click(int month) {
    // The selector holds the choice and the rules; the control only passes on which label was
    // clicked. Without the redraw that follows, the click would leave no trace on the page.
    period.clickMonth(month);
    showPeriodLabels();
}

void Form9000::Label44_Click(int quarter) {
    period.clickQuarter(quarter, ui::facadeTalk());
    showPeriodLabels();
}

void Form9000::Label26_Click(int slot) {
    period.clickYear(slot);
    showPeriodLabels();
}

void Form9000::Label65_Click() {
    period.clickEarlier();
    showPeriodLabels();
}

void Form9000::Label66_Click() {
    period.clickLater();
    showPeriodLabels();
}

void Form9000::Label8_Click() {
    selectTab(SettingsPage);
    attachInFront();
    for (QWidget* w : {Label29, Label30, Label31, Label32, Label75}) w->show();
    // The notice speaks of a write that has just been made, so opening the page again takes it
    // away until Command3_Click() writes the next time.
    Label33->hide();
    for (QWidget* w : {Command3, Command5, Command7}) w->show();
    sheet::Workbook* wb = app::attachedWorkbook();
    const bool attached = wb != nullptr;
    // The boxes are filled before they are shown. Without an attached workbook they keep whatever
    // text they held, and the page still opens.
    reloadSettingsBoxes();
    for (QWidget* w : {static_cast<QWidget*>(Text1), static_cast<QWidget*>(Text2), static_cast<QWidget*>(Text3),
                       static_cast<QWidget*>(Text4), static_cast<QWidget*>(Text5)})
        w->show();
    if (!attached) return;
    const app::panel::SwitchesOff off(false, true, true);
    const bool activated = ui::tryStep([&] {
        sheet::Worksheet* chart = wb->Sheets(layout::kChartSheet);
        // Made visible before it is activated, so a sheet that was hidden comes up too. If any of
        // these calls fails, the spreadsheet is not brought forward.
        chart->setVisible(sheet::xlSheetVisible);
        chart->Activate();
    });
    if (activated) app::bringSpreadsheetToFront();
}

void Form9000::reloadSettingsBoxes() {
    sheet::Workbook* wb = app::attachedWorkbook();
    // Recorded before the cells are read. If the reading fails, followActiveAccountSet() still
    // takes the page as belonging to this book and does not try again at every tick of its timer.
    pageBook_ = wb;
    if (!wb) return;
    ui::tryStep([&] {
        const app::panel::Signatories s = app::panel::readSignatories(*wb);
        // Overwrites what the boxes hold, including text that was typed but not yet saved. That
        // happens as well when the user brings another set to the front while this page is open.
        Text1->setText(s.unitName);
        Text2->setText(s.head);
        Text3->setText(s.accountingHead);
        Text4->setText(s.preparer);
    });
}

void Form9000::Command3_Click() {
    // If another set has come to the front, the boxes have just been read again from it, and the
    // button is still visible, so the command goes on. What is written is then what that set gave,
    // not the text typed for the other one.
    if (!attachFront(Command3)) return;
    ui::runCommand([this] {
        sheet::Workbook* wb = app::attachedWorkbook();
        if (!wb)
            throw ui::CommandStop(QStringLiteral("提示：没有打开的账套文件，单位名称等信息无法保存。"));
        // The four texts go in the order unit name, head, accounting head, preparer, matching how
        // reloadSettingsBoxes() fills the boxes.
        app::panel::writeSignatories(*wb, {Text1->text(), Text2->text(), Text3->text(), Text4->text()});
        // Comes after the write, so an exception from writeSignatories() leaves the notice hidden.
        Label33->show();
        app::panel::writeUnitHeaders(*wb, Text1->text());
        // The shared copy of the name is updated last, once the workbook has taken it.
        app::state().params.g_unitName = Text1->text();
    });
}

void Form9000::Command7_Click() {
    // The boxes are written to the current set before the new one is begun. There is no
    // attachFront() here because the button is bound and bindCommand() has already called it; a
    // direct caller has to attach first.
    const bool saved = ui::runCommand([this] {
        sheet::Workbook* wb = app::attachedWorkbook();
        if (!wb)
            throw ui::CommandStop(QStringLiteral("提示：没有打开的账套文件，单位名称等信息无法保存。"));
        app::panel::writeSignatories(*wb, {Text1->text(), Text2->text(), Text3->text(), Text4->text()});
    });
    // A missing workbook or a failed write ends the command here: the confirmation does not open
    // and the panel stays in view.
    if (!saved) return;
    app::runHook(ui::facadeTalk(), app::panelHooks().newAccountSetConfirmation, QStringLiteral("新建账套"));
    Hide();
}

void Form9000::Label54_Click() {
    selectTab(FixedAssetPage);
    attachInFront();
    // The labels are shown whether or not a workbook was attached. Label55 and Label56 test for
    // one when they are clicked.
    for (QWidget* w : {Label55, Label56, Label57}) w->show();
    app::panel::showFixedAssetSheet(ui::facadeTalk());
}

void Form9000::Label55_Click() {
    if (!attachFront(Label55)) return;
    ui::runCommand([] {
        sheet::Workbook* wb = app::attachedWorkbook();
        // The exception ends the command inside runCommand() with this text, so the row insertion
        // below always has a workbook.
        if (!wb) throw ui::CommandStop(app::panel::kAssetSheetMissing);
        app::panel::insertAssetRows(*wb, ui::facadeTalk());
    });
}

void Form9000::Label56_Click() {
    if (!attachFront(Label56)) return;
    ui::runCommand([] {
        sheet::Workbook* wb = app::attachedWorkbook();
        if (!wb) throw ui::CommandStop(app::panel::kAssetSheetMissing);
        app::panel::deleteAssetRows(*wb, ui::facadeTalk());
    });
}

void Form9000::Command18_Click() {
    if (attachFront(Command18)) app::panel::unprotectAssetSheet();
}

void Form9000::Label3_Click() {
    selectTab(HelpPage);
    // Moves the label shared with the voucher page; placeVoucherPage() takes it back when that tab
    // is opened. No workbook is attached here, as the page shows nothing from one.
    Label60->move(ui::twips(720), ui::twips(2900));
    Label60->show();
    for (QWidget* w : {static_cast<QWidget*>(Label43), static_cast<QWidget*>(Label40),
                       static_cast<QWidget*>(Command27), static_cast<QWidget*>(Command29)})
        w->show();
}

bool Form9000::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::MouseButtonPress) {
        // The press is not consumed: after the hint is cleared the event goes on to Text8, which
        // places its cursor as usual.
        if (watched == Text8) Text8_Click();
        if (watched == Text7) {
            // Passes the focus to Text8 and stops the press, so Text7 does not handle it as its
            // own. Text9 does the same for Text6 below.
            Text7_Click();
            return true;
        }
    }
    if (watched == Text9 && event->type() == QEvent::MouseButtonPress) {
        Text6->setFocus();
        return true;
    }
    return ui::Form::eventFilter(watched, event);
}

// ---------------------------------------------------------------------------------------
// Hover highlighting

void Form9000::Form_MouseMove() {
    // Called when the pointer is over the bare window or leaves the panel, not when it goes
    // straight from one control to the next. Only tabs in the hover colour are made transparent,
    // so the selected one is untouched. Being transparent again is also what allows the next
    // hover, since the tab's onEnter tests for it.
    for (LinkLabel* t : tabs_)
        if (ui::backColor(t) == kHoverColour) ui::setBackStyle(t, 0);
    for (QWidget* w : {Label5, Label80, Label41, Label81, Label42, Label82, Label53, Label58, Label71, Label77, Label78})
        ui::setBold(w, false);
    ui::setForeColor(Label74, 0xFF8080);
    // These four colours repeat the idle colours given in buildVoucherPage().
    ui::setBackColorOnly(Label60, 0xFF00);
    ui::setBackColorOnly(Label62, 0xFF00);
    ui::setBackColorOnly(Label63, 0x80FF);
    ui::setBackColorOnly(Label78, 0x80FF);
    for (LinkLabel* l : {Label49, Label50, Label52, Label59, Label1}) {
        ui::setBold(l, false);
        ui::setForeColor(l, 0);
    }
    // The caption stays empty until the pointer enters the label again, whose onEnter writes it
    // back.
    Label70->setText(QString());
    for (LinkLabel* l : {Label4, Label9, Label10, Label11}) {
        ui::setBold(l, false);
        ui::setForeColor(l, 0);
    }
    ui::setBold(Label84, false);
    // The selector forgets its hover first, and the labels are then copied from it. This happens
    // on every page; showPeriodLabels() keeps the labels hidden outside the report page.
    period.resetHover();
    showPeriodLabels();
    if (image3Hot) {
        image3Hot = false;
        Image3->setPixmap(optionsPicture(false, Image3->size(), Image3->isEnabled()));
    }
    ui::setBold(Label75, false);
    for (LinkLabel* l : {Label55, Label56, Label57}) ui::setBold(l, false);
}

// ---------------------------------------------------------------------------------------
// Launchers and small commands

void Form9000::Label80_Click() {
    // Label80 is connected directly and not bound, so it attaches the set in front itself, before
    // the panel is minimised.
    if (!attachFront(Label80)) return;
    // minimised with the floating button, so that it can be brought back whatever the options
    // window does
    minimisePanel();
    // Nothing came up in its place: the panel stays in view.
    if (!app::panel::runVoucherSheetOptions(ui::facadeTalk())) setWindowState(windowState() & ~Qt::WindowMinimized);
}

void Form9000::Label62_Click() {
    // The name carries leading spaces that indent the label's caption; they are trimmed for use
    // inside the sentence.
    ui::MsgBox(QStringLiteral("软件的全部使用教程和常见问题的解决方法都发布在“%1”上，请关注后查看。").arg(kPublicAccountName.trimmed()),
               ui::vbOKOnly | ui::vbSystemModal);
}

void Form9000::Label63_Click() {
    // The panel is hidden, so the floating button is shown at the end to give the user a way back
    // to it. Label43_Click() and Image2_Click() do the same.
    Hide();
    app::openSiteLink(ui::facadeTalk(), app::helpSite(), QStringLiteral("/jc.rar"), Label63->text().trimmed());
    ui::form<Form9001>().Show();
}

void Form9000::Label67_Click() { app::openSiteLink(ui::facadeTalk(), app::makerSite(), QStringLiteral("/"), QStringLiteral("墨枢财务官网")); }

void Form9000::Label43_Click() {
    app::openSiteLink(ui::facadeTalk(), app::userGroupPage(), QString(), QStringLiteral("用户交流群加入页面"));
    Hide();
    ui::form<Form9001>().Show();
}

void Form9000::Label74_Click() {
    app::openSiteLink(ui::facadeTalk(), app::downloadServer(), QStringLiteral("/erweimashipin/Rec0207.mp4"), QStringLiteral("功能演示视频"));
}

void Form9000::Image2_Click() {
    Hide();
    ui::form<Form9001>().Show();
}

void Form9000::sheetLink_Click(const QString& sheetName) {
    // A row heading exists for every accounting system, so no control is passed. attachFront()
    // then never refuses, and the sheet of that name is shown in the set now in front.
    if (attachFront(nullptr)) app::panel::showReportSheet(sheetName);
}

void Form9000::List1_Click() {
    // Stops if the page had to be laid out again, because the selected line belonged to the other
    // set's list. The two older builders below begin with the same check for the same reason.
    if (!attachFront(List1)) return;
    auto& h = app::panelHooks();
    if (!h.buildLedger) return app::runHook(ui::facadeTalk(), {}, QStringLiteral("明细账"));
    h.buildLedger(*this);
}

void Form9000::List1Clickbeifen() {
    if (!attachFront(List1)) return;
    auto& h = app::panelHooks();
    if (!h.buildLegacyLedger) return app::runHook(ui::facadeTalk(), {}, QStringLiteral("明细账"));
    // Both older builders go through one hook; this string is the only thing that tells it which
    // of them is wanted.
    h.buildLegacyLedger(*this, QStringLiteral("beifen"));
}

void Form9000::sanlanzhang() {
    if (!attachFront(List1)) return;
    auto& h = app::panelHooks();
    if (!h.buildLegacyLedger) return app::runHook(ui::facadeTalk(), {}, QStringLiteral("明细账"));
    h.buildLegacyLedger(*this, QStringLiteral("sanlanzhang"));
}
