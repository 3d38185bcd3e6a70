// End to end on the sample account set (January to March 2025): March's closing voucher
// removed and written again by the closing, by detail accounts and by items; March's
// depreciation voucher removed and booked again from 固定资产表; and the stops that leave
// 凭证表 as it was.

#include "app/core/appstate.h"
#include "app/core/attach.h"
#include "app/core/balancerequest.h"
#include "sheetlayout/codestructure.h"
#include "app/core/hooks.h"
#include "common/amount.h"
#include "platform/sheet/model.h"
#include "platform/ui/core/dialogs.h"
#include "platform/ui/core/errortrap.h"
#include "platform/vb/vb.h"
#include "support/test_env.h"
#include "support/uncached.h"
#include "workbook/balances/engine.h"
#include "workbook/balances/hooks.h"
#include "sheetlayout/cells.h"
#include "sheetlayout/layout.h"
#include "sheetlayout/settingsrows.h"
#include "sheetlayout/readers/cells.h"
#include "workbook/vouchers/closing.h"
#include "workbook/vouchers/depreciation.h"
#include "workbook/vouchers/entry.h"
#include "workbook/vouchers/numbering.h"
#include "workbook/vouchers/ui/closinghooks.h"
#include "workbook/vouchers/ui/closingrun.h"
#include "workbook/vouchers/ui/entryshow.h"

#include <QDir>
#include <QFileInfo>
#include <QMap>
#include <QProcess>
#include <map>
#include <gtest/gtest.h>

namespace {

using sheet::CellValue;

qint64 cents(const CellValue& v) {
    double d = 0;
    readers::cellNumber(v, &d);
    return common::Amount::of(d).cents();
}

class PeriodEndSample : public ::testing::Test {
protected:
    void SetUp() override {
        open(QStringLiteral("示例账套.xlsx"));
        if (!HasFatalFailure()) attach();
    }
    // A workbook the build generated, opened with nothing attached yet.
    void open(const QString& generated) {
        const QString path = QDir(qEnvironmentVariable("ZT_BIN_DIR")).filePath(QStringLiteral("templates/") + generated);
        ASSERT_TRUE(QFileInfo::exists(path)) << path.toStdString();
        app::resetState();
        wb = app::spreadsheetApplication().Open(path);
        ws = wb->Sheets(layout::kVoucherSheet);
    }
    void attach() {
        ws = wb->Sheets(layout::kVoucherSheet);
        app::attachWorkbook(wb);
        app::AttachSpreadsheet();
        vouchers::periodEndHooks().draw = [] { return 99; };
        vouchers::registerProcedures(app::spreadsheetApplication(), {}, vouchers::ui::entryShow());
    }
    void TearDown() override {
        sheet::Application& a = app::spreadsheetApplication();
        while (a.WorkbooksCount() > 0) a.Workbooks(1)->Close(false);
        vouchers::periodEndHooks() = {};
        app::resetState();
    }

    // The rows of a March voucher, removed; its lines as "code|item" -> debit - credit.
    QMap<QString, qint64> removeMarch(const QString& number, int* firstRow = nullptr) {
        QMap<QString, qint64> lines;
        int first = 0, count = 0;
        const int used = ws->UsedRange().RowsCount();
        for (int r = layout::kFirstDataRow; r <= used; ++r) {
            if (ws->Cells(r, 2).Text() != number || !ws->Cells(r, 1).IsDate()) continue;
            if (vb::Month(layout::cellDate(ws->Cells(r, 1).Value(), true, QString())) != 3) continue;
            if (!first) first = r;
            ++count;
            lines[key(r, true)] += cents(ws->Cells(r, 6).Value2()) - cents(ws->Cells(r, 7).Value2());
        }
        EXPECT_GT(count, 0) << number.toStdString();
        ws->deleteRows(first, count);
        if (firstRow) *firstRow = first;
        app::AttachSpreadsheet();
        return lines;
    }
    QString key(int r, bool items = false) {
        return readers::codeText(ws->Cells(r, 4).Value2()) + (items ? QLatin1Char('|') + readers::codeText(ws->Cells(r, 13).Value2()) : QString());
    }
    // The lines of the voucher at rows first.., by code (and item).
    QMap<QString, qint64> voucherAt(int first, const QString& number, bool items = false) {
        QMap<QString, qint64> lines;
        for (int r = first; ws->Cells(r, 2).Text() == number; ++r)
            lines[key(r, items)] += cents(ws->Cells(r, 6).Value2()) - cents(ws->Cells(r, 7).Value2());
        return lines;
    }
    vouchers::closing::Request march(bool items) {
        vouchers::closing::Request rq;
        rq.yearText = QStringLiteral("2025");
        rq.monthText = QStringLiteral("3");
        rq.items = items;
        rq.word = vouchers::numbering::configuredWord(*wb);
        rq.draw = vouchers::periodEndHooks().draw;
        return rq;
    }

    ui::ScriptedAnswerer answers;
    sheet::Workbook* wb = nullptr;
    sheet::Worksheet* ws = nullptr;
};

TEST_F(PeriodEndSample, ClosingWritesMarchsVoucherAgain) {
    int first = 0;
    const QMap<QString, qint64> removed = removeMarch(QStringLiteral("记-28"), &first);
    const int marchLast = first - 1;
    app::state().flags.g_showAuxDetail = 0;
    int raised = 0;
    app::hooks().bringSpreadsheetToFront = [&raised] { ++raised; };
    const vouchers::closing::Outcome o = vouchers::closing::runClosing(app::state(), march(false));
    app::hooks().bringSpreadsheetToFront = nullptr;
    ASSERT_TRUE(o.written) << answers.lastMessage().toStdString();
    EXPECT_EQ(raised, 1) << "the handler raises the spreadsheet on the new voucher";
    EXPECT_EQ(o.number, QStringLiteral("记-28"));
    EXPECT_EQ(o.firstRow, marchLast + 1) << "right after March's last line";
    EXPECT_EQ(answers.lastMessage(), vouchers::closing::completionMessage(QStringLiteral("2025"), QStringLiteral("3"), QStringLiteral("记-28")));
    EXPECT_EQ(app::state().flags.g_showAuxDetail, 1);
    EXPECT_EQ(app::state().period.g_reportEndMonth, 3);
    EXPECT_EQ(ws->Cells(o.firstRow, 1).Text(), QStringLiteral("2025-03-31"));
    EXPECT_TRUE(ws->Cells(o.firstRow, 1).IsDate());
    EXPECT_EQ(ws->Cells(o.firstRow, 5).Text(), QStringLiteral("主营业务收入"));

    // Account by account the same amounts as the removed voucher; 本年利润 takes March's profit.
    // (The removed voucher names items; the closing by detail accounts does not.)
    QMap<QString, qint64> removedByCode;
    for (auto it = removed.begin(); it != removed.end(); ++it) removedByCode[it.key().section(QLatin1Char('|'), 0, 0)] += it.value();
    EXPECT_EQ(voucherAt(o.firstRow, o.number), removedByCode);
    EXPECT_EQ(removedByCode.value(QStringLiteral("3103")), -1504482);
    // the amounts stand as exact cents, so the sheet's sums do not drift
    for (int r = o.firstRow; ws->Cells(r, 2).Text() == o.number; ++r)
        for (int c : {6, 7}) {
            const sheet::CellValue v = ws->Cells(r, c).Value2();
            if (v.isNumber()) { EXPECT_EQ(v.asNumber(), common::Amount::of(v.asNumber()).toDouble()) << r << "," << c; }
        }

    // Every 损益类 account closes March at zero. (The rows left here must not reach the next
    // closing: it starts from an empty table.)
    balances::BalanceRequest request = app::balanceRequest(app::state());
    request.year = 2025;
    request.month = 3;
    request.items = false;
    const balances::BalanceReport closed = balances::computeAccountBalances(*wb, request);
    ASSERT_TRUE(closed.ok());
    int pl = 0;
    for (const balances::BalanceRow& row : closed.rows) {
        if (row.category != QStringLiteral("损益类")) continue;
        ++pl;
        EXPECT_EQ((row.figures.closingDebit + row.figures.closingCredit).cents(), 0) << row.key.toStdString();
    }
    EXPECT_GT(pl, 10);

    // A second run finds nothing left to close.
    answers.clear();
    const int used = ws->UsedRange().RowsCount();
    EXPECT_FALSE(vouchers::closing::runClosing(app::state(), march(false)).written);
    EXPECT_EQ(answers.lastMessage(), vouchers::closing::nothingToCloseMessage());
    EXPECT_EQ(ws->UsedRange().RowsCount(), used);
}

// The closing's computation takes its request whole (the code structure, C53 and the last
// voucher row read of the book here, not of the program state) and shows nothing: what to
// show and do comes back in its outcome, a refusal as its stop with 凭证表 as it was.
TEST_F(PeriodEndSample, AClosingRequestComesBackWithWhatToShow) {
    int first = 0;
    removeMarch(QStringLiteral("记-28"), &first);
    vouchers::closing::MonthRequest m;
    m.yearText = QStringLiteral("2025");
    m.monthText = QStringLiteral("3");
    m.word = vouchers::numbering::configuredWord(*wb);
    accounting::CodeStructure cs;
    layout::readCodeStructure(*wb, cs);
    m.balances.levelDigits = cs.levelDigits;
    m.balances.levelNumber = cs.levelNumber;
    m.balances.year = 2024;   // the closing's own period and options win
    m.balances.month = 12;
    m.balances.items = true;
    m.systemCode = int(vb::CDbl(layout::settings::settingVariant(*wb, layout::settings::AccountingSystem)));
    m.lastVoucherRow = vouchers::VoucherRows::firstGapRow(*ws);
    app::state().period.g_reportEndMonth = 7;
    app::state().flags.g_showAuxDetail = 0;
    int raised = 0;
    app::hooks().bringSpreadsheetToFront = [&raised] { ++raised; };
    answers.clear();

    const vouchers::closing::Outcome o = vouchers::closing::closeMonth(*wb, m);
    EXPECT_TRUE(o.written);
    EXPECT_FALSE(o.stop.has_value()) << o.stop->message.toStdString();
    EXPECT_EQ(o.number, QStringLiteral("记-28"));
    EXPECT_EQ(o.firstRow, first);
    EXPECT_EQ(ws->Cells(o.firstRow, 1).Text(), QStringLiteral("2025-03-31"));
    EXPECT_TRUE(ws->Cells(o.firstRow, 13).Text().isEmpty()) << "by detail accounts, as asked";
    EXPECT_TRUE(o.raiseSpreadsheet);
    EXPECT_EQ(o.messages, QStringList{vouchers::closing::completionMessage(QStringLiteral("2025"), QStringLiteral("3"), QStringLiteral("记-28"))});
    EXPECT_TRUE(o.warnings.isEmpty());
    EXPECT_TRUE(answers.shown().empty()) << answers.lastMessage().toStdString();
    EXPECT_EQ(raised, 0);
    EXPECT_EQ(app::state().period.g_reportEndMonth, 7) << "the state is the handler's";
    EXPECT_EQ(app::state().flags.g_showAuxDetail, 0);

    struct Case {
        const char* month;
        QString stop;
    } const refusals[] = {{"3", vouchers::closing::nothingToCloseMessage()},   // closed already
                          {"13", vouchers::closing::invalidPeriodMessage(QStringLiteral("2025"), QStringLiteral("13"))}};
    const int used = ws->UsedRange().RowsCount();
    for (const Case& c : refusals) {
        m.monthText = QString::fromUtf8(c.month);
        const vouchers::closing::Outcome r = vouchers::closing::closeMonth(*wb, m);
        EXPECT_FALSE(r.written) << c.month;
        ASSERT_TRUE(r.stop.has_value()) << c.month;
        EXPECT_EQ(r.stop->message, c.stop);
        EXPECT_FALSE(r.raiseSpreadsheet);
        EXPECT_TRUE(r.messages.isEmpty());
        EXPECT_EQ(ws->UsedRange().RowsCount(), used) << c.month;
    }
    EXPECT_TRUE(answers.shown().empty());
    app::hooks().bringSpreadsheetToFront = nullptr;
}

TEST_F(PeriodEndSample, ClosingByItemsCarriesTheItems) {
    const QMap<QString, qint64> removed = removeMarch(QStringLiteral("记-28"));
    const vouchers::closing::Outcome o = vouchers::closing::runClosing(app::state(), march(true));
    ASSERT_TRUE(o.written) << answers.lastMessage().toStdString();
    const QMap<QString, qint64> written = voucherAt(o.firstRow, o.number, true);
    for (const char* k : {"560202|3002", "560204|3003", "560209|3003"})
        EXPECT_EQ(written.value(QString::fromUtf8(k)), removed.value(QString::fromUtf8(k))) << k;
    EXPECT_NE(written.value(QStringLiteral("560202|3002")), 0);
    EXPECT_EQ(written.value(QStringLiteral("3103|")), -1504482);
    EXPECT_EQ(app::state().flags.g_showAuxDetail, 1);
}

TEST_F(PeriodEndSample, ARepeatedItemCodeStopsTheClosing) {
    removeMarch(QStringLiteral("记-28"));
    sheet::Worksheet* items = wb->Sheets(layout::kItemSheet);
    items->Cells(4, 1).setValue(items->Cells(5, 1).Value2());
    app::state().flags.g_showAuxDetail = 0;
    const int used = ws->UsedRange().RowsCount();
    EXPECT_FALSE(vouchers::closing::runClosing(app::state(), march(true)).written);
    EXPECT_FALSE(answers.messages().isEmpty());
    EXPECT_EQ(ws->UsedRange().RowsCount(), used);
    EXPECT_EQ(app::state().flags.g_showAuxDetail, 1);
}

// The blank account set of the small-enterprise system with 5001 kept by customer items and
// two May vouchers crediting it for item 1122 and for item 1150002, whose code is longer.
class TemplateBook : public PeriodEndSample {
protected:
    void SetUp() override {
        open(QStringLiteral("01reruzirizedudo2010.xlsm"));
        if (HasFatalFailure()) return;
        sheet::Worksheet* chart = wb->Sheets(layout::kChartSheet);
        for (int r = 3; r < 400; ++r)
            if (chart->Cells(r, 1).Text() == QStringLiteral("5001")) chart->Cells(r, 7).setValue(CellValue::text(QStringLiteral("1 客户核算")));
        struct Line {
            int day;
            const char* number;
            const char* code;
            double debit, credit;
            const char* item;
        } const lines[] = {{10, "记-1", "1001", 100, 0, ""}, {10, "记-1", "5001", 0, 100, "1122"},
                           {20, "记-2", "1001", 200, 0, ""}, {20, "记-2", "5001", 0, 200, "1150002"}};
        int r = layout::kFirstDataRow;
        for (const Line& l : lines) {
            ws->Cells(r, 1).setDate(vb::DateSerial(2024, 5, l.day));
            ws->Cells(r, 2).setValue(CellValue::text(QString::fromUtf8(l.number)));
            ws->Cells(r, 3).setValue(CellValue::text(QStringLiteral("销售")));
            ws->Cells(r, 4).setValue(CellValue::number(QString::fromUtf8(l.code).toDouble()));
            if (l.debit) ws->Cells(r, 6).setValue(l.debit);
            if (l.credit) ws->Cells(r, 7).setValue(l.credit);
            if (*l.item) ws->Cells(r, 13).setValue(CellValue::number(QString::fromUtf8(l.item).toDouble()));
            ++r;
        }
        attach();
    }
    // The workbook saved, stored again as a writer that leaves calculation to the reader stores
    // it (no formula keeps its value) and opened from there.
    void reopenWithoutValues() {
        const QString saved = scratch.file(QStringLiteral("book.xlsm")), bare = scratch.file(QStringLiteral("bare.xlsm"));
        wb->SaveAs(saved);
        wb->Close(false);
        app::resetState();
        ASSERT_GT(zt::test::copyWithoutFormulaValues(saved, bare), 100);
        wb = app::spreadsheetApplication().Open(bare);
        attach();
    }
    // The workbook saved, then loaded by openpyxl, which runs `script` on it (`wb` its workbook)
    // and saves it as it does: every formula with an empty value, calcPr copied as it found it.
    // False when /usr/bin/python3 has no openpyxl.
    bool reopenThroughOpenpyxl(const QString& script) {
        const QString saved = scratch.file(QStringLiteral("book.xlsm")), written = scratch.file(QStringLiteral("openpyxl.xlsm"));
        QProcess probe;
        probe.start(QStringLiteral("/usr/bin/python3"), {QStringLiteral("-c"), QStringLiteral("import openpyxl")});
        if (!probe.waitForFinished(zt::test::kProcessWaitMs) || probe.exitStatus() != QProcess::NormalExit || probe.exitCode() != 0) return false;
        wb->SaveAs(saved);
        wb->Close(false);
        app::resetState();
        QProcess py;
        py.start(QStringLiteral("/usr/bin/python3"),
                 {QStringLiteral("-c"), QStringLiteral("import sys, datetime, openpyxl\n"
                                                       "wb = openpyxl.load_workbook(sys.argv[1], keep_vba=True)\n") +
                                            script + QStringLiteral("\nwb.save(sys.argv[2])\n"),
                  saved, written});
        EXPECT_TRUE(py.waitForFinished(zt::test::kProcessWaitMs));
        EXPECT_EQ(py.exitCode(), 0) << py.readAllStandardError().toStdString();
        wb = app::spreadsheetApplication().Open(written);
        attach();
        return true;
    }
    zt::test::ScratchDir scratch;
};

// Every item row is closed, whatever the length of the item code after it, and the account
// and its items stand at zero afterwards.
TEST_F(TemplateBook, EveryItemRowIsClosed) {
    vouchers::closing::Request rq = march(true);
    rq.yearText = QStringLiteral("2024");
    rq.monthText = QStringLiteral("5");
    const vouchers::closing::Outcome o = vouchers::closing::runClosing(app::state(), rq);
    ASSERT_TRUE(o.written) << answers.lastMessage().toStdString();
    const QMap<QString, qint64> expected = {{QStringLiteral("5001|1122"), 10000}, {QStringLiteral("5001|1150002"), 20000},
                                            {QStringLiteral("3103|"), -30000}};
    EXPECT_EQ(voucherAt(o.firstRow, o.number, true), expected);

    balances::BalanceRequest request = app::balanceRequest(app::state());
    request.year = 2024;
    request.month = 5;
    request.items = true;
    const balances::BalanceReport may = balances::computeAccountBalances(*wb, request);
    ASSERT_TRUE(may.ok());
    QStringList seen;
    for (const balances::BalanceRow& row : may.rows) {
        if (!row.key.startsWith(QStringLiteral(" 5001"))) continue;
        seen << row.key;
        EXPECT_EQ((row.figures.closingDebit + row.figures.closingCredit).cents(), 0) << row.key.toStdString();
    }
    EXPECT_TRUE(seen.contains(QStringLiteral(" 5001 1122")) && seen.contains(QStringLiteral(" 5001 1150002"))) << seen.join(u',').toStdString();
}

// A register whose formulas carry no values, as a library that leaves calculation to the
// reader writes it: the monthly amounts are computed on opening and booked.
TEST_F(TemplateBook, DepreciationOfARegisterWithoutValues) {
    sheet::Worksheet* assets = wb->Sheets(layout::kFixedAssetSheet);
    assets->Unprotect(layout::kFixedAssetPassword);
    assets->Cells(4, 1).setValue(CellValue::text(QStringLiteral("GD001")));
    assets->Cells(4, 2).setValue(CellValue::text(QStringLiteral("货车")));
    assets->Cells(4, 5).setDate(vb::DateSerial(2022, 6, 15));
    assets->Cells(4, 9).setValue(4.0);
    assets->Cells(4, 10).setValue(168000.0);
    assets->Cells(4, 11).setValue(560223.0);
    assets->Cells(4, 12).setValue(0.05);
    assets->Cells(4, 21).setValue(1602.0);
    assets->Cells(2, 12).setDate(vb::DateSerial(2024, 9, 30));
    for (int r : {7, 8}) {   // September's one voucher, after which the depreciation goes
        ws->Cells(r, 1).setDate(vb::DateSerial(2024, 9, 5));
        ws->Cells(r, 2).setValue(CellValue::text(QStringLiteral("记-1")));
        ws->Cells(r, 4).setValue(r == 7 ? 1001.0 : 1002.0);
        ws->Cells(r, r == 7 ? 6 : 7).setValue(50.0);
    }
    reopenWithoutValues();
    assets = wb->Sheets(layout::kFixedAssetSheet);
    EXPECT_EQ(cents(assets->Cells(4, 14).Value2()), 332500) << "月折旧额";
    const vouchers::depreciation::Outcome o = vouchers::depreciation::bookDepreciation(*wb, QStringLiteral("记-"));
    EXPECT_EQ(o.message, QStringLiteral("计提折旧完成，凭证号为：2024 年 9 月份 记-2 号。"));
    const QMap<QString, qint64> expected = {{QStringLiteral("560223"), 332500}, {QStringLiteral("1602"), -332500}};
    EXPECT_EQ(voucherAt(ws->Selection().Row(), o.number), expected);
}

// The same register filled in by openpyxl: it stores every formula with an empty value and
// keeps the template's request for a full calculation, our calcId with it.
TEST_F(TemplateBook, DepreciationOfARegisterFilledByOpenpyxl) {
    for (int r : {7, 8}) {
        ws->Cells(r, 1).setDate(vb::DateSerial(2024, 9, 5));
        ws->Cells(r, 2).setValue(CellValue::text(QStringLiteral("记-1")));
        ws->Cells(r, 4).setValue(r == 7 ? 1001.0 : 1002.0);
        ws->Cells(r, r == 7 ? 6 : 7).setValue(50.0);
    }
    const bool ran = reopenThroughOpenpyxl(QStringLiteral("ws = wb['固定资产表']\n"
                                                          "ws['A4'] = 'GD001'; ws['B4'] = '货车'; ws['E4'] = datetime.date(2022, 6, 15)\n"
                                                          "ws['I4'] = 4; ws['J4'] = 168000; ws['K4'] = 560223; ws['L4'] = 0.05; ws['U4'] = 1602\n"
                                                          "ws['L2'] = datetime.date(2024, 6, 30)"));
    if (!ran) GTEST_SKIP() << "/usr/bin/python3 with python3-openpyxl is not installed";
    ASSERT_FALSE(HasFailure());
    sheet::Worksheet* assets = wb->Sheets(layout::kFixedAssetSheet);
    EXPECT_EQ(cents(assets->Cells(4, 14).Value2()), 332500) << "月折旧额";
    assets->Unprotect(layout::kFixedAssetPassword);
    assets->Cells(2, 12).setDate(vb::DateSerial(2024, 9, 30));   // September, after its one voucher
    const vouchers::depreciation::Outcome o = vouchers::depreciation::bookDepreciation(*wb, QStringLiteral("记-"));
    EXPECT_EQ(o.message, QStringLiteral("计提折旧完成，凭证号为：2024 年 9 月份 记-2 号。"));
    const QMap<QString, qint64> expected = {{QStringLiteral("560223"), 332500}, {QStringLiteral("1602"), -332500}};
    EXPECT_EQ(voucherAt(ws->Selection().Row(), o.number), expected);
}

TEST_F(PeriodEndSample, TheSecuritySuiteQuestion) {
    removeMarch(QStringLiteral("记-28"));
    const zt::test::FakeProcess tray(QStringLiteral("360tray.exe"));
    ASSERT_TRUE(tray.running());
    const int used = ws->UsedRange().RowsCount();
    const auto period = app::state().period;
    struct Case {
        int draw;
        int answer;
        bool asked, written;
    } const cases[] = {{90, ui::vbNo, true, false}, {0, ui::vbYes, true, true}, {91, 0, false, false}};
    for (const Case& c : cases) {
        answers.clear();
        vouchers::periodEndHooks().draw = [&c] { return c.draw; };
        if (c.asked) answers.pushMessage(c.answer);
        const bool written = vouchers::closing::runClosing(app::state(), march(false)).written;
        const bool asked = !answers.shown().empty() && answers.shown().front().title == QStringLiteral("    提示");
        EXPECT_EQ(asked, c.asked) << c.draw;
        if (c.draw == 90) {
            // No: 凭证表 and the report period as they were
            EXPECT_FALSE(written);
            EXPECT_EQ(ws->UsedRange().RowsCount(), used);
            EXPECT_EQ(app::state().period.g_reportEndMonth, period.g_reportEndMonth);
        }
        if (c.written) {
            EXPECT_TRUE(written);
        }
    }
}

// A balance to close in a year without vouchers (an opening on an expense account): there is no
// line to follow, so nothing is written and the user is told.
TEST_F(PeriodEndSample, NoPlaceForTheVoucher) {
    sheet::Worksheet* chart = wb->Sheets(layout::kChartSheet);
    for (int r = 3; r < 400; ++r)
        if (chart->Cells(r, 1).Text() == QStringLiteral("560201")) chart->Cells(r, layout::ccOpenDebit).setValue(100.0);
    vouchers::closing::Request rq = march(false);
    rq.yearText = QStringLiteral("2024");
    rq.monthText = QStringLiteral("12");
    const int used = ws->UsedRange().RowsCount();
    EXPECT_FALSE(vouchers::closing::runClosing(app::state(), rq).written);
    EXPECT_TRUE(answers.lastMessage().contains(QStringLiteral("没有 2024 年 12 月及以前月份的凭证"))) << answers.lastMessage().toStdString();
    EXPECT_EQ(ws->UsedRange().RowsCount(), used);
}

// A month closed while a later month's closing stands would move again what that one moved
// (closings move the balances accumulated up to their month): refused naming the later
// closing, 凭证表 as it was; once it is deleted the month closes.
TEST_F(PeriodEndSample, AMonthBeforeAStandingClosingIsRefused) {
    // February's own closing goes first: only March's stands after it
    std::vector<int> february;
    for (int r = layout::kFirstDataRow; r <= ws->UsedRange().RowsCount(); ++r)
        if (ws->Cells(r, 1).IsDate() && vb::Month(layout::cellDate(ws->Cells(r, 1).Value(), true, QString())) == 2 &&
            ws->Cells(r, 3).Text() == QStringLiteral("结转本月损益"))
            february.push_back(r);
    ASSERT_FALSE(february.empty());
    ws->deleteRows(february.front(), int(february.size()));
    app::AttachSpreadsheet();
    vouchers::closing::Request rq = march(false);
    rq.monthText = QStringLiteral("2");
    const int used = ws->UsedRange().RowsCount();
    EXPECT_FALSE(vouchers::closing::runClosing(app::state(), rq).written);
    EXPECT_TRUE(answers.lastMessage().contains(QStringLiteral("2025 年 3 月已有损益结转凭证 记-28"))) << answers.lastMessage().toStdString();
    EXPECT_EQ(ws->UsedRange().RowsCount(), used);
    removeMarch(QStringLiteral("记-28"));
    answers.clear();
    EXPECT_TRUE(vouchers::closing::runClosing(app::state(), rq).written) << answers.lastMessage().toStdString();
}

// A month that holds its depreciation voucher (March's 记-23) is not depreciated again: refused
// naming it, 凭证表 as it was; asked again (the window's 是), a second one is booked.
TEST_F(PeriodEndSample, AMonthHoldingItsDepreciationIsRefusedASecond) {
    const int used = ws->UsedRange().RowsCount();
    const vouchers::depreciation::Outcome refused = vouchers::depreciation::bookDepreciation(*wb, QStringLiteral("记-"));
    ASSERT_TRUE(refused.stop.has_value());
    EXPECT_EQ(refused.booked, QStringLiteral("记-23"));
    EXPECT_TRUE(refused.stop->message.contains(QStringLiteral("2025 年 3 月已有折旧计提凭证 记-23"))) << refused.stop->message.toStdString();
    EXPECT_TRUE(refused.number.isEmpty());
    EXPECT_EQ(ws->UsedRange().RowsCount(), used);
    const vouchers::depreciation::Outcome again = vouchers::depreciation::bookDepreciation(*wb, QStringLiteral("记-"), true);
    EXPECT_FALSE(again.stop.has_value());
    EXPECT_EQ(again.number, QStringLiteral("记-29"));
}

TEST_F(PeriodEndSample, BadPeriods) {
    for (const auto& [y, m] : {std::pair{"二〇二五", "3"}, std::pair{"2025", "13"}, std::pair{"2025", ""}}) {
        answers.clear();
        vouchers::closing::Request rq = march(false);
        rq.yearText = QString::fromUtf8(y);
        rq.monthText = QString::fromUtf8(m);
        EXPECT_FALSE(vouchers::closing::runClosing(app::state(), rq).written);
        EXPECT_TRUE(answers.lastMessage().contains(QStringLiteral("无效"))) << answers.lastMessage().toStdString();
    }
}

TEST_F(PeriodEndSample, DepreciationBooksMarchAgain) {
    removeMarch(QStringLiteral("记-23"));
    const vouchers::depreciation::Outcome o = vouchers::depreciation::bookDepreciation(*wb, QStringLiteral("记-"));
    EXPECT_EQ(o.number, QStringLiteral("记-29")) << "after March's last line, 记-28";
    EXPECT_FALSE(o.stop.has_value());
    EXPECT_TRUE(o.raiseSpreadsheet);
    EXPECT_EQ(o.message, QStringLiteral("计提折旧完成，凭证号为：2025 年 3 月份 记-29 号。"));
    const int first = ws->Selection().Row();
    EXPECT_EQ(ws->Cells(first - 1, 2).Text(), QStringLiteral("记-28"));
    QMap<QString, qint64> expected = {{QStringLiteral("560107"), 332500}, {QStringLiteral("560223"), 322578}, {QStringLiteral("1602"), -655078}};
    EXPECT_EQ(voucherAt(first, o.number), expected);
    EXPECT_EQ(ws->Cells(first, 3).Text(), QStringLiteral("计提折旧  3月份"));
    EXPECT_EQ(ws->Cells(first, 5).Text(), QStringLiteral("销售费用-折旧费")) << "named by 凭证表's change procedure";
    EXPECT_EQ(ws->Cells(first + 2, 5).Text(), QStringLiteral("累计折旧"));
    EXPECT_EQ(o.lastVoucherRow, first - 1);

    // Each asset's O is its straight-line amount of the month.
    sheet::Worksheet* assets = wb->Sheets(layout::kFixedAssetSheet);
    int counted = 0;
    for (int r = 5; !assets->Cells(r, 1).Text().isEmpty(); ++r, ++counted) {
        double cost = 0, rate = 0, years = 0;
        readers::cellNumber(assets->Cells(r, 10).Value2(), &cost);
        readers::cellNumber(assets->Cells(r, 12).Value2(), &rate);
        readers::cellNumber(assets->Cells(r, 9).Value2(), &years);
        EXPECT_EQ(cents(assets->Cells(r, 15).Value2()), common::Amount::of(cost * (1 - rate) / (years * 12)).cents()) << r;
    }
    EXPECT_EQ(counted, 5);
}

// The report date and the amounts may stand as text that reads as a date and as numbers.
TEST_F(PeriodEndSample, DepreciationReadsTextDatesAndAmounts) {
    removeMarch(QStringLiteral("记-23"));
    sheet::Worksheet* assets = wb->Sheets(layout::kFixedAssetSheet);
    assets->Unprotect(layout::kFixedAssetPassword);
    assets->Cells(2, 12).setValue(CellValue::text(QStringLiteral("2025-03-31")));
    assets->Cells(5, 15).setValue(CellValue::text(QStringLiteral("3,325.00")));
    assets->Cells(6, 15).ClearContents();   // an empty amount counts as 0: no K needed
    assets->Cells(6, 11).ClearContents();
    const vouchers::depreciation::Outcome o = vouchers::depreciation::bookDepreciation(*wb, QStringLiteral("记-"));
    const QMap<QString, qint64> expected = {{QStringLiteral("560107"), 332500}, {QStringLiteral("560223"), 322578 - 171528},
                                            {QStringLiteral("1602"), -655078 + 171528}};
    EXPECT_EQ(voucherAt(ws->Selection().Row(), o.number), expected);
    EXPECT_EQ(ws->Cells(ws->Selection().Row(), 1).Text(), QStringLiteral("2025-03-31"));
}

// With sub-accounts under 累计折旧 every asset names its credit account in U; one debit line
// per K, one credit line per U.
TEST_F(PeriodEndSample, DepreciationCreditsSubAccounts) {
    removeMarch(QStringLiteral("记-23"));
    sheet::Worksheet* chart = wb->Sheets(layout::kChartSheet);
    int at = 0;
    for (int r = 3; r < 400 && !at; ++r)
        if (chart->Cells(r, 3).Text() == QStringLiteral("累计折旧")) at = r;
    ASSERT_GT(at, 0);
    chart->insertRows(at + 1, 1);
    chart->Cells(at + 1, 1).setValue(CellValue::number(160201));
    chart->Cells(at + 1, 3).setValue(CellValue::text(QStringLiteral("房屋设备")));
    sheet::Worksheet* assets = wb->Sheets(layout::kFixedAssetSheet);
    assets->Unprotect(layout::kFixedAssetPassword);
    for (int r = 5; r <= 9; ++r) assets->Cells(r, 21).setValue(CellValue::number(r <= 6 ? 160201 : 160202));
    const vouchers::depreciation::Outcome o = vouchers::depreciation::bookDepreciation(*wb, QStringLiteral("转-"));
    EXPECT_EQ(o.number, QStringLiteral("转-1"));
    const QMap<QString, qint64> expected = {{QStringLiteral("560107"), 332500}, {QStringLiteral("560223"), 322578},
                                            {QStringLiteral("160201"), -504028}, {QStringLiteral("160202"), -151050}};
    EXPECT_EQ(voucherAt(ws->Selection().Row(), o.number), expected);
    // an asset with depreciation but without its credit account is refused
    assets->Cells(8, 21).ClearContents();
    const vouchers::depreciation::Outcome refused = vouchers::depreciation::bookDepreciation(*wb, QStringLiteral("转-"));
    ASSERT_TRUE(refused.stop.has_value()) << "booked without U";
    EXPECT_TRUE(refused.stop->message.contains(QStringLiteral("第 8 行（U列）"))) << refused.stop->message.toStdString();
    EXPECT_TRUE(refused.number.isEmpty());
}

// The register's amounts may carry binary noise (a difference of two cent amounts, as older
// registers compute O) or cancel out: the voucher still carries exact cent amounts, a key that
// nets to zero gets no line and a register that nets to zero is refused.
TEST_F(PeriodEndSample, DepreciationSumsInWholeCents) {
    struct Case {
        const char* name;
        std::vector<std::pair<double, int>> rows;   // O and K of rows 5..
        std::map<int, double> debits;               // exact F by K
        double credit;                              // exact G on 1602; 0: refused
    } const cases[] = {
        {"older formulas", {{3325, 560107}, {1715.2799999999988, 560223}, {665, 560223}, {456, 560223}, {389.5, 560223}},
         {{560107, 3325.0}, {560223, 3225.78}}, 6550.78},
        {"tenths", {{0.1, 560223}, {0.2, 560223}, {3325, 560107}}, {{560223, 0.3}, {560107, 3325.0}}, 3325.3},
        {"a key nets to zero", {{0.1, 560223}, {0.2, 560223}, {-0.3, 560223}, {3325, 560107}}, {{560107, 3325.0}}, 3325.0},
        {"all net to zero", {{0.1, 560223}, {0.2, 560223}, {-0.3, 560223}}, {}, 0},
    };
    for (const Case& c : cases) {
        TearDown();
        SetUp();
        removeMarch(QStringLiteral("记-23"));
        sheet::Worksheet* assets = wb->Sheets(layout::kFixedAssetSheet);
        assets->Unprotect(layout::kFixedAssetPassword);
        for (int r = 5; r <= 9; ++r) assets->Cells(r, 15).setValue(0.0);
        int r = 5;
        for (const auto& [o, k] : c.rows) {
            assets->Cells(r, 15).setValue(o);
            assets->Cells(r++, 11).setValue(double(k));
        }
        const int used = ws->UsedRange().RowsCount();
        const vouchers::depreciation::Outcome o = vouchers::depreciation::bookDepreciation(*wb, QStringLiteral("记-"));
        if (o.stop) {
            EXPECT_EQ(c.credit, 0) << c.name << ": " << o.stop->message.toStdString();
            EXPECT_TRUE(o.stop->message.contains(QStringLiteral("应计提数为0"))) << c.name;
            EXPECT_EQ(ws->UsedRange().RowsCount(), used) << c.name;
            continue;
        }
        ASSERT_NE(c.credit, 0) << c.name << ": booked";
        std::map<int, double> debits;
        double credit = 0;
        int lines = 0;
        for (int row = ws->Selection().Row(); ws->Cells(row, 2).Text() == o.number; ++row, ++lines) {
            const sheet::CellValue f = ws->Cells(row, 6).Value2(), g = ws->Cells(row, 7).Value2();
            if (f.isNumber()) debits[int(ws->Cells(row, 4).Value2().asNumber())] = f.asNumber();
            if (g.isNumber()) credit = g.asNumber();
        }
        EXPECT_EQ(debits, c.debits) << c.name << ": the exact doubles of the cent amounts";
        EXPECT_EQ(credit, c.credit) << c.name;
        EXPECT_EQ(lines, int(c.debits.size()) + 1) << c.name;
    }
}

TEST_F(PeriodEndSample, DepreciationRefusals) {
    sheet::Worksheet* assets = wb->Sheets(layout::kFixedAssetSheet);
    assets->Unprotect(layout::kFixedAssetPassword);
    const int total = [&] {
        for (int r = 5; r < 100; ++r)
            if (assets->Cells(r, 2).Text() == QStringLiteral("合计")) return r;
        return 0;
    }();
    ASSERT_GT(total, 0);
    struct Case {
        std::function<void()> change;
        const char* contains;
    } const cases[] = {
        {[&] { assets->Cells(2, 12).setValue(CellValue::text(QStringLiteral("三月底"))); }, "L2"},
        {[&] { assets->Cells(2, 12).setDate(vb::DateSerial(2025, 4, 30)); }, "2025 年 4 月的凭证"},
        {[&] { assets->Cells(7, 2).setValue(CellValue::text(QStringLiteral("小计"))); }, "请先删除第 7 行小计行"},
        {[&] { assets->Cells(total + 20, 2).setValue(CellValue::text(QStringLiteral("备注"))); }, "合计行"},
        {[&] { assets->Cells(6, 11).ClearContents(); }, "第 6 行（K列）"},
        {[&] { assets->Cells(6, 15).setValue(CellValue::text(QStringLiteral("一百"))); }, "O6"},
        {[&] { for (int r = 5; r < total; ++r) assets->Cells(r, 15).setValue(0.0); }, "应计提数为0"},
        {[&] { wb->Sheets(layout::kChartSheet)->RangeA1(QStringLiteral("C3:C5000")).Replace(QStringLiteral("累计折旧"), QStringLiteral("折旧")); },
         "未找到 累计折旧"},
    };
    const int used = ws->UsedRange().RowsCount();
    for (const Case& c : cases) {
        TearDown();
        SetUp();
        assets = wb->Sheets(layout::kFixedAssetSheet);
        assets->Unprotect(layout::kFixedAssetPassword);
        c.change();
        answers.clear();
        const vouchers::depreciation::Outcome o = vouchers::depreciation::bookDepreciation(*wb, QStringLiteral("记-"));
        ASSERT_TRUE(o.stop.has_value()) << "booked: " << c.contains;
        EXPECT_TRUE(o.stop->message.contains(QString::fromUtf8(c.contains))) << o.stop->message.toStdString();
        EXPECT_FALSE(o.raiseSpreadsheet);
        EXPECT_TRUE(answers.shown().empty()) << "the refusal is the caller's to show";
        EXPECT_EQ(ws->UsedRange().RowsCount(), used) << c.contains;
    }
}

} // namespace
