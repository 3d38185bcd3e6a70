#pragma once
// The sample account set: a small trading company's first quarter, kept as readable tables in
// templates/sample/ and written both as a workbook account set and as a database account set.

#include "templates/charts.h"

#include <QDate>
#include <QMap>
#include <QString>
#include <QStringList>
#include <vector>

namespace tpl {

struct SampleItem {
    QString code;
    int level = 0;
    QString name;
};

struct SampleItemOpening {
    QString account, item;
    double debit = 0, credit = 0;
};

struct SampleLine {
    QDate date;
    QString voucherNo;      // "记-5"
    QString summary;
    QString account;
    double debit = 0, credit = 0;
    QString item;           // auxiliary item code or empty
    int attachments = 0;    // 0 = none given
};

struct SampleAsset {
    QStringList fields;     // the columns of assets.tsv, in order
};

struct SampleData {
    QMap<int, QString> settings;            // 序号 -> 参数
    std::vector<ChartRow> chart;            // the complete chart, opening balances rolled up
    QStringList fullNames;                  // of chart, row by row
    std::vector<SampleItem> items;
    std::vector<SampleItemOpening> itemOpenings;
    std::vector<SampleLine> lines;
    std::vector<SampleAsset> assets;
    QDate depreciationDate;                 // month end of the last voucher

    int chartIndex(const QString& code) const;   // -1 when absent
};

// Reads the tables of dir (accounts.tsv, items.tsv, item_openings.tsv, vouchers.tsv,
// assets.tsv, settings.tsv). Throws std::runtime_error naming the file and line of a bad row.
SampleData loadSample(const QString& dir);

// Consistency of the sample: every voucher balances, every line books to a leaf account of
// the chart (and an auxiliary account's lines name an item of its class), the opening
// balances of the level-1 accounts are equal on both sides, every parent's opening balance is
// the sum of its children's, item openings add up to their accounts. Returns the faults.
QStringList checkSample(const SampleData& data);

// Accumulated straight-line depreciation of an asset row at the end of month (year, month),
// the rule the formulas of 固定资产表 follow.
double accumulatedDepreciation(const SampleAsset& asset, int year, int month);

// The workbook from the small-enterprise template at templatePath.
void writeSampleWorkbook(const SampleData& data, const QString& templatePath, const QString& outPath);
// The database account set (replaced when it exists).
void writeSampleDatabase(const SampleData& data, const QString& outPath);

} // namespace tpl
