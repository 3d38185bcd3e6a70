#pragma once
// A small sound package of one workbook whose parts the parts fuzz target replaces with its
// input. The input holds the replaced parts in the order of kFedParts, separated by
// kSeparator; parts it does not reach keep their defaults.

#include <QByteArray>
#include <QList>
#include <QString>

namespace fuzz {

inline constexpr const char kSeparator[] = "\n@@@@\n";

struct DefaultPart {
    const char* name;
    const char* xml;
};

// Parts the input may replace, in input order.
const QList<DefaultPart>& fedParts();
// The rest of the package (content types, relationships, the second sheet).
const QList<DefaultPart>& fixedParts();

// Splits an input into the fed parts (fewer when the input holds fewer).
QList<QByteArray> splitInput(const QByteArray& input);
QByteArray joinParts(const QList<QByteArray>& parts);

// Writes the package an input makes: the fixed parts and the fed parts (defaults where the
// input holds fewer). With ZT_FUZZ_PACKAGE_OUT set it is also kept there, for reproducing a
// finding with other tools.
void writePackage(const QByteArray& input, const QString& path);

} // namespace fuzz
