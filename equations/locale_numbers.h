#pragma once
// The user's locale as the number texts of the program see it.

namespace torvik::equations {

// The decimal separator of the system locale. The engine reads single-byte separators, so
// a locale whose separator is not one ASCII character reads ".".
char LocaleDecimalSeparator();

}  // namespace torvik::equations
