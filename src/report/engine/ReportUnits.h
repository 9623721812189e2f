// The units every report position and size is measured in, once for the
// library: report pixels (93 / 1.015 = 91.6256... per inch), paper in tenths
// of a millimetre (254 per inch), fonts measured at 96 pixels per inch.
// Scaled values become integers with Round (platform/rtl/Arith.h: halves to
// even); truncation (Trunc, div) only where it is said.
#pragma once

constexpr double frPixelsPerInch = 93.0 / 1.015;
constexpr double frTenthsMmPerInch = 254.0;
constexpr int frFontPixelsPerInch = 96;
