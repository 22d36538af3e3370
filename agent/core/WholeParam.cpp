/*
 * Reads one whole-number parameter within bounds, with a refusal worded to match the bounds.
 */
#include "WholeParam.h"

namespace Dorvik {

QString ReadWholeParam(const TDorvikParams& AParams, const QString& AName, int AMinimum, int& AValue,
                       int AMaximum) {
    const QString Text = AParams.Value(AName).trimmed();
    if (Text.isEmpty())
        return QString();
    bool Ok = false;
    // Text such as "1.5", or a number too large for int, fails toInt and gets the same refusal as
    // a number out of range.
    const int Value = Text.toInt(&Ok, 10);
    if (Ok && Value >= AMinimum && Value <= AMaximum) {
        AValue = Value;
        return QString();
    }
    // A maximum of INT_MAX means no upper bound, so the refusal names only the lower one.
    if (AMaximum == INT_MAX)
        return Format(QStringLiteral("Parameter %s must be a whole number from %d on."), AName,
                      QString::number(AMinimum));
    return Format(QStringLiteral("Parameter %s must be a whole number from %d to %d."), AName,
                  QString::number(AMinimum), QString::number(AMaximum));
}

} // namespace Dorvik
