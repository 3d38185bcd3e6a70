#include "workbook/statements/balancesheet.h"

#include "app/core/appstate.h"
#include "app/core/attach.h"
#include "app/core/cells.h"
#include "app/core/codestructure.h"
#include "app/core/hooks.h"
#include "common/accountingsystem.h"
#include "workbook/layout/layout.h"
#include "app/core/settingsrows.h"
#include "platform/sheet/model.h"
#include "platform/ui/core/dialogs.h"
#include "platform/ui/core/errortrap.h"
#include "platform/vb/vb.h"
#include "workbook/balances/engine.h"
#include "workbook/balances/hooks.h"
#include "workbook/readers/cells.h"
#include "workbook/statements/lines.h"

#include <QStringList>

namespace statements {

using sheet::CellValue;
using sheet::Worksheet;
namespace L = ::layout;
namespace S = app::settings;

QString unbalancedTitle() { return vb::Space(6) + QStringLiteral("警告提示："); }

QString unbalancedQuestion() {
    const QString br = vb::vbCrLf();
    return vb::Space(6) + QStringLiteral("异常提示：") + br + br + vb::Space(4) +
           QStringLiteral("发现当前生成的资产负债表存在问题：借贷合计不平。    建议自动运行软件的 数据检查功能，在数据检查过程中如果有数据错误提示，请按提示处理后重新生成报表。  ") +
           br + br + vb::Space(4) + QStringLiteral("是否需要执行数据检查功能？");
}

QStringList dataCheckCaptions() {
    return {QStringLiteral("  正在进行科目设置表格式修复..."), QStringLiteral("  正在进科目设置表数据检查..."),
            QStringLiteral("  正在进行凭证表格式修复..."), QStringLiteral("  正在进行凭证表数据检查..."),
            QStringLiteral("  正在进行凭证表平衡检查...")};
}

namespace {

// How the three commands differ.
struct Kind {
    Format format;
    QString templateName;
    int lastRow;                 // rows 5 to lastRow are filled
    bool closingFirst;           // C, G closing; D, H opening
    QStringList keepLeft, keepRight;   // clearing: captions that keep their formulas
    bool clearing;
};

// One template row's captions and line numbers, read before anything is replaced.
struct TemplateRow {
    QString leftCaption, rightCaption;
    std::optional<double> leftLine, rightLine;
};

// The screen switches come back however the command ends, and the report tab's item detail
// is on again.
class Guard {
public:
    explicit Guard(app::RunFlags& flags) : flags_(flags) {}
    ~Guard() {
        sheet::Application& a = app::spreadsheetApplication();
        a.CutCopyMode = 0;
        a.ScreenUpdating = true;
        a.DisplayAlerts = true;
        flags_.g_showAuxDetail = 1;
    }
    Guard(const Guard&) = delete;
    Guard& operator=(const Guard&) = delete;
private:
    app::RunFlags& flags_;
};

QString textOf(const CellValue& v) { return v.isText() ? v.asText() : app::cellText(v); }

Result stop(const QString& text, const QString& title = QString()) {
    ui::MsgBox(text, ui::vbOKOnly, title.isEmpty() ? runTitle() : title);
    return Result::Stopped;
}

QString missingSheetMessage(const QString& name, bool isTemplate) {
    if (isTemplate)
        return QStringLiteral("    提示：当前账套文件中没有资产负债表的模板工作表【%1】，无法生成资产负债表。") .arg(name) + vb::vbCrLf() +
               QStringLiteral("    这是较早版本的excel数据文件，请在设置标签中升级数据文件后再生成资产负债表。");
    return QStringLiteral("    提示：当前账套文件中找不到工作表【%1】，无法生成资产负债表，请检查账套文件。").arg(name);
}

// Both sides' words of the clearing: rows whose caption has none of them start blank.
bool keeps(const QString& caption, const QStringList& words) {
    for (const QString& w : words)
        if (caption.contains(w)) return true;
    return false;
}

// Whether the system's report tab offers the format (its templates carry the format's sheet
// by design): 原制度格式 for small enterprises and village collectives, 小企业准则 for every
// system but the government one, the first format for all.
bool formatApplies(Format format, int systemCode) {
    using common::AccountingSystem;
    const AccountingSystem system = common::workbookSystemOrSmallEnterprise(systemCode);
    switch (format) {
    case Format::Old: return system == AccountingSystem::SmallEnterprise || system == AccountingSystem::VillageCollective;
    case Format::SmallEnterprise: return system != AccountingSystem::Government;
    case Format::New: break;
    }
    return true;
}

Result runKind(app::AppState& as, const Kind& k) {
    Result result = Result::Stopped;
    WriteClock writing;
    ui::runCommand([&] {
        Guard guard(as.flags);
        if (balances::hooks().minimisePanel) ui::tryStep(balances::hooks().minimisePanel);
        sheet::Workbook& wb = balances::attachWithCodeStructure(as);
        const int system = as.params.g_accountingSystem;
        const QString templateName = k.templateName.isEmpty() ? balanceSheetTemplate(system) : k.templateName;

        // a format the system has no template for by design: no upgrade would bring one
        if (!formatApplies(k.format, system)) {
            result = stop(QStringLiteral("    提示：%1的资产负债表不适用于%2的账套，没有生成资产负债表。")
                              .arg(k.format == Format::Old ? QStringLiteral("原制度格式") : QStringLiteral("小企业准则格式"),
                                   common::systemName(common::workbookSystemOrSmallEnterprise(system))));
            return;
        }

        // Sheets first: without them nothing is computed and nothing replaced.
        Worksheet* tmpl = wb.findSheet(templateName);
        if (!tmpl) {
            result = stop(missingSheetMessage(templateName, true));
            return;
        }
        for (const QString& name : {L::kVoucherSheet, L::kChartSheet, L::kSettingsSheet})
            if (!wb.findSheet(name)) {
                result = stop(missingSheetMessage(name, false));
                return;
            }

        // the balances without item rows, the code structure read afresh
        app::LoadCodeStructure(wb);
        balances::BalanceRequest request = balances::balanceRequest(as);
        request.items = false;
        const balances::BalanceReport report = balances::computeAccountBalances(wb, request);
        if (!balances::showRunMessages(wb, report)) return;

        LineOptions options;
        options.format = k.format;
        options.inventorySubLines = k.format == Format::SmallEnterprise && system == 0;
        const LineSums sums = sumLines(report, options);
        if (sums.stopped) {
            result = stop(sums.message);
            return;
        }

        std::vector<TemplateRow> rows(std::size_t(k.lastRow + 1));
        for (int r = 5; r <= k.lastRow; ++r) {
            TemplateRow& t = rows[std::size_t(r)];
            t.leftCaption = textOf(tmpl->Cells(r, L::sfCaption).Value());
            t.rightCaption = textOf(tmpl->Cells(r, L::sfRightCaption).Value());
            t.leftLine = templateLine(tmpl->Cells(r, L::sfLine).Value());
            t.rightLine = templateLine(tmpl->Cells(r, L::sfRightLine).Value());
        }
        auto signer = [&](int n) { return S::settingText(wb, n); };
        const QString head = signer(S::Head), accountant = signer(S::AccountingHead), preparer = signer(S::Preparer);
        const QString taxpayer = signer(S::TaxpayerNumber), reviewer = signer(6);

        // Everything is known: the sheet is written into a copy of the template, which replaces
        // the old one only once every write went through; a failed write ends the command with
        // its message and the old sheet stays.
        writing.start();
        L::StagedOutput staged(wb, templateName, kBalanceSheet);
        Worksheet* ws = staged.sheet();
        app::spreadsheetApplication().DisplayAlerts = true;
        app::spreadsheetApplication().ScreenUpdating = true;
        const QString notCopied = QStringLiteral("    提示：资产负债表模板未能复制，资产负债表没有生成。");
        if (!ws) {
            result = stop(notCopied);
            return;
        }
        const bool closingFirst = k.closingFirst || (k.format == Format::New && system == 20);
        auto put = [&](int r, int c, const LineAmounts& a, int sign) {
            const common::Amount first = closingFirst ? a.closing : a.opening;
            const common::Amount second = closingFirst ? a.opening : a.closing;
            ws->Cells(r, c).setValue((sign < 0 ? -first : first).toDouble());
            ws->Cells(r, c + 1).setValue((sign < 0 ? -second : second).toDouble());
        };
        for (int r = 5; r <= k.lastRow; ++r) {
            const TemplateRow& t = rows[std::size_t(r)];
            if (k.clearing) {
                if (t.leftLine && !keeps(t.leftCaption, k.keepLeft))
                    ws->RangeOf(ws->Cells(r, L::sfFirstAmount), ws->Cells(r, L::sfSecondAmount)).ClearContents();
                if (t.rightLine && !keeps(t.rightCaption, k.keepRight))
                    ws->RangeOf(ws->Cells(r, L::sfRightFirstAmount), ws->Cells(r, L::sfRightSecondAmount)).setValue(CellValue::text(QString()));
            }
            if (t.leftLine) {
                const auto it = sums.lines.find(*t.leftLine);
                // a line the form subtracts (累计折旧, 减：固定资产减值准备) shows its credit balance positive
                const bool subtracted = t.leftCaption.contains(QStringLiteral("累计折旧")) || t.leftCaption.contains(QStringLiteral("减值准备"));
                if (it != sums.lines.end()) put(r, L::sfFirstAmount, it->second, subtracted ? -1 : 1);
            }
            if (t.rightLine) {
                const auto it = sums.lines.find(*t.rightLine);
                if (it != sums.lines.end()) put(r, L::sfRightFirstAmount, it->second, -1);
            }
        }
        const QString unit = as.params.g_unitName;
        const QString prefix = k.format == Format::SmallEnterprise ? QStringLiteral(" 编制单位： ") : QStringLiteral("编制单位： ");
        ws->RangeA1(QStringLiteral("A3")).setValue(CellValue::text(prefix + unit));
        ws->RangeA1(QStringLiteral("D3")).setValue(CellValue::text(reportDateText(as.period.g_reportYear, as.period.g_reportEndMonth)));
        if (k.format == Format::SmallEnterprise) {
            if (!taxpayer.isEmpty()) {
                ws->RangeA1(QStringLiteral("A2")).setValue(CellValue::text(QStringLiteral(" 纳税人识别号： ") + taxpayer));
                ws->RangeA1(QStringLiteral("A2:E2")).setWrapText(false);
            }
            auto or11 = [](const QString& s) { return s.isEmpty() ? vb::Space(11) : s; };
            const QString footer = vb::Space(6) + QStringLiteral("单位负责人：") + or11(head) + vb::Space(29) + QStringLiteral("财会负责人：") +
                                   or11(accountant) + vb::Space(27) + QStringLiteral("复核： ") + or11(reviewer) + vb::Space(32) +
                                   QStringLiteral("制表：") + or11(preparer);
            ws->RangeA1(QStringLiteral("A37")).setValue(CellValue::text(footer));
        } else if (!(k.format == Format::New && system == 30)) {
            const int f = k.format == Format::Old ? 45 : 39;
            ws->Cells(f, L::sfCaption).setValue(CellValue::text(vb::Space(4) + QStringLiteral("企业负责人：") + head));
            ws->Cells(f, L::sfSecondAmount).setValue(CellValue::text(QStringLiteral("会计机构负责人：") + accountant));
            ws->Cells(f, L::sfRightFirstAmount).setValue(CellValue::text(QStringLiteral("制表人：") + preparer));
        }
        if (!staged.commit()) {
            result = stop(notCopied);
            return;
        }
        // the sheet is in place: showing it and the balance check below are no longer writes
        ui::tryStep([&] {
            ws->Activate();
            ws->RangeA1(k.format == Format::New && system == 30 ? QStringLiteral("I5") : QStringLiteral("J3")).Select();
        });

        bool unbalanced = false;
        if (k.format == Format::SmallEnterprise) {
            // the totals of the last row are formulas: recalculated before they are compared
            ui::tryStep([&] { ws->Calculate(); });
            auto total = [&](int column, common::Amount* out) {
                double d = 0;
                if (!readers::cellNumber(ws->Cells(k.lastRow, column).Value(), &d)) return false;
                const std::optional<common::Amount> a = common::Amount::fromDouble(d);
                if (!a) return false;
                *out = *a;
                return true;
            };
            common::Amount c, d, g, h;
            unbalanced = !(total(L::sfFirstAmount, &c) && total(L::sfSecondAmount, &d) && total(L::sfRightFirstAmount, &g) &&
                           total(L::sfRightSecondAmount, &h)) ||
                         c != g || d != h;
        }
        if (unbalanced && ui::MsgBox(unbalancedQuestion(), ui::vbYesNo | ui::vbDefaultButton2, unbalancedTitle()) == ui::vbYes) {
            as.flags.g_batchCheck = -1;
            if (balances::hooks().runDataChecks) ui::tryStep(balances::hooks().runDataChecks);
            as.flags.g_batchCheck = 0;
        }
        result = Result::Completed;
        app::spreadsheetApplication().Calculation = sheet::xlCalculationAutomatic;
        if (app::hooks().showWorkbookWindow) ui::tryStep([&] { app::hooks().showWorkbookWindow(&wb); });
    });
    return result;
}

} // namespace

Result runBalanceSheet(app::AppState& as) {
    return runKind(as, {Format::New, QString(), 50, false, {}, {}, false});
}

Result runBalanceSheetOldFormat(app::AppState& as) {
    const QStringList words = {QStringLiteral("合计"), QStringLiteral("总计"), QStringLiteral("净值"), QStringLiteral("净额")};
    return runKind(as, {Format::Old, kOldFormatTemplate, 50, false, words, words, true});
}

Result runBalanceSheetSmallEnterprise(app::AppState& as) {
    return runKind(as, {Format::SmallEnterprise, kSmallEnterpriseTemplate, 36, true,
                    {QStringLiteral("合计"), QStringLiteral("总计"), QStringLiteral("账面价值")},
                    {QStringLiteral("合计"), QStringLiteral("总计")}, true});
}

} // namespace statements
