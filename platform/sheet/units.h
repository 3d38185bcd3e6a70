#pragma once
// The spreadsheet's measure conversions: page margins and heights are kept in points.

namespace sheet {

// Application.InchesToPoints: 72 points to the inch.
inline constexpr double InchesToPoints(double inches) { return inches * 72.0; }

} // namespace sheet
