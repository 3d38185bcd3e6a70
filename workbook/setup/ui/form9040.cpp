#include "workbook/setup/ui/form9040.h"

#include "app/core/appstate.h"
#include "app/core/attach.h"
#include "platform/sheet/model.h"
#include "platform/ui/core/dialogs.h"
#include "platform/ui/core/errortrap.h"
#include "platform/ui/twips.h"
#include "workbook/setup/hooks.h"
#include "workbook/setup/settingsedit.h"

#include <QFrame>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>

namespace setupui {

using setup::hooks;

namespace {
struct Style {
    const char* caption;
    const char* lines;
    const char* size;
    int rows;                 // lines drawn in the little picture
    double paperHeight;       // its height against a width of 1
};
const Style kStyles[8] = {
    {"", "", "", 0, 0},
    {"A4/B5 白纸打印两张", "每张凭证5行数据", "凭证高度10.5/12/14.8cm可选，A4/B5纸型可选，下方留空/对称可选，均在生成凭证后页面设置", 5, 0.5},
    {"专用凭证白纸 竖向中间进纸", "每张凭证5行数据", "  凭证规格：24cmx12cm  ", 5, 0.5},
    {"A4白纸打印两张 不留空白", "每张凭证8行数据", "凭证格式：21cmx14.9cm", 8, 0.71},
    {"专用凭证纸 横向中间进纸", "每张凭证5行数据", "凭证纸尺寸：21cmx11cm  ", 5, 0.52},
    {"A4白纸打印三张", "每张凭证5行数据", "凭证规格：21cmx9.9cm", 5, 0.47},
    {"专用凭证白纸 竖向中间进纸", "每张凭证8行数据", "凭证规格：24cmx14cm  ", 8, 0.58},
    {"A4/B5 白纸打印一张", "每张凭证5行数据", " 凭证规格：21cmx12cm", 5, 0.57},
};

// The layout's picture: a voucher outline with its lines.
QFrame* picture(QWidget* parent, const Style& s, double left, double top) {
    auto* frame = new QFrame(parent);
    frame->setFrameShape(QFrame::Box);
    const double w = 1800, h = std::max(600.0, 1800 * s.paperHeight);
    ui::placeTwips(frame, left, top + (1300 - h), w, h);
    for (int i = 1; i <= s.rows; ++i) {
        auto* line = new QFrame(frame);
        line->setFrameShape(QFrame::HLine);
        ui::placeTwips(line, 120, 120 + i * (h - 240) / (s.rows + 1), w - 240, 15);
    }
    return frame;
}
} // namespace

bool Form9040::databaseOpen() { return hooks().databaseFormLoaded && hooks().databaseFormLoaded(); }

Form9040::Form9040() : ui::Form(QStringLiteral("Form9040")) {
    setCaption(QStringLiteral("请选择使用的凭证打印纸样式，生成的凭证会自动按选择结果设置好打印格式："));
    // seven columns wide enough for the longest caption (专用凭证白纸 竖向中间进纸) beside its button
    setTwipsSize(18840, 5100);
    setFixedSize(size());
    for (int v = 1; v <= 7; ++v) {
        const Style& s = kStyles[v];
        const double left = 180 + (v - 1) * 2640;
        picture(this, s, left, 240);
        Option[v] = new QRadioButton(QString::fromUtf8(s.caption), this);
        Option[v]->setObjectName(QStringLiteral("Option%1").arg(v));
        ui::placeTwips(Option[v], left, 1680, 2620, 300);
        auto* lines = new QLabel(QString::fromUtf8(s.lines), this);
        ui::placeTwips(lines, left + 240, 2010, 1860, 255);
        auto* size = new QLabel(QString::fromUtf8(s.size), this);
        size->setWordWrap(true);
        ui::placeTwips(size, left, 2300, 2450, 900);
        connect(Option[v], &QRadioButton::clicked, this, [this, v] { Option_Click(v); });
    }
    auto* note1 = new QLabel(QStringLiteral("说明：1、A4纸标准尺寸为 29.7x21cm    2、 如有其他格式需求，直接联系。"), this);
    ui::placeTwips(note1, 240, 3480, 9000, 255);
    auto* note2 = new QLabel(QStringLiteral("      3、第一选项中的B5纸张，或10.5高度选择，在生成凭证后设置。"), this);
    ui::placeTwips(note2, 240, 3780, 9000, 255);
    Command1 = new QPushButton(QStringLiteral("确  定"), this);
    Command1->setObjectName(QStringLiteral("Command1"));
    ui::placeTwips(Command1, 14400, 4260, 1800, 495);
    connect(Command1, &QPushButton::clicked, this, [this] { Command1_Click(); });
}

void Form9040::Form_Load() {
    centreOnScreen();
    auto& p = app::state().params;
    if (databaseOpen()) {
        if (hooks().databasePaperStyle)
            ui::runCommand([&] { p.g_voucherPaperStyle = std::int16_t(hooks().databasePaperStyle()); });
    } else if (sheet::Workbook* wb = app::attachedWorkbook()) {
        ui::runCommand([&] { p.g_voucherPaperStyle = std::int16_t(setup::storedPaperStyle(*wb)); });
    }
    const int option = setup::paperOption(p.g_voucherPaperStyle);
    Option[option]->setChecked(true);
    Option_Click(option);
}

void Form9040::showEvent(QShowEvent* e) {
    ui::Form::showEvent(e);
    Command1->setFocus();
}

void Form9040::Option_Click(int value) { app::state().params.g_voucherPaperStyle = std::int16_t(value); }

void Form9040::Command1_Click() {
    const int style = app::state().params.g_voucherPaperStyle;
    if (databaseOpen()) {
        ui::runCommand([&] {
            if (!hooks().saveDatabasePaperStyle || !hooks().saveDatabasePaperStyle(style))
                ui::MsgBox(QStringLiteral("异常错误，修改失败。"), ui::vbOKOnly | ui::vbSystemModal);
        });
    } else if (sheet::Workbook* wb = app::attachedWorkbook()) {
        ui::runCommand([&] { setup::storePaperStyle(*wb, style); });
    }
    Unload();
}

} // namespace setupui
