#pragma once
// The workbook theme: the palette that theme colour references in cell formats resolve
// against, and the theme part written for a workbook that has none of its own.

#include <QByteArray>
#include <QString>
#include <array>
#include <cstdint>
#include <vector>

namespace sheet::theme {

// Colours in the order of the theme's colour scheme: dk1 lt1 dk2 lt2 accent1-6 hlink folHlink.
// A workbook without a theme part uses these, and the part we write for it holds them.
inline constexpr std::array<std::uint32_t, 12> kDefaultColors = {
    0x000000, 0xFFFFFF, 0x44546A, 0xE7E6E6, 0x4472C4, 0xED7D31,
    0xA5A5A5, 0xFFC000, 0x5B9BD5, 0x70AD47, 0x0563C1, 0x954F72};

inline constexpr const char* kContentType = "application/vnd.openxmlformats-officedocument.theme+xml";

// The twelve scheme colours of a theme part; a colour the part lacks or gives in a form we do
// not read keeps its default. Throws SheetError when the part is not well-formed XML.
std::vector<std::uint32_t> readColors(const QByteArray& xml, const QString& partName);

// The text of the theme part written for workbooks without one: the default colours, 等线
// for Latin and Chinese text, and the least format scheme the file format requires.
QByteArray defaultPart();

} // namespace sheet::theme
