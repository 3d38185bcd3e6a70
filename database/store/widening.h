#pragma once
// Widening one level of the account-code structure from two digits to three, rewriting every
// stored account code to the new structure.

#include <QString>

namespace store {

// Sum of the first `level` digits of the structure.
int cumulativeLength(const QString& structure, int level);
// A code of at least `length` characters gets a "0" after its first length-2 characters.
QString widenCode(const QString& code, int length);
// The structure with the digit of `level` replaced by 3.
QString widenedStructure(const QString& structure, int level);
// "422222" -> "4-2-2-2-2-2".
QString dashedStructure(const QString& structure);
// Whether `level` (2-6) of a six-digit structure has two digits and so can be widened.
bool canWidenLevel(const QString& structure, int level);

// Texts of the widening window.
QString currentStructureCaption(const QString& structure);        // Label7
QString widenOptionCaption(const QString& structure, int level);   // Option1..Option5

struct WideningResult {
    QString newStructure;
    int accounts = 0;          // rows of 科目设置表 rewritten
    int voucherLines = 0;      // 凭证表
    int itemOpenings = 0;      // 项目核算科目期初余额表
    int templateLines = 0;     // 凭证模板表
};

// Widens `level` of `structure` (the structure as loaded when the window opened) in the file:
// 科目设置表 (code and sort code), 凭证表, 项目核算科目期初余额表 (code and sort code),
// 凭证模板表, settings row 63, then the full names of the chart — all in one transaction.
// A missing or repeated settings row 63 undoes everything and throws "异常错误，修改失败。".
WideningResult widenAccountCodeLevel(const QString& mdbPath, const QString& structure, int level);

} // namespace store
