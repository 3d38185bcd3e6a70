/*
 * Generates the template workbooks of the accounting systems and, from one of them, the sample
 * files. accountSetSheets decides which sheets exist, in what order and which are visible;
 * buildAccountSet creates them all from that list and then fills each by name through the sheet
 * writers. saveAccountSet adds the voucher table and writes the file. The list and the filling are
 * separate, so a new sheet needs an entry in the first and a writer call in the second.
 * writeTemplates runs this for each system, and writeSamples relies on its output.
 */
#include "templates/generator.h"
#include "templates/audit_papers.h"
#include "templates/export_template.h"

#include "templates/balance_templates.h"
#include "templates/charts.h"
#include "templates/sample.h"
#include "templates/sheets.h"
#include "templates/statement_templates.h"
#include "templates/income_templates.h"
#include "templates/cashflow_templates.h"
#include "templates/income_templates_more.h"
#include "templates/ledger_templates.h"
#include "templates/sampling_paper_template.h"
#include "templates/indicator_template.h"
#include "templates/tablepart.h"
#include "templates/voucher_print_templates.h"

#include "sheetlayout/voucherprint.h"

#include "common/accountingsystem.h"
#include "platform/sheet/model.h"

#include <QDir>
#include <QFile>

#include <functional>

namespace tpl {

using namespace sheet;

QString templateFileName(int system) {
    // the template files are named by the workbook's own codes only (no file for 1)
    const std::optional<common::AccountingSystem> s = common::systemOfWorkbookCode(system);
    // The code has to survive the round trip through the system: one that is understood but is not
    // the system's own workbook code gets an empty name, as does an unknown one.
    if (!s || common::workbookCode(*s) != system) return QString();
    switch (*s) {
    case common::AccountingSystem::SmallEnterprise: return QStringLiteral("01reruzirizedudo2010.xlsm");
    case common::AccountingSystem::NonProfit: return QStringLiteral("11moshushujubiao2010.xlsm");
    case common::AccountingSystem::Government: return QStringLiteral("21moshushujubiao2010.xlsm");
    case common::AccountingSystem::VillageCollective: return QStringLiteral("31moshushujubiao2010.xlsm");
    }
    return QString();
}

namespace {

// A statement template sheet and the function that writes it.
struct StatementTemplate {
    QString name;
    std::function<void(Worksheet&)> write;
};

// The statement templates a template workbook carries. The small-enterprise workbook is also
// the blank data file of every system and the template every account set is upgraded into,
// so it carries the templates of all four systems (file slimming removes those a set does
// not use); the other systems' workbooks carry their own.
std::vector<StatementTemplate> statementTemplates(int system) {
    std::vector<StatementTemplate> out;
    QStringList seen;
    auto add = [&](const QString& name, std::function<void(Worksheet&)> write) {
        // The first system to bring a name wins. Systems 0 and 30 both name 现金流量表模板01, for
        // example, and without this check the workbook would be asked for two sheets of the same
        // name.
        if (seen.contains(name)) return;
        seen << name;
        out.push_back({name, std::move(write)});
    };
    std::vector<int> systems{system};
    if (system == 0) systems.assign(std::begin(kSystems), std::end(kSystems));
    for (int sys : systems) {
        // The writers run long after these loops have ended, so each lambda keeps its own copy of
        // the suffix or name; a reference would be left dangling.
        for (const QString& suffix : statementSuffixes(sys))
            add(QStringLiteral("资产负债表模板") + suffix, [suffix](Worksheet& w) { statementTemplate(w, suffix); });
        for (const QString& name : incomeTemplateSheets(sys)) add(name, [name](Worksheet& w) { incomeTemplate(w, name); });
        for (const QString& name : cashFlowTemplateSheets(sys)) add(name, [name](Worksheet& w) { cashFlowTemplate(w, name); });
        for (const QString& name : moreIncomeTemplateSheets(sys)) add(name, [name](Worksheet& w) { moreIncomeTemplate(w, name); });
    }
    return out;
}

} // namespace

// The order here is the order of the sheet tabs. The first entry takes over the sheet a new
// workbook starts with, and the flag tells whether the sheet is shown.
std::vector<SheetSpec> accountSetSheets(int system) {
    std::vector<SheetSpec> s = {
        {QStringLiteral("首页"), true},
        {QStringLiteral("凭证表"), true},
        {QStringLiteral("科目设置表"), true},
        {QStringLiteral("项目核算表"), true},
        {QStringLiteral("项目核算科目期初余额表"), true},
        {QStringLiteral("固定资产表"), true},
        {QStringLiteral("费用分摊表"), true},
        {QStringLiteral("备忘录"), true},
        {QStringLiteral("余额表导入用"), true},
        {QStringLiteral("序时账导入用"), true},
        {QStringLiteral("账套基础信息表"), false},
        {QStringLiteral("kemushaixuan"), false},
        {QStringLiteral("图表数据"), false},
    };
    // All four preset charts go into every workbook, whatever its own system.
    for (int sys : kSystems) s.push_back({chartTemplateSheet(sys), false});
    s.push_back({QStringLiteral("科目设置表模板51"), false});
    for (const char* t : {"凭证表模板", "项目核算表模板", "项目核算科目期初余额表模板", "备忘录模板"})
        s.push_back({QString::fromUtf8(t), false});
    for (const char* t : {"科目余额表模板", "科目余额表模板02", "科目余额表模板03", "科目汇总表模板"})
        s.push_back({QString::fromUtf8(t), false});
    for (const StatementTemplate& t : statementTemplates(system)) s.push_back({t.name, false});
    for (const char* t : {kDetailLedgerTemplate, kQuantityLedgerTemplate}) s.push_back({QString::fromUtf8(t), false});
    // buildAccountSet fills this sheet under the same condition; the two tests must change
    // together.
    if (system == 0) s.push_back({QStringLiteral("财务指标分析模板"), false});
    for (const layout::PrintTemplate& t : layout::printTemplates()) s.push_back({t.name, false});
    for (const QString& name : layout::coverTemplates()) s.push_back({name, false});
    s.push_back({QString::fromUtf8(kSamplingPaperTemplate), false});
    return s;
}

Workbook* buildAccountSet(Application& app, int system) {
    Workbook* wb = app.Add();
    const std::vector<SheetSpec> specs = accountSetSheets(system);
    wb->Sheets(1)->setName(specs[0].name);
    // Sheets are counted from 1 and the list from 0, so Sheets(i) is the sheet of entry i - 1.
    // Adding after it keeps the list order: entry 1 follows sheet 1 and becomes sheet 2.
    for (std::size_t i = 1; i < specs.size(); ++i) wb->addSheet(specs[i].name, nullptr, wb->Sheets(int(i)));
    auto ws = [&](const QString& name) -> Worksheet& { return *wb->Sheets(name); };

    const std::vector<ChartRow> chart = presetChart(system);
    shouye(ws(QStringLiteral("首页")), system);
    pingzhengbiao(ws(QStringLiteral("凭证表")));
    kemushezhibiao(ws(QStringLiteral("科目设置表")), system, chart);
    // In A1 terms the name covers A2:O5000, so accounts below row 5000 would fall outside it.
    ws(QStringLiteral("科目设置表")).addName(QStringLiteral("kemushezhibiao"), QStringLiteral("=科目设置表!R2C1:R5000C15"), true);
    xiangmuhesuanbiao(ws(QStringLiteral("项目核算表")));
    xiangmuhesuankemuqichuyuebiao(ws(QStringLiteral("项目核算科目期初余额表")));
    feiyongfentanbiao(ws(QStringLiteral("费用分摊表")));
    beiwanglu(ws(QStringLiteral("备忘录")));
    yuebiaodaoruyong(ws(QStringLiteral("余额表导入用")));
    xushizhangdaoruyong(ws(QStringLiteral("序时账导入用")));
    zhangtaojichuxinxibiao(ws(QStringLiteral("账套基础信息表")), system);
    kemushaixuan(ws(QStringLiteral("kemushaixuan")), chart);
    tubiaoshuju(ws(QStringLiteral("图表数据")));
    for (int sys : kSystems) kemushezhibiao(ws(chartTemplateSheet(sys)), sys, presetChart(sys));
    kemushezhibiao(ws(QStringLiteral("科目设置表模板51")), 0, chartWithoutReportLines());
    pingzhengbiao(ws(QStringLiteral("凭证表模板")));
    // The template's table has a fixed size. The one on 凭证表 itself is set in saveAccountSet, where
    // the last voucher row is known.
    setVoucherTable(&ws(QStringLiteral("凭证表模板")), kVoucherTemplateTableName, QStringLiteral("A2:U4"));
    xiangmuhesuanbiao(ws(QStringLiteral("项目核算表模板")));
    xiangmuhesuankemuqichuyuebiao(ws(QStringLiteral("项目核算科目期初余额表模板")));
    beiwanglu(ws(QStringLiteral("备忘录模板")));
    kemuyuebiaomuban(ws(QStringLiteral("科目余额表模板")));
    kemuyuebiaomuban02(ws(QStringLiteral("科目余额表模板02")));
    kemuyuebiaomuban03(ws(QStringLiteral("科目余额表模板03")));
    kemuhuizongbiaomuban(ws(QStringLiteral("科目汇总表模板")));
    // The list is built anew, but for the same system it gives the same names as accountSetSheets,
    // so every sheet asked for here exists.
    for (const StatementTemplate& t : statementTemplates(system)) t.write(ws(t.name));
    mingxizhangmuban(ws(QString::fromUtf8(kDetailLedgerTemplate)));
    shuliangjinemingxizhangmuban(ws(QString::fromUtf8(kQuantityLedgerTemplate)));
    if (system == 0) caiwuzhibiaofenximuban(ws(QStringLiteral("财务指标分析模板")));
    for (const layout::PrintTemplate& t : layout::printTemplates()) pingzhengdayinmuban(ws(t.name), t.name);
    for (const QString& name : layout::coverTemplates()) pingzhengfengmianmuban(ws(name), name);
    choupingdigao(ws(QString::fromUtf8(kSamplingPaperTemplate)));
    // protected last: its formulas and formats are written first
    gudingzichanbiao(ws(QStringLiteral("固定资产表")));

    // Hiding waits until all sheets are written. 凭证表 is one of the visible entries, so it can be
    // made the active sheet next.
    for (const SheetSpec& s : specs) ws(s.name).setVisible(s.visible ? xlSheetVisible : xlSheetHidden);
    // The workbook opens on 凭证表: no opening macro moves it away from 首页, and an account
    // set still standing on 首页 after opening counts as one whose macros did not run.
    wb->setActiveSheet(&ws(QStringLiteral("凭证表")));
    return wb;
}

// The table starts at row 2 and reaches at least row 3, even when there are no vouchers: a last
// row of 2 gives A2:U3, one of 120 gives A2:U120.
void saveAccountSet(Workbook* wb, const QString& path, int lastVoucherRow) {
    setVoucherTable(wb->Sheets(QStringLiteral("凭证表")), kVoucherTableName,
                    QStringLiteral("A2:U%1").arg(std::max(lastVoucherRow, 3)));
    // An existing file of that name is replaced, not added to.
    QFile::remove(path);
    wb->SaveAs(path);
}

QStringList writeTemplates(const QString& folder) {
    QDir().mkpath(folder);
    QStringList written;
    for (int sys : kSystems) {
        // A fresh application for each system, gone at the end of the pass, so no workbook carries
        // over into the next.
        Application app;
        Workbook* wb = buildAccountSet(app, sys);
        // Every code in kSystems needs a name in templateFileName; with an empty one this path
        // would not name a file.
        const QString path = QDir(folder).filePath(templateFileName(sys));
        saveAccountSet(wb, path);
        written << path;
    }
    written << writeLedgerExportTemplate(folder);
    written << writePrintWorkbook(folder);
    written << writeAuditTemplates(folder);
    return written;
}

// Writes the sample account set twice, as a workbook and as a database, from a single load of the
// data, so both start from the same figures.
QStringList writeSamples(const QString& folder, const QString& sampleDir) {
    const SampleData data = loadSample(sampleDir);
    QStringList written;
    const QString book = QDir(folder).filePath(kSampleWorkbook);
    // The small-enterprise template is looked up in the same folder, so writeTemplates has to have
    // filled it before.
    writeSampleWorkbook(data, QDir(folder).filePath(templateFileName(0)), book);
    written << book;
    const QString mdb = QDir(folder).filePath(kSampleDatabase);
    writeSampleDatabase(data, mdb);
    written << mdb;
    return written;
}

} // namespace tpl
