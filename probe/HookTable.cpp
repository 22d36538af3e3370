#include "HookTable.h"

namespace DorvikProbe {

std::string HookTableMismatch(std::uintptr_t AVersion, std::uintptr_t ASize) {
    if (AVersion == BuiltHookDataVersion && ASize == BuiltHookDataSize)
        return {};
    return "Qt's hook table is version " + std::to_string(AVersion) + " with " + std::to_string(ASize) +
           " entries, not version " + std::to_string(BuiltHookDataVersion) + " with " +
           std::to_string(BuiltHookDataSize) + " as this probe was built for; the agent stays off.";
}

} // namespace DorvikProbe
