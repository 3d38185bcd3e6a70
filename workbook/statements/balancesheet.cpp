#include "workbook/statements/balancesheet.h"

#include "common/accountingsystem.h"
#include "platform/sheet/model.h"
#include "platform/ui/core/errortrap.h"
#include "platform/vb/vb.h"
#include "workbook/balances/engine.h"
#include "sheetlayout/cells.h"
#include "sheetlayout/fitnumbers.h"
#include "sheetlayout/layout.h"
#include "sheetlayout/settingsrows.h"
#include "sheetlayout/readers/cells.h"
#include "workbook/statements/lines.h"

#include <QStringList>

namespace statements {

using accounting::Side;
using sheet::CellValue;
using sheet::Worksheet;
namespace L = ::layout;
namespace S = layout::settings;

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
    QString templateName;        // empty: by system
    int lastRow;                 // rows 5 to lastRow are filled
    bool closingFirst;           // C, G closing; D, H opening
    QStringList keepLeft, keepRight;   // clearing: captions that keep their formulas
    bool clearing;
};

Kind kindOf(Format f) {
    switch (f) {
    case Format::Old: {
        const QStringList words = {QStringLiteral("合计"), QStringLiteral("总计"), QStringLiteral("净值"), QStringLiteral("净额")};
        return {kOldFormatTemplate, 50, false, words, words, true};
    }
    case Format::SmallEnterprise:
        return {kSmallEnterpriseTemplate, 36, true, {QStringLiteral("合计"), QStringLiteral("总计"), QStringLiteral("账面价值")},
                {QStringLiteral("合计"), QStringLiteral("总计")}, true};
    case Format::New: break;
    }
    return {QString(), 50, false, {}, {}, false};
}

QString templateOf(Format f, int system) {
    const QString name = kindOf(f).templateName;
    return name.isEmpty() ? balanceSheetTemplate(system) : name;
}

// One template row's captions and line numbers, read before anything is replaced.
struct TemplateRow {
    QString leftCaption, rightCaption;
    std::optional<double> leftLine, rightLine;
};

QString textOf(const CellValue& v) { return v.isText() ? v.asText() : layout::cellText(v); }

BalanceSheetResult stopped(const QString& text) {
    BalanceSheetResult r;
    r.stop = text;
    return r;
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

} // namespace

BalanceSheetReport balanceSheetReport(sheet::Workbook& wb, balances::BalanceRequest request) {
    request.items = false;
    BalanceSheetReport out;
    balances::BalanceReport report = balances::computeAccountBalances(wb, request);
    if (keepRunNotices(wb, report, out.notices)) out.report = std::move(report);
    return out;
}

BalanceSheetResult checkBalanceSheet(const sheet::Workbook& wb, Format format, int system) {
    // a format the system has no template for by design: no upgrade would bring one
    if (!formatApplies(format, system))
        return stopped(QStringLiteral("    提示：%1的资产负债表不适用于%2的账套，没有生成资产负债表。")
                           .arg(format == Format::Old ? QStringLiteral("原制度格式") : QStringLiteral("小企业准则格式"),
                                common::systemName(common::workbookSystemOrSmallEnterprise(system))));
    // Sheets first: without them nothing is computed and nothing replaced.
    const QString templateName = templateOf(format, system);
    if (!wb.findSheet(templateName)) return stopped(missingSheetMessage(templateName, true));
    for (const QString& name : {L::kVoucherSheet, L::kChartSheet, L::kSettingsSheet})
        if (!wb.findSheet(name)) return stopped(missingSheetMessage(name, false));
    BalanceSheetResult ok;
    ok.result = Result::Completed;
    return ok;
}

BalanceSheetResult writeBalanceSheet(sheet::Workbook& wb, const BalanceSheetRequest& rq, const balances::BalanceReport& report) {
    const Kind k = kindOf(rq.format);
    const int system = rq.system;
    const QString templateName = templateOf(rq.format, system);
    Worksheet* tmpl = wb.findSheet(templateName);
    if (!tmpl) return stopped(missingSheetMessage(templateName, true));

    LineOptions options;
    options.format = rq.format;
    options.inventorySubLines = rq.format == Format::SmallEnterprise && system == 0;
    const StatementLineSums sums = sumLines(report, options);
    if (sums.stopped) return stopped(sums.message);

    std::vector<TemplateRow> rows(std::size_t(k.lastRow + 1));
    for (int r = 5; r <= k.lastRow; ++r) {
        TemplateRow& t = rows[std::size_t(r)];
        t.leftCaption = textOf(tmpl->Cells(r, L::sfCaption).Value());
        t.rightCaption = textOf(tmpl->Cells(r, L::sfRightCaption).Value());
        t.leftLine = templateLine(tmpl->Cells(r, L::sfLine).Value());
        t.rightLine = templateLine(tmpl->Cells(r, L::sfRightLine).Value());
    }
    auto signer = [&](int n) { return S::settingText(wb, n); };
    const accounting::Signers signers{signer(S::Head), signer(S::AccountingHead), signer(6), signer(S::Preparer)};
    const QString taxpayer = signer(S::TaxpayerNumber);

    // Everything is known: the sheet is written into a copy of the template, which replaces
    // the old one only once every write went through; a failed write ends the command with
    // its message and the old sheet stays.
    L::StagedOutput staged(wb, templateName, kBalanceSheet);
    Worksheet* ws = staged.sheet();
    rq.application->DisplayAlerts = true;
    rq.application->ScreenUpdating = true;
    const QString notCopied = QStringLiteral("    提示：资产负债表模板未能复制，资产负债表没有生成。");
    if (!ws) return stopped(notCopied);
    const bool closingFirst = k.closingFirst || (rq.format == Format::New && system == 20);
    auto put = [&](int r, int c, const accounting::StatementLine& a) {
        ws->Cells(r, c).setValue((closingFirst ? a.closing : a.opening).toDouble());
        ws->Cells(r, c + 1).setValue((closingFirst ? a.opening : a.closing).toDouble());
    };
    for (int r = 5; r <= k.lastRow; ++r) {
        const TemplateRow& t = rows[std::size_t(r)];
        if (k.clearing) {
            if (t.leftLine && !keeps(t.leftCaption, k.keepLeft))
                ws->RangeOf(ws->Cells(r, L::sfFirstAmount), ws->Cells(r, L::sfSecondAmount)).ClearContents();
            if (t.rightLine && !keeps(t.rightCaption, k.keepRight))
                ws->RangeOf(ws->Cells(r, L::sfRightFirstAmount), ws->Cells(r, L::sfRightSecondAmount)).setValue(CellValue::text(QString()));
        }
        if (t.leftLine)
            if (const auto line = accounting::balanceSheetLine(Side::Assets, t.leftCaption, *t.leftLine, sums.lines))
                put(r, L::sfFirstAmount, *line);
        if (t.rightLine)
            if (const auto line = accounting::balanceSheetLine(Side::Claims, t.rightCaption, *t.rightLine, sums.lines))
                put(r, L::sfRightFirstAmount, *line);
    }
    ws->RangeA1(QStringLiteral("A3")).setValue(CellValue::text(accounting::unitCaption(rq.format, rq.unitName)));
    ws->RangeA1(QStringLiteral("D3")).setValue(CellValue::text(reportDateText(rq.year, rq.month)));
    if (rq.format == Format::SmallEnterprise) {
        if (!taxpayer.isEmpty()) {
            ws->RangeA1(QStringLiteral("A2")).setValue(CellValue::text(QStringLiteral(" 纳税人识别号： ") + taxpayer));
            ws->RangeA1(QStringLiteral("A2:E2")).setWrapText(false);
        }
        ws->RangeA1(QStringLiteral("A37")).setValue(CellValue::text(accounting::smallEnterpriseFooter(signers)));
    } else if (!(rq.format == Format::New && system == 30)) {
        const int f = rq.format == Format::Old ? 45 : 39;
        const std::array<QString, 3> texts = accounting::formSignerTexts(signers, common::workbookSystemOrSmallEnterprise(system));
        ws->Cells(f, L::sfCaption).setValue(CellValue::text(texts[0]));
        ws->Cells(f, L::sfSecondAmount).setValue(CellValue::text(texts[1]));
        ws->Cells(f, L::sfRightFirstAmount).setValue(CellValue::text(texts[2]));
    }
    fitUnitLine(*ws);
    // an amount wider than its column prints whole, smaller
    L::fitNumbers(*ws);
    if (!staged.commit()) return stopped(notCopied);
    // the sheet is in place: showing it and the balance check below are no longer writes
    ui::tryStep([&] {
        ws->Activate();
        ws->RangeA1(rq.format == Format::New && system == 30 ? QStringLiteral("I5") : QStringLiteral("J3")).Select();
    });

    BalanceSheetResult out;
    out.result = Result::Completed;
    // the two totals: the last row of 会小企01表, else the rows whose captions say 总计 on
    // each side (资产总计, 负债和所有者权益总计, 负债和净资产总计 …), whatever the form
    int leftTotal = 0, rightTotal = 0;
    if (rq.format == Format::SmallEnterprise) {
        leftTotal = rightTotal = k.lastRow;
    } else {
        auto total = [](QString caption) {
            caption.remove(QLatin1Char(' ')).remove(QChar(0x3000));
            return caption.contains(QStringLiteral("总计"));
        };
        for (int r = 5; r <= k.lastRow; ++r) {
            if (total(rows[std::size_t(r)].leftCaption)) leftTotal = r;
            if (total(rows[std::size_t(r)].rightCaption)) rightTotal = r;
        }
    }
    if (leftTotal && rightTotal) {
        // the totals are formulas: recalculated before they are compared
        ui::tryStep([&] { ws->Calculate(); });
        auto total = [&](int column, common::Amount* a) {
            double d = 0;
            const int row = column == L::sfFirstAmount || column == L::sfSecondAmount ? leftTotal : rightTotal;
            if (!readers::cellNumber(ws->Cells(row, column).Value(), &d)) return false;
            const std::optional<common::Amount> amount = common::Amount::fromDouble(d);
            if (!amount) return false;
            *a = *amount;
            return true;
        };
        common::Amount c, d, g, h;
        const bool read = total(L::sfFirstAmount, &c) && total(L::sfSecondAmount, &d) && total(L::sfRightFirstAmount, &g) &&
                          total(L::sfRightSecondAmount, &h);
        // 会小企01表's totals are always figures; another form's that are none are not judged
        out.unbalanced = read ? c != g || d != h : rq.format == Format::SmallEnterprise;
    }
    return out;
}

} // namespace statements
