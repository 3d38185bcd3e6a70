#include "workbook/setup/ui/form9901.h"

#include "app/core/hooks.h"
#include "platform/ui/twips.h"

#include <QLabel>

namespace setupui {

Form9901::Form9901() : ui::Form(QStringLiteral("Form9901")) {
    setCaption(QStringLiteral("  凭证录入快速指引              以下提示，可以使用用户在凭证表录入编辑凭证时更加快捷和高效。"));
    setTwipsSize(13800, 5600);
    double top = 360;
    auto label = [&](const char* name, const QString& text, double height = 520) {
        auto* l = new QLabel(text, this);
        l->setObjectName(QString::fromLatin1(name));
        l->setWordWrap(true);
        ui::placeTwips(l, 360, top, 13080, height);
        top += height;
        return l;
    };
    Label7 = label("Label7", QStringLiteral("1、 输入日期可以使用简化输入方法： （1） 只输入日期中的天数回车:一位或两数字（不带\"-\")（系统自动识别为上行年度+上行月份+本行日）"));
    Label8 = label("Label8", QStringLiteral("   （2）只输入三位或四位数字回车，系统自动按:上行年度 + 输入的前一或两位月份 + 最后两位日期（日期位不是两位的输0补齐），自动识别。  "));
    Label9 = label("Label9", QStringLiteral("   【如在第一列输入5回车，如上行凭证日期为2016年9月，则自动识别为2016-9-5 】  【如输入1021回车，如上行凭证为16年则自动识别为2016-10-21 】"));
    Label4 = label("Label4", QStringLiteral("2、（1）录入科目代码时可以使用本关联软件提供的选择界面中的预选科目双击录入，也可以使用excel数据文件自带的实时录入提示功能（自动显示）。"));
    Label13 = label("Label13", QStringLiteral("   （2）使用excel数据文件自带的实时录入提示功能时，使用向下方向键进入备选列表区域（再使用上下方向键选中），回车确认并关闭备选列表。"));
    Label14 = label("Label14", QStringLiteral("   （3）实时录入提示不只匹配科目代码，也匹配科目名称中的任意部分。例如供应商“华新纸业”挂在应付账款下，"));
    Label15 = label("Label15", QStringLiteral("        在科目代码单元格中输入“华新”即可列出“应付账款-华新纸业”，选中后回车，单元格中填入的是它的科目代码。"));
    Label2 = label("Label2", QStringLiteral("3、凭证表禁止插入删除列，不用的列可以手动隐藏，可以根据需要在标题行下方需要的位置插入行。"));
    Label3 = label("Label3", QStringLiteral("4、不在表格区域之外录入任何数据，此表为凭证数据库表，后续生成的任何明细账、报表数据均来自此表，请保证非表格区域无数据。"));
    centreOnScreen();
}

void Form9901::Form_Unload(int& cancel) {
    Q_UNUSED(cancel);
    if (app::hooks().showMainWindow) app::hooks().showMainWindow();
}

} // namespace setupui
