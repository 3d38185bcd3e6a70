/*
 * Copies the account-code structure from a workbook into AppState and answers level questions from
 * there. The tables are keyed by the total length of a code, so only its number of characters
 * counts, not its digits. A length the tables lack gives 0 or an empty string.
 */
#include "app/core/codestructure.h"

#include "app/core/appstate.h"
#include "platform/sheet/model.h"
#include "sheetlayout/codestructure.h"

namespace app {

void LoadCodeStructure() {
    sheet::Workbook* wb = state().link.g_workbook;
    if (!wb) throw sheet::SheetError(QStringLiteral("没有打开的账套文件，无法读取科目代码结构。"));
    LoadCodeStructure(*wb);
}

void keepCodeStructure(const accounting::CodeStructure& cs) {
    auto& p = state().params;
    // Only the text depends on cs.read; the three tables are replaced regardless.
    if (cs.read) p.g_codeStructure = cs.text;
    p.g_dicLevelDigits = cs.levelDigits;
    p.g_dicNextLevelDigits = cs.nextLevelDigits;
    p.g_dicLevelNumber = cs.levelNumber;
}

void LoadCodeStructure(sheet::Workbook& wb) {
    accounting::CodeStructure cs;
    // what was read stays loaded, also when the read stops half-way
    struct Keep {
        // cs is declared before keep and so outlives it: the reference is still valid when the
        // destructor runs, on return or on a throw.
        const accounting::CodeStructure& cs;
        ~Keep() { keepCodeStructure(cs); }
    } keep{cs};
    layout::readCodeStructure(wb, cs);
}

int codeLevel(const QString& code) { return state().params.g_dicLevelNumber.value(int(code.size()), 0); }

QString parentCode(const QString& code) {
    const auto& p = state().params;
    const int len = int(code.size());
    if (!p.g_dicLevelDigits.contains(len)) return QString();
    // With levels of 4, 2 and 2 digits, length 6 maps to 2, so 660201 gives 6602; length 4 maps to
    // 4, which leaves 0 and hence no parent.
    const int parentLen = len - p.g_dicLevelDigits.value(len);
    return parentLen > 0 ? code.left(parentLen) : QString();
}

int childCodeLength(const QString& code) {
    const auto& p = state().params;
    const int len = int(code.size());
    const int next = p.g_dicNextLevelDigits.value(len, 0);
    return next > 0 ? len + next : 0;
}

} // namespace app
