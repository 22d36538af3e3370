// The registry of what Qt's meta-object system does not describe: the
// members of value types, the agent's extension properties, named constants
// and numbered elements. A new Qt class is one entry here.

#include "PropertyAdaptors.h"

#include <QBitmap>
#include <QColor>
#include <QComboBox>
#include <QCursor>
#include <QDate>
#include <QDateTime>
#include <QFont>
#include <QHash>
#include <QIcon>
#include <QImage>
#include <QListWidget>
#include <QMargins>
#include <QPixmap>
#include <QPlainTextEdit>
#include <QPoint>
#include <QRect>
#include <QSize>
#include <QSizePolicy>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextEdit>
#include <QTime>

namespace Dorvik {

namespace {

// Builds a member of value type V with member type M from a getter and a setter. Read unpacks the
// variant as V and wraps the getter's result as M. Write takes a copy of V out of the variant,
// applies the setter to it and stores the copy back, since value<V>() yields a copy. Example:
// writing width 30 to a QSize(10,20) variant leaves QSize(30,20) in it.
template <class V, class M, class G, class S> TDorvikValueMember Member(const char* AName, G AGet, S ASet) {
    TDorvikValueMember Result;
    Result.Name = QString::fromLatin1(AName);
    Result.Type = QMetaType::fromType<M>();
    Result.Read = [AGet](const QVariant& AValue) { return QVariant::fromValue<M>(AGet(AValue.value<V>())); };
    Result.Write = [ASet](QVariant& AValue, const QVariant& AMember) {
        V Value = AValue.value<V>();
        ASet(Value, AMember.value<M>());
        AValue = QVariant::fromValue(Value);
    };
    return Result;
}

// Like Member, but for an enumeration E. It records the QMetaEnum, and Write turns the incoming
// value into E through OrdinalOf, so an int, a numeric string or an enum value of another size all
// become E by a cast.
template <class V, class E, class G, class S>
TDorvikValueMember EnumMember(const char* AName, G AGet, S ASet) {
    TDorvikValueMember Result;
    Result.Name = QString::fromLatin1(AName);
    Result.Type = QMetaType::fromType<E>();
    Result.Enum = QMetaEnum::fromType<E>();
    Result.Read = [AGet](const QVariant& AValue) { return QVariant::fromValue<E>(AGet(AValue.value<V>())); };
    Result.Write = [ASet](QVariant& AValue, const QVariant& AMember) {
        V Value = AValue.value<V>();
        ASet(Value, static_cast<E>(OrdinalOf(AMember)));
        AValue = QVariant::fromValue(Value);
    };
    return Result;
}

// Pairs the metatype of V with its shown name and members; FindValueType matches on the metatype.
template <class V> TDorvikValueType ValueType(const char* AName, QList<TDorvikValueMember> AMembers) {
    return TDorvikValueType{QMetaType::fromType<V>(), QString::fromLatin1(AName), std::move(AMembers)};
}

// Sizes, points and rectangles share their member names.
template <class V, class N> QList<TDorvikValueMember> SizeMembers() {
    // N is int for QSize and qreal for QSizeF, matching each class's setter.
    return {Member<V, N>(
                "width", [](const V& A) { return A.width(); }, [](V& A, N B) { A.setWidth(B); }),
            Member<V, N>(
                "height", [](const V& A) { return A.height(); }, [](V& A, N B) { A.setHeight(B); })};
}

template <class V, class N> QList<TDorvikValueMember> PointMembers() {
    return {Member<V, N>(
                "x", [](const V& A) { return A.x(); }, [](V& A, N B) { A.setX(B); }),
            Member<V, N>(
                "y", [](const V& A) { return A.y(); }, [](V& A, N B) { A.setY(B); })};
}

// x and y move the rectangle; width and height keep its corner.
template <class V, class N> QList<TDorvikValueMember> RectMembers() {
    // Example: x 5 on QRect(0,0,10,10) gives QRect(5,0,10,10), where setX would have given a width
    // of 5.
    return {Member<V, N>(
                "x", [](const V& A) { return A.x(); }, [](V& A, N B) { A.moveLeft(B); }),
            Member<V, N>(
                "y", [](const V& A) { return A.y(); }, [](V& A, N B) { A.moveTop(B); }),
            Member<V, N>(
                "width", [](const V& A) { return A.width(); }, [](V& A, N B) { A.setWidth(B); }),
            Member<V, N>(
                "height", [](const V& A) { return A.height(); }, [](V& A, N B) { A.setHeight(B); })};
}

// Each metatype is listed once, so the first match in FindValueType is the only one.
QList<TDorvikValueType> BuildValueTypes() {
    QList<TDorvikValueType> Types;
    // pointSize and pixelSize are both listed; QFont reports -1 for whichever of the two is not in
    // use.
    Types << ValueType<QFont>(
        "QFont",
        {Member<QFont, QString>(
             "family", [](const QFont& F) { return F.family(); },
             [](QFont& F, const QString& V) { F.setFamily(V); }),
         Member<QFont, int>(
             "pointSize", [](const QFont& F) { return F.pointSize(); },
             [](QFont& F, int V) { F.setPointSize(V); }),
         Member<QFont, int>(
             "pixelSize", [](const QFont& F) { return F.pixelSize(); },
             [](QFont& F, int V) { F.setPixelSize(V); }),
         Member<QFont, bool>(
             "bold", [](const QFont& F) { return F.bold(); }, [](QFont& F, bool V) { F.setBold(V); }),
         Member<QFont, bool>(
             "italic", [](const QFont& F) { return F.italic(); }, [](QFont& F, bool V) { F.setItalic(V); }),
         Member<QFont, bool>(
             "underline", [](const QFont& F) { return F.underline(); },
             [](QFont& F, bool V) { F.setUnderline(V); }),
         Member<QFont, bool>(
             "strikeOut", [](const QFont& F) { return F.strikeOut(); },
             [](QFont& F, bool V) { F.setStrikeOut(V); }),
         EnumMember<QFont, QFont::Weight>(
             "weight", [](const QFont& F) { return F.weight(); },
             [](QFont& F, QFont::Weight V) { F.setWeight(V); })});
    Types << ValueType<QSize>("QSize", SizeMembers<QSize, int>());
    Types << ValueType<QSizeF>("QSizeF", SizeMembers<QSizeF, qreal>());
    Types << ValueType<QPoint>("QPoint", PointMembers<QPoint, int>());
    Types << ValueType<QPointF>("QPointF", PointMembers<QPointF, qreal>());
    Types << ValueType<QRect>("QRect", RectMembers<QRect, int>());
    Types << ValueType<QRectF>("QRectF", RectMembers<QRectF, qreal>());
    Types << ValueType<QMargins>(
        "QMargins",
        {Member<QMargins, int>(
             "left", [](const QMargins& M) { return M.left(); }, [](QMargins& M, int V) { M.setLeft(V); }),
         Member<QMargins, int>(
             "top", [](const QMargins& M) { return M.top(); }, [](QMargins& M, int V) { M.setTop(V); }),
         Member<QMargins, int>(
             "right", [](const QMargins& M) { return M.right(); }, [](QMargins& M, int V) { M.setRight(V); }),
         Member<QMargins, int>(
             "bottom", [](const QMargins& M) { return M.bottom(); },
             [](QMargins& M, int V) { M.setBottom(V); })});
    using P = QSizePolicy::Policy;
    Types << ValueType<QSizePolicy>(
        "QSizePolicy",
        {EnumMember<QSizePolicy, P>(
             "horizontalPolicy", [](const QSizePolicy& S) { return S.horizontalPolicy(); },
             [](QSizePolicy& S, P V) { S.setHorizontalPolicy(V); }),
         EnumMember<QSizePolicy, P>(
             "verticalPolicy", [](const QSizePolicy& S) { return S.verticalPolicy(); },
             [](QSizePolicy& S, P V) { S.setVerticalPolicy(V); }),
         // Stretch factors go from 0 to 255.
         Member<QSizePolicy, uchar>(
             "horizontalStretch", [](const QSizePolicy& S) { return uchar(S.horizontalStretch()); },
             [](QSizePolicy& S, uchar V) { S.setHorizontalStretch(V); }),
         Member<QSizePolicy, uchar>(
             "verticalStretch", [](const QSizePolicy& S) { return uchar(S.verticalStretch()); },
             [](QSizePolicy& S, uchar V) { S.setVerticalStretch(V); }),
         Member<QSizePolicy, bool>(
             "retainSizeWhenHidden", [](const QSizePolicy& S) { return S.retainSizeWhenHidden(); },
             [](QSizePolicy& S, bool V) { S.setRetainSizeWhenHidden(V); })});
    Types << ValueType<QCursor>("QCursor", {EnumMember<QCursor, Qt::CursorShape>(
                                               "shape", [](const QCursor& C) { return C.shape(); },
                                               [](QCursor& C, Qt::CursorShape V) { C.setShape(V); })});
    return Types;
}

// Lines of a text document: its blocks; an empty document has none.
int DocumentLineCount(const QTextDocument* ADocument) {
    // An empty QTextDocument still has one block, hence the isEmpty check.
    return !ADocument || ADocument->isEmpty() ? 0 : ADocument->blockCount();
}

// Starts at block ASkip and takes up to ACap blocks, or all the rest when ACap is 0 or less. A
// skip past the end yields an invalid block and an empty list. Example: 5 blocks, skip 3, cap 0
// give blocks 3 and 4.
QStringList DocumentLines(const QTextDocument* ADocument, int ASkip, int ACap) {
    QStringList Result;
    if (DocumentLineCount(ADocument) == 0)
        return Result;
    for (QTextBlock B = ADocument->findBlockByNumber(ASkip); B.isValid(); B = B.next()) {
        if (ACap > 0 && Result.size() >= ACap)
            break;
        Result.append(B.text());
    }
    return Result;
}

// The callers below use the result at once without a null check, so the object must be a T; the
// extension's Class records which class that is.
template <class T> T* As(QObject* AObject) {
    return qobject_cast<T*>(AObject);
}

// The lines extension of a text edit class T: Count and Lines read the document's blocks, and
// SetLines replaces the whole text with the lines joined by newlines. Example: {"a","b"} sets
// "a\nb", which reads back as two lines. An empty list, or a list of one empty string, leaves an
// empty document that counts 0.
template <class T> TDorvikExtension TextLines() {
    TDorvikExtension E;
    E.Class = &T::staticMetaObject;
    E.Name = QStringLiteral("lines");
    E.TypeName = QStringLiteral("QStringList");
    E.Count = [](QObject* O) { return DocumentLineCount(As<T>(O)->document()); };
    E.Lines = [](QObject* O, int ASkip, int ACap) {
        return DocumentLines(As<T>(O)->document(), ASkip, ACap);
    };
    E.SetLines = [](QObject* O, const QStringList& L) { As<T>(O)->setPlainText(L.join(u'\n')); };
    return E;
}

template <class T, class Text> TDorvikExtension ItemLines(Text AText) {
    TDorvikExtension E;
    E.Class = &T::staticMetaObject;
    E.Name = QStringLiteral("items");
    E.TypeName = QStringLiteral("QStringList");
    E.Count = [](QObject* O) { return As<T>(O)->count(); };
    E.Lines = [AText](QObject* O, int ASkip, int ACap) {
        QStringList Result;
        T* W = As<T>(O);
        for (int I = ASkip; I < W->count() && (ACap <= 0 || Result.size() < ACap); ++I)
            Result.append(AText(W, I));
        return Result;
    };
    E.SetLines = [](QObject* O, const QStringList& L) {
        T* W = As<T>(O);
        W->clear();
        W->addItems(L);
    };
    return E;
}

QList<TDorvikExtension> BuildExtensions() {
    // QPlainTextEdit and QTextEdit are separate classes, so each needs its own entry.
    return {TextLines<QPlainTextEdit>(), TextLines<QTextEdit>(),
            ItemLines<QComboBox>([](QComboBox* W, int I) { return W->itemText(I); }),
            ItemLines<QListWidget>([](QListWidget* W, int I) { return W->item(I)->text(); })};
}

// Every colour name QColor knows, with the colour it parses to; several names can share one
// colour.
QList<TDorvikNamedConstant> ColorNames() {
    QList<TDorvikNamedConstant> Result;
    for (const QString& Name : QColor::colorNames())
        Result.append({Name, QVariant::fromValue(QColor::fromString(Name))});
    return Result;
}

} // namespace

// The list is built on the first call and kept. A linear search returns null for an unregistered
// type, and KindOf then never gives that type SubObject.
const TDorvikValueType* FindValueType(QMetaType AType) {
    static const QList<TDorvikValueType> Types = BuildValueTypes();
    for (const TDorvikValueType& T : Types)
        if (T.Type == AType)
            return &T;
    return nullptr;
}

const QList<TDorvikExtension>& Extensions() {
    static const QList<TDorvikExtension> List = BuildExtensions();
    return List;
}

// Only QColor has constants. Every other type gets the same static empty list, returned by
// reference, so no list is built per call.
const QList<TDorvikNamedConstant>& NamedConstants(QMetaType AType) {
    static const QList<TDorvikNamedConstant> Colors = ColorNames();
    static const QList<TDorvikNamedConstant> None;
    return AType == QMetaType::fromType<QColor>() ? Colors : None;
}

// For a colour, an invalid one has no name; a valid one is looked up by RGBA in a reverse map
// built once. Where names share a value, the map keeps the first in colorNames order. Other types
// compare whole QVariants against NamedConstants, which is empty for them, so they answer an empty
// name.
QString ConstantName(QMetaType AType, const QVariant& AValue) {
    if (AType == QMetaType::fromType<QColor>()) {
        const QColor Color = AValue.value<QColor>();
        if (!Color.isValid())
            return QString();
        static const QHash<QRgb, QString> ByValue = [] {
            QHash<QRgb, QString> Result;
            for (const TDorvikNamedConstant& C : NamedConstants(QMetaType::fromType<QColor>()))
                if (!Result.contains(C.Value.value<QColor>().rgba()))
                    Result.insert(C.Value.value<QColor>().rgba(), C.Name);
            return Result;
        }();
        return ByValue.value(Color.rgba());
    }
    for (const TDorvikNamedConstant& C : NamedConstants(AType))
        if (C.Value == AValue)
            return C.Name;
    return QString();
}

// Finds a public method or slot named at with one whole-number parameter: the accessor of numbered
// elements. methodCount includes inherited methods, and the first match in method order wins. A
// null class or no match gives an invalid QMetaMethod.
QMetaMethod ElementMethod(const QMetaObject* AClass) {
    if (AClass)
        for (int I = 0; I < AClass->methodCount(); ++I) {
            const QMetaMethod M = AClass->method(I);
            if (M.name() == "at" && M.parameterCount() == 1 && IsIntegerType(M.parameterMetaType(0)) &&
                M.access() == QMetaMethod::Public &&
                (M.methodType() == QMetaMethod::Method || M.methodType() == QMetaMethod::Slot))
                return M;
        }
    return QMetaMethod();
}

// Every signed and unsigned whole-number metatype, Char included; Bool and enum types do not
// count.
bool IsIntegerType(QMetaType AType) {
    switch (AType.id()) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::Char:
    case QMetaType::SChar:
    case QMetaType::UChar:
    case QMetaType::Long:
    case QMetaType::ULong:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
        return true;
    default:
        return false;
    }
}

// The caller's markers win over the metatype, flag before enum, so a flag enum is a Set. Then come
// the fixed metatypes; Long and ULong go to Int64 along with the 64-bit types. After those, an
// invalid type is a Record, a QObject pointer a Reference, other pointers and gadget pointers
// Hidden, and a registered value type a SubObject. An enum the caller did not mark is an Integer,
// and anything else is a Record.
TDorvikKind KindOf(QMetaType AType, bool AIsEnum, bool AIsFlag) {
    if (AIsFlag)
        return TDorvikKind::Set;
    if (AIsEnum)
        return TDorvikKind::Enumeration;
    switch (AType.id()) {
    case QMetaType::Bool:
        return TDorvikKind::Boolean;
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::Char:
    case QMetaType::SChar:
    case QMetaType::UChar:
        return TDorvikKind::Integer;
    case QMetaType::Long:
    case QMetaType::ULong:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
        return TDorvikKind::Int64;
    case QMetaType::Double:
    case QMetaType::Float:
        return TDorvikKind::Float;
    case QMetaType::QDateTime:
        return TDorvikKind::DateTime;
    case QMetaType::QDate:
        return TDorvikKind::Date;
    case QMetaType::QTime:
        return TDorvikKind::Time;
    case QMetaType::QString:
    case QMetaType::QByteArray:
        return TDorvikKind::String;
    case QMetaType::QChar:
    case QMetaType::Char16:
    case QMetaType::Char32:
        return TDorvikKind::Char;
    case QMetaType::QColor:
        return TDorvikKind::Color;
    case QMetaType::QStringList:
        return TDorvikKind::List;
    case QMetaType::QPixmap:
    case QMetaType::QImage:
    case QMetaType::QIcon:
    case QMetaType::QBitmap:
        return TDorvikKind::Picture;
    case QMetaType::QVariant:
        return TDorvikKind::Variant;
    default:
        break;
    }
    if (!AType.isValid())
        return TDorvikKind::Record;
    const QMetaType::TypeFlags Flags = AType.flags();
    if (Flags & QMetaType::PointerToQObject)
        return TDorvikKind::Reference;
    if (Flags & (QMetaType::IsPointer | QMetaType::PointerToGadget))
        return TDorvikKind::Hidden;
    if (FindValueType(AType))
        return TDorvikKind::SubObject;
    if (Flags & QMetaType::IsEnumeration)
        return TDorvikKind::Integer;
    return TDorvikKind::Record;
}

// Five common types are read straight from storage. Other values go through toLongLong. An
// enumeration that fails that is read by its size as a signed integer, and anything else gives 0.
// Example: the QString "12" gives 12, while "abc" fails and, not being an enum, gives 0.
qint64 OrdinalOf(const QVariant& AValue) {
    // The common whole numbers read directly, without the conversion's lookup.
    switch (AValue.metaType().id()) {
    case QMetaType::Int:
        return *static_cast<const int*>(AValue.constData());
    case QMetaType::UInt:
        return *static_cast<const uint*>(AValue.constData());
    case QMetaType::LongLong:
        return *static_cast<const qlonglong*>(AValue.constData());
    case QMetaType::Short:
        return *static_cast<const short*>(AValue.constData());
    case QMetaType::UShort:
        return *static_cast<const ushort*>(AValue.constData());
    default:
        break;
    }
    bool Ok = false;
    const qint64 Result = AValue.toLongLong(&Ok);
    if (Ok)
        return Result;
    if (AValue.metaType().flags() & QMetaType::IsEnumeration) {
        const void* Data = AValue.constData();
        switch (AValue.metaType().sizeOf()) {
        case 1:
            return *static_cast<const qint8*>(Data);
        case 2:
            return *static_cast<const qint16*>(Data);
        case 4:
            return *static_cast<const qint32*>(Data);
        case 8:
            return *static_cast<const qint64*>(Data);
        default:
            break;
        }
    }
    return 0;
}

// Null unless the metatype is a pointer to a QObject; then the stored pointer is returned as it
// is, and it can itself be null.
QObject* ReferencedObject(const QVariant& AValue) {
    if (!(AValue.metaType().flags() & QMetaType::PointerToQObject))
        return nullptr;
    return *static_cast<QObject* const*>(AValue.constData());
}

} // namespace Dorvik
