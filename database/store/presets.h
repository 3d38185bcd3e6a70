#pragma once
// Preset texts of a new database account set: the four charts of accounts, the auxiliary
// items and the settings rows. A preset text is rows separated by "|" and fields by ",";
// the charts end with "|", the other two do not. The texts are kept as data files (one row a
// line) embedded in the program and joined here.

#include <QString>
#include <QStringList>
#include <vector>

namespace store {

QString kemubiao01();      // 小企业会计准则, system 1, 177 rows
QString kemubiao02();      // 民间非营利组织会计制度, system 10, 102 rows
QString kemubiao03();      // 政府会计制度, system 20, 107 rows
QString kemubiao04();      // 村集体经济组织会计制度, system 30, 251 rows
QString fzhsbiao();        // auxiliary items, 40 rows
QString jichuxinxibiao();  // settings rows 序号 1-100

// Whether the code is one of the accounting systems a database account set is made for.
bool isKnownSystem(int system);
// The chart text and its row count for a system code; throws db::Error for another code.
QString chartPreset(int system);
int chartRowCount(int system);

// Splits a preset text and keeps the first `rows` rows with their first `fields` fields;
// throws db::Error naming the preset when it holds fewer.
std::vector<QStringList> parsePreset(const QString& text, int rows, int fields, const QString& presetName);

} // namespace store
