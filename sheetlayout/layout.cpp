/*
 * Gives the fixed headings, formulas and sheet names of an account set workbook, and replaces an
 * output sheet by a fresh copy of its template. A StagedOutput makes the copy beside the old
 * output, the caller may fill it, and commit() deletes the old sheet and gives the copy its name.
 * Without a commit the destructor removes the copy, so the old output stays.
 */
#include "sheetlayout/layout.h"

#include "common/accountingsystem.h"
#include "platform/sheet/model.h"
#include "platform/ui/core/errortrap.h"

namespace layout {

std::optional<int> lastFilledRow(sheet::Worksheet& ws) {
    // Searching backwards by rows makes the first hit the lowest filled row. Looking in formulas
    // also counts a cell whose formula shows an empty text. An empty sheet has no hit and gives
    // nullopt.
    const std::optional<sheet::Range> last =
        ws.AllCells().Find(QStringLiteral("*"), std::nullopt, sheet::xlFormulas, sheet::xlPart, sheet::xlByRows, sheet::xlPrevious);
    if (!last) return std::nullopt;
    return last->Row();
}

QString hiddenSheetText(const sheet::Worksheet& ws) {
    if (ws.Visible() == sheet::xlSheetVisible) return QString();
    if (ws.Visible() == sheet::xlSheetHidden)
        return QStringLiteral("  提示：账套文件中的工作表“%1”处于隐藏状态，本程序不能使用它。请在工作表标签上单击右键，选择“取消隐藏”，"
                              "选中“%1”后确定，保存文件，再重新打开账套。").arg(ws.Name());
    // Reached for a sheet that is neither visible nor plainly hidden; one arg() fills both places
    // of %1.
    return QStringLiteral("  提示：账套文件中的工作表“%1”被设为深度隐藏，本程序不能使用它，右键菜单的“取消隐藏”中也没有它。"
                          "请在 Excel 中按 Alt+F11 打开 VBA 编辑器，在左侧的工程窗口中选中“%1”，在属性窗口中把 Visible 改为"
                          "“-1 - xlSheetVisible”，保存文件，再重新打开账套。").arg(ws.Name());
}

// The order is the column order A to U: voucherBandFormula relies on the date in A, the voucher
// number in B and the 格式标识 in U, the 21st entry.
QStringList voucherHeaders() {
    const QString later = QStringLiteral("\r\n（暂不用）");
    return {QStringLiteral("年-月-日"), QStringLiteral("凭证号"), QStringLiteral("摘 要"), QStringLiteral("科目代码"),
            QStringLiteral("科目名称"), QStringLiteral("本币借方"), QStringLiteral("本币贷方"), QStringLiteral("外币借方"),
            QStringLiteral("外币贷方"), QStringLiteral("数量借方"), QStringLiteral("数量贷方"), QStringLiteral("单价"),
            QStringLiteral("核算项目"), QStringLiteral("核算项目2") + later, QStringLiteral("核算项目3") + later,
            QStringLiteral("附件张数"), QStringLiteral("现金流量"), QStringLiteral("附件图片"),
            QStringLiteral("结账标志") + later, QStringLiteral("列1") + later, QStringLiteral("格式标识")};
}

QString voucherUnitFormula() { return QStringLiteral("=\"单位名称：\"&%1!$C$3").arg(kSettingsSheet); }

QString voucherBandFormula(int row) {
    QString out;
    voucherBandFormula(row, out);
    return out;
}

// =IF(OR(MONTH(A<r>)<>MONTH(A<r-1>),B<r><>B<r-1>)=TRUE,U<r-1>*-1,U<r-1>)
void voucherBandFormula(int row, QString& out) {
    // Digits come out lowest first and are appended in reverse: 120 is stored as 0, 2, 1. `v` must
    // not be negative.
    auto number = [&](int v) {
        char16_t digits[12];
        int n = 0;
        do digits[n++] = char16_t(u'0' + v % 10);
        while ((v /= 10) > 0);
        while (n) out.append(QChar(digits[--n]));
    };
    const int above = row - 1;
    // Emptied by resize so that a string reused for many rows can keep its buffer. Row 7 gives
    // =IF(OR(MONTH(A7)<>MONTH(A6),B7<>B6)=TRUE,U6*-1,U6): the sign in U flips where the month or
    // voucher number changes, and lines of one voucher share it.
    out.resize(0);
    out.append(u"=IF(OR(MONTH(A");
    number(row);
    out.append(u")<>MONTH(A");
    number(above);
    out.append(u"),B");
    number(row);
    out.append(u"<>B");
    number(above);
    out.append(u")=TRUE,U");
    number(above);
    out.append(u"*-1,U");
    number(above);
    out.append(u')');
}

QStringList chartLateHeaders() {
    return {QStringLiteral("科目说明（是否已使用）"), QStringLiteral("归属报表项目4（对应利润表04）"),
            QStringLiteral("科目说明2")};
}

QStringList requiredSheets(int system) {
    QStringList s{kLookupSheet, kHomeSheet, kSettingsSheet, QStringLiteral("科目汇总表模板")};
    for (const char* n : {"01", "02", "03", "06"}) s << QStringLiteral("凭证封面模板") + QLatin1String(n);
    s << QStringLiteral("凭证打印模板");
    // Padded to two digits, giving 02 to 06; the first print template has no number and is added
    // above.
    for (int i = 2; i <= 6; ++i) s << QStringLiteral("凭证打印模板%1").arg(i, 2, 10, QLatin1Char('0'));
    s << QStringLiteral("明细账模板") << QStringLiteral("数量金额明细账模板") << QStringLiteral("科目余额表模板")
      << QStringLiteral("科目余额表模板02") << QStringLiteral("科目余额表模板03") << QStringLiteral("图表数据");
    switch (common::workbookSystemOrSmallEnterprise(system)) {
    case common::AccountingSystem::NonProfit:
        s << QStringLiteral("资产负债表模板10") << QStringLiteral("科目设置表模板10") << QStringLiteral("利润表模板10")
          << QStringLiteral("利润表模板11") << QStringLiteral("现金流量表模板10");
        break;
    case common::AccountingSystem::Government:
        s << QStringLiteral("资产负债表模板20") << QStringLiteral("科目设置表模板20") << QStringLiteral("利润表模板20");
        break;
    case common::AccountingSystem::VillageCollective:
        s << QStringLiteral("资产负债表模板30") << QStringLiteral("科目设置表模板30") << QStringLiteral("利润表模板30")
          << QStringLiteral("收支明细表模板30");
        break;
    case common::AccountingSystem::SmallEnterprise:
        s << QStringLiteral("科目设置表模板51") << QStringLiteral("科目设置表模板01");
        for (const char* n : {"01", "02", "03"}) s << QStringLiteral("资产负债表模板") + QLatin1String(n);
        for (const char* n : {"01", "02", "03", "04"}) s << QStringLiteral("利润表模板") + QLatin1String(n);
        s << QStringLiteral("现金流量表模板01");
        break;
    }
    return s;
}

StagedOutput::StagedOutput(sheet::Workbook& wb, const QString& templateName, const QString& outputName, Placement placement)
    : wb_(wb), output_(outputName) {
    if (sheet::Application* app = wb.Parent()) {
        app->DisplayAlerts = false;
        app->ScreenUpdating = false;
    }
    sheet::Worksheet* tmpl = wb.findSheet(templateName);
    if (!tmpl) return;
    // Noted before the copy is made, so that the destructor can go back to this sheet.
    activeBefore_ = wb.ActiveSheet();
    // the copy goes where it would go with the old output already deleted
    sheet::Worksheet* old = wb.findSheet(outputName);
    // Also true when there is no old output; commit() deletes the old sheet only if this is set.
    oldDeletable_ = !old || wb.canDeleteSheet(old);
    sheet::Worksheet* active = old && oldDeletable_ ? wb.activeSheetAfterDeleting(old) : wb.ActiveSheet();
    if (!active) active = tmpl;
    // The template is shown only while it is copied. Hiding it again is a step of its own, so it
    // also happens when the copy fails.
    ui::tryStep([&] { tmpl->setVisible(sheet::xlSheetVisible); });
    ui::tryStep([&] {
        copy_ = placement == Placement::BeforeActive ? tmpl->Copy(active, nullptr) : tmpl->Copy(nullptr, active);
    });
    ui::tryStep([&] { tmpl->setVisible(sheet::xlSheetHidden); });
}

StagedOutput::~StagedOutput() {
    // A commit that ran, even one that failed, has already settled what becomes of the copy.
    if (done_ || !copy_) return;
    ui::tryStep([&] { copy_->Delete(); });
    if (activeBefore_) ui::tryStep([&] { activeBefore_->Activate(); });
}

bool StagedOutput::commit() {
    if (done_ || !copy_) return false;
    // Set before the steps below, so a second call returns false and the destructor leaves the
    // sheet alone.
    done_ = true;
    // The old sheet goes first because two sheets cannot share a name. If it cannot be deleted,
    // the rename fails, the copy is removed below and the old output stays.
    if (sheet::Worksheet* old = wb_.findSheet(output_); old && oldDeletable_) ui::tryStep([&] { old->Delete(); });
    ui::tryStep([&] { copy_->setName(output_); });
    // The name itself is the test of success, as a refused rename is trapped above.
    if (copy_->Name() == output_) return true;
    ui::tryStep([&] { copy_->Delete(); });
    copy_ = nullptr;
    return false;
}

sheet::Worksheet* CopyTemplateSheet(sheet::Workbook& wb, const QString& templateName, const QString& outputName,
                                    Placement placement) {
    StagedOutput staged(wb, templateName, outputName, placement);
    // The sheet outlives `staged`, because a committed copy is not deleted by the destructor. Null
    // means that the template was not found, or the copy or its renaming failed.
    return staged.commit() ? staged.sheet() : nullptr;
}

} // namespace layout
