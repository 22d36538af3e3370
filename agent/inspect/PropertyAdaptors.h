#pragma once
// Reflection over Qt's meta-object system. An instance the agent looks into
// is a QObject, or a value (a font, a size) that lives in a property of its
// holder and is written back through it. Its properties come from adaptors,
// one per source: Q_PROPERTYs, dynamic properties, members of registered
// value types and the agent's extension properties. What Qt lacks sits in
// one registry: value types, extension properties, named constants and
// numbered elements. Main thread only.

#include <QList>
#include <QMetaEnum>
#include <QMetaMethod>
#include <QMetaProperty>
#include <QMetaType>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>

// Raised when a value cannot be written through an adaptor.
class EDorvikPropertyError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// How a property's value is read, shown and set.
enum class TDorvikKind {
    Integer,     // up to 32 bits, with the range of its type
    Int64,       // 64 bits, signed or unsigned
    Boolean,     //
    Enumeration, // a Q_ENUM
    Set,         // a Q_FLAG
    Float,       //
    DateTime,    //
    Date,        //
    Time,        //
    String,      // QString, QByteArray
    Char,        //
    Color,       // QColor
    Reference,   // a pointer to a QObject: another component
    SubObject,   // a registered value type, changed inside through sub=
    List,        // lines of text
    Picture,     // QPixmap, QImage, QIcon, QBitmap
    Record,      // any other value type
    Variant,     // a QVariant
    Hidden       // raw pointers and the like: never shown
};

class TDorvikPropertyAdaptor;
struct TDorvikValueType;

struct TDorvikProperty {
    QString Name;
    bool Designable = false; // the rest is public
    bool Readable = false;
    bool Writable = false;
    TDorvikKind Kind = TDorvikKind::Record;
    QString TypeName;
    QMetaType Type;
    QMetaEnum Enum;                              // enumerations and sets
    const QMetaObject* Class = nullptr;          // references: the class referred to
    const TDorvikValueType* ValueType = nullptr; // sub-objects
    const TDorvikPropertyAdaptor* Adaptor = nullptr;
    int Index = -1;     // the adaptor's own number for it
    QByteArray Key;     // the adaptor's own name for it (dynamic properties)
    QMetaProperty Meta; // Q_PROPERTYs: the property itself
    bool IsValid() const { return Adaptor != nullptr; }
};

// A QObject, or a value held by a property of another instance.
class TDorvikInstance {
public:
    TDorvikInstance() = default;
    explicit TDorvikInstance(QObject* AObject);
    // The value of AProperty (a sub-object kind) of AHolder.
    static TDorvikInstance Member(const TDorvikInstance& AHolder, const TDorvikProperty& AProperty);

    bool IsNull() const;
    bool IsValue() const { return FLink != nullptr; }
    QObject* Object() const { return FObject.data(); }
    // The object itself, or the object a value lives in at the end of its holders.
    QObject* RootObject() const;
    QString ClassName() const;
    const TDorvikValueType* ValueType() const;
    // Reads the value from its holder (may throw).
    QVariant Value() const;
    // Writes a changed value back through its holder (may throw).
    void SetValue(const QVariant& AValue) const;
    // Whether a changed value can be written back all the way.
    bool HolderWritable() const;

private:
    struct TLink;
    QPointer<QObject> FObject;
    std::shared_ptr<const TLink> FLink;
};

// The interface every property source implements.
class TDorvikPropertyAdaptor {
public:
    virtual ~TDorvikPropertyAdaptor() = default;
    virtual void AddProperties(const TDorvikInstance& AInstance, QList<TDorvikProperty>& AOut) const = 0;
    virtual QVariant Read(const TDorvikInstance& AInstance, const TDorvikProperty& AProperty) const = 0;
    virtual void Write(const TDorvikInstance& AInstance, const TDorvikProperty& AProperty,
                       const QVariant& AValue) const = 0;
    // Lists of lines; by default through a QStringList value.
    virtual int LineCount(const TDorvikInstance& AInstance, const TDorvikProperty& AProperty) const;
    virtual QStringList Lines(const TDorvikInstance& AInstance, const TDorvikProperty& AProperty, int ASkip,
                              int ACap) const;
    virtual void SetLines(const TDorvikInstance& AInstance, const TDorvikProperty& AProperty,
                          const QStringList& ALines) const;
};

// Registry entries.
struct TDorvikValueMember {
    QString Name;
    QMetaType Type;
    QMetaEnum Enum; // when the member is an enumeration
    std::function<QVariant(const QVariant& AValue)> Read;
    std::function<void(QVariant& AValue, const QVariant& AMember)> Write;
};

struct TDorvikValueType {
    QMetaType Type;
    QString Name;
    QList<TDorvikValueMember> Members;
};

struct TDorvikExtension {
    const QMetaObject* Class = nullptr; // the class and its descendants have it
    QString Name;
    QString TypeName;
    std::function<int(QObject*)> Count;
    std::function<QStringList(QObject*, int ASkip, int ACap)> Lines;
    std::function<void(QObject*, const QStringList&)> SetLines;
};

struct TDorvikNamedConstant {
    QString Name;
    QVariant Value;
};

namespace Dorvik {

// The registry.
const TDorvikValueType* FindValueType(QMetaType AType);
const QList<TDorvikExtension>& Extensions();
// Named constants of a type (colour names), in table order; empty for none.
const QList<TDorvikNamedConstant>& NamedConstants(QMetaType AType);
// The name of a constant with this value, empty when none has it.
QString ConstantName(QMetaType AType, const QVariant& AValue);
// The method that reads numbered elements: a public at(int); invalid when
// the class has none.
QMetaMethod ElementMethod(const QMetaObject* AClass);

// How a type is treated.
TDorvikKind KindOf(QMetaType AType, bool AIsEnum = false, bool AIsFlag = false);
// A property of type AType as far as the type tells: kind, type name, the
// enumeration of a Q_ENUM, the class referred to. No name, no adaptor.
TDorvikProperty PropertyOfType(QMetaType AType);
bool IsIntegerType(QMetaType AType);
// The value of an enumeration, set or integer held in a variant.
qint64 OrdinalOf(const QVariant& AValue);

// The properties of an instance: Q_PROPERTYs from the most derived class up,
// then extension properties, then dynamic ones; a value's members.
QList<TDorvikProperty> PropertiesOf(const TDorvikInstance& AInstance);
// A property by name, ignoring case; the most derived one wins.
bool FindProperty(const TDorvikInstance& AInstance, const QString& AName, TDorvikProperty& AProperty);

// Reading and writing through the property's adaptor; both may throw.
QVariant ReadProperty(const TDorvikInstance& AInstance, const TDorvikProperty& AProperty);
void WriteProperty(const TDorvikInstance& AInstance, const TDorvikProperty& AProperty,
                   const QVariant& AValue);
int LineCount(const TDorvikInstance& AInstance, const TDorvikProperty& AProperty);
QStringList ReadLines(const TDorvikInstance& AInstance, const TDorvikProperty& AProperty, int ASkip,
                      int ACap);
void WriteLines(const TDorvikInstance& AInstance, const TDorvikProperty& AProperty,
                const QStringList& ALines);

// The object a reference value points to; null for none.
QObject* ReferencedObject(const QVariant& AValue);

// Numbered elements: the value of a readable whole-number property "count"
// (none when there is none or reading it fails), and whether the object
// hands out objects by number.
std::optional<qint64> CountOf(const TDorvikInstance& AInstance);
bool HasObjectElements(const TDorvikInstance& AInstance);

} // namespace Dorvik
