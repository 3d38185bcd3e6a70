#include "workbook/statements/formats.h"

#include "app/core/appstate.h"
#include "app/core/attach.h"
#include "platform/sheet/model.h"
#include "platform/ui/core/dialogs.h"
#include "platform/vb/vb.h"

namespace statements {

int reportLineIndex(Format f) {
    switch (f) {
    case Format::New: return 0;
    case Format::Old: return 1;
    case Format::SmallEnterprise: return 2;
    }
    return 0;
}

QString chartColumn(Format f) {
    switch (f) {
    case Format::New: return QStringLiteral("V");
    case Format::Old: return QStringLiteral("X");
    case Format::SmallEnterprise: return QStringLiteral("Z");
    }
    return QStringLiteral("V");
}

Route routeOf(Format f, const QString& category) {
    const QString pl = QStringLiteral("损益类");
    switch (f) {
    case Format::New:
        if (category == pl || category == QStringLiteral("损益类（限定性）")) return Route::ResultLine;
        for (const char* c : {"收入类", "费用类", "预算收入类", "预算支出类", "预算结余类"})
            if (category == QString::fromUtf8(c)) return Route::SurplusToResult;
        return Route::OwnLine;
    case Format::Old:
        // only the exact text: 损益类（限定性） keeps its own line here
        return category == pl ? Route::ResultLine : Route::OwnLine;
    case Format::SmallEnterprise:
        return category.contains(pl) ? Route::ResultLine : Route::OwnLine;
    }
    return Route::OwnLine;
}

int resultSlot(Format f) {
    switch (f) {
    case Format::New: return 0;
    case Format::Old: return 1;
    case Format::SmallEnterprise: return 2;
    }
    return 0;
}

QString runTitle() { return QStringLiteral("墨枢财务软件，运行提示！"); }

Result stopWith(const QString& text, int buttons) {
    ui::MsgBox(text, ui::vbOKOnly | buttons, runTitle());
    return Result::Stopped;
}

ScreenSwitchesBack::~ScreenSwitchesBack() {
    sheet::Application& a = app::spreadsheetApplication();
    a.DisplayAlerts = true;
    a.ScreenUpdating = true;
}

QString missingLineMessage(Format f, const QString& codeText) {
    const QString col = chartColumn(f);
    const QString second = QStringLiteral(" 在科目设置表中 %1 列 归属的报表项目行次 未填，必须先指定所有一级科目属于哪个报表项目，报表才能正确生成。").arg(col);
    const QString third = f == Format::Old
                              ? QStringLiteral("  2、填写方法：科目设置表 平时处于隐藏状态，点击本软件的设置标签时，科目设置表即自动转为显示状态，在此表的X列填入科目的对应所属报表项目行次。")
                              : QStringLiteral("  2、填写方法：科目设置表 平时处于隐藏状态，点击本软件的设置标签时，科目设置表即自动转为显示状态，在此表的 %1 列填入科目的对应所属报表项目行次。").arg(col);
    return QStringLiteral("  1、发现科目： ") + codeText + second + vb::vbCrLf() + third;
}

QString badLineMessage(Format f, const QString& codeText, const QString& content) {
    return QStringLiteral("  发现科目：%1 在科目设置表中 %2 列 归属的报表项目行次“%3”不是数字，请改为报表项目的行次（如 1、25）后重新生成报表。")
        .arg(codeText.trimmed(), chartColumn(f), content);
}

QString reportDateText(int year, int month) {
    return vb::Space(8) + QString::number(year) + QStringLiteral(" 年 ") + QString::number(month) + QStringLiteral(" 月 ") +
           QString::number(vb::DaysInMonth(year, month)) + QStringLiteral(" 日");
}

QString periodText(const app::ReportPeriod& p) {
    if (p.g_reportQuarter == 0)
        return QString::number(p.g_reportYear) + QStringLiteral(" 年 ") + QString::number(p.g_reportEndMonth) + QStringLiteral(" 月份 ");
    return QString::number(p.g_reportYear) + QStringLiteral(" 年 ") + QString::number(p.g_reportQuarter) + QStringLiteral(" 季度 ");
}

QString balanceSheetTemplate(int system) {
    switch (system) {
    case 10: return QStringLiteral("资产负债表模板10");
    case 20: return QStringLiteral("资产负债表模板20");
    case 30: return QStringLiteral("资产负债表模板30");
    default: return QStringLiteral("资产负债表模板01");
    }
}

namespace {
qint64 g_lastWriteMs = 0;
}

qint64 lastWriteMs() { return g_lastWriteMs; }

WriteClock::~WriteClock() { g_lastWriteMs = timer_.isValid() ? timer_.elapsed() : 0; }

} // namespace statements
