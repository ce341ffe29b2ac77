#pragma once
// The integration methods, as one table: whatever has to know the list of methods (the
// run, one step for the analysis, the window's combo box, the batch tool's option, the
// view window's legend) reads it from here, so they agree by construction. Adding a
// method means a row here, its kernel and its tests.

#include <array>
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace torvik {

// In ComboBox2's order: the index of an item is the enumerator's value.
enum class Method { Rectangle, Trapezoid, SemiImplicitEuler, ImplicitTrapezoid, RungeKutta4 };

// Where a run's first step takes the summator from.
enum class SummatorStart {
  Kept,        // what the previous run or a reset left (the rectangle rule)
  Zero,        // 0 at the start of every run (the trapezoid rule)
  FromValues,  // the sum of the loaded initial values, as a textbook method starts
};

struct MethodInfo {
  Method method;
  std::string_view name;         // on the command line
  std::string_view russianName;  // ComboBox2 and the view window's legend, UTF-8
  std::string_view toolTip;      // ComboBox2's item: order and character, one line, UTF-8
  // The state carried from one step to the next besides LvlValue[0..MaxLvl]: the trapezoid
  // memory LvlPrev[0..MaxLvl], and the summator. A method that does not carry the
  // summator sums it from the values at the start of each step, so a reset cannot reach
  // it.
  bool carriesPrev;
  bool carriesSummator;
  SummatorStart summatorStart;
};

inline constexpr std::array<MethodInfo, 5> kMethods{{
    {Method::Rectangle, "rectangle", "Прямоугольник",
     "Порядок 1, явный: шаг Эйлера, первый шаг берёт сумматор с прошлого счёта", false, true,
     SummatorStart::Kept},
    {Method::Trapezoid, "trapezoid", "Трапеция",
     "Порядок 1, явный: среднее двух последних входов интегратора", true, true,
     SummatorStart::Zero},
    {Method::SemiImplicitEuler, "semi-implicit", "Полунеявный Эйлер",
     "Порядок 1, полунеявный: сверху вниз по цепочке, энергия колебаний ограничена", false, false,
     SummatorStart::FromValues},
    {Method::ImplicitTrapezoid, "implicit-trapezoid", "Неявная трапеция",
     "Порядок 2, неявный, A-устойчивый: устойчив при любом шаге", false, false,
     SummatorStart::FromValues},
    {Method::RungeKutta4, "rk4", "Рунге — Кутта 4",
     "Порядок 4, явный: классический четырёхстадийный метод", false, false,
     SummatorStart::FromValues},
}};

constexpr const MethodInfo& Describe(Method method) {
  return kMethods[static_cast<std::size_t>(method)];
}

// ComboBox2's item index; empty for anything else (-1, no selection, included).
constexpr std::optional<Method> MethodFromIndex(int index) {
  if (index < 0 || index >= static_cast<int>(kMethods.size())) return std::nullopt;
  return kMethods[static_cast<std::size_t>(index)].method;
}

// The command-line name, exactly; empty for anything else.
constexpr std::optional<Method> MethodFromName(std::string_view name) {
  for (const MethodInfo& info : kMethods) {
    if (info.name == name) return info.method;
  }
  return std::nullopt;
}

// The command-line names joined by `separator`, in the table's order.
inline std::string MethodNames(std::string_view separator) {
  std::string names;
  for (const MethodInfo& info : kMethods) {
    if (!names.empty()) names += separator;
    names += info.name;
  }
  return names;
}

}  // namespace torvik
