#pragma once
// The width of a text by its characters, where no window measures it in its font.

#include <QString>

namespace sheet {

// Digits of the default font (7 pixels at 96 DPI) a text takes: CJK and full-width forms
// count two, the rest one.
double estimatedWidth(const QString& t);

} // namespace sheet
