/*
 * Copies a voucher into a new template, taking its lines either from the draft in the entry grid
 * or from a stored voucher. showSaveAsTemplate leaves the request in a static, Form_Load copies it
 * into the form and fills in the free numbers and a suggested name, and Command1_Click checks the
 * answers, fetches the lines and saves them. The request must be in place before the form is first
 * reached, because reaching it loads it.
 */
#include "database/vouchers/ui/form8052.h"

#include "app/core/appstate.h"
#include "database/vouchers/query.h"
#include "database/vouchers/ui/dberror.h"
#include "database/vouchers/ui/entrypage.h"
#include "database/vouchers/ui/form8048.h"
#include "database/window/pages.h"
#include "database/window/ui/state.h"
#include "platform/ui/controls.h"
#include "platform/ui/core/dialogs.h"
#include "platform/ui/core/errortrap.h"
#include "platform/ui/flexgrid.h"
#include "platform/ui/twips.h"

#include <QComboBox>
#include <QEvent>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTimer>

using namespace dbvouchers;

namespace dbvouchersui {

namespace {

constexpr qint64 kOrange = 0x0080FF;   // RGB(255, 128, 0)
constexpr int kOk = ui::vbOKOnly | ui::vbSystemModal;
// Shared by the constructor, which places Text1, and Form_Load, which fits Text2 inside it.
constexpr double kText1Left = 840, kText1Top = 2040, kText1Width = 6135, kText1Height = 375;

QString mdb() { return app::state().params.g_mdbPath; }

// Decides the source in loading, in fetching lines and in the refresh after saving.
bool fromEntryGrid(const TemplateRequest& r) { return r.sourcePage == dbwindow::kVoucherEntryPage; }

// The source of the next opening: the form loads as it is first reached.
TemplateRequest& pendingRequest() {
    static TemplateRequest r;
    return r;
}

} // namespace

Form8052::Form8052() : ui::Form(QStringLiteral("Form8052")) {
    setCaption(QStringLiteral("复制当前凭证到凭证模板："));
    setTwipsSize(7700, 5800);
    Label1 = ui::makeLabel(this, QStringLiteral("Label1"), QStringLiteral("1、选择凭证模板序号："), 600, 480, 2400, 255);
    Combo1 = new QComboBox(this);
    Combo1->setObjectName(QStringLiteral("Combo1"));
    ui::placeTwips(Combo1, 3120, 440, 1575, 315);
    Label4 = ui::makeLabel(this, QStringLiteral("Label4"), QStringLiteral("在显示全部凭证模板时会按此序号显示，可以不连续，序号越小越靠前。"),
                           840, 960, 6600, 255);
    Label2 = ui::makeLabel(this, QStringLiteral("Label2"), QStringLiteral("2、为当前要增加的凭证模板命名："), 600, 1560, 3600, 255);
    Text1 = new QLineEdit(this);
    Text1->setObjectName(QStringLiteral("Text1"));
    // Text1 only draws the border; the name is typed into the frameless Text2 lying on top of it.
    Text1->setReadOnly(true);
    ui::placeTwips(Text1, kText1Left, kText1Top, kText1Width, kText1Height);
    Text2 = new QLineEdit(this);
    Text2->setObjectName(QStringLiteral("Text2"));
    Text2->setFrame(false);
    Label3 = ui::makeLabel(this, QStringLiteral("Label3"), QStringLiteral("3、凭证模板是否需要保存金额信息："), 600, 2760, 3300, 255);
    Option1 = new QRadioButton(QStringLiteral("是"), this);
    Option1->setObjectName(QStringLiteral("Option1"));
    ui::placeTwips(Option1, 3960, 2760, 900, 255);
    Option2 = new QRadioButton(QStringLiteral("否"), this);
    Option2->setObjectName(QStringLiteral("Option2"));
    ui::placeTwips(Option2, 5400, 2760, 900, 255);
    Command1 = ui::makeButton(this, QStringLiteral("Command1"), QStringLiteral("保存到凭证模板"), 4680, 3360, 1935, 495);
    Line1 = new QFrame(this);
    Line1->setObjectName(QStringLiteral("Line1"));
    Line1->setFrameShape(QFrame::HLine);
    ui::placeTwips(Line1, 360, 4200, 6840, 30);
    Label5 = ui::makeLabel(this, QStringLiteral("Label5"), QStringLiteral("提示：如果需要修改当前的凭证模板，可以先使用凭证修改功能把凭证信息复制"),
                           480, 4560, 7000, 255);
    Label6 = ui::makeLabel(this, QStringLiteral("Label6"), QStringLiteral("到凭证录入界面，再使用凭证录入界面的模板/当前凭证存为模板 按钮增加。"),
                           480, 5040, 7000, 255);
    for (QLabel* l : {Label4, Label5, Label6}) ui::setForeColor(l, kOrange);
    connect(Command1, &QPushButton::clicked, this, [this] { ui::runCommand([this] { Command1_Click(); }); });
    Text1->installEventFilter(this);
}

void Form8052::Form_Load() {
    // Later code reads this copy, not the static.
    request = pendingRequest();
    // the name box inside its frame
    ui::placeTwips(Text2, kText1Left + 60, kText1Top + 95, kText1Width - 120, kText1Height - 150);
    Text2->raise();
    // neither answer chosen at opening
    for (QRadioButton* o : {Option1, Option2}) {
        // An exclusive radio button cannot be unchecked by setChecked(false), so exclusivity is
        // lifted for the reset and then restored.
        o->setAutoExclusive(false);
        o->setChecked(false);
        o->setAutoExclusive(true);
    }
    Combo1->clear();
    for (int n : stopOnDatabaseError([] { return freeTemplateNumbers(mdb()); })) Combo1->addItem(QString::number(n));
    // Adding the first item to an empty box selects it; -1 undoes that, so the user has to pick a
    // number.
    Combo1->setCurrentIndex(-1);
    if (fromEntryGrid(request)) {
        const VoucherEntryPage* page = voucherEntryPage();
        // The first line's summary is offered as the name; without an entry page the box stays
        // empty.
        Text2->setText(page ? page->MSFlexGrid4->TextMatrix(1, ecSummary) : QString());
        Command1->setText(QStringLiteral("确 定"));
        for (QWidget* w : std::initializer_list<QWidget*>{Line1, Label5, Label6}) w->hide();
        // With the hints from 4200 downwards hidden, the height shrinks from 5800 to 5000.
        setTwipsSize(twipsWidth(), 5000);
    } else {
        VoucherKey key;
        // The viewer's year and month change only when the row resolves to a voucher.
        if (voucherOfRow(request.dateText, request.voucherNo, &key)) {
            app::state().viewer.g_viewVoucherYear = std::int16_t(key.year);
            app::state().viewer.g_viewVoucherMonth = std::int16_t(key.month);
        }
        const std::vector<TemplateLine> lines = sourceLines();
        Text2->setText(lines.empty() ? QString() : lines.front().summary);
    }
    // Comes last because the entry grid case changes the height.
    centreOnScreen();
}

// Sends clicks and focus on the border box to the name box. The zero timer moves the focus after
// the current event is finished, and the event itself is still passed on.
bool Form8052::eventFilter(QObject* watched, QEvent* event) {
    if (watched == Text1 && (event->type() == QEvent::MouseButtonPress || event->type() == QEvent::FocusIn))
        QTimer::singleShot(0, Text2, [box = Text2] { box->setFocus(); });
    return ui::Form::eventFilter(watched, event);
}

// Called at loading for the name and again at saving, so what is saved is the source as it stands
// then. An absent entry page or an unresolved row gives no lines.
std::vector<TemplateLine> Form8052::sourceLines() const {
    if (fromEntryGrid(request)) {
        const VoucherEntryPage* page = voucherEntryPage();
        return page ? gridTemplateLines(page->draft().rows) : std::vector<TemplateLine>();
    }
    VoucherKey key;
    if (!voucherOfRow(request.dateText, request.voucherNo, &key)) return {};
    return stopOnDatabaseError([&] { return storedTemplateLines(mdb(), key); });
}

// The answers are held as optionals so that "not answered" differs from a real value: with no
// number picked ok stays false and number stays empty, while picking "12" gives 12.
void Form8052::Command1_Click() {
    std::optional<int> number;
    bool ok = false;
    const int n = Combo1->currentIndex() >= 0 ? Combo1->currentText().toInt(&ok) : 0;
    if (ok) number = n;
    std::optional<bool> amounts;
    if (Option1->isChecked()) amounts = true;
    if (Option2->isChecked()) amounts = false;
    // saveTemplateRefusal has to turn down an unset number or amounts answer, since both are
    // dereferenced below.
    const QString refusal = saveTemplateRefusal(number, Text2->text(), amounts);
    if (!refusal.isEmpty()) {
        ui::MsgBox(refusal, kOk);
        return;
    }
    const std::vector<TemplateLine> lines = sourceLines();
    const QString name = Text2->text();
    stopOnDatabaseError([&] { saveTemplate(mdb(), *number, name, lines, *amounts); return 0; });
    // Refreshes the template list behind this window; isLoaded is asked first so that Form8048 is
    // not loaded just for this.
    if (fromEntryGrid(request) && ui::isLoaded<Form8048>()) ui::form<Form8048>().pingzhengmuban();
    Unload();
    ui::MsgBox(QStringLiteral("添加到凭证模板完成"), kOk);
}

// A form still loaded would keep its old request, so it is unloaded first and Form_Load runs again
// with the new one.
void showSaveAsTemplate(const TemplateRequest& request) {
    if (ui::isLoaded<Form8052>()) ui::form<Form8052>().Unload();
    pendingRequest() = request;
    ui::form<Form8052>().Show(ui::vbModal);
}

} // namespace dbvouchersui
