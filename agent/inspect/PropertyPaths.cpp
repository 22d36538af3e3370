/*
 * Turns a component name and a dotted sub path into the instance, and then the property, that the
 * property endpoints work on. ResolveSubObject splits the path on dots and ParsePathStep splits
 * each step into a name and an optional index. Each step must read a reference or sub-object
 * property, and an index then goes through ElementAt, which calls the class's at() method through
 * the meta-object system. ResolveTarget and ResolveProperty wrap this and turn the first failure
 * into the answer the caller returns. Every function stops at the first failure and reports it as
 * one sentence in AError.
 */
#include "PropertyPaths.h"

#include "ComponentPaths.h"

namespace Dorvik {

namespace {

// Calls at(AIndex) of AObject; its result as a QObject.
QObject* InvokeElement(QObject* AObject, const QMetaMethod& AAt, int AIndex) {
    // Result starts as a default value of at()'s return type, so data() points at storage of that
    // type for invoke to fill.
    QVariant Result(AAt.returnMetaType());
    QVariant Argument(AIndex);
    // The index is converted to the declared parameter type, so an at() taking qsizetype or uint
    // also works; a failed conversion or call throws, and ElementAt turns that into an error
    // sentence.
    if (!Argument.convert(AAt.parameterMetaType(0)))
        throw EDorvikPropertyError("the index does not fit the method.");
    if (!AAt.invoke(AObject, Qt::DirectConnection, QGenericReturnArgument(AAt.typeName(), Result.data()),
                    QGenericArgument(AAt.parameterMetaType(0).name(), Argument.constData())))
        throw EDorvikPropertyError("the method could not be called.");
    // ReferencedObject gives null for an empty pointer, which ElementAt reports as a missing
    // element.
    return ReferencedObject(Result);
}

} // namespace

bool ParsePathStep(const QString& AStep, QString& AName, int& AIndex, QString& AError) {
    const QString Step = AStep.trimmed();
    // Outputs are reset first, so every failure leaves AName empty and AIndex at -1.
    AName.clear();
    AIndex = -1;
    AError.clear();
    const qsizetype Open = Step.indexOf(u'[');
    const qsizetype Close = Step.indexOf(u']');
    // A step without brackets is a plain name: "Font" gives Font and -1.
    if (Open < 0 && Close < 0) {
        AName = Step;
        return true;
    }
    // Rejected here: a lone bracket, "]" before "[", anything after "]" as in "Columns[2]x", and a
    // second "[" as in "Columns[[2]".
    if (Open < 0 || Close < Open || Close != Step.size() - 1 || Step.indexOf(u'[', Open + 1) >= 0) {
        AError =
            AStep + QStringLiteral(" is not a step - an index goes in brackets at the end, like Columns[2].");
        return false;
    }
    AName = Step.left(Open).trimmed();
    bool Ok = false;
    // The text between the brackets is trimmed before parsing, so "Columns[ 2 ]" gives Columns and
    // 2, while "[2]" fails for its empty name and "Columns[x]" for its index.
    const int Index = Step.mid(Open + 1, Close - Open - 1).trimmed().toInt(&Ok);
    if (AName.isEmpty() || !Ok) {
        AName.clear();
        AError = AStep + QStringLiteral(" is not a step - the index has to be a whole number.");
        return false;
    }
    // toInt accepts "-1", so negatives need their own check; this keeps -1 free to mean "no
    // index".
    if (Index < 0) {
        AName.clear();
        AError = QStringLiteral("An index does not go below zero: ") + AStep + u'.';
        return false;
    }
    AIndex = Index;
    return true;
}

TDorvikInstance ElementAt(const TDorvikInstance& AObject, int AIndex, QString& AError) {
    AError.clear();
    const QString ClassName = AObject.ClassName();
    QObject* Object = AObject.Object();
    // ClassName is taken before the null test so the message can still name the class when one is
    // known.
    if (AObject.IsNull()) {
        AError = (ClassName.isEmpty() ? QStringLiteral("The object") : ClassName) +
                 QStringLiteral(" cannot be looked into.");
        return TDorvikInstance();
    }
    // When Object() is null there is no meta-object to search, so such an instance gets the
    // no-elements sentence.
    const QMetaMethod At = Object ? ElementMethod(Object->metaObject()) : QMetaMethod();
    if (!At.isValid()) {
        AError = ClassName + QStringLiteral(" holds no numbered elements.");
        return TDorvikInstance();
    }
    // Only an at() that returns QObject pointers leads further; one returning plain values has to
    // be read as a property instead.
    if (!(At.returnMetaType().flags() & QMetaType::PointerToQObject)) {
        AError = ClassName + QStringLiteral(" holds ") + QString::fromLatin1(At.typeName()) +
                 QStringLiteral(", not objects - read it with prop= instead.");
        return TDorvikInstance();
    }
    // With a readable count, indexes past it fail here: count 3 and index 3 give "holds 3, so 3 is
    // past the end". Without a count, bounds are left to at() itself.
    const std::optional<qint64> Count = CountOf(AObject);
    if (Count && AIndex >= *Count) {
        AError = Format(QStringLiteral("%s holds %d, so %d is past the end."), ClassName, *Count, AIndex);
        return TDorvikInstance();
    }
    QObject* Element = nullptr;
    try {
        Element = InvokeElement(Object, At, AIndex);
    } catch (...) {
        AError = Format(QStringLiteral("Element %d of %s could not be read: %s"), AIndex, ClassName,
                        ExceptionMessage(std::current_exception()));
        return TDorvikInstance();
    }
    if (!Element) {
        AError = Format(QStringLiteral("Element %d of %s is not there."), AIndex, ClassName);
        return TDorvikInstance();
    }
    return TDorvikInstance(Element);
}

TDorvikInstance ResolveSubObject(const TDorvikInstance& AObject, const QString& APath, QString& AError) {
    AError.clear();
    // Only the whole path is trimmed, so blanks alone give AObject, while empty steps inside, as
    // in "Font..Size" or a trailing dot, are errors.
    const QString Path = APath.trimmed();
    if (Path.isEmpty())
        return AObject;
    TDorvikInstance Current = AObject;
    for (const QString& Step : Path.split(u'.')) {
        if (Step.trimmed().isEmpty()) {
            AError = QStringLiteral("Empty step in the path: ") + APath + u'.';
            return TDorvikInstance();
        }
        QString Name;
        int Index = -1;
        if (!ParsePathStep(Step, Name, Index, AError))
            return TDorvikInstance();
        TDorvikProperty Property;
        // An unreadable property is reported exactly like a missing one.
        if (!FindProperty(Current, Name, Property) || !Property.Readable) {
            AError = Current.ClassName() + QStringLiteral(" has no readable property ") + Name + u'.';
            return TDorvikInstance();
        }
        QVariant Value;
        try {
            Value = ReadProperty(Current, Property);
        } catch (...) {
            AError = QStringLiteral("Reading ") + Name + QStringLiteral(" failed: ") +
                     ExceptionMessage(std::current_exception());
            return TDorvikInstance();
        }
        // A step leads on only through a reference, which moves to another QObject, or a
        // sub-object, which becomes a value instance tied to its holder; any other kind ends the
        // walk with a hint to use prop=.
        if (Property.Kind == TDorvikKind::Reference) {
            QObject* Referenced = ReferencedObject(Value);
            if (!Referenced) {
                AError = Name + QStringLiteral(" is empty.");
                return TDorvikInstance();
            }
            Current = TDorvikInstance(Referenced);
        } else if (Property.Kind == TDorvikKind::SubObject) {
            Current = TDorvikInstance::Member(Current, Property);
        } else {
            AError = Name + QStringLiteral(" is not an object - read it with prop=") + Name + u'.';
            return TDorvikInstance();
        }
        // The index applies to the object the step reached: "Items[2].Title" reads Items, takes
        // element 2 of that object, then looks up Title on the element.
        if (Index >= 0) {
            Current = ElementAt(Current, Index, AError);
            // ElementAt clears AError on entry, so a non-empty AError here means that call failed.
            if (!AError.isEmpty())
                return TDorvikInstance();
        }
    }
    return Current;
}

bool ResolveTarget(const QString& AName, const QString& ASub, QObject*& AComponent, TDorvikInstance& ATarget,
                   TDorvikResponse& AError) {
    AComponent = FindComponentByPath(AName);
    if (!AComponent) {
        AError = NotFoundResponse(QStringLiteral("component"), AName);
        return false;
    }
    QString Error;
    // Sub path failures become 404s carrying ResolveSubObject's sentence, while an unknown
    // component goes through NotFoundResponse instead.
    ATarget = ResolveSubObject(TDorvikInstance(AComponent), ASub, Error);
    if (!Error.isEmpty()) {
        AError = ErrorResponse(Error, 404);
        return false;
    }
    return true;
}

bool ResolveProperty(const QString& AName, const QString& ASub, const QString& AProp, QObject*& AComponent,
                     TDorvikInstance& ATarget, TDorvikProperty& AProperty, TDorvikResponse& AError) {
    if (!ResolveTarget(AName, ASub, AComponent, ATarget, AError))
        return false;
    // The property is looked up on the target the sub path reached, not on the component.
    if (!FindProperty(ATarget, AProp, AProperty)) {
        AError = NotFoundResponse(QStringLiteral("property"), AProp);
        return false;
    }
    return true;
}

} // namespace Dorvik
