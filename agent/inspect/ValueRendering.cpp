/*
 * Turns property values into display text and JSON. ValueText dispatches by kind to ScalarText,
 * which formats numbers, flags, dates and colours in the system locale without group separators.
 * TPropertiesWriter writes one JSON object per instance and caches, per class, the chosen members
 * with their prepared keys. PropertyMeta adds per-property hints such as writability, enumeration
 * names, counts and colour names. The bounds writers report a widget's or an area's size and its
 * position in the parent, the form and on screen, writing null where no form or shown window
 * exists.
 */
#include "ValueRendering.h"

#include "ComponentPaths.h"
#include "Core.h"
#include "DateTimeText.h"
#include "ObjectModel.h"
#include "SettingsGuard.h"
#include "ValueConversion.h"

#include <QColor>
#include <QDateTime>
#include <QMetaProperty>
#include <QSet>
#include <QStringBuilder>

#include <algorithm>
#include <charconv>
#include <unordered_set>

namespace Dorvik {

namespace {

// The shortest text that reads back as the same float, as a double.
double FloatAsDouble(float AValue) {
    // 32 bytes hold any shortest float text from to_chars. For example, 0.1f gives '0.1', which
    // read as a double shows as 0.1 rather than 0.100000001490116.
    char Buffer[32];
    const auto End = std::to_chars(Buffer, Buffer + sizeof(Buffer), AValue).ptr;
    return QByteArray(Buffer, int(End - Buffer)).toDouble();
}

// Lists, in key order, the names of single-bit keys whose bit is set in AValue. For example, value
// 5 with keys A=1, B=2, C=4 and AC=5 gives '[A,C]'. Set bits that no single-bit key names do not
// appear.
QString SetText(const QMetaEnum& AEnum, qint64 AValue) {
    QStringList Names;
    QList<int> Seen;
    for (int I = 0; I < AEnum.keyCount(); ++I) {
        const int Bit = AEnum.value(I);
        // Members are single flags; combinations and aliases are not listed twice.
        if (Bit == 0 || (Bit & (Bit - 1)) != 0 || (AValue & Bit) != Bit || Seen.contains(Bit))
            continue;
        Seen.append(Bit);
        Names.append(QString::fromLatin1(AEnum.key(I)));
    }
    return QChar(u'[') % Names.join(u',') % QChar(u']');
}

// Any value that QVariant can convert to QString shows that text; anything else shows '(record)'.
QString RecordText(const QVariant& AValue) {
    QVariant Text = AValue;
    if (AValue.isValid() && Text.convert(QMetaType::fromType<QString>()))
        return Text.toString();
    return QStringLiteral("(record)");
}

QString ScalarText(const TDorvikProperty& AProperty, const QVariant& AValue) {
    switch (AProperty.Kind) {
    case TDorvikKind::Integer:
    case TDorvikKind::Int64:
        // Unsigned 64-bit values are printed from toULongLong rather than through the signed
        // OrdinalOf.
        if (AValue.metaType().id() == QMetaType::ULongLong || AValue.metaType().id() == QMetaType::ULong)
            return QString::number(AValue.toULongLong());
        return QString::number(OrdinalOf(AValue));
    case TDorvikKind::Boolean:
        return AValue.toBool() ? QStringLiteral("True") : QStringLiteral("False");
    case TDorvikKind::Enumeration: {
        const qint64 Value = OrdinalOf(AValue);
        // A value that has no key is shown as its number.
        const char* Key = AProperty.Enum.valueToKey(int(Value));
        return Key ? QString::fromLatin1(Key) : QString::number(Value);
    }
    case TDorvikKind::Set:
        return SetText(AProperty.Enum, OrdinalOf(AValue));
    case TDorvikKind::Float:
        // A float goes through FloatAsDouble so that the shortest double form matches the float's
        // own digits.
        return DisplayLocale().toString(
            AValue.metaType().id() == QMetaType::Float ? FloatAsDouble(AValue.toFloat()) : AValue.toDouble(),
            'g', QLocale::FloatingPointShortest);
    case TDorvikKind::DateTime: {
        const QDateTime Value = AValue.toDateTime();
        if (!Value.isValid())
            return QString();
        return LocaleDateTimeText(Value, DisplayLocale());
    }
    case TDorvikKind::Date:
        return AValue.toDate().isValid() ? LocaleDateText(AValue.toDate(), DisplayLocale()) : QString();
    case TDorvikKind::Time:
        return AValue.toTime().isValid() ? LocaleTimeText(AValue.toTime(), DisplayLocale()) : QString();
    case TDorvikKind::String:
        return AValue.metaType().id() == QMetaType::QByteArray ? QString::fromUtf8(AValue.toByteArray())
                                                               : AValue.toString();
    case TDorvikKind::Char:
        return AValue.toString();
    case TDorvikKind::Color: {
        const QColor Color = AValue.value<QColor>();
        if (!Color.isValid())
            return QString();
        // Opaque colours show as #RRGGBB, all others as #AARRGGBB.
        return Color.name(Color.alpha() == 255 ? QColor::HexRgb : QColor::HexArgb);
    }
    case TDorvikKind::Variant:
        return QStringLiteral("(variant)");
    default:
        return RecordText(AValue);
    }
}

// A null filter lets every name through; otherwise names match case-insensitively.
bool Listed(const QStringList* AFilter, const QString& AName) {
    if (!AFilter)
        return true;
    for (const QString& Name : *AFilter)
        if (SameText(Name, AName))
            return true;
    return false;
}

void WritePoint(TJsonWriter& AWriter, int ALeft, int ATop) {
    AWriter.BeginObject();
    AWriter.Key("left");
    AWriter.Integer(ALeft);
    AWriter.Key("top");
    AWriter.Integer(ATop);
    AWriter.EndObject();
}

} // namespace

// Numbers are shown without group separators, so 12345 never appears as '12,345', and
// ReadingLocale, which rejects separators, can read the text back.
QLocale DisplayLocale() {
    QLocale Locale = QLocale::system();
    Locale.setNumberOptions(Locale.numberOptions() | QLocale::OmitGroupSeparator);
    return Locale;
}

QString ValueText(const TDorvikProperty& AProperty, const QVariant& AValue) {
    switch (AProperty.Kind) {
    case TDorvikKind::Reference:
        return ObjectText(ReferencedObject(AValue));
    case TDorvikKind::SubObject:
    case TDorvikKind::Picture:
        // Built in one piece: a tree shows this for many properties.
        return QChar(u'(') % (AProperty.ValueType ? AProperty.ValueType->Name : AProperty.TypeName) %
               QChar(u')');
    case TDorvikKind::List:
        // A list shows as its lines joined by newlines.
        return AValue.toStringList().join(u'\n');
    default:
        return ScalarText(AProperty, AValue);
    }
}

QString ObjectText(const QObject* AObject) {
    return AObject ? OwnerPath(AObject) : QString();
}

QString ObjectText(const TDorvikInstance& AInstance) {
    // A value instance has no object and shows as its class name in parentheses.
    if (AInstance.IsValue())
        return u'(' + AInstance.ClassName() + u')';
    return ObjectText(AInstance.Object());
}

// Reads up to ACap lines after ASkip, counting a negative skip as 0, and reports whether more
// remain. For example, 10 lines with skip 2 and cap 5 give 5 lines and set truncated. An ACap of 0
// never sets ATruncated.
TJson LinesToJson(const TDorvikInstance& AInstance, const TDorvikProperty& AProperty, int ACap, int ASkip,
                  bool& ATruncated, int* ACount) {
    const int Skip = std::max(0, ASkip);
    const int Count = LineCount(AInstance, AProperty);
    TJson Result = TJson::array();
    for (const QString& Line : ReadLines(AInstance, AProperty, Skip, ACap))
        Result.push_back(Utf8(Line));
    ATruncated = ACap > 0 && ACap < Count - Skip;
    if (ACount)
        *ACount = Count;
    return Result;
}

TPropertiesWriter::TPropertiesWriter(const QStringList* AFilter, bool AWithPublic, int ACap)
    : FFilter(AFilter), FWithPublic(AWithPublic), FCap(ACap) {}

// Returns the members to show and recomputes them only when the cached list for this class
// differs. Class is null for value instances, so those share one cache slot. The returned
// reference belongs to that slot and is rebuilt by the next recomputing call for the same class.
const std::vector<TPropertiesWriter::TMember>&
TPropertiesWriter::MembersOf(const TDorvikInstance& AInstance, const QList<TDorvikProperty>& AProperties) {
    // Instances of one class usually share one list; dynamic and extension
    // properties make lists of their own, which are compared by what
    // chooses the members.
    const auto Chooses = [](const TDorvikProperty& A, const TDorvikProperty& B) {
        return A.Designable == B.Designable && A.Readable == B.Readable &&
               (A.Kind == TDorvikKind::Hidden) == (B.Kind == TDorvikKind::Hidden) && A.Name == B.Name;
    };
    const QMetaObject* Class = AInstance.Object() ? AInstance.Object()->metaObject() : nullptr;
    TShown& Shown = FShown[Class];
    // The cache is reused when the list shares its data or matches element by element on what
    // decides membership; the values themselves are not compared.
    if (!Shown.Properties.isEmpty() && (Shown.Properties.constData() == AProperties.constData() ||
                                        std::equal(Shown.Properties.begin(), Shown.Properties.end(),
                                                   AProperties.begin(), AProperties.end(), Chooses)))
        return Shown.Members;
    Shown.Properties = AProperties;
    Shown.Members.clear();
    std::unordered_set<std::string> Taken; // names with ASCII letters in lower case
    for (qsizetype I = 0; I < AProperties.size(); ++I) {
        const TDorvikProperty& P = AProperties[I];
        // Non-designable properties show only when FWithPublic is set. Unreadable, hidden or
        // filtered-out ones never show.
        if ((!P.Designable && !FWithPublic) || !P.Readable || P.Kind == TDorvikKind::Hidden ||
            !Listed(FFilter, P.Name))
            continue;
        std::string Name = Utf8(P.Name);
        std::string Key = Name;
        std::transform(Key.begin(), Key.end(), Key.begin(),
                       [](char C) { return C >= 'A' && C <= 'Z' ? char(C - 'A' + 'a') : C; });
        // Among names that differ only in ASCII case, the first property is kept and later ones
        // are dropped. Its JSON key text is prepared once, here.
        if (Taken.insert(std::move(Key)).second) {
            std::string Text = TJsonWriter::KeyText(Name);
            Shown.Members.push_back({I, std::move(Name), std::move(Text)});
        }
    }
    return Shown.Members;
}

void TPropertiesWriter::Write(TJsonWriter& AWriter, const TDorvikInstance& AInstance, TJson* AMeta,
                              bool AMayWrite) {
    AWriter.BeginObject();
    // Kept in a local so that each member's Index refers to this very list.
    const QList<TDorvikProperty> Properties = PropertiesOf(AInstance);
    for (const TMember& M : MembersOf(AInstance, Properties)) {
        const TDorvikProperty& P = Properties[M.Index];
        // Everything is read before the member is written, so that a
        // failure anywhere shows as the member's value alone.
        QString Text;
        TJson Lines;
        try {
            // The value is read for lists too, because PropertyMeta receives it.
            const QVariant Value = ReadProperty(AInstance, P);
            if (P.Kind == TDorvikKind::List) {
                bool Truncated = false;
                Lines = LinesToJson(AInstance, P, FCap, 0, Truncated);
            } else {
                Text = ValueText(P, Value);
            }
            if (AMeta) {
                TJson Meta = PropertyMeta(AInstance, P, Value, AMayWrite, FCap);
                if (!Meta.is_null())
                    (*AMeta)[M.Name] = std::move(Meta);
            }
        } catch (...) {
            // A failure resets Lines to null so that the error text is written instead, and any
            // hint already stored for the member is removed.
            Lines = TJson();
            Text = QStringLiteral("(error: ") + ExceptionMessage(std::current_exception()) + u')';
            if (AMeta && AMeta->is_object())
                AMeta->erase(M.Name);
        }
        AWriter.PreparedKey(M.Key);
        if (Lines.is_array())
            AWriter.Value(Lines);
        else
            AWriter.String(Text);
    }
    AWriter.EndObject();
}

TJson PropertyMeta(const TDorvikInstance& AInstance, const TDorvikProperty& AProperty, const QVariant& AValue,
                   bool AMayWrite, int ACap) {
    // The colour hints are the starting object. 'writable' is only ever written as false, so its
    // absence means the property can be set.
    TJson Meta = ColorMeta(AProperty, AValue);
    if (Meta.is_null())
        Meta = TJson::object();
    // Instances for which BelongsToAgent holds are marked read-only as well.
    if (!AMayWrite || !IsSettableFromText(AProperty) || BelongsToAgent(AInstance))
        Meta["writable"] = false;
    if (AProperty.Kind == TDorvikKind::Enumeration || AProperty.Kind == TDorvikKind::Boolean)
        Meta["values"] = EnumNames(AProperty);
    if (AProperty.Kind == TDorvikKind::Reference)
        Meta["reference"] = AProperty.Class ? std::string(AProperty.Class->className())
                                            : Utf8(QString(AProperty.TypeName).remove(u'*'));
    if (AProperty.Kind == TDorvikKind::List) {
        const int Count = LineCount(AInstance, AProperty);
        Meta["count"] = Count;
        if (ACap > 0 && ACap < Count)
            Meta["truncated"] = true;
    } else if (AProperty.Kind == TDorvikKind::Reference) {
        const TDorvikInstance Referenced(ReferencedObject(AValue));
        // The count and indexed hints appear only when the reference points at an object and
        // CountOf yields a value.
        if (const std::optional<qint64> Count = Referenced.Object() ? CountOf(Referenced) : std::nullopt) {
            Meta["count"] = *Count;
            if (HasObjectElements(Referenced))
                Meta["indexed"] = true;
        }
    }
    if (AProperty.Kind == TDorvikKind::Picture)
        Meta["image"] = true;
    // An object with no hints becomes null, which Write does not store.
    return Meta.empty() ? TJson() : Meta;
}

TJson ColorMeta(const TDorvikProperty& AProperty, const QVariant& AValue) {
    if (AProperty.Kind != TDorvikKind::Color)
        return TJson();
    TJson Meta = TJson::object();
    // 'named' appears only when ConstantName finds a name for the value. 'rgb' is the #RRGGBB
    // form, without alpha.
    const QString Name = ConstantName(AProperty.Type, AValue);
    if (!Name.isEmpty())
        Meta["named"] = Utf8(Name);
    const QColor Color = AValue.value<QColor>();
    if (Color.isValid())
        Meta["rgb"] = Utf8(Color.name(QColor::HexRgb));
    return Meta.empty() ? TJson() : Meta;
}

TJson EnumNames(const TDorvikProperty& AProperty) {
    if (AProperty.Kind == TDorvikKind::Boolean)
        return TJson::array({"False", "True"});
    if (AProperty.Kind != TDorvikKind::Enumeration)
        return TJson();
    TJson Names = TJson::array();
    for (int I = 0; I < AProperty.Enum.keyCount(); ++I)
        Names.push_back(AProperty.Enum.key(I));
    return Names;
}

namespace {

// A rectangle of AOwner (ALocal in its coordinates; AInParent where it sits
// in what contains it): size, and position in its parent, its form and on
// the screen.
void WriteBounds(TJsonWriter& AWriter, const QWidget* AOwner, QPoint ALocal, QSize ASize, QPoint AInParent) {
    AWriter.BeginObject();
    AWriter.Key("width");
    AWriter.Integer(ASize.width());
    AWriter.Key("height");
    AWriter.Integer(ASize.height());
    AWriter.Key("inParent");
    WritePoint(AWriter, AInParent.x(), AInParent.y());
    AWriter.Key("inForm");
    // inForm is null when the widget's window is not a form. For the form itself, the local point
    // is already in form coordinates.
    const QWidget* Form = AOwner->window();
    if (!IsForm(Form))
        AWriter.Null();
    else if (Form == AOwner)
        WritePoint(AWriter, ALocal.x(), ALocal.y());
    else {
        // Adds up the offsets; needs no window.
        const QPoint InForm = AOwner->mapTo(Form, ALocal);
        WritePoint(AWriter, InForm.x(), InForm.y());
    }
    AWriter.Key("onScreen");
    // onScreen is null until every windowed control up the chain has been created and the widget
    // shows in a form. With no ParentOf parent, the widget's own position is added to the local
    // point.
    if (!HandlesAllocated(AOwner) || !IsControlShowing(AOwner))
        AWriter.Null();
    else if (!ParentOf(AOwner))
        WritePoint(AWriter, AOwner->x() + ALocal.x(), AOwner->y() + ALocal.y());
    else {
        const QPoint OnScreen = AOwner->mapToGlobal(ALocal);
        WritePoint(AWriter, OnScreen.x(), OnScreen.y());
    }
    AWriter.EndObject();
}

} // namespace

void WriteControlBounds(TJsonWriter& AWriter, const QWidget* AControl) {
    if (!AControl) {
        // A null control writes an empty object.
        AWriter.BeginObject();
        AWriter.EndObject();
        return;
    }
    // For a control, the local origin is its top-left corner and inParent is its pos().
    WriteBounds(AWriter, AControl, QPoint(0, 0), AControl->size(), AControl->pos());
}

void WriteAreaBounds(TJsonWriter& AWriter, const QWidget* AOwner, const QRect& AArea) {
    // The area is in AOwner's coordinates, so its top-left serves as both the local point and
    // inParent.
    WriteBounds(AWriter, AOwner, AArea.topLeft(), AArea.size(), AArea.topLeft());
}

TJson WindowNote(const QWidget* AWindow) {
    return {{"name", Utf8(ParentPath(AWindow))},
            {"class", Utf8(ClassNameOf(AWindow))},
            {"caption", Utf8(AWindow->windowTitle())},
            {"modal", AWindow->windowModality() != Qt::NonModal}};
}

// Writes through the streaming writer and parses the text back, so the result has the same shape
// as WriteControlBounds output.
TJson ControlBoundsJson(const QWidget* AControl) {
    std::string Text;
    TJsonWriter Writer(Text);
    WriteControlBounds(Writer, AControl);
    TJson Bounds;
    ParseJson(Text, Bounds);
    return Bounds;
}

bool HandlesAllocated(const QWidget* AControl) {
    // Walks up through ParentOf. Any windowed control not yet created makes the answer false, and
    // a null control is false too.
    for (const QWidget* W = AControl; W; W = ParentOf(W))
        if (IsWindowedControl(W) && !W->testAttribute(Qt::WA_WState_Created))
            return false;
    return AControl != nullptr;
}

bool IsControlShowing(const QWidget* AControl) {
    return AControl && AControl->isVisible() && IsForm(AControl->window());
}

QString CaptionOf(const QObject* AObject) {
    if (!AObject)
        return QString();
    const QMetaObject* Meta = AObject->metaObject();
    // The first readable property among text, title and windowTitle decides. An exception while
    // reading gives empty text rather than trying the next name.
    for (const char* Name : {"text", "title", "windowTitle"}) {
        const int Index = Meta->indexOfProperty(Name);
        if (Index < 0 || !Meta->property(Index).isReadable())
            continue;
        try {
            return Meta->property(Index).read(AObject).toString();
        } catch (...) {
            return QString();
        }
    }
    return QString();
}

} // namespace Dorvik
