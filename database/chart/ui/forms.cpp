/*
 * Builds and runs the windows for adding and changing accounts and items, entering opening
 * balances by item, and explaining the report formula page. AccountForm and ItemForm lay out the
 * rows and share the lookup and focus handling; their derived forms fill the boxes and save. A
 * handler typically gathers the boxes into a record, passes it to a dbchart function on the open
 * account set, and shows the refusal or refreshes the list page and clears the boxes. Code boxes
 * are checked when the user leaves them, which fills the dependent rows.
 */
#include "database/chart/ui/forms.h"

#include "database/chart/codes.h"
#include "database/chart/ui/listpage.h"
#include "database/chart/ui/openingpages.h"
#include "database/chart/ui/pages.h"
#include "database/store/schema.h"
#include "database/store/ui/hooks.h"
#include "database/store/utilities.h"
#include "database/window/ui/controls.h"
#include "database/window/ui/form8001.h"
#include "platform/db/db.h"
#include "platform/ui/core/dialogs.h"
#include "platform/ui/core/errortrap.h"
#include "platform/ui/twips.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QEvent>
#include <QFocusEvent>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>
#include <QScreen>
#include <QStyle>
#include <QTimer>

namespace dbchartui {

namespace {

constexpr int kSystemOk = ui::vbOKOnly | ui::vbSystemModal;
const QString kYes = QStringLiteral("是");
const QString kNo = QStringLiteral("否");
// Shown as edit or placeholder text and not added as an entry, so while it shows the index is -1
// and pick copies nothing.
const QString kPick = QStringLiteral("下拉选择");

// A list opens at least as wide as its longest entry, so that no entry shows cut
// ("9  开发产品（收入来源）" in a box a third its width).
void widenListToEntries(QComboBox* c) {
    QAbstractItemView* v = c->view();
    int text = 0;
    for (int i = 0; i < c->count(); ++i) text = std::max(text, v->fontMetrics().horizontalAdvance(c->itemText(i)));
    const QStyle* st = c->style();
    // Room around the text: the item margin and the view frame on both sides, a scroll bar, and 8
    // spare pixels. With a focus margin of 2, a frame of 1 and a bar of 16 this is 6 + 2 + 16 + 8
    // = 32.
    const int margins = 2 * (st->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, c) + 1) + 2 * v->frameWidth() +
                        st->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, c) + 8;
    v->setMinimumWidth(std::max(c->width(), text + margins));
}

// Window sizes and the row grid, in twips.
constexpr double kRowStep = 500;
// Left edge of the frame boxes and top of row 1. Row n starts at 1000 + 500 * (n - 1), so row 6 is
// at 3500.
constexpr double kFrameLeft = 2400;
constexpr double kFrameTop = 1000;

// The read-only outer box gives a row its visible border. It must be created before the row's
// input box, because later siblings are stacked on top and it would otherwise cover the input.
QLineEdit* frameBox(QWidget* parent, int row, double width) {
    auto* t = new QLineEdit(parent);
    t->setObjectName(QStringLiteral("Text%1").arg(row));
    t->setReadOnly(true);
    ui::placeTwips(t, kFrameLeft, kFrameTop + kRowStep * (row - 1), width, 360);
    return t;
}

// The borderless inner box lies inside its frame: for a frame width of 4215 it runs from 2600 to
// 6585, while the frame ends at 6615. Row gives the position and number the object name, since the
// frames already use Text1 onwards.
QLineEdit* inputBox(QWidget* parent, int row, int number, double frameWidth) {
    auto* t = new QLineEdit(parent);
    t->setObjectName(QStringLiteral("Text%1").arg(number));
    t->setFrame(false);
    t->setAlignment(Qt::AlignLeft);
    t->setTextMargins(0, 0, 0, 0);
    ui::placeTwips(t, kFrameLeft + 200, kFrameTop + kRowStep * (row - 1) + 100, frameWidth - 230, 220);
    return t;
}

QLabel* rowLabel(QWidget* parent, int row, int number, const char* text) {
    auto* l = new QLabel(QString::fromUtf8(text), parent);
    l->setObjectName(QStringLiteral("Label%1").arg(number));
    // The label has to take its text's size first, because placeTwips is given that size back,
    // converted to twips.
    l->adjustSize();
    ui::placeTwips(l, 720, 1110 + kRowStep * (row - 1), ui::toTwips(l->width()), ui::toTwips(l->height()));
    return l;
}

// Takes its height from the box, so the box must already be placed. 6720 lies just right of the
// frames, which end at 6615 or a little before.
QLabel* asterisk(QWidget* parent, int number, const QLineEdit* box) {
    auto* l = new QLabel(QStringLiteral("*"), parent);
    l->setObjectName(QStringLiteral("Label%1").arg(number));
    l->setFont(QFont(QStringLiteral("宋体")));
    l->setStyleSheet(QStringLiteral("color: red"));
    ui::placeTwips(l, 6720, ui::toTwips(box->y()), 255, 255);
    return l;
}

// Places a window of that size as the windows of this area open: centred across, a third
// down.
void placeWindow(ui::Form* f, double width, double height) {
    const QScreen* screen = QGuiApplication::primaryScreen();
    // With no screen the window's own size stands in, which puts the window at 0, 0.
    const double sw = screen ? ui::toTwips(screen->availableGeometry().width()) : width;
    const double sh = screen ? ui::toTwips(screen->availableGeometry().height()) : height;
    f->setTwipsGeometry((sw - width) / 2, (sh - height) / 3, width, height);
}

// A text box's focus loss that is the user leaving it (not a message box or another window
// taking the focus).
bool leftByUser(QEvent* event) {
    // The type test must come first: the cast to QFocusEvent below is valid only for a focus
    // event.
    if (event->type() != QEvent::FocusOut) return false;
    const Qt::FocusReason why = static_cast<QFocusEvent*>(event)->reason();
    return why != Qt::ActiveWindowFocusReason && why != Qt::PopupFocusReason;
}

} // namespace

// ---- The thirteen-row account form ----------------------------------------------------------

AccountForm::AccountForm(const QString& name, bool modify) : ui::Form(name), modify_(modify) {
    setCaption(modify ? QStringLiteral("会计科目修改") : QStringLiteral("会计科目增加"));
    // The text ends in blanks because Form_Load appends the code structure to it.
    Label1 = new QLabel(QStringLiteral("账套当前科目结构（每级位数）：  "), this);
    Label1->setObjectName(QStringLiteral("Label1"));
    ui::placeTwips(Label1, 720, 400, 5895, 220);
    static const char* const captions[13] = {"科目代码：", "科目名称：", "科目级次：", "上级科目代码：", "上级科目名称：",
                                             "科目类别：", "余额方向：", "是否辅助核算科目：", "辅助核算类别：", "外币币种：",
                                             "外币汇率：", "是否数量核算科目：", "计量单位："};
    // Addresses of the named members let one loop create and store every box. Frames are Text1 to
    // Text13 and inputs Text14 to Text26, so the input of row r is Text(r + 13).
    QLineEdit** inputs[13] = {&Text14, &Text15, &Text16, &Text17, &Text18, &Text19, &Text20,
                              &Text21, &Text22, &Text23, &Text24, &Text25, &Text26};
    for (int row = 1; row <= 13; ++row) {
        labels[size_t(row - 1)] = rowLabel(this, row, row + 1, captions[row - 1]);
        frames[size_t(row - 1)] = frameBox(this, row, 4215);
        *inputs[row - 1] = inputBox(this, row, row + 13, 4215);
        // The filter lets a frame hand its focus to the input inside it.
        frames[size_t(row - 1)]->installEventFilter(this);
    }
    labels[1]->setToolTip(QStringLiteral("只填写本级科目名称"));
    labels[9]->setToolTip(QStringLiteral("不是外币科目不填，是可以填 人民币 美元 USD 等"));
    labels[10]->setToolTip(QStringLiteral("填1外币等于的人民币金额，没有不填。"));
    labels[12]->setToolTip(QStringLiteral("如：吨、公斤、箱 等。"));
    Text16->setToolTip(QStringLiteral("不填，自动计算。"));
    Text17->setToolTip(QStringLiteral("不填，非一级科目时，会自动显示上级科目代码。"));
    int number = 17;
    // Marks the four boxes a new account needs: code, name, category and side. Command5_Click of
    // Form8007 tests the same four.
    for (QLineEdit* box : {Text14, Text15, Text19, Text20}) asterisk(this, number++, box);

    QComboBox** lists[5] = {&Combo1, &Combo2, &Combo3, &Combo4, &Combo5};
    // Rows of category, side, auxiliary yes/no, auxiliary category and quantity yes/no, in the
    // order of Combo1 to Combo5.
    const int listRows[5] = {6, 7, 8, 9, 12};
    for (int i = 0; i < 5; ++i) {
        auto* c = new QComboBox(this);
        c->setObjectName(QStringLiteral("Combo%1").arg(i + 1));
        // Editable, so that the prompt can be shown as edit text while no entry is selected.
        c->setEditable(true);
        ui::placeTwips(c, 4920, kFrameTop + kRowStep * (listRows[i] - 1) + 20, 1695, 300);
        // The lists stay hidden until the derived form has a checked code or a loaded account;
        // Combo4 waits for 是 in Combo3.
        c->hide();
        *lists[i] = c;
    }
    Command5 = new QPushButton(modify ? QStringLiteral("保存修改") : QStringLiteral("保 存"), this);
    Command5->setObjectName(QStringLiteral("Command5"));
    ui::placeTwips(Command5, 6960, 1200, 1095, 375);
    Timer1 = new QTimer(this);
    Timer1->setSingleShot(true);
    Timer1->setInterval(100);

    // activated is sent for a user's choice and not for setCurrentIndex, so resetting the lists in
    // Form_Load runs none of these handlers.
    connect(Combo1, &QComboBox::activated, this, [this] { ui::runCommand([this] { Combo1_Click(); }); });
    connect(Combo2, &QComboBox::activated, this, [this] { ui::runCommand([this] { Combo2_Click(); }); });
    connect(Combo3, &QComboBox::activated, this, [this] { ui::runCommand([this] { Combo3_Click(); }); });
    connect(Combo4, &QComboBox::activated, this, [this] { ui::runCommand([this] { Combo4_Click(); }); });
    connect(Combo5, &QComboBox::activated, this, [this] { ui::runCommand([this] { Combo5_Click(); }); });
    // textChanged also follows setText, so loading an account that has a currency opens its rate
    // row.
    connect(Text23, &QLineEdit::textChanged, this, [this] { Text23_Change(); });
    connect(Command5, &QPushButton::clicked, this, [this] { ui::runCommand([this] { Command5_Click(); }); });
}

// Rows count from 1, so row 1 is Text14. There is no range check; callers pass 1 to 13.
QLineEdit* AccountForm::input(int row) const {
    QLineEdit* const all[13] = {Text14, Text15, Text16, Text17, Text18, Text19, Text20,
                                Text21, Text22, Text23, Text24, Text25, Text26};
    return all[row - 1];
}

// Input and frame are switched together, since the frame is what shows the row and takes clicks
// around the input.
void AccountForm::enableRow(int row, bool on) {
    input(row)->setEnabled(on);
    frames[size_t(row - 1)]->setEnabled(on);
}

void AccountForm::Form_Load() {
    placeWindow(this, 8800, 8700);
    // Row 10, the currency, stays open because typing there opens row 11. This also closes row 11
    // again after the hint that Form8007 puts into Text23 has opened it.
    for (int row = 3; row <= 13; ++row)
        if (row != 10) enableRow(row, false);
    // without the settings every code is refused by its length; the window still opens
    ui::runCommand([] {
        onAccountSet(QStringLiteral("读取账套设置"), [](const QString&) { dbstoreui::loadSettings(); });
    });
    const store::AccountSetSettings& s = dbstoreui::settingsRecord();
    tables_ = s.codeTables;
    system_ = s.accountingSystem;
    QStringList digits;
    // One character is one level's length: "4222" is shown as "4 - 2 - 2 - 2". The result is added
    // to the label's present text, so a second run would show the structure twice.
    for (const QChar c : s.codeStructure) digits << QString(c);
    Label1->setText(Label1->text() + digits.join(QStringLiteral(" - ")));
    Combo1->addItems(dbchart::accountCategories(system_));
    Combo2->addItems({QStringLiteral("借"), QStringLiteral("贷")});
    Combo3->addItems({kYes, kNo});
    store::AuxCategoryList categories;
    // A runCommand of its own, separate from the settings, so that trouble reading the categories
    // does not stop the lists below from being set up.
    ui::runCommand([&] {
        onAccountSet(QStringLiteral("读取辅助核算类别"),
                     [&](const QString& path) { store::LoadAuxCategoryList(path, categories); });
    });
    for (const QString& c : categories)
        if (!c.isEmpty()) Combo4->addItem(c);
    Combo5->addItems({kYes, kNo});
    for (QComboBox* c : {Combo1, Combo2, Combo3, Combo4, Combo5}) {
        // Adding the first entry selects it, so the selection is removed. The prompt must come
        // after that, because setting index -1 empties the edit text.
        c->setCurrentIndex(-1);
        c->setEditText(kPick);
        widenListToEntries(c);
    }
}

// Sets yz to -1 when the code exists and to 0 when it does not. On a miss the other three members
// keep the values of an earlier lookup, so yz has to be read first.
void AccountForm::yangzheng(const QString& code) {
    withAccountSet(QStringLiteral("查找会计科目"), [&](db::Connection& conn) {
        const std::optional<dbchart::AccountFound> found = dbchart::lookupAccount(conn, code);
        yz = found ? -1 : 0;
        if (!found) return;
        kmleibie = found->category;
        fangxiang = found->side;
        foundFullName = found->fullName;
    });
}

// Without a selected entry the box is left as it is, which keeps the prompt out of the fields.
void AccountForm::pick(QComboBox* list, QLineEdit* box) {
    if (list->currentIndex() >= 0) box->setText(list->currentText());
}

void AccountForm::Combo1_Click() { pick(Combo1, Text19); }
void AccountForm::Combo2_Click() { pick(Combo2, Text20); }

// 是 brings up the category list. In the modify form another answer empties the category box, so
// the old category is not passed to modifyAccount.
void AccountForm::Combo3_Click() {
    pick(Combo3, Text21);
    if (Combo3->currentText() == kYes) Combo4->show();
    else if (modify_) Text22->clear();
}

void AccountForm::Combo4_Click() { pick(Combo4, Text22); }

void AccountForm::Combo5_Click() {
    pick(Combo5, Text25);
    // The add form opens the unit row for either answer; the modify form opens it for 是 and
    // otherwise closes and empties it.
    const bool on = !modify_ || Combo5->currentText() == kYes;
    enableRow(13, on);
    if (!on) Text26->clear();
}

void AccountForm::Text23_Change() {
    if (!Text23->text().isEmpty()) enableRow(11, true);
}

// The values are matched to AccountFields by position, rows 1 to 13. The boxes are all text, so a
// swapped pair would compile and save under the wrong field.
dbchart::AccountFields AccountForm::fields() const {
    return {Text14->text(), Text15->text(), Text16->text(), Text17->text(), Text18->text(), Text19->text(), Text20->text(),
            Text21->text(), Text22->text(), Text23->text(), Text24->text(), Text25->text(), Text26->text()};
}

// Clears contents only: which rows are enabled and which lists are visible stays as it was.
void AccountForm::emptyBoxes() {
    for (int row = 1; row <= 13; ++row) input(row)->clear();
}

bool AccountForm::eventFilter(QObject* watched, QEvent* event) {
    // Runs only where the form has put the filter on Text14: Form8007 does, Form8008 does not, as
    // its code box is disabled.
    if (watched == Text14 && leftByUser(event)) ui::runCommand([this] { codeBoxLeft(); });
    if (event->type() == QEvent::FocusIn)
        for (int row = 1; row <= 13; ++row)
            if (watched == frames[size_t(row - 1)]) dbwindowui::passFocusOn(frames[size_t(row - 1)], input(row));
    return ui::Form::eventFilter(watched, event);
}

// ---- Form8007 会计科目增加 ---------------------------------------------------------------------

Form8007::Form8007() : AccountForm(QStringLiteral("Form8007"), false) {
    // These hints are real box text, which fields() would read as values. Text14_LostFocus
    // overwrites or clears them once a code is accepted.
    Text16->setText(QStringLiteral("不填，自动显示。"));
    Text17->setText(QStringLiteral("不填，非一级科目时自动显示。"));
    Text18->setText(QStringLiteral("不填，非一级科目时自动显示。"));
    Text19->setText(QStringLiteral("非一级科目时按上级，一级科目时要填。"));
    Text20->setText(QStringLiteral("默认按上级科目，可以修改。"));
    Text21->setText(QStringLiteral("根据需要设置是或否"));
    Text22->setText(QStringLiteral("是辅助核算科目时要填"));
    Text23->setText(QStringLiteral("是外币核算科目时填写：美元、港币或对应符号（不是不填）"));
    Text24->setText(QStringLiteral("是外币科目时才填"));
    Text25->setText(QStringLiteral("根据需要选择是或否"));
    Text26->setText(QStringLiteral("默认为空，是数量核算科目时才填。"));
    // long hints show from their start
    for (int row = 1; row <= 13; ++row) input(row)->setCursorPosition(0);
    Text14->installEventFilter(this);
    connect(Timer1, &QTimer::timeout, this, [this] { Timer1_Timer(); });
}

void Form8007::Form_Load() {
    AccountForm::Form_Load();
    Timer1->start();
}

void Form8007::Timer1_Timer() {
    Timer1->stop();
    Text14->setFocus();
}

// Checks the code and prepares the other rows from the result. The code as checked, and a level if
// one was found, are shown even on a refusal; the remaining rows change only when the code is
// accepted.
void Form8007::Text14_LostFocus() {
    // Without this, leaving the box of an untouched form would bring up a message.
    if (Text14->text().isEmpty()) return;
    dbchart::AccountCodeCheck check;
    withAccountSet(QStringLiteral("检查科目代码"), [&](db::Connection& conn) {
        check = dbchart::checkAccountCode(conn, Text14->text(), tables_);
    });
    Text14->setText(check.code);
    if (check.level > 0) Text16->setText(QString::number(check.level));
    if (!check.ok()) {
        ui::MsgBox(check.refusal, kSystemOk);
        return;
    }
    // A first-level account has no parent to copy from, so the user picks category and side.
    if (check.level == 1) {
        for (QLineEdit* t : {Text17, Text18, Text19, Text20}) t->clear();
        Combo1->show();
    } else {
        // A lower level takes category, side and full name from its parent, read by the same
        // check. A second-level code shows 2 in Text16 and the parent's code in Text17. The side
        // can still be changed through Combo2.
        yz = -1;
        kmleibie = check.parent.category;
        fangxiang = check.parent.side;
        foundFullName = check.parent.fullName;
        Text17->setText(check.parentCode);
        Text18->setText(foundFullName);
        Text19->setText(kmleibie);
        Text20->setText(fangxiang);
        // Under this system a lower account may differ from its parent in category, so the
        // category list opens here too, with a note when the parent is 损益类.
        if (system_ == 10) {
            Combo1->show();
            if (kmleibie == QStringLiteral("损益类"))
                ui::MsgBox(QStringLiteral("科目类别选择提示： 如果当前科目需要设置为限定性有关的科目，请在 科目类别选择中选择   "
                                          "损益类（限定性）  选项，如果选择 损益类 选项，默认为非限定性有关科目。"),
                           kSystemOk);
        }
    }
    // Each accepted check empties rows 8 to 13, including anything already entered there.
    for (QLineEdit* t : {Text21, Text22, Text23, Text24, Text25, Text26}) t->clear();
    Combo2->show();
    Combo3->show();
    Combo5->show();
}

// Saves in two steps, a plan and its execution, so that the question to the user is asked between
// the two uses of the account set and not during one.
void Form8007::Command5_Click() {
    const dbchart::AccountFields f = fields();
    dbchart::AccountAddPlan plan;
    withAccountSet(QStringLiteral("新增会计科目"), [&](db::Connection& conn) { plan = dbchart::planAccountAdd(conn, f, tables_); });
    // Judged from the values read at the start. When all four are filled the box shows the cleaned
    // code, even if the plan is refused.
    const bool boxesFilled = !f.code.isEmpty() && !f.name.isEmpty() && !f.category.isEmpty() && !f.side.isEmpty();
    if (boxesFilled) Text14->setText(dbchart::cleanCode(f.code));
    if (!plan.ok()) {
        ui::MsgBox(plan.refusal, boxesFilled ? ui::vbOKOnly : kSystemOk);
        return;
    }
    // Null when the voucher window is not loaded; both steps that concern it are then skipped.
    Form8001* window = ui::isLoaded<Form8001>() ? &ui::form<Form8001>() : nullptr;
    bool moveLines = false;
    // A question means that lines booked on the parent would move to the new account. moveLines
    // becomes true only after 是.
    if (!plan.question.isEmpty()) {
        // a voucher changed on page 1 would put the moved lines back on the parent when saved
        if (window)
            if (const QString refusal = window->accountLinesMoveRefusal(plan.fields.parentCode); !refusal.isEmpty()) {
                ui::MsgBox(refusal, ui::vbOKOnly);
                return;
            }
        // 否 adds nothing and leaves the boxes for another code
        if (ui::MsgBox(plan.question, ui::vbYesNo | ui::vbQuestion, QStringLiteral("新增下级科目")) != ui::vbYes) return;
        moveLines = true;
    }
    dbchart::Outcome outcome;
    // finishAccountAdd can still refuse; the boxes then keep their contents for another try.
    withAccountSet(QStringLiteral("新增会计科目"), [&](db::Connection& conn) { outcome = dbchart::finishAccountAdd(conn, plan, moveLines); });
    if (!outcome.ok()) {
        ui::MsgBox(outcome.refusal, ui::vbOKOnly);
        return;
    }
    QString said = outcome.message;
    // Done after the move has succeeded, so the voucher window follows what is stored. Its message
    // goes on a line of its own after any message from the save.
    if (moveLines && window)
        if (const QString shown = window->accountLinesMoved(plan.fields.parentCode, plan.fields.code); !shown.isEmpty())
            said += (said.isEmpty() ? QString() : QStringLiteral("\r\n")) + shown;
    refreshChartPage();
    emptyBoxes();
    ui::MsgBox(said.isEmpty() ? QStringLiteral("保存成功") : QStringLiteral("保存成功\r\n") + said, ui::vbOKOnly);
}

// ---- Form8008 会计科目修改 ---------------------------------------------------------------------

Form8008::Form8008() : AccountForm(QStringLiteral("Form8008"), true) {}

void Form8008::Form_Load() {
    AccountForm::Form_Load();
    // The code identifies the account to modifyAccount, so it can be read here but not edited.
    enableRow(1, false);
    emptyBoxes();
    gengxin();
}

// Loads the account selected on the chart page. With no page open the code is empty and the same
// message appears as for no selection.
void Form8008::gengxin() {
    ChartPage* page = chartPage();
    const QString code = page ? page->currentCode() : QString();
    // Codes of three characters or fewer are not taken as an account row.
    if (code.size() <= 3) {
        ui::MsgBox(QStringLiteral("请先选中要修改的科目行。"), kSystemOk);
        return;
    }
    dbchart::AccountFields f;
    bool found = false;
    withAccountSet(QStringLiteral("读取会计科目"), [&](db::Connection& conn) { found = dbchart::loadAccount(conn, code, tables_, &f); });
    Text14->setText(code);
    // If the account is not found, just its code is shown and the other boxes stay empty.
    if (found) {
        Text16->setText(f.level);
        Text15->setText(f.name);
        Text19->setText(f.category);
        Text20->setText(f.side);
        Text21->setText(f.aux);
        Text22->setText(f.auxCategory);
        Text23->setText(f.currency);
        Text24->setText(f.rate);
        Text25->setText(f.quantity);
        Text26->setText(f.unit);
        Text17->setText(f.parentCode);
        Text18->setText(f.parentName);
    }
    // The category can be picked for codes of up to four characters, so for 1001 but not for
    // 100201, unless system_ is 10.
    if (code.size() <= 4 || system_ == 10) Combo1->show();
    Combo2->show();
    Combo3->show();
    Combo5->show();
}

void Form8008::Command5_Click() {
    dbchart::Outcome outcome;
    withAccountSet(QStringLiteral("修改会计科目"), [&](db::Connection& conn) { outcome = dbchart::modifyAccount(conn, fields()); });
    // Other refusals keep the boxes so that the entry can be corrected. kModifyFailed goes on like
    // a success: message, fresh list, empty boxes.
    if (!outcome.ok() && outcome.refusal != dbchart::kModifyFailed) {
        ui::MsgBox(outcome.refusal, kSystemOk);
        return;
    }
    ui::MsgBox(outcome.ok() ? QStringLiteral("科目修改成功") : outcome.refusal, kSystemOk);
    refreshChartPage();
    emptyBoxes();
}

// ---- The five-row item form -----------------------------------------------------------------

ItemForm::ItemForm(const QString& name, bool modify) : ui::Form(name), modify_(modify) {
    setCaption(modify ? QStringLiteral("项目核算会计科目修改") : QStringLiteral("项目核算科目增加"));
    Label1 = new QLabel(QStringLiteral("项目核算代码结构（每级位数）：  1 - 3 - 3 - 3 - 3 - 3"), this);
    Label1->setObjectName(QStringLiteral("Label1"));
    ui::placeTwips(Label1, 720, 400, 5895, 220);
    static const char* const captions[5] = {"科目代码：", "科目名称：", "科目级次：", "上级科目代码：", "上级科目名称："};
    // Same numbering as in AccountForm: frames Text1 to Text5, inputs Text14 to Text18.
    QLineEdit** inputs[5] = {&Text14, &Text15, &Text16, &Text17, &Text18};
    for (int row = 1; row <= 5; ++row) {
        labels[size_t(row - 1)] = rowLabel(this, row, row + 1, captions[row - 1]);
        frames[size_t(row - 1)] = frameBox(this, row, 4208);
        *inputs[row - 1] = inputBox(this, row, row + 13, 4208);
        frames[size_t(row - 1)]->installEventFilter(this);
    }
    labels[1]->setToolTip(QStringLiteral("只填写本级科目名称"));
    Label17 = asterisk(this, 17, Text14);
    Label18 = asterisk(this, 18, Text15);
    // Level and parent are closed in both item forms; they are filled from the code check or from
    // the loaded item. The modify form closes the code as well.
    for (int row = 3; row <= 5; ++row) {
        inputs[row - 1][0]->setEnabled(false);
        frames[size_t(row - 1)]->setEnabled(false);
    }
    if (modify) {
        Text14->setEnabled(false);
        frames[0]->setEnabled(false);
    }
    Command5 = new QPushButton(modify ? QStringLiteral("保存修改") : QStringLiteral("保 存"), this);
    Command5->setObjectName(QStringLiteral("Command5"));
    ui::placeTwips(Command5, 6960, 1200, 1095, 375);
    connect(Command5, &QPushButton::clicked, this, [this] { ui::runCommand([this] { Command5_Click(); }); });
}

// Works like the account lookup: yz tells whether the names are fresh. An item without a full name
// leaves xmqmc unchanged.
void ItemForm::yangzheng(const QString& code) {
    withAccountSet(QStringLiteral("查找核算项目"), [&](db::Connection& conn) {
        const std::optional<dbchart::ItemFound> found = dbchart::lookupItem(conn, code);
        yz = found ? -1 : 0;
        if (!found) return;
        xmmc = found->name;
        if (!found->fullName.isEmpty()) xmqmc = found->fullName;
    });
}

// Matched to ItemFields by position: code, name, level, parent code, parent name.
dbchart::ItemFields ItemForm::fields() const {
    return {Text14->text(), Text15->text(), Text16->text(), Text17->text(), Text18->text()};
}

void ItemForm::emptyBoxes() {
    for (QLineEdit* t : {Text14, Text15, Text16, Text17, Text18}) t->clear();
}

bool ItemForm::eventFilter(QObject* watched, QEvent* event) {
    // Takes effect in Form8032, which puts the filter on Text14; Form8034 does not.
    if (watched == Text14 && leftByUser(event)) ui::runCommand([this] { codeBoxLeft(); });
    if (event->type() == QEvent::FocusIn) {
        QLineEdit* const inputs[5] = {Text14, Text15, Text16, Text17, Text18};
        for (int i = 0; i < 5; ++i)
            if (watched == frames[size_t(i)]) dbwindowui::passFocusOn(frames[size_t(i)], inputs[i]);
    }
    return ui::Form::eventFilter(watched, event);
}

// ---- Form8032 项目核算科目增加 -----------------------------------------------------------------

Form8032::Form8032() : ItemForm(QStringLiteral("Form8032"), false) {
    Text16->setText(QStringLiteral("不填，自动显示。"));
    Text16->setToolTip(QStringLiteral("不填，自动计算。"));
    Text17->setText(QStringLiteral("不填，非一级科目时自动显示。"));
    Text17->setToolTip(QStringLiteral("不填，非一级科目时，会自动显示上级科目代码。"));
    Text18->setText(QStringLiteral("不填，非一级科目时自动显示。"));
    Timer1 = new QTimer(this);
    Timer1->setSingleShot(true);
    Timer1->setInterval(100);
    // Puts the focus in the code box 100 ms after loading, so that leaving it later starts the
    // check.
    connect(Timer1, &QTimer::timeout, this, [this] { Text14->setFocus(); });
    Text14->installEventFilter(this);
}

void Form8032::Form_Load() {
    placeWindow(this, 8800, 4800);
    Timer1->start();
}

// Shows the checked code and level first, then stops on a refusal. An accepted code replaces the
// hints in both parent boxes, with empty text if the check gives no parent.
void Form8032::Text14_LostFocus() {
    if (Text14->text().isEmpty()) return;
    dbchart::ItemCodeCheck check;
    withAccountSet(QStringLiteral("检查项目代码"), [&](db::Connection& conn) { check = dbchart::checkItemCode(conn, Text14->text()); });
    Text14->setText(check.code);
    if (check.level > 0) Text16->setText(QString::number(check.level));
    if (!check.ok()) {
        ui::MsgBox(check.refusal, kSystemOk);
        return;
    }
    Text17->setText(check.parentCode);
    Text18->setText(check.parentName);
}

void Form8032::Command5_Click() {
    const dbchart::ItemFields f = fields();
    dbchart::Outcome outcome;
    // Unlike an account, an item is added in a single call, with no question in between.
    withAccountSet(QStringLiteral("新增核算项目"), [&](db::Connection& conn) { outcome = dbchart::addItem(conn, f); });
    if (!f.code.isEmpty() && !f.name.isEmpty()) Text14->setText(dbchart::cleanCode(f.code));
    if (!outcome.ok()) {
        ui::MsgBox(outcome.refusal, kSystemOk);
        return;
    }
    refreshItemPage();
    emptyBoxes();
    ui::MsgBox(QStringLiteral("保存成功"), kSystemOk);
}

// ---- Form8034 项目核算会计科目修改 -------------------------------------------------------------

Form8034::Form8034() : ItemForm(QStringLiteral("Form8034"), true) {}

void Form8034::Form_Load() {
    placeWindow(this, 8800, 4800);
    gengxin();
}

// Loads the item selected on the item page. Any non-empty code is accepted here, without the
// minimum length used for accounts.
void Form8034::gengxin() {
    ItemPage* page = itemPage();
    const QString code = page ? page->currentCode() : QString();
    if (code.isEmpty()) {
        ui::MsgBox(QStringLiteral("请先选中要修改的科目行。"), kSystemOk);
        return;
    }
    dbchart::ItemFields f;
    bool found = false;
    withAccountSet(QStringLiteral("读取核算项目"), [&](db::Connection& conn) { found = dbchart::loadItem(conn, code, &f); });
    Text14->setText(code);
    // An item that cannot be loaded leaves its code in the box and the other boxes untouched.
    if (!found) return;
    Text16->setText(f.level);
    Text15->setText(f.name);
    Text17->setText(f.parentCode);
    Text18->setText(f.parentName);
}

void Form8034::Command5_Click() {
    dbchart::Outcome outcome;
    withAccountSet(QStringLiteral("修改核算项目"), [&](db::Connection& conn) { outcome = dbchart::renameItem(conn, fields()); });
    // As for accounts, kModifyFailed still refreshes the page and empties the boxes, while other
    // refusals leave them for correction.
    if (!outcome.ok() && outcome.refusal != dbchart::kModifyFailed) {
        ui::MsgBox(outcome.refusal, kSystemOk);
        return;
    }
    ui::MsgBox(outcome.ok() ? QStringLiteral("修改成功") : outcome.refusal, kSystemOk);
    refreshItemPage();
    emptyBoxes();
}

// Rebuilds the stored full names through dbchart; the boxes of this form are not touched.
void Form8034::xmqmcgengxin() {
    withAccountSet(QStringLiteral("更新项目全名称"), [](db::Connection& conn) { dbchart::RebuildItemFullNames(conn); });
}

// ---- Form8030 --------------------------------------------------------------------------------

Form8030::Form8030() : ui::Form(QStringLiteral("Form8030")) {
    setCaption(QStringLiteral("报表公式页功能使用说明："));
    static const char* const texts[12] = {
        "功能使用介绍：",
        "    1、本页功能意在指定一个会计科目，其余额（如果是非损益类科目时）放在资产负债表表的什么报表项目内，或其发生额（损益科目时）放在利润表的哪个报表项目。",
        "    2、新建账套后，会计科目表中默认的会计科目，其报表公式软件已经自动设置好，只有新增一级科目软件不能自动设置的才需要使用本页功能手动设置。",
        "    3、本软件报表公式设置理念优于常规财务软件在报表中输入公式的方法，直接把会计科目分配归属到不同的报表项目即完成所有报表公式设置。",
        "    4、本页签中每个会计科目对应报表公式有 报表公式1/2/3/4 共四列，分别对应了企业会计准则格式、会计制度格式、小企业准则格式、不常用的利润表格式四种报表格式。",
        "       即一个会计科目在不同的资产负债表格式或利润表格式下分别要列示在什么项目或位置。这样突破了一个账套只能生成一种格式的会计报表的限制，可以按需生成。",
        "    5、一般只需要设置一级会计科目的报表公式，下级科目的余额或发生额默认按一级科目的报表归属项目归类。",
        "    6、不同的会计科目的报表公式（即归属的报表项目可以是相同的），如现金和银行存款都归属到资产负债表的货币资金项目，库存商品和周转材料科目都归属到资产负债表的存货项目。",
        "    7、损益类科目可以指定明细科目的报表公式，如利润表中有一项是单独列示业务招待费，如果我们在管理费用科目下单独设置了明细科目核算业务招待费，可以把此明细科目设置到利润表此项。",
        "    8、报表公式列数值为对应格式报表的行次列的值。",
        "    9、使用当前功能时，先点击左侧编辑按钮，再选中要设置的会计科目的报表公式列单元格（报表公式1列 或报表公式2列或报表公式3列或报表公式4列）。",
        "    10、不会用或有问题也可以免费咨询客服或其他软件用户。"};
    // A layout instead of fixed places, so the wrapped texts get the height they need at the
    // window's width.
    auto* layout = new QVBoxLayout(this);
    for (int i = 0; i < 12; ++i) {
        auto* l = new QLabel(QString::fromUtf8(texts[i]), this);
        l->setObjectName(QStringLiteral("Label%1").arg(i + 1));
        l->setWordWrap(true);
        layout->addWidget(l);
        labels[size_t(i)] = l;
    }
    setTwipsSize(15000, 7000);
}

// ---- Form8042 --------------------------------------------------------------------------------

namespace {
const QString kItemPrompt = QStringLiteral("不填，自动计算");
} // namespace

Form8042::Form8042() : ui::Form(QStringLiteral("Form8042")) {
    setCaption(QStringLiteral("辅助核算科目期初余额录入"));
    Label1 = new QLabel(QStringLiteral("请选择科目代码和项目核算代码后，再根据余额方向填写期初余额借或贷方。"), this);
    Label1->setObjectName(QStringLiteral("Label1"));
    ui::placeTwips(Label1, 720, 400, 7500, 220);
    static const char* const captions[7] = {"科目代码：", "科目名称：", "余额方向：", "项目核算代码：", "项目核算名称：",
                                            "期初余额借：", "期初余额贷："};
    QLineEdit** inputs[7] = {&Text14, &Text15, &Text16, &Text17, &Text18, &Text19, &Text20};
    for (int row = 1; row <= 7; ++row) {
        labels[size_t(row - 1)] = rowLabel(this, row, row + 1, captions[row - 1]);
        frames[size_t(row - 1)] = frameBox(this, row, 4215);
        *inputs[row - 1] = inputBox(this, row, row + 13, 4215);
        frames[size_t(row - 1)]->installEventFilter(this);
        // All seven rows start closed. The lists fill the code and name boxes, and Combo1_Click
        // opens one of the two amount rows.
        frames[size_t(row - 1)]->setEnabled(false);
        (*inputs[row - 1])->setEnabled(false);
    }
    labels[1]->setToolTip(QStringLiteral("只填写本级科目名称"));
    Label9 = new QLabel(QStringLiteral("期初无余额的辅助核算明细不需要录入。"), this);
    Label9->setObjectName(QStringLiteral("Label9"));
    ui::placeTwips(Label9, 720, 4700, 6000, 220);
    Label17 = asterisk(this, 17, Text14);
    Label18 = asterisk(this, 18, Text17);
    Label19 = asterisk(this, 19, Text19);
    Label20 = asterisk(this, 20, Text20);
    Combo1 = new QComboBox(this);
    Combo2 = new QComboBox(this);
    Combo1->setObjectName(QStringLiteral("Combo1"));
    Combo2->setObjectName(QStringLiteral("Combo2"));
    // the entries hold a code, a Tab and a full name: the open list is wider than the box
    Combo1->view()->setMinimumWidth(ui::twips(6000));
    Combo2->view()->setMinimumWidth(ui::twips(4500));
    // Right edge of the frames, 6615. Both lists are 3000 wide and end there, over rows 1 and 4.
    const double right = kFrameLeft + 4215;
    ui::placeTwips(Combo1, right - 3000, kFrameTop + 20, 3000, 330);
    ui::placeTwips(Combo2, right - 3000, kFrameTop + 3 * kRowStep + 20, 3000, 330);
    Command5 = new QPushButton(QStringLiteral("保 存"), this);
    Command5->setObjectName(QStringLiteral("Command5"));
    ui::placeTwips(Command5, 6960, 1200, 1095, 375);
    connect(Combo1, &QComboBox::activated, this, [this] { ui::runCommand([this] { Combo1_Click(); }); });
    connect(Combo2, &QComboBox::activated, this, [this] { ui::runCommand([this] { Combo2_Click(); }); });
    connect(Command5, &QPushButton::clicked, this, [this] { ui::runCommand([this] { Command5_Click(); }); });
}

void Form8042::Form_Load() {
    placeWindow(this, 8800, 6360);
    Text15->setText(QStringLiteral("不填，自动显示。"));
    Text16->setText(QStringLiteral("不填，自动显示。"));
    Text18->setText(kItemPrompt);
    kmdmfz();
    Combo1->setPlaceholderText(kPick);
    // Must follow kmdmfz, because filling the empty list selects its first entry; the placeholder
    // shows only at index -1.
    Combo1->setCurrentIndex(-1);
    Combo2->clear();
    // Until an account is chosen the item list holds just this reminder.
    Combo2->addItem(dbchart::kChooseAccountFirst);
    Combo2->setPlaceholderText(kPick);
    Combo2->setCurrentIndex(-1);
}

bool Form8042::eventFilter(QObject* watched, QEvent* event) {
    // a frame box hands the focus to its inner box
    if (event->type() == QEvent::FocusIn)
        for (size_t i = 0; i < frames.size(); ++i)
            if (watched == frames[i]) {
                QLineEdit* inner[7] = {Text14, Text15, Text16, Text17, Text18, Text19, Text20};
                dbwindowui::passFocusOn(frames[i], inner[i]);
            }
    return ui::Form::eventFilter(watched, event);
}

// Each entry is a code, a Tab and a full name, the form that Combo1_Click takes apart again.
void Form8042::kmdmfz() {
    QStringList entries;
    withAccountSet(QStringLiteral("读取辅助核算科目"), [&](db::Connection& conn) { entries = dbchart::auxAccountEntries(conn); });
    Combo1->clear();
    Combo1->addItems(entries);
}

void Form8042::Combo1_Click() {
    const QString entry = Combo1->currentText();
    // Cuts at the first Tab: "1122", Tab, "应收账款" gives the code 1122 here and the name below.
    const QString code = entry.section(QLatin1Char('\t'), 0, 0);
    dbchart::AuxAccountChoice choice;
    withAccountSet(QStringLiteral("读取科目（%1）").arg(code),
                   [&](db::Connection& conn) { choice = dbchart::chooseAuxAccount(conn, code); });
    if (choice.refusal == dbchart::kNoAuxCategory) {
        // refused before anything changes
        ui::MsgBox(choice.refusal, kSystemOk);
        return;
    }
    Text14->setText(code);
    Text15->setText(entry.section(QLatin1Char('\t'), 1));
    // Item and amounts belong to the account chosen before. They go, together with the old item
    // list, before a further refusal can end the method.
    for (QLineEdit* t : {Text17, Text18, Text19, Text20}) t->clear();
    Combo2->clear();
    if (!choice.refusal.isEmpty()) {
        ui::MsgBox(choice.refusal, kSystemOk);
        return;
    }
    Text16->setText(choice.side);
    // Any side other than 借 is handled as credit. One amount box is open at a time, with its
    // asterisk, and Command5_Click reads the box for the same side.
    const bool debit = choice.side == QStringLiteral("借");
    Text19->setEnabled(debit);
    frames[5]->setEnabled(debit);
    Text20->setEnabled(!debit);
    frames[6]->setEnabled(!debit);
    Label19->setVisible(debit);
    Label20->setVisible(!debit);
    Combo2->addItems(choice.items);
    // Removes the automatic selection of the first item, so that the user has to pick one.
    Combo2->setCurrentIndex(-1);
}

// chooseItem gets no connection: it works from the listed entries and the chosen index alone.
void Form8042::Combo2_Click() {
    QStringList entries;
    for (int i = 0; i < Combo2->count(); ++i) entries << Combo2->itemText(i);
    const dbchart::ItemChoice c = dbchart::chooseItem(entries, Combo2->currentIndex());
    if (!c.refusal.isEmpty()) {
        ui::MsgBox(c.refusal, kSystemOk);
        return;
    }
    // No refusal and no code means there is nothing to take over, so the boxes keep their
    // contents.
    if (c.code.isEmpty()) return;
    Text17->setText(c.code);
    Text18->setText(c.name);
}

void Form8042::Command5_Click() {
    const bool debit = Text16->text() == QStringLiteral("借");
    // The record has one amount. The side decides which box supplies it: Text19 for 借, otherwise
    // Text20.
    const dbchart::ItemOpeningFields f{Text14->text(), Text15->text(), Text16->text(),
                                       Text17->text(), Text18->text(), debit ? Text19->text() : Text20->text()};
    dbchart::Outcome outcome;
    // Uses the path form because the settings are read from the account set's path before the
    // connection is opened. addItemOpening thus gets code tables loaded for this save.
    onAccountSet(QStringLiteral("新增项目核算期初余额"), [&](const QString& path) {
        store::AccountSetSettings settings;
        store::LoadAccountSetSettings(path, settings);
        db::Connection conn(path, store::accountSetRequirements());
        outcome = dbchart::addItemOpening(conn, f, settings.codeTables);
    });
    if (!outcome.ok()) {
        ui::MsgBox(outcome.refusal, kSystemOk);
        return;
    }
    refreshItemOpeningPage();
    // Text14 is closed to typing and filled by Combo1_Click, so the next entry starts with
    // choosing an account again.
    for (QLineEdit* t : {Text14, Text15, Text16, Text17, Text18, Text19, Text20}) t->clear();
    ui::MsgBox(QStringLiteral("保存成功"), kSystemOk);
}

} // namespace dbchartui
