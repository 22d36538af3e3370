/*
 * Turns the method text of a request into the matching methods of an object's class, using Qt's
 * meta-object system. SignatureOf and SignaturesText turn the results back into text, and
 * IsInvokable is one filter a caller may pass as AAccept.
 */
#include "MethodLookup.h"

#include <QMetaObject>
#include <QStringList>

namespace Dorvik {

QString SignatureOf(const QMetaMethod& AMethod) {
    return QString::fromLatin1(AMethod.methodSignature());
}

QString SignaturesText(const QList<QMetaMethod>& AMethods) {
    QStringList Names;
    for (const QMetaMethod& M : AMethods)
        Names << SignatureOf(M);
    return Names.join(QStringLiteral(", "));
}

bool IsInvokable(const QMetaMethod& AMethod) {
    return AMethod.access() == QMetaMethod::Public &&
           (AMethod.methodType() == QMetaMethod::Slot || AMethod.methodType() == QMetaMethod::Method);
}

QList<QMetaMethod> MethodsNamed(const QObject* AObject, const QString& AText,
                                const std::function<bool(const QMetaMethod&)>& AAccept) {
    QList<QMetaMethod> Found;
    const QMetaObject* Class = AObject->metaObject();
    const QString Text = AText.trimmed();
    const qsizetype Open = Text.indexOf(u'(');
    // The name is the text before the first '('. With no '(' the whole trimmed text is the name,
    // and every overload may match.
    const QByteArray Name = (Open < 0 ? Text : Text.left(Open)).trimmed().toLatin1();
    // A signature's types compare as types: qint64 is qlonglong to Qt.
    QList<QByteArray> Types;
    if (Open >= 0) {
        // This is the part after '(', with a trailing ')' dropped when present. "setValue( int )"
        // gives Name "setValue" and Types {"int"}. "reset()" gives no types, so it matches only
        // overloads without parameters.
        const QByteArray Inside = Text.mid(Open + 1).chopped(Text.endsWith(u')') ? 1 : 0).toLatin1();
        for (const QByteArray& Type : Inside.split(','))
            if (!Type.trimmed().isEmpty())
                Types.append(QMetaObject::normalizedType(Type.trimmed().constData()));
    }
    const auto TypesFit = [&Types](const QMetaMethod& M) {
        if (M.parameterCount() != Types.size())
            return false;
        for (int I = 0; I < M.parameterCount(); ++I) {
            const QMetaType Given = QMetaType::fromName(Types[I]);
            if (Types[I] != M.parameterTypeName(I) && !(Given.isValid() && Given == M.parameterMetaType(I)))
                return false;
        }
        return true;
    };
    // methodCount covers inherited methods too, so overloads declared in base classes are found as
    // well, in meta-object index order.
    for (int I = 0; I < Class->methodCount(); ++I) {
        const QMetaMethod M = Class->method(I);
        if (AAccept(M) && M.name() == Name && (Open < 0 || TypesFit(M)))
            Found.append(M);
    }
    return Found;
}

} // namespace Dorvik
