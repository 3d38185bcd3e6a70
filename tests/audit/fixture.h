#pragma once
// An account set in memory with a 科目余额表 written from a balance report as the balance
// command writes it, a complete project record, and a run request over them whose papers land
// in a scratch folder.

#include "support/balancereport.h"
#include "support/test_env.h"

#include "audit/run.h"
#include "audit/snapshot.h"
#include "workbook/balances/hooks.h"
#include "workbook/balances/tables.h"

#include <QDir>

namespace zt::test::audit {

inline ::audit::AuditInfo completeRecord() {
    ::audit::AuditInfo info;
    const char* values[] = {"财务报表审计", "2025年3月31日", "张三", "2025年4月2日", "李四", "2025年4月3日", "2025年4月1日",
                            "2025年4月5日", "北京市东城区1号", "王五", "010-1234", "审计部", "明信会计师事务所"};
    for (int f = 0; f < ::audit::afFieldCount; ++f) info.fields[std::size_t(f)] = vb::Variant(QString::fromUtf8(values[f]));
    return info;
}

// The report's rows from row 6 of a new sheet 科目余额表, under the heading rows.
inline sheet::Worksheet& writeBalanceSheet(sheet::Workbook& wb, const balances::BalanceReport& report) {
    sheet::Worksheet& ws = *wb.addSheet(QStringLiteral("科目余额表"));
    ws.Cells(1, 1).setValue(sheet::CellValue::text(QStringLiteral("科目余额表")));
    ws.Cells(3, 1).setValue(sheet::CellValue::text(QStringLiteral("核算单位： 甲公司")));
    ws.Cells(4, 1).setValue(sheet::CellValue::text(QStringLiteral("科目编码")));
    const sheet::Block b = balances::balanceTableBlock(report);
    ws.RangeOf(ws.Cells(6, 1), ws.Cells(5 + b.rows(), b.cols())).setValues(b);
    return ws;
}

// Level-1 accounts of the given names, codes 1001, 1002, … in order.
inline balances::BalanceReport levelOne(const QStringList& names) {
    balances::BalanceReport r;
    for (int i = 0; i < names.size(); ++i)
        r.rows.push_back(rep::row({QStringLiteral(" %1").arg(1001 + i), names[i], 1, QStringLiteral("借"), {double(i + 1), 0, 0, 0, 0, 0, double(i + 1), 0}}));
    return r;
}

// What the stand-in procedures saw: the member key, the row and the keys entered so far.
struct Call {
    QString key;
    int row;
    bool operator==(const Call&) const = default;
};

struct RunFixture {
    sheet::Application app;
    sheet::Workbook* book = app.Add();
    ScratchDir folder;
    std::vector<Call> calls;
    QStringList progress;
    int shown = 0, hidden = 0, windowHidden = 0;

    // The family with a recording stand-in for every member (or only those named).
    ::audit::Family family(const QString& id, const QStringList& only = {}) {
        ::audit::Family f = *::audit::familyById(id);
        for (::audit::Member& m : f.members) {
            if (!only.isEmpty() && !only.contains(m.key)) {
                m.procedure = {};
                continue;
            }
            const QString key = m.key;
            m.procedure = [this, key](::audit::PaperRun& run) { calls.push_back({key, run.accountRow.value(key)}); };
        }
        return f;
    }

    ::audit::RunRequest request(const ::audit::Family& f) {
        ::audit::RunRequest q;
        q.family = &f;
        q.application = &app;
        q.accountWorkbook = book;
        q.info = completeRecord();
        q.unitName = QStringLiteral("甲公司");
        q.programFolder = folder.path();
        q.clock = [] { return QDateTime(QDate(2023, 12, 31), QTime(9, 30, 5)); };
        q.showProgress = [this] { ++shown; };
        q.talk.progress = [this](const QString& t) { progress << t; };
        q.hideProgress = [this] { ++hidden; };
        q.hideWindow = [this] { ++windowHidden; };
        return q;
    }

    QStringList filesLeft() const { return QDir(folder.path()).entryList(QDir::Files); }
};

} // namespace zt::test::audit
