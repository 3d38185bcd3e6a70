/*
 * Runs a two-tab window that feeds the voucher entry page from stored summaries and voucher
 * templates. Rows come from the database into the list widgets, with their keys kept as item data;
 * a choice is read back from that data, goes to the entry grid, and the window then unloads. On
 * the summary tab one input area serves both adding and modifying, and the caption of Command4
 * tells the two apart. The template tab is filled at its first visit and again after a template is
 * deleted here or saved through Form8052. Database calls go through stopOnDatabaseError, widget
 * signals through ui::runCommand.
 */
#include "database/vouchers/ui/form8048.h"

#include "app/core/appstate.h"
#include "database/vouchers/ui/dberror.h"
#include "database/vouchers/ui/entrypage.h"
#include "database/vouchers/ui/form8052.h"
#include "database/window/pages.h"
#include "database/window/ui/state.h"
#include "platform/ui/controls.h"
#include "platform/ui/core/dialogs.h"
#include "platform/ui/core/errortrap.h"
#include "platform/ui/flexgrid.h"
#include "platform/ui/twips.h"

#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTabWidget>

using namespace dbvouchers;

namespace dbvouchersui {

namespace {

// Measures are in twips. The form is 500 higher than the tabs, so it opens at 11415 by 6600, and
// the template tab widens it to 16415.
constexpr double kSummaryWidth = 11415, kTemplateWidth = 16415, kTabHeight = 6100;
// Opening the input area moves the window up by 1000 and makes it 1800 higher, so the lower edge
// drops by 800. The height goes from 6600 to 8400, enough for Command4, which ends at 7560 + 375 =
// 7935.
constexpr double kSlide = 1000, kGrowth = 1800;
// Red sits in the lowest byte: 0x0080FF is blue 00, green 80, red FF.
constexpr qint64 kOrange = 0x0080FF;   // RGB(255, 128, 0)
constexpr qint64 kRed = 0x0000FF;
constexpr int kOk = ui::vbOKOnly | ui::vbSystemModal;

const QString kHint = QStringLiteral("序号范围1-999，可以不连续，尽量不与已有摘要重复，显示时按序号顺序。");

// Read at each call, so a changed g_mdbPath takes effect at the next database access.
QString mdb() { return app::state().params.g_mdbPath; }

QLineEdit* textBox(QWidget* parent, const char* name, double l, double t, double w) {
    auto* e = new QLineEdit(parent);
    e->setObjectName(QString::fromUtf8(name));
    ui::placeTwips(e, l, t, w, 315);
    return e;
}

// The literals are decoded from UTF-8 one by one; an empty one gives a blank line in the message.
QString lines(std::initializer_list<const char*> texts) {
    QStringList out;
    for (const char* t : texts) out << QString::fromUtf8(t);
    return out.join(QStringLiteral("\r\n"));
}

} // namespace

// The tab order matters: index 0 is the summary page and index 1 the template page, which
// SSTab1_Click tests by number. Label1 to Label4, Text1, Text2 and Command4 are children of the
// form, not of a tab page, because they lie below the tabs and show only while the input area is
// open.
Form8048::Form8048() : ui::Form(QStringLiteral("Form8048")) {
    setCaption(QStringLiteral("摘要模板、凭证模板"));
    SSTab1 = new QTabWidget(this);
    SSTab1->setObjectName(QStringLiteral("SSTab1"));
    auto* summaries = new QWidget;
    auto* templates = new QWidget;
    SSTab1->addTab(summaries, QStringLiteral("摘要模板"));
    SSTab1->addTab(templates, QStringLiteral("凭证模板"));
    ui::placeTwips(SSTab1, 0, 0, kSummaryWidth, kTabHeight);

    List1 = new QListWidget(summaries);
    List1->setObjectName(QStringLiteral("List1"));
    Command1 = ui::makeButton(summaries, QStringLiteral("Command1"), QStringLiteral("增加摘要"), 9700, 840, 1200, 375);
    Command2 = ui::makeButton(summaries, QStringLiteral("Command2"), QStringLiteral("修改摘要"), 9700, 1440, 1200, 375);
    Command3 = ui::makeButton(summaries, QStringLiteral("Command3"), QStringLiteral("删除摘要"), 9720, 2040, 1200, 375);
    Command75 = ui::makeButton(summaries, QStringLiteral("Command75"), QStringLiteral("说明"), 9720, 2640, 1200, 375);
    Command75->setToolTip(QStringLiteral("本页功能使用说明"));
    Label7 = ui::makeLabel(summaries, QStringLiteral("Label7"), QStringLiteral(" 双击选定"), 9840, 3480, 1200, 255);
    ui::setForeColor(Label7, kOrange);

    Label1 = ui::makeLabel(this, QStringLiteral("Label1"), QString(), 480, 6600, 10455, 255);
    ui::setForeColor(Label1, kRed);
    Label2 = ui::makeLabel(this, QStringLiteral("Label2"), QStringLiteral("序号："), 480, 7080, 1000, 255);
    Text1 = textBox(this, "Text1", 1560, 7080, 1575);
    Label4 = ui::makeLabel(this, QStringLiteral("Label4"), kHint, 3480, 7080, 7400, 255);
    ui::setForeColor(Label4, kOrange);
    Label3 = ui::makeLabel(this, QStringLiteral("Label3"), QStringLiteral("内容："), 480, 7560, 1000, 255);
    Text2 = textBox(this, "Text2", 1560, 7560, 8055);
    Command4 = ui::makeButton(this, QStringLiteral("Command4"), QStringLiteral("保存增加"), 9840, 7560, 1200, 375);

    Label5 = ui::makeLabel(templates, QStringLiteral("Label5"), QStringLiteral("凭证模板列表（模板序号+模板名称）："), 100, 660, 6000, 255);
    List3 = new QListWidget(templates);
    List3->setObjectName(QStringLiteral("List3"));
    Label6 = ui::makeLabel(templates, QStringLiteral("Label6"), QStringLiteral("凭证模板预览："), 6600, 660, 3000, 255);
    MSFlexGrid87 = new ui::FlexGrid(templates);
    MSFlexGrid87->setObjectName(QStringLiteral("MSFlexGrid87"));
    ui::placeTwips(MSFlexGrid87, 6600, 980, 9200, 3200);
    Command5 = ui::makeButton(templates, QStringLiteral("Command5"), QStringLiteral("使用当前模板"), 6600, 4500, 1900, 375);
    Command5->setToolTip(QStringLiteral("左侧模板名称中双击，或使用当前按钮，将当前选择的凭证模板数据写入到凭证录入界面"));
    Command6 = ui::makeButton(templates, QStringLiteral("Command6"), QStringLiteral("当前凭证存为模板"), 8700, 4500, 1900, 375);
    Command6->setToolTip(QStringLiteral("将凭证录入界面的现有数据增加到新凭证模板"));
    Command7 = ui::makeButton(templates, QStringLiteral("Command7"), QStringLiteral("说  明"), 10800, 4500, 1900, 375);
    Command7->setToolTip(QStringLiteral("本页功能使用说明"));
    Command8 = ui::makeButton(templates, QStringLiteral("Command8"), QStringLiteral("删除当前模板"), 12900, 4500, 1900, 375);
    Command8->setToolTip(QStringLiteral("本页功能使用说明"));

    // The inner lambda copies the member pointer, so the connection stays valid after this helper
    // goes out of scope.
    auto command = [this](QPushButton* b, void (Form8048::*handler)()) {
        connect(b, &QPushButton::clicked, this, [this, handler] { ui::runCommand([&] { (this->*handler)(); }); });
    };
    command(Command1, &Form8048::Command1_Click);
    command(Command2, &Form8048::Command2_Click);
    command(Command3, &Form8048::Command3_Click);
    command(Command4, &Form8048::Command4_Click);
    command(Command75, &Form8048::Command75_Click);
    command(Command5, &Form8048::pingzhengmubanxieru);
    command(Command6, &Form8048::Command6_Click);
    command(Command7, &Form8048::Command7_Click);
    command(Command8, &Form8048::Command8_Click);
    connect(List1, &QListWidget::itemDoubleClicked, this, [this] { ui::runCommand([this] { List1_DblClick(); }); });
    // The first click of a double click arrives here too, so the preview is filled before the
    // template is written.
    connect(List3, &QListWidget::itemClicked, this, [this] { ui::runCommand([this] { List3_Click(); }); });
    connect(List3, &QListWidget::itemDoubleClicked, this, [this] { ui::runCommand([this] { pingzhengmubanxieru(); }); });
    // Connected after both addTab calls: adding the first tab emits currentChanged, which would
    // otherwise run SSTab1_Click on a half-built form.
    connect(SSTab1, &QTabWidget::currentChanged, this, [this] { ui::runCommand([this] { SSTab1_Click(); }); });
}

double Form8048::tabHeight() const { return kTabHeight; }

// Puts the window into its closed state: narrow, input area hidden, summary page in front. The
// size is set before centring, because centring depends on it.
void Form8048::Form_Load() {
    ui::placeTwips(SSTab1, 0, 0, kSummaryWidth, kTabHeight);
    setTwipsSize(kSummaryWidth, kTabHeight + 500);
    centreOnScreen();
    // The list is 11415 - 2000 = 9415 wide, which leaves the button column starting at 9700 free.
    ui::placeTwips(List1, 10, 360 - 360, kSummaryWidth - 2000, kTabHeight - 360 - 400);
    // Hidden directly instead of through setInputOpen(false), which returns at once when the area
    // already counts as closed and otherwise would also move and shrink the window.
    for (QWidget* w : std::initializer_list<QWidget*>{Label1, Label2, Label3, Label4, Text1, Text2, Command4}) w->hide();
    inputOpen_ = false;
    SSTab1->setCurrentIndex(0);
    zysx();
    Command75->setFocus();
}

// Rebuilds the list from the database after each change, so order and content follow what is
// stored. Clearing drops the selection; the user must pick a row again before modifying or
// deleting.
void Form8048::zysx() {
    List1->clear();
    for (const Summary& s : stopOnDatabaseError([] { return listSummaries(mdb()); })) {
        auto* item = new QListWidgetItem(summaryItemText(s), List1);
        // Number and text are stored separately beside the shown string, so chosenSummary can
        // return the exact pair without parsing it.
        item->setData(Qt::UserRole, s.number);
        item->setData(Qt::UserRole + 1, s.text);
    }
}

// Fits the window to the chosen page. Left, top and height are passed back unchanged, so only the
// right edge moves and an open input area keeps its extra height.
void Form8048::SSTab1_Click() {
    const bool templatesPage = SSTab1->currentIndex() == 1;
    const double width = templatesPage ? kTemplateWidth : kSummaryWidth;
    ui::placeTwips(SSTab1, 0, 0, width, kTabHeight);
    setTwipsGeometry(Left(), Top(), width, twipsHeight());
    List1->setVisible(!templatesPage);
    // Templates are read only when the page is first shown; later visits reuse the list until
    // pingzhengmuban is called again.
    if (templatesPage && !templatesBuilt_) pingzhengmuban();
    update();
}

// Opens or closes the input area by moving, resizing and showing in one step. The early return
// keeps the moves paired: a second open without a close would shift the window up another 1000
// twips.
void Form8048::setInputOpen(bool open) {
    if (open == inputOpen_) return;
    inputOpen_ = open;
    const double slide = open ? -kSlide : kSlide, growth = open ? kGrowth : -kGrowth;
    setTwipsGeometry(Left(), Top() + slide, twipsWidth(), twipsHeight() + growth);
    for (QWidget* w : std::initializer_list<QWidget*>{Label1, Label2, Label3, Label4, Text1, Text2, Command4})
        w->setVisible(open);
}

// The current row of a list need not be selected, so both are tested; nullopt means that nothing
// is chosen.
std::optional<Summary> Form8048::chosenSummary() const {
    const QListWidgetItem* item = List1->currentItem();
    if (!item || !item->isSelected()) return std::nullopt;
    return Summary{item->data(Qt::UserRole).toLongLong(), item->data(Qt::UserRole + 1).toString()};
}

// Acts as a toggle: while the input area is open, for adding or for modifying, a click only closes
// it. The caption set on Command4 is the mode that Command4_Click reads, so the two strings must
// stay the same in both places.
void Form8048::Command1_Click() {
    if (inputOpen_) {
        setInputOpen(false);
        return;
    }
    setInputOpen(true);
    Label1->setText(QStringLiteral("请在下方输入要在摘要模板中增加的摘要的序号和内容，使用保存按钮保存内容（序号用于显示时排序，序号范围1-999）："));
    Command4->setText(QStringLiteral("保存增加"));
    Text1->clear();
    Text2->clear();
}

// Closes an open area just as Command1_Click does, so switching from adding to modifying takes two
// clicks.
void Form8048::Command2_Click() {
    if (inputOpen_) {
        setInputOpen(false);
        return;
    }
    const std::optional<Summary> s = chosenSummary();
    if (!s) {
        ui::MsgBox(QStringLiteral("请先在左侧列表框中选中要修改的摘要行，再使用当前修改功能。"), kOk);
        return;
    }
    setInputOpen(true);
    Label1->setText(QStringLiteral("请在下方直接修改摘要的序号和内容，修改后使用右侧保存修改按钮保存内容（序号用于显示时排序，序号范围1-999）："));
    Command4->setText(QStringLiteral("保存修改"));
    // Keeps the pair as it was listed, because the user may change the number as well as the text
    // and replaceSummary needs the old pair to go with the new one.
    remembered_ = s;
    Text1->setText(QString::number(s->number));
    Text2->setText(s->text);
}

// Unlike the add and modify buttons, this one closes an open input area and then carries on with
// the deletion.
void Form8048::Command3_Click() {
    if (inputOpen_) setInputOpen(false);
    const std::optional<Summary> s = chosenSummary();
    if (!s) {
        ui::MsgBox(QStringLiteral("请先在左侧列表框中选中要删除的摘要行，再使用当前删除功能。"), kOk);
        return;
    }
    remembered_ = s;
    Text1->setText(QString::number(s->number));
    Text2->setText(s->text);
    // The list text is the number, three blanks and the summary; the part before the first three
    // blanks is the number in its padded form, such as 005 for 5.
    const QString question = QStringLiteral("确定要删除：  \r\n序号： ") + summaryItemText(*s).section(QStringLiteral("   "), 0, 0) +
                             QStringLiteral("\r\n内容： ") + s->text + QStringLiteral("\r\n的摘要模板?");
    if (ui::MsgBox(question, ui::vbYesNo | ui::vbQuestion, QStringLiteral("凭证摘要行")) != ui::vbYes) return;
    stopOnDatabaseError([&] { return deleteSummary(mdb(), *s); });
    zysx();
}

// Saves in the mode given by the button's caption. The input area stays open with its text, so
// further summaries can be entered one after another.
void Form8048::Command4_Click() {
    qint64 number = 0;
    // An empty refusal means that the input is accepted and number has been filled in.
    const QString refusal = summaryInputRefusal(Text1->text(), Text2->text(), &number);
    if (!refusal.isEmpty()) {
        ui::MsgBox(refusal, kOk);
        return;
    }
    const Summary now{number, Text2->text()};
    // The caption is tested as well as remembered_, because a pair remembered from an earlier
    // modification or deletion is still there when the user goes on to add.
    if (Command4->text() == QStringLiteral("保存修改") && remembered_) {
        stopOnDatabaseError([&] { replaceSummary(mdb(), *remembered_, now); return 0; });
        // a second 保存修改 replaces the row this one wrote
        remembered_ = now;
    } else {
        stopOnDatabaseError([&] { addSummary(mdb(), now); return 0; });
    }
    zysx();
}

void Form8048::Command75_Click() {
    ui::MsgBox(lines({"操作说明：", "1、要选定摘要时，从列表中直接双击摘要行即可。",
                      "2、要在摘要模板中新增摘要或修改删除摘要时，使用上方三个按钮操作。", "", "",
                      "在摘要模板（或后页的凭证模板的摘要中）使用变量说明：",
                      "1、在摘要模板或后续的凭证模板摘要中，可以使用以下四个变量（变量包含括号外的月份或季度字符）：",
                      "   （x）月份", "   （x-1）月份", "   （x）季度", "   （x-1）季度", "2、以上变量字符分别表示：",
                      "   凭证日期的当前月份（如果凭证录入界面的日期为三月份，以上字符会转换为3月份）",
                      "   凭证日期的以一月份（如果凭证录入界面的日期为三月份，以上字符会转换为2月份）",
                      "   凭证日期的当前季度（如果凭证录入界面的日期为三月份，以上字符会转换为一季度）",
                      "   凭证日期的上一季度（如果凭证录入界面的日期为三月份，以上字符会转换为上年四季度）",
                      "   （以上变量中的括号请使用中文状态，x为小写，均不含空格。）"}),
               kOk);
}

// Without a chosen row or an entry page nothing happens and the window stays open.
void Form8048::List1_DblClick() {
    const std::optional<Summary> s = chosenSummary();
    VoucherEntryPage* page = voucherEntryPage();
    if (!s || !page) return;
    ui::FlexGrid* g = page->MSFlexGrid4;
    // Row 0 is the heading, so a grid positioned there takes the summary in its first line.
    if (g->Row() == 0) g->setRow(1);
    // The text of Text4 on the entry page decides which month or quarter replaces a variable;
    // other summaries are copied unchanged.
    const QString text = hasPeriodVariable(s->text) ? bianliangtihuan(s->text, page->Text4->text()) : s->text;
    g->setTextMatrix(g->Row(), ecSummary, text);
    Unload();
}

// ---- 凭证模板 -----------------------------------------------------------------------------

void Form8048::pingzhengmuban() {
    // Lays out the preview grid and refills the template list. Clearing the list drops the choice,
    // so a template must be picked again afterwards.
    ui::FlexGrid* g = MSFlexGrid87;
    // One heading row and six lines, the smallest size List3_Click also returns to.
    g->setRows(7);
    g->setCols(6);
    // The sign before each heading aligns its column: ^ centred, < left, > right, which puts the
    // amounts at the right.
    g->setFormatString(QStringLiteral("^|<摘   要|<科目代码|<科目名称|>借方金额|>贷方金额"));
    // The widths add up to 8850 twips and fit into the grid's 9200.
    const int widths[] = {450, 2200, 1800, 2000, 1200, 1200};
    for (int c = 0; c < 6; ++c) g->setColWidth(c, widths[c]);
    g->setRowHeight(0, 360);
    for (int r = 1; r < g->Rows(); ++r) g->setTextMatrix(r, 0, QString::number(r));
    ui::placeTwips(List3, 100, 980, 6000, kTabHeight - 1180 - 400);
    List3->clear();
    for (const TemplateEntry& t : stopOnDatabaseError([] { return listTemplates(mdb()); })) {
        auto* item = new QListWidgetItem(templateItemText(t), List3);
        item->setData(Qt::UserRole, t.number);
    }
    // Set only after the list is filled, so a load broken off earlier is tried again at the next
    // visit to the page.
    templatesBuilt_ = true;
    update();
}

std::optional<qint64> Form8048::chosenTemplate() const {
    const QListWidgetItem* item = List3->currentItem();
    if (!item || !item->isSelected()) return std::nullopt;
    return item->data(Qt::UserRole).toLongLong();
}

// Previews the chosen template. Going back to 7 rows first drops the extra rows of a longer
// template shown before, and the loop then blanks the six that remain; their line numbers in
// column 0 stay.
void Form8048::List3_Click() {
    const std::optional<qint64> n = chosenTemplate();
    if (!n) return;
    const std::vector<TemplateLine> lines = stopOnDatabaseError([&] { return templateLines(mdb(), *n); });
    ui::FlexGrid* g = MSFlexGrid87;
    g->setRows(7);
    for (int r = 1; r < 7; ++r)
        for (int c = 1; c < 6; ++c) g->setTextMatrix(r, c, QString());
    // A template of 9 lines needs 10 rows, the heading included; one of 6 or fewer keeps the 7.
    if (lines.size() > 6) g->setRows(int(lines.size()) + 1);
    for (int r = 1; r <= int(lines.size()); ++r) {
        const TemplateLine& l = lines[std::size_t(r - 1)];
        g->setTextMatrix(r, 0, QString::number(r));
        g->setTextMatrix(r, 1, l.summary);
        g->setTextMatrix(r, 2, l.code);
        g->setTextMatrix(r, 3, l.name);
        g->setTextMatrix(r, 4, templateAmountText(l.debit));
        g->setTextMatrix(r, 5, templateAmountText(l.credit));
    }
}

// Serves both Command5 and a double click in List3. The checks run from the cheapest to the
// question put to the user, so nobody is asked about replacing a voucher when there is no template
// to write.
void Form8048::pingzhengmubanxieru() {
    if (List3->count() == 0) {
        ui::MsgBox(QStringLiteral("当前没有凭证模板可选，请先增加凭证模板。增加方法可以点击本页【说明】按钮查看。"), kOk);
        return;
    }
    const std::optional<qint64> n = chosenTemplate();
    if (!n) {
        ui::MsgBox(QStringLiteral("请先选中左侧列表框中凭证模板，再使用当前写入功能。"), kOk);
        return;
    }
    VoucherEntryPage* page = voucherEntryPage();
    if (!page) return;
    // The write empties the grid and ends a modification: the voucher there is asked for.
    if (!page->confirmReplacingVoucher()) return;
    // The lines are read in full before writeTemplateRows touches the grid.
    const std::vector<TemplateLine> lines = stopOnDatabaseError([&] { return templateLines(mdb(), *n); });
    page->writeTemplateRows(templateEntryRows(lines, page->Text4->text()));
    Unload();
}

// Checks the grid's draft first, so the save window opens only for rows that can become a
// template.
void Form8048::Command6_Click() {
    VoucherEntryPage* page = voucherEntryPage();
    if (!page) return;
    const QString refusal = gridTemplateRefusal(page->draft().rows);
    if (!refusal.isEmpty()) {
        ui::MsgBox(refusal, kOk);
        return;
    }
    // Date and voucher number stay empty because Form8052 takes the lines from the entry grid for
    // this source page and does not look at them.
    showSaveAsTemplate(TemplateRequest{dbwindow::kVoucherEntryPage, QString(), QString()});
}

void Form8048::Command7_Click() {
    ui::MsgBox(lines({"使用提示：", "1、可以在凭证查询页选中凭证后使用 存模板 功能，增加凭证模板。",
                      "2、或在凭证录入界面录入要保存为模板的凭证信息后使用当前页面的 保存为模板 功能。",
                      "3、已经录入的凭证，需要修改后保存为模板的，可以在凭证查询页使用凭证修改功能，把凭证信息复制到凭证录入界面后，修改后使用本页的 保存为模板功能。",
                      "", "4、有关如何在凭证模板的摘要中使用变量，请参考摘要模板中的说明操作。"}),
               kOk);
}

void Form8048::Command8_Click() {
    const std::optional<qint64> n = chosenTemplate();
    if (!n) {
        ui::MsgBox(QStringLiteral("请先在左侧列表中选中要删除的凭证模板。"), kOk);
        return;
    }
    // The current item exists here, since chosenTemplate returned a number; its text must be taken
    // before pingzhengmuban clears the list.
    const QString question = QStringLiteral("确定要删除凭证模板：  ") + List3->currentItem()->text() + QStringLiteral(" ?");
    if (ui::MsgBox(question, ui::vbYesNo | ui::vbQuestion, QStringLiteral("凭证模板删除")) != ui::vbYes) return;
    stopOnDatabaseError([&] { return deleteTemplate(mdb(), *n); });
    pingzhengmuban();
    ui::MsgBox(QStringLiteral("凭证模板删除完成"), kOk);
}

// Asks isLoaded first because ui::form loads the window when it is reached, so unloading through
// it blindly would first create one.
void toggleTemplateWindow() {
    if (ui::isLoaded<Form8048>()) {
        ui::form<Form8048>().Unload();
        return;
    }
    ui::form<Form8048>().Show(ui::vbModal);
}

} // namespace dbvouchersui
