/*
 * The dialog applies choices while it is open. pick() parks the page and the initials in
 * file-level variables, Form_Load copies them into the members and fills the list, and a click on
 * an entry calls the page's chooseItem, which recomputes the statement at once. 清除已选 works the
 * same way through clearItem. 确  定 therefore has nothing left to apply: it checks that an item was
 * chosen and unloads.
 */
#include "database/statements/ui/form8046.h"

#include "app/core/appstate.h"
#include "database/statements/income.h"
#include "database/statements/ui/incomepage.h"
#include "platform/ui/core/dialogs.h"
#include "platform/ui/core/errortrap.h"
#include "platform/ui/twips.h"

#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <algorithm>

namespace dbstatementsui {

namespace {

// Form_Load takes no arguments, so pick() hands over its own through these two, set before the
// form is obtained and shown.
IncomeStatementPage* pendingPage = nullptr;
QString pendingInitials;

const QString kGap = dbstatements::kItemEntryGap;

} // namespace

Form8046::Form8046() : ui::Form(QStringLiteral("Form8046")) {
    setCaption(QStringLiteral("请选择辅助核算项目明细（生成辅助核算利润表用）"));
    setTwipsSize(7560, 9300);
    List1 = new QListWidget(this);
    List1->setObjectName(QStringLiteral("List1"));
    QFont f(QStringLiteral("宋体"));
    f.setPointSizeF(10.5);
    List1->setFont(f);
    ui::placeTwips(List1, 400, 400, 5535, 7410);
    Command1 = new QPushButton(QStringLiteral("确  定"), this);
    Command1->setObjectName(QStringLiteral("Command1"));
    ui::placeTwips(Command1, 6200, 960, 1035, 400);
    Command2 = new QPushButton(QStringLiteral("清除已选"), this);
    Command2->setObjectName(QStringLiteral("Command2"));
    ui::placeTwips(Command2, 6200, 1800, 1035, 400);
    Label1 = new QLabel(QStringLiteral("说明：选择辅助核算项目后，可按损益科目的辅助核算项目明细生成对应利润表。"), this);
    Label1->setObjectName(QStringLiteral("Label1"));
    Label1->setWordWrap(true);
    ui::placeTwips(Label1, 400, 7950, 6800, 500);
    Label2 = new QLabel(QStringLiteral("如果不需要按辅助核算项目明细生成利润表，请点击本窗体上的“清除已选”按钮。"), this);
    Label2->setObjectName(QStringLiteral("Label2"));
    Label2->setWordWrap(true);
    ui::placeTwips(Label2, 400, 8500, 6800, 500);
    connect(List1, &QListWidget::itemClicked, this, [this] { ui::runCommand([this] { List1_Click(); }); });
    // from the keyboard: the arrows move, Enter picks
    connect(List1, &QListWidget::itemActivated, this, [this] { ui::runCommand([this] { List1_Click(); }); });
    connect(Command1, &QPushButton::clicked, this, [this] { ui::runCommand([this] { Command1_Click(); }); });
    connect(Command2, &QPushButton::clicked, this, [this] { ui::runCommand([this] { Command2_Click(); }); });
}

void Form8046::pick(IncomeStatementPage* page, const QString& initials) {
    pendingPage = page;
    pendingInitials = initials;
    Form8046& f = ui::form<Form8046>();
    // beside the statement's amount columns, as far as the screen allows
    if (page && page->grid) {
        // The income columns take 500 + 4995 + 600 + 3 × 2000 = 12095 twips, so 12100 puts the
        // form just right of the last one. The min keeps its right edge on the screen, and the max
        // below gives 0 where the form is wider than the screen.
        const QPoint at = page->grid->mapToGlobal(QPoint(0, 0));
        const int left = std::min(at.x() + ui::twips(12100), ui::twips(ui::screenWidthTwips()) - f.width());
        f.move(std::max(0, left), std::max(0, at.y()));
    }
    f.Show(ui::vbModal);
}

void Form8046::Form_Load() {
    page_ = pendingPage;
    initials_ = pendingInitials;
    List1->clear();
    List1->addItems(dbstatements::incomeAuxItemEntries(app::state().params.g_mdbPath, initials_));
}

void Form8046::List1_Click() {
    const QListWidgetItem* item = List1->currentItem();
    if (!item || !page_) return;
    const QString entry = item->text();
    // With a gap of four blanks, "1001    Cash" has it at 4: the code is "1001", the name starts
    // at 4 + 4 = 8, and the page gets "1001 Cash". Without a gap the whole entry is the code.
    const int gap = entry.indexOf(kGap);
    const QString code = gap < 0 ? entry : entry.left(gap);
    const QString fullName = gap < 0 ? QString() : entry.mid(gap + kGap.size());
    page_->chooseItem(code, code + QLatin1Char(' ') + fullName);
}

std::function<void(const QString&)>& workbookItemCaptionHook() {
    static std::function<void(const QString&)> hook;
    return hook;
}

void Form8046::Command1_Click() {
    // itemChosen() looks at the code the page keeps, so an earlier pick passes even after 清除已选. A
    // refusal does not hold the form open.
    if (page_ && !page_->itemChosen()) {
        ui::MsgBox(QStringLiteral("辅助核算项目只能选择最末级明细科目，不可以选择上级明细，请重新选择。"), ui::vbOKOnly | ui::vbSystemModal);
        // the workbook panel's item caption, only while that panel is there
        if (ui::IsFormLoaded(QStringLiteral("Form9000"))) {
            if (workbookItemCaptionHook()) workbookItemCaptionHook()(QStringLiteral("辅助核算利润表"));
        }
    }
    Unload();
}

void Form8046::Command2_Click() {
    if (page_) page_->clearItem();
    ui::MsgBox(QStringLiteral("已清除"), ui::vbOKOnly | ui::vbSystemModal);
}

} // namespace dbstatementsui
