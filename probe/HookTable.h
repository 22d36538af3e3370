#pragma once
// The check of Qt's hook table before the probe writes into it: the probe
// knows one layout (qhooks_p.h of the Qt it was built against), and an entry
// written at the wrong index would break the program instead of starting an
// agent. Plain C++, so that the rule is testable without a preloaded probe.

#include <cstdint>
#include <string>

namespace DorvikProbe {

// The layout the probe was built for: the table's version (qhooks.cpp bumps
// it whenever an entry is added) and its number of entries.
inline constexpr std::uintptr_t BuiltHookDataVersion = 3;
inline constexpr std::uintptr_t BuiltHookDataSize = 7;

// Empty when a table of this version and size is the one the probe was built
// for; else the one line that says why the probe stays out.
std::string HookTableMismatch(std::uintptr_t AVersion, std::uintptr_t ASize);

} // namespace DorvikProbe
