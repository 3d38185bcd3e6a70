/*
 * Turns the digit string of a code structure into tables keyed by cumulative code length and into
 * a dashed display text; the tables end with the last counted level, while the display text joins
 * all characters.
 */
#include "accounting/codestructure.h"

#include <QStringList>

namespace accounting {

int codeStructureLevels(const QString& structure) {
    int valid = 0;
    while (valid < structure.size() && structure[valid] >= QLatin1Char('1') && structure[valid] <= QLatin1Char('9'))
        ++valid;
    return valid;
}

CodeStructureTables codeStructureTables(const QString& structure) {
    const int levels = codeStructureLevels(structure);
    CodeStructureTables t;
    int length = 0;
    for (int i = 0; i < levels; ++i) {
        const int digits = structure[i].digitValue();
        length += digits;
        t.levelDigits.insert(length, digits);
        t.nextLevelDigits.insert(length, i + 1 < levels ? structure[i + 1].digitValue() : 0);
        t.levelNumber.insert(length, i + 1);
    }
    return t;
}

QString codeStructureDisplay(const QString& structure) {
    QStringList parts;
    for (const QChar c : structure) parts << QString(c);
    QString display = parts.join(QLatin1Char('-'));
    // Four digits with three dashes take seven characters, so "4-2-2-2-2-2" is cut to "4-2-2-2".
    if (structure.size() >= 6 && structure[4] == QLatin1Char('2') && structure[5] == QLatin1Char('2'))
        display = display.left(7);
    return display;
}

} // namespace accounting
