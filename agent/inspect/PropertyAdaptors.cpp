/*
 * Lists, reads and writes the properties of an object or a value through four adaptors: Qt
 * meta-properties, dynamic properties, members of a value-typed property, and registered line-list
 * extensions. Each TDorvikProperty records the adaptor that produced it, so ReadProperty,
 * WriteProperty and the line functions dispatch back to that adaptor. A TDorvikInstance is either
 * a live object held by pointer, or a link to a holder instance plus one of its properties.
 * Reading or writing a linked value goes back through the holder, recursively, down to the root
 * object. Writes pass the agent check before any adaptor runs.
 */
#include "PropertyAdaptors.h"

#include "Core.h"
#include "SettingsGuard.h"

#include <QHash>
#include <QMetaProperty>

#include <algorithm>

// The path of a member instance: the holder it came from, and the holder property whose value it
// stands for. It is held through a shared pointer, so copies of an instance share one link.
struct TDorvikInstance::TLink {
    TDorvikInstance Holder;
    TDorvikProperty Property;
};

namespace Dorvik {

namespace {

QString EnumTypeName(const QMetaEnum& AEnum) {
    const QString Name = QString::fromLatin1(AEnum.name());
    const char* Scope = AEnum.scope();
    // An enum with a scope is shown qualified, so scope "S" and name "E" give "S::E". Without a
    // scope, only the name is shown.
    return Scope && *Scope ? QString::fromLatin1(Scope) + QStringLiteral("::") + Name : Name;
}

// The endpoints refuse a change of the agent first, with 403; this keeps
// every other writer out too.
void RefuseAgentWrite(const TDorvikInstance& AInstance) {
    if (BelongsToAgent(AInstance))
        throw EDorvikPropertyError(AgentSettingsRefusalText().toStdString());
}

QObject* LiveObject(const TDorvikInstance& AInstance) {
    QObject* Object = AInstance.Object();
    // Throws instead of returning null, so every read and write on a destroyed object fails with a
    // message.
    if (!Object)
        throw EDorvikPropertyError("The object is gone.");
    return Object;
}

// Q_PROPERTYs, most derived class first.
class TMetaPropertyAdaptor : public TDorvikPropertyAdaptor {
public:
    void AddProperties(const TDorvikInstance& AInstance, QList<TDorvikProperty>& AOut) const override {
        if (const QObject* Object = AInstance.Object()) {
            // Shares the cached list instead of copying it when it comes first.
            if (AOut.isEmpty())
                AOut = ClassProperties(Object->metaObject());
            else
                AOut.append(ClassProperties(Object->metaObject()));
        }
    }

    QVariant Read(const TDorvikInstance& AInstance, const TDorvikProperty& AProperty) const override {
        QObject* Object = LiveObject(AInstance);
        // The property as listed, on an object of its class: finding it again
        // by number costs more than reading many a value.
        const QMetaObject* Declaring = AProperty.Meta.enclosingMetaObject();
        // Meta is reused only when the object's class derives from the class that declared it.
        // Otherwise the property is looked up again by its index in the object's own class.
        if (Declaring && Object->metaObject()->inherits(Declaring))
            return AProperty.Meta.read(Object);
        return Object->metaObject()->property(AProperty.Index).read(Object);
    }

    void Write(const TDorvikInstance& AInstance, const TDorvikProperty& AProperty,
               const QVariant& AValue) const override {
        QObject* Object = LiveObject(AInstance);
        // Index is an absolute property index, the same in the class that listed it and in its
        // subclasses. A false from write, such as a refused conversion, becomes an error.
        if (!Object->metaObject()->property(AProperty.Index).write(Object, AValue))
            throw EDorvikPropertyError("The value could not be written.");
    }

private:
    const QList<TDorvikProperty>& ClassProperties(const QMetaObject* AClass) const {
        // Keeps one list per class, filled on the first request and kept for the adaptor's
        // lifetime. The cache is mutable so that const lookups can fill it.
        auto It = FCache.constFind(AClass);
        if (It != FCache.constEnd())
            return It.value();
        QList<TDorvikProperty> List;
        // Walks from the class up through its superclasses and takes each class's own properties
        // from its propertyOffset on. A subclass's properties therefore come before its base's.
        for (const QMetaObject* M = AClass; M; M = M->superClass())
            for (int I = M->propertyOffset(); I < M->propertyCount(); ++I)
                List.append(Describe(M->property(I), I));
        return FCache.insert(AClass, List).value();
    }

    TDorvikProperty Describe(const QMetaProperty& AMeta, int AIndex) const {
        TDorvikProperty P;
        P.Name = QString::fromLatin1(AMeta.name());
        P.Designable = AMeta.isDesignable();
        P.Readable = AMeta.isReadable();
        P.Writable = AMeta.isWritable();
        P.Type = AMeta.metaType();
        const bool IsEnum = AMeta.isEnumType();
        if (IsEnum)
            P.Enum = AMeta.enumerator();
        // Enums and flags are kept apart for KindOf: an enum type that is a flag type passes as
        // flags, and any other enum passes as an enum.
        P.Kind = KindOf(P.Type, IsEnum && !AMeta.isFlagType(), IsEnum && AMeta.isFlagType());
        P.TypeName = IsEnum ? EnumTypeName(P.Enum) : QString::fromLatin1(AMeta.typeName());
        // Only a Reference kind records the class that its pointer type names.
        if (P.Kind == TDorvikKind::Reference)
            P.Class = P.Type.metaObject();
        P.ValueType = FindValueType(P.Type);
        P.Adaptor = this;
        P.Index = AIndex;
        P.Meta = AMeta;
        return P;
    }

    mutable QHash<const QMetaObject*, QList<TDorvikProperty>> FCache;
};

// Properties set at run time with setProperty; Qt's own (_q_) stay out.
class TDynamicPropertyAdaptor : public TDorvikPropertyAdaptor {
public:
    void AddProperties(const TDorvikInstance& AInstance, QList<TDorvikProperty>& AOut) const override {
        const QObject* Object = AInstance.Object();
        if (!Object)
            return;
        for (const QByteArray& Name : Object->dynamicPropertyNames()) {
            if (Name.startsWith("_q_"))
                continue;
            // The type facts come from the value the property holds now, because a dynamic
            // property has no declared type. Key keeps the raw name bytes for reading and writing
            // it back.
            TDorvikProperty P = Dorvik::PropertyOfType(Object->property(Name.constData()).metaType());
            P.Name = QString::fromUtf8(Name);
            P.Readable = true;
            P.Writable = true;
            P.Adaptor = this;
            P.Key = Name;
            AOut.append(P);
        }
    }

    QVariant Read(const TDorvikInstance& AInstance, const TDorvikProperty& AProperty) const override {
        return LiveObject(AInstance)->property(AProperty.Key.constData());
    }

    void Write(const TDorvikInstance& AInstance, const TDorvikProperty& AProperty,
               const QVariant& AValue) const override {
        LiveObject(AInstance)->setProperty(AProperty.Key.constData(), AValue);
    }
};

// Members of a value held by its holder's property.
class TValueMemberAdaptor : public TDorvikPropertyAdaptor {
public:
    void AddProperties(const TDorvikInstance& AInstance, QList<TDorvikProperty>& AOut) const override {
        const TDorvikValueType* Type = AInstance.ValueType();
        if (!Type)
            return;
        // A member is writable only when its holding property is, because writing a member means
        // writing the whole value back. Members without a Write function stay read-only.
        const bool HolderWritable = AInstance.HolderWritable();
        for (int I = 0; I < Type->Members.size(); ++I) {
            const TDorvikValueMember& M = Type->Members[I];
            TDorvikProperty P;
            P.Name = M.Name;
            P.Designable = true;
            P.Readable = true;
            P.Writable = HolderWritable && bool(M.Write);
            P.Type = M.Type;
            P.Enum = M.Enum;
            P.Kind =
                KindOf(M.Type, M.Enum.isValid() && !M.Enum.isFlag(), M.Enum.isValid() && M.Enum.isFlag());
            P.TypeName = M.Enum.isValid() ? EnumTypeName(M.Enum) : QString::fromLatin1(M.Type.name());
            P.ValueType = FindValueType(M.Type);
            P.Adaptor = this;
            // Index is the member's position in the value type, and Member checks it again before
            // each use.
            P.Index = I;
            AOut.append(P);
        }
    }

    QVariant Read(const TDorvikInstance& AInstance, const TDorvikProperty& AProperty) const override {
        return Member(AInstance, AProperty).Read(AInstance.Value());
    }

    void Write(const TDorvikInstance& AInstance, const TDorvikProperty& AProperty,
               const QVariant& AValue) const override {
        if (!AProperty.Writable)
            throw EDorvikPropertyError("The value holding it cannot be written.");
        // Read, change, write back. The holder's whole value is read, the one member is replaced
        // in the copy, and the copy is written through the holder's property. For a nested value,
        // that repeats the same step one level up.
        QVariant Value = AInstance.Value();
        Member(AInstance, AProperty).Write(Value, AValue);
        AInstance.SetValue(Value);
    }

private:
    static const TDorvikValueMember& Member(const TDorvikInstance& AInstance,
                                            const TDorvikProperty& AProperty) {
        const TDorvikValueType* Type = AInstance.ValueType();
        // Refuses an instance without a value type, and any index outside the member list.
        if (!Type || AProperty.Index < 0 || AProperty.Index >= Type->Members.size())
            throw EDorvikPropertyError("The value has no such member.");
        return Type->Members[AProperty.Index];
    }
};

// The registry's extension properties: lists of lines Qt keeps elsewhere.
class TExtensionAdaptor : public TDorvikPropertyAdaptor {
public:
    void AddProperties(const TDorvikInstance& AInstance, QList<TDorvikProperty>& AOut) const override {
        const QObject* Object = AInstance.Object();
        if (!Object)
            return;
        const QList<TDorvikExtension>& All = Extensions();
        for (int I = 0; I < All.size(); ++I) {
            // An extension applies to every object whose class is, or derives from, its registered
            // class. Index is the extension's position in Extensions().
            if (!Object->metaObject()->inherits(All[I].Class))
                continue;
            TDorvikProperty P;
            P.Name = All[I].Name;
            P.Readable = true;
            P.Writable = true;
            P.Kind = TDorvikKind::List;
            P.Type = QMetaType::fromType<QStringList>();
            P.TypeName = All[I].TypeName;
            P.Adaptor = this;
            P.Index = I;
            AOut.append(P);
        }
    }

    QVariant Read(const TDorvikInstance& AInstance, const TDorvikProperty& AProperty) const override {
        // Reads with a skip of 0 and a cap of 0. The line functions below go straight to the
        // extension's own counting, reading and writing.
        return Lines(AInstance, AProperty, 0, 0);
    }

    void Write(const TDorvikInstance& AInstance, const TDorvikProperty& AProperty,
               const QVariant& AValue) const override {
        SetLines(AInstance, AProperty, AValue.toStringList());
    }

    int LineCount(const TDorvikInstance& AInstance, const TDorvikProperty& AProperty) const override {
        return Extensions()[AProperty.Index].Count(LiveObject(AInstance));
    }

    QStringList Lines(const TDorvikInstance& AInstance, const TDorvikProperty& AProperty, int ASkip,
                      int ACap) const override {
        return Extensions()[AProperty.Index].Lines(LiveObject(AInstance), ASkip, ACap);
    }

    void SetLines(const TDorvikInstance& AInstance, const TDorvikProperty& AProperty,
                  const QStringList& ALines) const override {
        Extensions()[AProperty.Index].SetLines(LiveObject(AInstance), ALines);
    }
};

// Properties point at these through Adaptor, so they must live as long as the program. Only
// MetaAdaptor carries state, which is its class cache.
const TMetaPropertyAdaptor MetaAdaptor;
const TDynamicPropertyAdaptor DynamicAdaptor;
const TValueMemberAdaptor MemberAdaptor;
const TExtensionAdaptor ExtensionAdaptor;

} // namespace

QList<TDorvikProperty> PropertiesOf(const TDorvikInstance& AInstance) {
    QList<TDorvikProperty> Result;
    // A value instance has only its members. An object gets meta-properties first, then
    // extensions, then dynamic ones. FindProperty depends on this order, because the first name
    // match wins.
    if (AInstance.IsValue()) {
        MemberAdaptor.AddProperties(AInstance, Result);
    } else if (AInstance.Object()) {
        MetaAdaptor.AddProperties(AInstance, Result);
        ExtensionAdaptor.AddProperties(AInstance, Result);
        DynamicAdaptor.AddProperties(AInstance, Result);
    }
    return Result;
}

bool FindProperty(const TDorvikInstance& AInstance, const QString& AName, TDorvikProperty& AProperty) {
    for (const TDorvikProperty& P : PropertiesOf(AInstance))
        if (SameText(P.Name, AName)) {
            AProperty = P;
            return true;
        }
    // A miss leaves a default property with no adaptor, which ReadProperty and WriteProperty
    // refuse with "No such property."
    AProperty = TDorvikProperty();
    return false;
}

QVariant ReadProperty(const TDorvikInstance& AInstance, const TDorvikProperty& AProperty) {
    if (!AProperty.Adaptor)
        throw EDorvikPropertyError("No such property.");
    // Everything the agent shows is read here, so its secrets are masked here.
    return MaskedIfSecret(AInstance, AProperty, AProperty.Adaptor->Read(AInstance, AProperty));
}

TDorvikProperty PropertyOfType(QMetaType AType) {
    TDorvikProperty P;
    P.Type = AType;
    const QMetaObject* Scope = AType.metaObject();
    if ((AType.flags() & QMetaType::IsEnumeration) && Scope) {
        QByteArray TypeName = AType.name();
        // Only the part after the last ':' names the enumerator in its scope, so "S::E" gives "E".
        // A name without ':' stays whole, because lastIndexOf gives -1 and mid(0) keeps
        // everything.
        TypeName = TypeName.mid(TypeName.lastIndexOf(':') + 1);
        const int EnumIndex = Scope->indexOfEnumerator(TypeName.constData());
        if (EnumIndex >= 0)
            P.Enum = Scope->enumerator(EnumIndex);
    }
    P.Kind = KindOf(AType, P.Enum.isValid() && !P.Enum.isFlag(), P.Enum.isValid() && P.Enum.isFlag());
    P.TypeName = P.Enum.isValid() ? EnumTypeName(P.Enum) : QString::fromLatin1(AType.name());
    if (P.Kind == TDorvikKind::Reference)
        P.Class = AType.metaObject();
    P.ValueType = FindValueType(AType);
    return P;
}

void WriteProperty(const TDorvikInstance& AInstance, const TDorvikProperty& AProperty,
                   const QVariant& AValue) {
    if (!AProperty.Adaptor)
        throw EDorvikPropertyError("No such property.");
    // The agent check runs before the adaptor, so no adaptor is reached for the agent's own
    // objects.
    RefuseAgentWrite(AInstance);
    AProperty.Adaptor->Write(AInstance, AProperty, AValue);
}

int LineCount(const TDorvikInstance& AInstance, const TDorvikProperty& AProperty) {
    return AProperty.Adaptor ? AProperty.Adaptor->LineCount(AInstance, AProperty) : 0;
}

QStringList ReadLines(const TDorvikInstance& AInstance, const TDorvikProperty& AProperty, int ASkip,
                      int ACap) {
    // A negative skip is raised to 0. Without an adaptor the result is empty rather than an error.
    return AProperty.Adaptor ? AProperty.Adaptor->Lines(AInstance, AProperty, std::max(0, ASkip), ACap)
                             : QStringList();
}

void WriteLines(const TDorvikInstance& AInstance, const TDorvikProperty& AProperty,
                const QStringList& ALines) {
    if (!AProperty.Adaptor)
        throw EDorvikPropertyError("No such property.");
    RefuseAgentWrite(AInstance);
    AProperty.Adaptor->SetLines(AInstance, AProperty, ALines);
}

std::optional<qint64> CountOf(const TDorvikInstance& AInstance) {
    TDorvikProperty Count;
    // Only a readable integer property named count is trusted as a count. Any other property, or a
    // read that throws or does not convert, gives no count.
    if (!FindProperty(AInstance, QStringLiteral("count"), Count) || !Count.Readable ||
        (Count.Kind != TDorvikKind::Integer && Count.Kind != TDorvikKind::Int64))
        return std::nullopt;
    try {
        bool Ok = false;
        const qint64 Value = ReadProperty(AInstance, Count).toLongLong(&Ok);
        return Ok ? std::optional<qint64>(Value) : std::nullopt;
    } catch (...) {
        return std::nullopt;
    }
}

bool HasObjectElements(const TDorvikInstance& AInstance) {
    const QObject* Object = AInstance.Object();
    if (!Object)
        return false;
    const QMetaMethod At = ElementMethod(Object->metaObject());
    // True when the class's element method returns a QObject pointer, which makes its elements
    // objects in their own right.
    return At.isValid() && (At.returnMetaType().flags() & QMetaType::PointerToQObject);
}

} // namespace Dorvik

int TDorvikPropertyAdaptor::LineCount(const TDorvikInstance& AInstance,
                                      const TDorvikProperty& AProperty) const {
    // The fallback for adaptors without their own line storage: it reads the whole value and
    // counts it as a string list.
    return int(Read(AInstance, AProperty).toStringList().size());
}

QStringList TDorvikPropertyAdaptor::Lines(const TDorvikInstance& AInstance, const TDorvikProperty& AProperty,
                                          int ASkip, int ACap) const {
    const QStringList All = Read(AInstance, AProperty).toStringList();
    return All.mid(ASkip, ACap > 0 ? ACap : -1);
}

void TDorvikPropertyAdaptor::SetLines(const TDorvikInstance& AInstance, const TDorvikProperty& AProperty,
                                      const QStringList& ALines) const {
    // A read-only property is refused here, before the whole list is written as one value.
    if (!AProperty.Writable)
        throw EDorvikPropertyError("Property is read-only.");
    Write(AInstance, AProperty, ALines);
}

TDorvikInstance::TDorvikInstance(QObject* AObject) : FObject(AObject) {}

TDorvikInstance TDorvikInstance::Member(const TDorvikInstance& AHolder, const TDorvikProperty& AProperty) {
    TDorvikInstance Result;
    // The holder is stored by value, so a member instance keeps its whole chain of holders alive.
    Result.FLink = std::make_shared<const TLink>(TLink{AHolder, AProperty});
    return Result;
}

QObject* TDorvikInstance::RootObject() const {
    // Follows the links down to the object at the root of the chain.
    return FLink ? FLink->Holder.RootObject() : FObject.data();
}

bool TDorvikInstance::IsNull() const {
    // A member is null whenever its root object is gone.
    return FLink ? FLink->Holder.IsNull() : FObject.isNull();
}

QString TDorvikInstance::ClassName() const {
    if (FLink)
        return FLink->Property.ValueType ? FLink->Property.ValueType->Name : FLink->Property.TypeName;
    return FObject ? QString::fromLatin1(FObject->metaObject()->className()) : QString();
}

const TDorvikValueType* TDorvikInstance::ValueType() const {
    return FLink ? FLink->Property.ValueType : nullptr;
}

QVariant TDorvikInstance::Value() const {
    if (!FLink)
        return QVariant::fromValue(FObject.data());
    // A member's value is read through its holder's property every time and is never cached.
    return Dorvik::ReadProperty(FLink->Holder, FLink->Property);
}

void TDorvikInstance::SetValue(const QVariant& AValue) const {
    // Only member instances can be set; an object itself is not replaced.
    if (!FLink)
        throw EDorvikPropertyError("An object is not written as a value.");
    if (!FLink->Property.Writable)
        throw EDorvikPropertyError("Property is read-only.");
    Dorvik::WriteProperty(FLink->Holder, FLink->Property, AValue);
}

bool TDorvikInstance::HolderWritable() const {
    // An object instance has no holding property, so nothing limits it here.
    return !FLink || FLink->Property.Writable;
}
