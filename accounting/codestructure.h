#pragma once
// The account-code structure: one digit per level ("422222": a first level of four digits,
// then levels of two) and the lookup tables it gives, keyed by the cumulative code length
// after a level. Both formats build their tables here.

#include <QMap>
#include <QString>

namespace accounting {

// The structure of an account set that names none.
inline const QString kDefaultCodeStructure = QStringLiteral("422222");

// The three lookup tables of a structure ("422222" gives the keys 4, 6, 8 …).
struct CodeStructureTables {
    QMap<int, int> levelDigits;       // digits of the level ending at that length
    QMap<int, int> nextLevelDigits;   // digits of the next level (0 after the last level)
    QMap<int, int> levelNumber;       // the level's number (1, 2, 3 …)
};

// The number of leading characters that are digits 1-9: the levels a structure holds before
// a 0 or a character that is not a digit ends it.
int codeStructureLevels(const QString& structure);
// The tables of the levels before the first character that is not a digit 1-9.
CodeStructureTables codeStructureTables(const QString& structure);

// A structure as read from an account set: its text and its tables.
struct CodeStructure {
    bool read = false;          // the text was read (a missing settings sheet leaves it unread)
    QString text;
    QMap<int, int> levelDigits, nextLevelDigits, levelNumber;
};

// The display text of a structure: digits joined by "-", cut to four levels when the fifth
// and sixth levels both have two digits ("422222" gives "4-2-2-2").
QString codeStructureDisplay(const QString& structure);

} // namespace accounting
