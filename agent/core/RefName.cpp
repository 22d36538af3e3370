#include "RefName.h"

namespace Dorvik {

namespace {

// A private-use character: no name a client types begins with it by chance.
constexpr char16_t RefMarker = 0xE000;

} // namespace

QString RefAsName(const QString& ARef) {
    return QChar(RefMarker) + ARef;
}

bool IsRefName(const QString& AName) {
    return !AName.isEmpty() && AName[0] == QChar(RefMarker);
}

QString RefText(const QString& AName) {
    return IsRefName(AName) ? AName.mid(1) : AName;
}

} // namespace Dorvik
