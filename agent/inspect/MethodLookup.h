#pragma once
// A component's methods as requests name them: by name (every overload) or
// by signature, with types compared as types, and their signatures as text.

#include <QList>
#include <QMetaMethod>
#include <QString>

#include <functional>

namespace Dorvik {

// "valueChanged(int)"
QString SignatureOf(const QMetaMethod& AMethod);
// The signatures joined by ", ", for refusals that name candidates.
QString SignaturesText(const QList<QMetaMethod>& AMethods);
// A public slot or Q_INVOKABLE method: what a client may call.
bool IsInvokable(const QMetaMethod& AMethod);

// The methods of AObject's class whose name or signature is AText, among
// those AAccept takes (a signature matches exactly, a name every overload).
QList<QMetaMethod> MethodsNamed(const QObject* AObject, const QString& AText,
                                const std::function<bool(const QMetaMethod&)>& AAccept);

} // namespace Dorvik
