#pragma once
// Pure helpers of the HTTP front.

#include <QString>

namespace Dorvik {

// The raw query with the value of every "token" parameter written as ***.
QString MaskedQuery(const QString& AQuery);

} // namespace Dorvik
