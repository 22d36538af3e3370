#pragma once
// A component's signals and invokable methods, and subscriptions to its
// signals whose emissions become events (their arguments shown as
// /property shows values).

#include "Core.h"

#include <QMetaMethod>

namespace Dorvik {

// GET /signals?name=
TDorvikResponse HandleSignals(const TDorvikParams& AParams);
// GET, POST and DELETE /subscriptions
TDorvikResponse HandleSubscriptions(TDorvikMethod AMethod, const TDorvikParams& AParams);

// The methods of AObject's class whose name or signature is AText, among
// those AAccept takes (a signature matches exactly, a name every overload).
QList<QMetaMethod> MethodsNamed(const QObject* AObject, const QString& AText,
                                const std::function<bool(const QMetaMethod&)>& AAccept);
// "valueChanged(int)"
QString SignatureOf(const QMetaMethod& AMethod);

} // namespace Dorvik
