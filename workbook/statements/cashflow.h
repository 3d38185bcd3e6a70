#pragma once
// The cash-flow statements of the report tab. Each gives the cash lines of 凭证表 their items
// first (a finished step of its own), then checks every cash line of the report year up to
// the end month, sums the items and, for the small-enterprise form, takes the opening and
// closing cash from the balance computation, all before 现金流量表 is replaced: a stopped
// run leaves the previous sheet as it was.

#include "accounting/codestructure.h"
#include "accounting/report.h"
#include "common/amount.h"
#include "platform/sheet/model.h"
#include "sheetlayout/readers/sheets.h"
#include "workbook/statements/cashflowitems.h"
#include "workbook/statements/formats.h"
#include "workbook/statements/income.h"

#include <QString>
#include <map>
#include <optional>

namespace statements {

inline const QString kCashFlowSheet = QStringLiteral("现金流量表");
inline const QString kCashFlowTemplate01 = QStringLiteral("现金流量表模板01");
inline const QString kCashFlowTemplate10 = QStringLiteral("现金流量表模板10");

// The stop messages of the scan; `row` is the sheet row of 凭证表.
QString cashFlowMissingCodeMessage(int row);
QString cashFlowEmptyItemMessage(int row, CashFlowKind kind);
QString cashFlowNotNumericMessage(int row);
QString cashFlowRangeMessage(int row, CashFlowKind kind);
QString cashFlowNoEffectMessage();
// A sheet the run needs is missing (the template, or a source sheet).
QString cashFlowMissingSheetMessage(const QString& name, bool isTemplate);

struct CashFlowPeriod {
    int year = 0, startMonth = 1, endMonth = 1;
};

// The item sums of one scan: net debit (debit minus credit) per item number.
struct CashFlowSums {
    std::map<int, common::Amount> period, year;
    std::optional<QString> stop;   // the message the scan stopped with
    bool showColumnQ = false;      // the stop asks for column Q of 凭证表 to be made visible
};

// Scans every line of 凭证表 (columns A to G and Q, read through readers::voucherColumns) dated
// in the report year up to the end month, wherever it stands; empty rows up to the last dated
// row are skipped and a line without a date stops the scan. The cash lines are those of the
// set's `system` (accounting::isCashPrefix). The small-enterprise scan passes over cash lines
// without amounts; the non-profit one needs an item on every cash line.
CashFlowSums sumCashFlowItems(const readers::SheetColumns& vouchers, CashFlowKind kind, common::AccountingSystem system,
                              const CashFlowPeriod& period);

// The same scan over the lines markCashFlowColumn read and marked: the sums and the stop of
// sumCashFlowItems over 凭证表 as it stands after the marking.
CashFlowSums sumCashFlowLines(const CashFlowReadLines& lines, CashFlowKind kind, const CashFlowPeriod& period);

// The opening and closing cash of the small-enterprise form: accounting/cashflow.h.
using accounting::CashBalances;
using accounting::cashBalances;

// What a cash-flow command is asked for: the attached account set and its application, the
// report period, the unit, and for the small-enterprise form's cash the balance table's
// request (its year and options; the month and the code structure are the run's own).
struct CashFlowRequest {
    sheet::Application* application = nullptr;
    sheet::Workbook* workbook = nullptr;
    accounting::ReportPeriod period;
    QString unitName;
    balances::BalanceRequest balance;
};

// What a cash-flow command gives back: the statement's outcome, and the code structure the
// small-enterprise form read afresh for its balances (also when the read stopped half-way),
// which the program keeps as its own.
struct CashFlowOutcome : StatementOutcome {
    std::optional<accounting::CodeStructure> codeStructure;
};

// Command1 (小企业准则, 会小企03表): 现金流量表 from 现金流量表模板01. An account set whose
// 账套基础信息表 C53 is 10 gets the non-profit statement instead. The report export and the
// indicator window run it for a period they set.
CashFlowOutcome cashFlowStatement(const CashFlowRequest& request);
// Command12 (民非格式, 会民非03表): 现金流量表 from 现金流量表模板10.
CashFlowOutcome nonProfitCashFlowStatement(const CashFlowRequest& request);

} // namespace statements
