#include "workbook/ledgers/accounts.h"

#include "app/core/appstate.h"
#include "app/core/attach.h"
#include "app/core/cells.h"
#include "app/core/codestructure.h"
#include "app/core/ledgerpage.h"
#include "app/core/settingsrows.h"
#include "platform/sheet/model.h"
#include "platform/ui/core/errortrap.h"
#include "platform/vb/vb.h"
#include "workbook/layout/layout.h"
#include "workbook/ledgers/output.h"
#include "workbook/readers/cells.h"

#include <QHash>
#include <array>

namespace ledgers {

using sheet::CellValue;
namespace L = ::layout;

QString lineSeparator(bool quantityAccount) {
    return quantityAccount ? QStringLiteral("    ≡    ") : vb::Space(10);
}

std::vector<int> listChartColumns() {
    return {L::ccCode, L::ccLevel, L::ccName, L::ccQuantityFlag, L::ccOpenDebit, L::ccOpenCredit};
}

namespace {

[[noreturn]] void stop(const QString& message) { throw ui::CommandStop(message); }

QString voucherCodeMessage(int row) {
    return QStringLiteral("   错误提示：发现凭证表 第 %1 行，第四列，科目代码位置，录入数据有错，可能非数值或有其他错误，请检查后重新录入。").arg(row);
}

// The account's key: its code as canonical text, so a number and its digits typed as text
// are the same account.
QString keyOf(const CellValue& v) {
    QString key;
    if (readers::keyText(v, &key)) return key;
    return readers::codeText(v);
}

QString accountLine(const readers::SheetColumns& chart, int r) {
    const bool quantity = readers::codeText(chart.at(r, L::ccQuantityFlag)) == QStringLiteral("是");
    return readers::codeText(chart.at(r, L::ccCode)) + lineSeparator(quantity) + readers::codeText(chart.at(r, L::ccName));
}

} // namespace

QStringList accountLines(const readers::SheetColumns& chart, const readers::SheetColumns& vouchers, int lastVoucherRow,
                         bool usedOnly, BadVoucherCode bad) {
    QHash<QString, bool> used;
    int last = L::kFirstDataRow - 1;
    for (int r = L::kFirstDataRow; r <= chart.rows() && !app::isBlank(chart.at(r, L::ccCode)); ++r) last = r;
    if (usedOnly) {
        for (int r = L::kFirstDataRow; r <= lastVoucherRow; ++r) {
            const CellValue& d = r <= vouchers.rows() ? vouchers.at(r, L::vcCode) : CellValue();
            if (app::isBlank(d)) break;
            double value = 0;
            if (!d.isNumber() && !(d.isText() && vb::parseNumber(d.asText(), &value))) {
                if (bad == BadVoucherCode::EndScan) break;
                stop(voucherCodeMessage(r));
            }
            if (d.isNumber()) value = d.asNumber();
            if (value == 0) break;
            used.insert(keyOf(d), true);
        }
        // From the last account up: a leaf is used when a voucher names it or it holds an
        // opening; a parent when a used account lies below it.
        std::array<bool, 6> usedBelow{};
        for (int r = chart.rows(); r >= L::kFirstDataRow; --r) {
            const CellValue& a = chart.at(r, L::ccCode);
            if (app::isBlank(a)) continue;
            const QString code = readers::codeText(a);
            const bool leaf = r == chart.rows() || code.size() >= readers::codeText(chart.at(r + 1, L::ccCode)).size();
            double level = 0;
            if (!readers::cellNumber(chart.at(r, L::ccLevel), &level) && bad == BadVoucherCode::Stop)
                stop(QStringLiteral("   错误提示：发现科目设置表 第 %1 行，第二列，科目级次位置，录入数据有错，可能非数值或有其他错误，请检查后重新录入。").arg(r));
            const int lv = int(level);
            const QString key = keyOf(a);
            auto mark = [&] {
                used.insert(key, true);
                if (lv >= 1 && lv <= 6)
                    for (int k = 1; k <= 5; ++k) usedBelow[std::size_t(k)] = k < lv;
            };
            if (leaf) {
                if (used.value(key) || !app::isBlank(chart.at(r, L::ccOpenDebit)) || !app::isBlank(chart.at(r, L::ccOpenCredit)))
                    mark();
            } else if (lv >= 1 && lv <= 5 && usedBelow[std::size_t(lv)]) {
                mark();
            }
        }
    }
    QStringList lines;
    for (int r = L::kFirstDataRow; r <= last; ++r) {
        const CellValue& a = chart.at(r, L::ccCode);
        if (usedOnly && !used.value(keyOf(a))) continue;
        lines << accountLine(chart, r);
    }
    return lines;
}

QStringList allAccountLines(const readers::SheetColumns& chart) {
    QStringList lines;
    for (int r = L::kFirstDataRow; r <= chart.rows() && !app::isBlank(chart.at(r, L::ccCode)); ++r)
        lines << accountLine(chart, r);
    return lines;
}

QStringList searchLines(const readers::SheetColumns& block, const QString& text, bool items) {
    QStringList lines;
    for (int r = L::kFirstDataRow; r <= block.rows(); ++r) {
        const CellValue& a = block.at(r, L::ccCode);
        if (app::isBlank(a)) break;
        const QString code = readers::codeText(a);
        const QString name = readers::codeText(block.at(r, L::ccName));
        if (!code.contains(text, Qt::CaseSensitive) && !name.contains(text, Qt::CaseSensitive)) continue;
        lines << (items ? code + lineSeparator(false) + name : accountLine(block, r));
    }
    return lines;
}

namespace {

int yearOf(const CellValue& v, const QString& cell) {
    double d = 0;
    if (!readers::cellNumber(v, &d) || d != std::floor(d) || d < 1900 || d > 9999)
        stop(QStringLiteral("    提示：账套基础信息表 %1 单元格的明细账年度“%2”不是有效的年份（四位数字），请改正后重新打开账簿。")
                 .arg(cell, readers::codeText(v)));
    return int(d);
}

} // namespace

YearRange ledgerYears(const CellValue& c33, const CellValue& c34, int firstVoucherYear, int lastVoucherYear) {
    if (app::isBlank(c33)) return {firstVoucherYear, lastVoucherYear};
    YearRange y;
    y.start = yearOf(c33, QStringLiteral("C33"));
    y.end = app::isBlank(c34) ? lastVoucherYear : yearOf(c34, QStringLiteral("C34"));
    return y;
}

QString yearsCaption(int start, int end) {
    return start == end ? QStringLiteral("年度： %1").arg(start) : QStringLiteral("年度： %1-%2").arg(start).arg(end);
}

int ledgerFormatOf(const CellValue& c35) {
    double d = 0;
    if (!readers::cellNumber(c35, &d)) return ThreeColumn;
    return d == 2 ? QuantityAmount : d == 3 ? ForeignCurrency : d == 4 ? MultiColumn : ThreeColumn;
}

QString formatName(int format) {
    switch (format) {
    case QuantityAmount: return QStringLiteral("数量金额式");
    case ForeignCurrency: return QStringLiteral("外币金额式");
    case MultiColumn: return QStringLiteral("多栏式");
    default: return QStringLiteral("三栏式");
    }
}

bool usedAccountsOnly(const CellValue& c38) {
    double d = 0;
    return !app::isBlank(c38) && readers::cellNumber(c38, &d) && d == 1;
}

QString usedMarks(bool usedOnly) { return usedOnly ? vb::Space(14) + QStringLiteral("//") : vb::Space(13) + QStringLiteral("////"); }

void showOptionCaptions(app::LedgerPage& page, const app::LedgerRequest& o) {
    using C = app::LedgerPage::OptionLabel;
    page.setOptionCaption(C::Format, QStringLiteral("格式： ") + formatName(o.g_shownLedgerFormat));
    page.setOptionCaption(C::Type, o.g_shownLedgerType == 2 ? QStringLiteral("类型： 总账") : QStringLiteral("类型： 明细账"));
    page.setOptionCaption(C::AuxMode, o.g_shownAuxMode == 3   ? QStringLiteral("辅助核算： 全部科目")
                                : o.g_shownAuxMode == 2 ? QStringLiteral("辅助核算： 单科目")
                                                        : QStringLiteral("辅助核算： 无"));
}

namespace {

sheet::Workbook* attached(app::AppState& as) {
    if (!as.link.g_workbook) ui::tryStep([] { app::AttachSpreadsheet(); });
    return as.link.g_workbook;
}

} // namespace

void switchUsedAccounts(app::AppState& as, app::LedgerPage& page) {
    sheet::Workbook* wb = attached(as);
    const bool toUsed = as.ledger.g_usedAccountsOnly == 0;
    namespace S = app::settings;
    // The setting goes first: when it cannot be kept, nothing has changed.
    const bool kept = ui::runCommand([&] {
        if (!wb) stop(QStringLiteral("    提示：没有打开账套文件，无法切换科目列表。"));
        if (!wb->findSheet(QStringLiteral("账套基础信息表")))
            stop(QStringLiteral("    提示：当前账套文件中找不到工作表【账套基础信息表】，无法保存“显示已用/全部”的选择，科目列表没有切换。"));
        if (toUsed)
            S::setSetting(*wb, S::UsedAccountsOnly, 1.0);
        else
            S::setSetting(*wb, S::UsedAccountsOnly, QString());
    });
    if (!kept) return;
    as.ledger.g_usedAccountsOnly = toUsed ? 1 : 0;
    page.setOptionCaption(app::LedgerPage::OptionLabel::UsedMarks, usedMarks(toUsed));
    page.clearList();
    if (as.link.g_lastVoucherRow < 3) as.link.g_lastVoucherRow = 3;
    ui::tryStep([&] {
        sheet::Worksheet& chartSheet = *wb->Sheets(L::kChartSheet);
        sheet::Worksheet& voucherSheet = *wb->Sheets(L::kVoucherSheet);
        const QStringList lines = accountLines(readers::SheetColumns(chartSheet, listChartColumns()),
                                               readers::SheetColumns(voucherSheet, {L::vcCode}), as.link.g_lastVoucherRow,
                                               toUsed, BadVoucherCode::EndScan);
        page.clearList();
        page.fillList(lines);
    });
}

void searchAccounts(app::AppState& as, app::LedgerPage& page, const QString& text) {
    page.clearList();
    sheet::Workbook* wb = attached(as);
    if (!wb) return;
    const bool items = as.ledger.g_auxMode == 3;
    ui::tryStep([&] {
        sheet::Worksheet& ws = *wb->Sheets(items ? L::kItemSheet : L::kChartSheet);
        const std::vector<int> columns = items ? std::vector<int>{L::ccCode, L::ccName} : listChartColumns();
        page.fillList(searchLines(readers::SheetColumns(ws, columns), text, items));
    });
}

void auxModeOff(app::LedgerPage& page, app::AppState& as) {
    app::LedgerRequest& o = as.ledger;
    o.g_auxMode = 1;
    if (o.g_shownAuxMode == 3)
        ui::tryStep([&] {
            sheet::Workbook* wb = attached(as);
            if (!wb) return;
            const QStringList lines = allAccountLines(readers::SheetColumns(*wb->Sheets(L::kChartSheet), listChartColumns()));
            page.clearList();
            page.fillList(lines);
        });
    o.g_shownAuxMode = 1;
}

void switchLedgerType(app::AppState& as, app::LedgerPage& page) {
    app::LedgerRequest& o = as.ledger;
    if (o.g_shownLedgerType != 1) {
        o.g_shownLedgerType = 1;
        showOptionCaptions(page, o);
        return;
    }
    o.g_shownLedgerType = 2;
    o.g_ledgerFormat = ThreeColumn;
    o.g_shownLedgerFormat = ThreeColumn;
    sheet::Workbook* wb = attached(as);
    if (wb) {
        namespace S = app::settings;
        ui::tryStep([&] { S::setSetting(*wb, S::LedgerFormat, 1.0); });
        ui::tryStep([&] {
            sheet::Worksheet& ws = *wb->Sheets(kDetailSheet);
            ws.setVisible(sheet::xlSheetVisible);
            ws.Activate();
        });
    }
    auxModeOff(page, as);
    showOptionCaptions(page, o);
}

void openLedgerPage(app::AppState& as, app::LedgerPage& page) {
    ui::runCommand([&] {
        app::AttachSpreadsheet();
        sheet::Workbook& wb = *as.link.g_workbook;
        app::LoadCodeStructure(wb);
        namespace S = app::settings;
        const bool usedOnly = usedAccountsOnly(S::setting(wb, S::UsedAccountsOnly));
        as.ledger.g_usedAccountsOnly = usedOnly ? 1 : 0;
        page.setOptionCaption(app::LedgerPage::OptionLabel::UsedMarks, usedMarks(usedOnly));
        if (as.link.g_lastVoucherRow < 3) as.link.g_lastVoucherRow = 3;
        sheet::Worksheet* chartSheet = wb.findSheet(L::kChartSheet);
        sheet::Worksheet* voucherSheet = wb.findSheet(L::kVoucherSheet);
        for (auto [ws, name] : {std::pair{chartSheet, L::kChartSheet}, std::pair{voucherSheet, L::kVoucherSheet}})
            if (!ws) stop(QStringLiteral("    提示：当前账套文件中找不到工作表【%1】，无法列出科目，请检查账套文件。").arg(name));
        const QStringList lines = accountLines(readers::SheetColumns(*chartSheet, listChartColumns()),
                                               readers::SheetColumns(*voucherSheet, {L::vcCode}),
                                               as.link.g_lastVoucherRow, usedOnly);
        const YearRange years = ledgerYears(S::setting(wb, S::LedgerStartYear), S::setting(wb, S::LedgerEndYear),
                                            as.link.g_firstVoucherYear, as.link.g_lastVoucherYear);
        page.clearList();
        page.fillList(lines);
        app::LedgerRequest& o = as.ledger;
        o.g_ledgerStartYear = years.start;
        o.g_ledgerEndYear = years.end;
        page.setOptionCaption(app::LedgerPage::OptionLabel::Years, yearsCaption(years.start, years.end));
        o.g_ledgerFormat = ledgerFormatOf(S::setting(wb, S::LedgerFormat));
        o.g_shownLedgerFormat = o.g_ledgerFormat;
        if (o.g_ledgerFormat == MultiColumn) o.g_multiColumnMode = 1;
        const QString shown = o.g_ledgerFormat == QuantityAmount ? kQuantitySheet
                              : o.g_ledgerFormat == ForeignCurrency ? QString()
                                                                    : kDetailSheet;
        if (!shown.isEmpty())
            if (sheet::Worksheet* ws = wb.findSheet(shown)) ui::tryStep([ws] {
                    ws->setVisible(sheet::xlSheetVisible);
                    ws->Activate();
                });
        o.g_auxMode = 1;
        o.g_shownAuxMode = 1;
        showOptionCaptions(page, as.ledger);
        page.showPageControls();
        if (as.link.g_lastVoucherRow < 300) page.showHint();
    });
}

} // namespace ledgers
