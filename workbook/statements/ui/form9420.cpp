/*
 * Fills a list with auxiliary items and writes the user's choice to two places: the ledger state,
 * as code and name, and the panel's item label, through incomePanelHooks. Loading first gathers
 * the item classes used by income and expense accounts on the chart sheet, then lists the rows of
 * the item sheet that belong to them. Confirming and closing both pass through categoryCheck,
 * which can take the label back to its no-item text. The label, not the list selection, is what
 * later puts the small-enterprise statement into item mode.
 */
#include "workbook/statements/ui/form9420.h"

#include "app/core/appstate.h"
#include "platform/sheet/model.h"
#include "platform/ui/core/dialogs.h"
#include "platform/ui/twips.h"
#include "sheetlayout/cells.h"
#include "sheetlayout/layout.h"
#include "sheetlayout/readers/cells.h"
#include "sheetlayout/readers/sheets.h"
#include "workbook/statements/incomevariants.h"

#include <QLabel>
#include <QListWidget>
#include <QPushButton>

#include <algorithm>

namespace statements {

namespace L = ::layout;

namespace {

// Codes may be stored as text or in another cell type; both come out as a string, so the prefix
// tests below work on either.
QString textOf(const sheet::CellValue& v) { return v.isText() ? v.asText() : readers::codeText(v); }
bool isEmptyCell(const sheet::CellValue& v) { return v.isEmpty() || (v.isText() && v.asText().isEmpty()); }

// Without a hook the answer is the no-item text, so callers need no separate case for a panel that
// is absent.
QString caption() {
    const IncomePanelHooks& h = incomePanelHooks();
    return h.itemCaption ? h.itemCaption() : kNoItemCaption;
}
void setItemLabel(const QString& c) {
    if (incomePanelHooks().setItemCaption) incomePanelHooks().setItemCaption(c);
}

QPushButton* button(QWidget* parent, const QString& name, const QString& text, double l, double t, double w, double h) {
    auto* b = new QPushButton(text, parent);
    b->setObjectName(name);
    ui::placeTwips(b, l, t, w, h);
    return b;
}

} // namespace

Form9420::Form9420() : ui::Form(QStringLiteral("Form9420")) {
    Form::setCaption(QStringLiteral("请选择辅助核算项目明细（生成辅助核算利润表用）"));
    setTwipsSize(6600, 6000);
    List1 = new QListWidget(this);
    List1->setObjectName(QStringLiteral("List1"));
    ui::placeTwips(List1, 240, 240, 6000, 3960);
    Command1 = button(this, QStringLiteral("Command1"), QStringLiteral("确  定"), 1200, 4440, 1695, 495);
    Command2 = button(this, QStringLiteral("Command2"), QStringLiteral("清除已选"), 3600, 4440, 1695, 495);
    Label1 = new QLabel(QStringLiteral("说明：选择辅助核算项目后，再点击【小企业准则利润表】按钮可生成对应辅助核算项目"), this);
    Label1->setObjectName(QStringLiteral("Label1"));
    ui::placeTwips(Label1, 240, 5160, 6120, 255);
    Label2 = new QLabel(QStringLiteral("的利润表。 目前此功能仅对小企业会计准则利润表有效。"), this);
    Label2->setObjectName(QStringLiteral("Label2"));
    ui::placeTwips(Label2, 240, 5460, 6120, 255);
    // The notes are as wide as their text in the font of the day: the window grows to show
    // them whole, the list with it, and the buttons stay in the middle.
    int inner = List1->width();
    for (QLabel* l : {Label1, Label2}) {
        const QSize hint = l->sizeHint();
        l->resize(std::max(l->width(), hint.width()), std::max(l->height(), hint.height()));
        inner = std::max(inner, l->width());
    }
    // A list 400 pixels wide beside a note 460 wide gives grow = 60: the window and the list gain
    // 60 and each button moves 30 to the right.
    if (const int grow = inner - List1->width(); grow > 0) {
        resize(width() + grow, height());
        List1->resize(inner, List1->height());
        for (QPushButton* b : {Command1, Command2}) b->move(b->x() + grow / 2, b->y());
    }
    centreOnScreen();
    connect(List1, &QListWidget::itemClicked, this, [this](QListWidgetItem* item) { List1_Click(List1->row(item)); });
    connect(Command1, &QPushButton::clicked, this, [this] { Command1_Click(); });
    connect(Command2, &QPushButton::clicked, this, [this] { Command2_Click(); });
}

void Form9420::Form_Load() {
    List1->clear();
    sheet::Workbook* wb = app::state().link.g_workbook;
    sheet::Worksheet* items = wb ? wb->findSheet(L::kItemSheet) : nullptr;
    sheet::Worksheet* chartSheet = wb ? wb->findSheet(L::kChartSheet) : nullptr;
    if (items && chartSheet) {
        // the categories that income and expense accounts are kept by
        QString used;
        const readers::SheetColumns chart(*chartSheet, {L::ccCode, L::ccCategory, L::ccAuxFlag, L::ccAuxClass});
        for (int r = L::kFirstDataRow; r <= chart.rows(); ++r) {
            // The first row without a code ends the chart; rows below it are not read.
            if (isEmptyCell(chart.at(r, L::ccCode))) break;
            const QString cls = textOf(chart.at(r, L::ccAuxClass));
            // used collects the first character of each class once. An account whose class text
            // starts with 3 adds "3", and the item rows 3 and 301 then both pass the filter below.
            if (textOf(chart.at(r, L::ccCategory)).contains(QStringLiteral("损益类")) &&
                textOf(chart.at(r, L::ccAuxFlag)).contains(QStringLiteral("是")) && !cls.isEmpty() && !used.contains(cls.left(1)))
                used += cls.left(1);
        }
        const readers::SheetColumns list(*items, {1, 3});
        for (int r = L::kFirstDataRow; r <= list.rows(); ++r) {
            const QString code = textOf(list.at(r, 1));
            if (code.isEmpty()) break;
            // List1_Click hands this text to auxItemOf to get the code and name back, so the
            // layout of code, four spaces and name must stay one that auxItemOf can take apart.
            if (!used.isEmpty() && used.contains(code.left(1)))
                List1->addItem(code + QStringLiteral("    ") + layout::cellText(list.at(r, 3)));
        }
    }
    // An empty list also results when no workbook is open or one of the two sheets is missing, and
    // the same message appears then.
    if (List1->count() == 0)
        ui::MsgBox(QStringLiteral("损益科目暂未使用辅助核算，如需要使用辅助核算项目利润表，请先将损益科目设置为辅助核算。   本功能是在将损益科目按订单项目、"
                                  "分店等分项目核算后，直接生成核算项目利润表，需要事先将损益科目设置为辅助核算才可使用。"),
                   ui::vbOKOnly | ui::vbSystemModal);
}

void Form9420::List1_Click(int index) {
    if (index < 0 || index >= List1->count()) return;
    const QString t = List1->item(index)->text();
    const AuxItem item = auxItemOf(t);
    app::state().ledger.g_auxItemCode = item.code;
    app::state().ledger.g_auxItemName = item.name;
    if (!t.isEmpty()) setItemLabel(t);
}

// Tests the code in the ledger state rather than the list: 3 is refused, 301 passes. A refusal
// resets the label only; the stored code and name stay as they are.
void Form9420::categoryCheck() {
    if (app::state().ledger.g_auxItemCode < 20) {
        ui::MsgBox(QStringLiteral("辅助核算项目只能选择最末级明细科目，不可以选择上级明细，请重新选择。"), ui::vbOKOnly | ui::vbSystemModal);
        setItemLabel(kNoItemCaption);
    }
}

void Form9420::Command1_Click() {
    categoryCheck();
    Unload();
}

void Form9420::Command2_Click() {
    // Resetting the label is enough to return to the whole account set's statement, because
    // runSmallEnterprise reads its mode from the label.
    setItemLabel(kNoItemCaption);
    ui::MsgBox(QStringLiteral("已清除"), ui::vbOKOnly | ui::vbSystemModal);
}

void Form9420::Form_Unload(int& cancel) {
    Q_UNUSED(cancel);
    // Must come before the width is chosen: the check may reset the label, and the caption decides
    // between 11000 with an item and 9600 without.
    categoryCheck();
    const IncomePanelHooks& h = incomePanelHooks();
    if (h.restorePanel) h.restorePanel();
    if (h.setPanelWidth) h.setPanelWidth(caption() != kNoItemCaption ? 11000 : 9600);
}

} // namespace statements
