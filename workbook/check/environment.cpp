// 数据检查3 and 文件瘦身功能: what the workbook and the machine need for the program to work,
// and the templates an account set of its system can do without.

#include "workbook/check/voucher.h"

#include "common/accountingsystem.h"
#include "platform/sheet/model.h"
#include "platform/sys/process.h"
#include "platform/ui/core/errortrap.h"
#include "sheetlayout/layout.h"
#include "sheetlayout/macros.h"

namespace check {

namespace {

QString macroText() {
    return QStringLiteral("提示，发现当前excel文件中的宏代码已经被破坏，无法正常运行。") +
           QStringLiteral("需要立即重新升级excel数据文件到最新的版本以恢复正常使用。") +
           QStringLiteral("请点击后续自动打开的窗口中的升级方案一，完成数据表升级过程，完成后请使用升级后的excel数据文件。") +
           QStringLiteral("如电脑安装有360安全卫士或电脑管家，建议卸载或关闭后执行以上升级过程。");
}

// Expects at least one name: they are joined into the last line, and an empty list would leave
// that heading with nothing after it. environmentCheck tests for this before it calls.
QString sheetsText(const QStringList& missing) {
    return QStringLiteral("错误提示：发现当前excel数据文件中，有部分工作表缺少或已经被删除，这会造成程序运行时出现错误，请使用墨枢小灵雀软件升级excel数据文件。") +
           QStringLiteral("具体升级方法：在“数据检查与格式修复”窗口点击“转到Excel数据文件升级页面”，选择“Excel数据文件升级方案一（默认方案）”完成升级。") +
           blankLine() + QStringLiteral("缺少的工作表：") + missing.join(QStringLiteral("、"));
}

} // namespace

// Val reads only the leading number, so "11.1.0" counts as 11.1. The caption picks the scale,
// because the two programs number their versions differently: the floor is 12 when it contains
// "WPS" in capitals and 14 otherwise. A version 12.0 therefore passes under the first and brings a
// warning under the second. An empty result means there is nothing to say.
QString versionWarning(const QString& caption, const QString& version) {
    const double number = vb::Val(version);
    if (caption.contains(QStringLiteral("WPS"))) {
        if (number < 12)
            return QStringLiteral("  提示：发现当前电脑wps程序版本过低，建议卸载当前版本安装最新的wps2019个人版或更新版本，以保证软件运行环境更稳定可靠。");
    } else if (number < 14) {
        return QStringLiteral("  提示：发现当前电脑office程序版本过低，建议卸载当前版本安装 office2010 或更新版本，以保证软件运行环境更稳定可靠。");
    }
    return QString();
}

// Hands out a reference to one shared function object, so a caller can assign another finder and
// later checks will use it. environmentCheck takes a result of 0 as "not running".
std::function<qint64(const QString&)>& processFinder() {
    static std::function<qint64(const QString&)> finder = [](const QString& name) { return sys::FindProcessId(name); };
    return finder;
}

// Keeps the order of requiredSheets, which is also the order the user reads in the message.
QStringList missingSheets(const sheet::Workbook& wb, int system) {
    QStringList missing;
    for (const QString& name : layout::requiredSheets(system))
        if (!wb.findSheet(name)) missing << name;
    return missing;
}

// No finding ends this step: each goes through inform, which counts it and returns, so one run can
// report up to four before the completion text.
void environmentCheck(StepContext& ctx) {
    sheet::Application& app = ctx.application();
    // the workbook's macros are the procedures registered for it
    if (layout::workbookMacroLineCount(app) < 1) {
        ctx.inform(macroText());
        // Without an openUpgrade callback the user is told that the upgrade is not offered. That
        // text goes through tellUser and not inform, so it does not count as a finding. The trap
        // keeps a failure here from cutting off the checks below.
        ui::tryStep([&] {
            if (ctx.request().openUpgrade) ctx.request().openUpgrade();
            else tellUser(ctx.request(), notInThisVersionText(QStringLiteral("Excel数据文件升级")));
        });
    }
    const QString old = versionWarning(app.Caption(), app.Version());
    if (!old.isEmpty()) ctx.inform(old);
    if (processFinder()(kSecuritySuiteProcess) != 0)
        ctx.inform(QStringLiteral("    360安全卫士经常误删除用户电脑上的正式版软件或把带有宏的文件当成风险文件删除，建议用户卸载360安全卫士以确保软件和数据不被破坏。"));
    const QStringList missing = missingSheets(ctx.workbook(), ctx.accountingSystem());
    if (!missing.isEmpty()) ctx.inform(sheetsText(missing));
}

// Starts with twelve names common to every system, then adds the templates of the other three. For
// NonProfit that is 7 + 2 + 3 more, 24 in all, before the filter at the end takes out what the
// system requires.
QStringList slimmedSheets(int system) {
    QStringList s{QStringLiteral("凭证表模板"),     QStringLiteral("科目设置表模板01"), QStringLiteral("科目设置表模板10"),
                  QStringLiteral("科目设置表模板20"), QStringLiteral("科目设置表模板30"), QStringLiteral("项目核算表模板30"),
                  QStringLiteral("现金流量表模板02"), QStringLiteral("凭证打印模板 复制测试"), QStringLiteral("备忘录模板"),
                  QStringLiteral("帮助目录"),         QStringLiteral("提示目录"),         QStringLiteral("软件功能列表")};
    const QStringList smallEnterprise{QStringLiteral("资产负债表模板01"), QStringLiteral("资产负债表模板02"),
                                      QStringLiteral("利润表模板01"),     QStringLiteral("利润表模板02"),
                                      QStringLiteral("利润表模板04"),     QStringLiteral("现金流量表模板01"),
                                      QStringLiteral("财务指标分析模板")};
    const QStringList nonProfit{QStringLiteral("资产负债表模板10"), QStringLiteral("利润表模板10"), QStringLiteral("利润表模板11"),
                                QStringLiteral("现金流量表模板10")};
    const QStringList government{QStringLiteral("资产负债表模板20"), QStringLiteral("利润表模板20")};
    const QStringList village{QStringLiteral("资产负债表模板30"), QStringLiteral("利润表模板30"), QStringLiteral("收支明细表模板30")};
    // A code that belongs to no system becomes -1, which matches no case. Only the common names
    // are then listed, and no system's report templates are given up.
    switch (common::systemOfWorkbookCode(system).value_or(common::AccountingSystem(-1))) {
    case common::AccountingSystem::SmallEnterprise: s << nonProfit << government << village; break;
    case common::AccountingSystem::NonProfit: s << smallEnterprise << government << village; break;
    case common::AccountingSystem::Government: s << smallEnterprise << nonProfit << village; break;
    case common::AccountingSystem::VillageCollective: s << smallEnterprise << nonProfit << government; break;
    }
    // what the system's own sheet check asks for stays (its chart template above all)
    const QStringList keep = layout::requiredSheets(system);
    QStringList out;
    for (const QString& name : s)
        if (!keep.contains(name)) out << name;
    return out;
}

// Names without a sheet are skipped, so running it again is possible at any time. The result holds
// only the sheets this call really deleted.
QStringList slimWorkbook(sheet::Workbook& wb, int system) {
    QStringList deleted;
    for (const QString& name : slimmedSheets(system)) {
        sheet::Worksheet* ws = wb.findSheet(name);
        if (!ws) continue;
        // a sheet that cannot go (the last visible one, a protected structure) stays
        if (ui::tryStep([&] { wb.deleteSheet(ws); })) deleted << name;
    }
    return deleted;
}

void slimming(StepContext& ctx) { slimWorkbook(ctx.workbook(), ctx.accountingSystem()); }

} // namespace check
