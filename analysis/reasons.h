#pragma once
// The beginnings of the texts that say why a part of the analysis is missing, and the
// reason that several parts share.

namespace torvik::analysis {

inline constexpr const char* kExactUnavailable = "Точное решение недоступно: ";
inline constexpr const char* kStabilityUnknown = "Устойчивость не определена: ";
inline constexpr const char* kOrderNotMeasured = "Порядок не измерен: ";
inline constexpr const char* kOutOfDoubleRange = "значения вне диапазона чисел double";

}  // namespace torvik::analysis
