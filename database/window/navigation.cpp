/*
 * Supplies the main window's caption and the contents of its navigation pages as plain data,
 * without touching a widget. navPageData starts each page from plain() and fills rows with tab()
 * or dialog(); a row left alone has neither page nor dialog, so its hasEntry() is false. The
 * accounting system matters only to the Reports page and the service facts only to the Service
 * page.
 */
#include "database/window/navigation.h"

#include "database/window/pages.h"

namespace dbwindow {

QString mainWindowCaption(const QString& mdbPath, const QString& unitName, bool viewOnly) {
    // The later of the two separators wins, so a path mixing both still yields the file name. With
    // neither, cut is -1 and mid(0) keeps the whole path.
    const qsizetype cut = std::max(mdbPath.lastIndexOf(QLatin1Char('/')), mdbPath.lastIndexOf(QLatin1Char('\\')));
    QString caption = QStringLiteral("墨枢财务软件") + QStringLiteral("  \\账套名称：") + mdbPath.mid(cut + 1);
    if (viewOnly) caption += QStringLiteral(" [只读]");
    if (!unitName.isEmpty()) caption += QStringLiteral("  \\单位名称：") + unitName;
    return caption;
}

namespace {

NavRow tab(const char* caption, int page) {
    NavRow r;
    r.caption = QString::fromUtf8(caption);
    r.tab = page;
    return r;
}

NavRow dialog(const char* caption, NavDialog d) {
    NavRow r;
    r.caption = QString::fromUtf8(caption);
    r.dialog = d;
    return r;
}

NavPageData plain(const char* name) {
    NavPageData d;
    d.name = QString::fromUtf8(name);
    d.captionWidths.fill(1815);
    return d;
}

// The flag changes only the wording of the three statement rows; they open the same pages either
// way.
NavPageData reports(const char* name, bool nonProfitCaptions) {
    NavPageData d = plain(name);
    d.rows[0] = tab("科目余额表", kBalanceTablePage);
    d.rows[1] = tab(nonProfitCaptions ? "资产负债表（小企业）" : "资产负债表", kBalanceSheetPage);
    d.rows[2] = tab(nonProfitCaptions ? "利润表（小企业）" : "利润表", kIncomeStatementPage);
    d.rows[3] = tab(nonProfitCaptions ? "现金流量表（小企业）" : "现金流量表", kCashFlowPage);
    return d;
}

} // namespace

NavPageData navPageData(NavPage page, std::optional<common::AccountingSystem> system, const ServiceFacts& service) {
    switch (page) {
    case NavPage::Vouchers: {
        NavPageData d = plain("Form8020");
        d.rows[0] = tab("凭证录入", kVoucherEntryPage);
        d.rows[1] = tab("凭证查询、修改、删除", kVoucherQueryPage);
        d.rows[1].toolTip = QStringLiteral("凭证查询、凭证修改、凭证删除");
        d.rows[2] = tab("期末损益结转", kVoucherEntryPage);
        // This row carries both a page and a dialog: the entry page it shares with the first row,
        // then the closing dialog over it.
        d.rows[2].dialog = NavDialog::PeriodEndClosing;
        return d;
    }
    case NavPage::Accounts: {
        NavPageData d = plain("Form8040");
        d.rows[0] = tab("会计科目编辑", kChartPage);
        d.rows[1] = tab("设置数量外币核算", kChartPage);
        d.rows[2] = tab("会计科目期初余额录入", kOpeningsPage);
        d.rows[3] = tab("设置报表公式", kReportFormulaPage);
        d.rows[3].toolTip = QStringLiteral("设置会计科目余额或发生额所属的报表项目");
        d.rows[4] = tab("项目核算明细", kItemsPage);
        d.rows[5] = tab("项目核算期初余额录入", kItemOpeningsPage);
        return d;
    }
    case NavPage::Books: {
        NavPageData d = plain("Form8060");
        d.rows[0] = tab("三栏式总账、明细账", kLedgerPage);
        d.rows[1] = tab("数量金额式明细账", kQuantityLedgerPage);
        d.rows[1].renamesTab = true;
        return d;
    }
    case NavPage::Reports:
        // An unknown system is not equal to NonProfit, so it gets the plain captions.
        return reports("Form8080", system == common::AccountingSystem::NonProfit);
    case NavPage::ReportsCopy:
        return reports("Form8084", false);
    case NavPage::Settings: {
        NavPageData d = plain("Form8082");
        d.rows[0] = dialog("复制账套到Excel文件", NavDialog::CopyToWorkbook);
        d.rows[1] = dialog("凭证打印模板选择", NavDialog::PaperStyle);
        d.rows[2] = dialog("其他设置", NavDialog::VoucherSettings);
        // Hides the three unused strips; on the other pages unused rows stay visible with an empty
        // caption.
        for (int k = 3; k < 6; ++k) d.rows[std::size_t(k)].visible = false;
        return d;
    }
    case NavPage::Service: {
        NavPageData d = plain("Form8090");
        d.width = 8000;
        d.captionHeight = 225;
        const QString site = service.helpSite.isEmpty() ? QStringLiteral("尚未设置（设置环境变量 ZHANGTAO_HELP_SITE 后显示）")
                                                        : service.helpSite;
        // These rows get text only, no page or dialog, so none of them can be opened. Row index 4
        // stays empty and separates the facts from the closing note.
        d.rows[0].caption = service.programName + QStringLiteral("  数据库格式账套");
        d.rows[1].caption = QStringLiteral("程序文件夹：") + service.programFolder;
        d.rows[2].caption = QStringLiteral("账套文件、打印模板和示例账套都保存在程序文件夹中。");
        d.rows[3].caption = QStringLiteral("帮助网站：") + site;
        d.rows[5].caption = QStringLiteral("本页只作说明，没有可以点击的项目。");
        // Replaces the 1815 twips set by plain(), one width per row; the widest, 6735, has to fit
        // in the page width of 8000.
        d.captionWidths = {4455, 6735, 6735, 6735, 4455, 6735};
        return d;
    }
    }
    // Reached only by a value outside the enum: a nameless page with six empty rows.
    return plain("");
}

} // namespace dbwindow
