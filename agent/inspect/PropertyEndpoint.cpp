/*
 * Serves the /property endpoint: each handler reads name, prop and sub, resolves the target
 * instance and its property through ResolveProperty, then reads, writes or empties that property
 * and answers with JSON that starts from CommonKeys. Reads branch by kind: lists come back as a
 * window of lines bounded by skip and the item limit, pictures as their size state or, with raw,
 * as PNG bytes, and every other kind as rendered text. Writes first refuse instances that
 * BelongsToAgent claims, then take list lines and Base64 pictures from the body and scalars from
 * value=. Each successful write answers with state read back after it, not with what was sent.
 * Resolution, reading and writing all happen inside the RunSyncResponse callback.
 */
#include "PropertyEndpoint.h"

#include "MainThread.h"
#include "Pictures.h"
#include "PropertyPaths.h"
#include "RefName.h"
#include "SettingsGuard.h"
#include "ValueConversion.h"
#include "ValueRendering.h"

namespace Dorvik {

namespace {

// The parameters every method reads.
struct TPropertyRequest {
    // Name is the component path and Prop the property name, both kept as given; Sub is the dotted
    // path below the component, trimmed, and empty for the component itself.
    QString Name;
    QString Prop;
    QString Sub;
};

// False when name or prop is missing or empty, while sub stays optional; only sub is trimmed here.
bool ReadRequest(const TDorvikParams& AParams, TPropertyRequest& ARequest) {
    ARequest.Name = AParams.Value(QStringLiteral("name"));
    ARequest.Prop = AParams.Value(QStringLiteral("prop"));
    ARequest.Sub = AParams.Value(QStringLiteral("sub")).trimmed();
    return !ARequest.Name.isEmpty() && !ARequest.Prop.isEmpty();
}

TDorvikResponse MissingParameters() {
    return ErrorResponse(QStringLiteral("Parameters name and prop are required."), 400);
}

// The keys every answer starts with.
TJson CommonKeys(const TPropertyRequest& ARequest, const TDorvikProperty& AProperty, bool AWithType) {
    TJson Data = TJson::object();
    Data["name"] = Utf8(RefText(ARequest.Name));
    // The sub key appears only when the request named a sub path, so answers about the component
    // itself carry none.
    if (!ARequest.Sub.isEmpty())
        Data["sub"] = Utf8(ARequest.Sub);
    Data["property"] = Utf8(AProperty.Name);
    if (AWithType)
        Data["type"] = Utf8(AProperty.TypeName);
    return Data;
}

void AddPictureState(TJson& AData, const QVariant& APicture) {
    const QVariant Graphic = PictureGraphic(APicture);
    // empty is true when PictureGraphic finds no graphic; width and height are added only when
    // there is one.
    AData["empty"] = !Graphic.isValid();
    if (Graphic.isValid()) {
        const QSize Size = PictureSize(Graphic);
        AData["width"] = Size.width();
        AData["height"] = Size.height();
    }
}

TDorvikResponse SetLines(const TPropertyRequest& R, const TDorvikInstance& ATarget,
                         const TDorvikProperty& AProperty, const QString& ABody) {
    try {
        // The whole body replaces the list: "a\r\nb\n" becomes ["a", "b"], and an empty body
        // writes an empty list.
        WriteLines(ATarget, AProperty, SplitLines(ABody));
    } catch (...) {
        return ErrorResponse(Format(QStringLiteral("%s could not be written: %s"), R.Prop,
                                    ExceptionMessage(std::current_exception())),
                             409);
    }
    TJson Data = CommonKeys(R, AProperty, true);
    // count is read back after the write, so it reports what the property now holds rather than
    // how many lines were sent.
    Data["count"] = LineCount(ATarget, AProperty);
    return OkResponse(Data, 200);
}

TDorvikResponse SetPicture(const TPropertyRequest& R, const TDorvikInstance& ATarget,
                           const TDorvikProperty& AProperty, const QString& ABody) {
    const QString Body = ABody.trimmed();
    if (Body.isEmpty())
        return ErrorResponse(QStringLiteral("A picture belongs in the body, Base64 encoded. There is none."),
                             400);
    if (!IsBase64Text(ABody))
        return ErrorResponse(QStringLiteral("The body is not valid Base64."), 400);
    const QByteArray Bytes = QByteArray::fromBase64(Body.toLatin1());
    // A picture is a value here: without a way to write it there is nothing to load into.
    if (!AProperty.Writable)
        return ConflictResponse(QStringLiteral("Property"), R.Prop,
                                QStringLiteral("holds no picture object to load into"));
    QVariant Picture;
    try {
        // LoadPictureFromBytes builds a value of the property's own type; anything it throws
        // becomes a 400 naming the reason.
        Picture = LoadPictureFromBytes(AProperty.Type, Bytes);
    } catch (...) {
        return ErrorResponse(QStringLiteral("That is not a picture anything here can read: ") +
                                 ExceptionMessage(std::current_exception()),
                             400);
    }
    WriteProperty(ATarget, AProperty, Picture);
    TJson Data = CommonKeys(R, AProperty, true);
    // The picture is read back so the answer shows its actual width and height after the write.
    AddPictureState(Data, ReadProperty(ATarget, AProperty));
    return OkResponse(Data, 200);
}

TDorvikResponse SetScalar(const TPropertyRequest& R, const TDorvikInstance& ATarget,
                          const TDorvikProperty& AProperty, const QString& AValue) {
    QString Error;
    int Status = 400;
    try {
        // SetPropertyFromText returns an error text, empty on success, and may set Status; an
        // exception instead yields its class name and message with 400, replacing any Status set
        // before the throw.
        Error = SetPropertyFromText(ATarget, AProperty, AValue, Status);
    } catch (...) {
        const std::exception_ptr E = std::current_exception();
        Error = ExceptionClassName(E) + QStringLiteral(": ") + ExceptionMessage(E);
        Status = 400;
    }
    if (!Error.isEmpty())
        return ErrorResponse(Error, Status);
    TJson Data = CommonKeys(R, AProperty, false);
    // The value is already written at this point, so a failed read-back still answers 200, with a
    // placeholder in place of the value.
    try {
        Data["value"] = Utf8(ValueText(AProperty, ReadProperty(ATarget, AProperty)));
    } catch (...) {
        Data["value"] = "(not readable)";
    }
    return OkResponse(Data, 200);
}

} // namespace

// Each CR or LF closes the text since Start, and a CR directly followed by LF counts as one break.
// Trace "a\r\n\nb": the break at 1 (taking 2) gives "a", the one at 3 gives "", and "b" is left
// after the loop.
QStringList SplitLines(const QString& AText) {
    QStringList Lines;
    qsizetype Start = 0;
    for (qsizetype I = 0; I < AText.size(); ++I) {
        if (AText[I] != u'\r' && AText[I] != u'\n')
            continue;
        Lines.append(AText.mid(Start, I - Start));
        if (AText[I] == u'\r' && I + 1 < AText.size() && AText[I + 1] == u'\n')
            ++I;
        Start = I + 1;
    }
    // A trailing break leaves Start at the end of the text, so no empty last line is added.
    if (Start < AText.size())
        Lines.append(AText.mid(Start));
    return Lines;
}

TDorvikResponse HandleProperty(const TDorvikContext& C, const TDorvikParams& AParams) {
    TPropertyRequest R;
    if (!ReadRequest(AParams, R))
        return MissingParameters();
    // Cap and Skip bound only list reads; a skip that is negative or not a number becomes 0, so
    // "skip=-3" and "skip=x" both start at the first line.
    const int Cap = C.ItemLimit(&AParams);
    bool Ok = false;
    int Skip = AParams.Value(QStringLiteral("skip")).trimmed().toInt(&Ok);
    Skip = Ok ? std::max(0, Skip) : 0;
    const bool Raw = ParamFlag(&AParams, QStringLiteral("raw"));
    // Everything from here on runs in the callback, which captures R, Cap, Skip and Raw by
    // reference.
    return RunSyncResponse([&] {
        QObject* Component = nullptr;
        TDorvikInstance Target;
        TDorvikProperty Property;
        TDorvikResponse Refusal;
        if (!ResolveProperty(R.Name, R.Sub, R.Prop, Component, Target, Property, Refusal))
            return Refusal;
        if (!Property.Readable)
            return ErrorResponse(QStringLiteral("Property is not readable: ") + R.Prop, 403);
        TJson Data = CommonKeys(R, Property, true);
        if (Property.Kind == TDorvikKind::List) {
            bool Truncated = false;
            int Count = 0;
            // LinesToJson fills Count and Truncated; skip is echoed only when it actually moved
            // the window.
            Data["value"] = LinesToJson(Target, Property, Cap, Skip, Truncated, &Count);
            Data["count"] = Count;
            if (Skip > 0)
                Data["skip"] = Skip;
            Data["truncated"] = Truncated;
            return OkResponse(Data, 200);
        }
        const QVariant Value = ReadProperty(Target, Property);
        if (Property.Kind == TDorvikKind::Picture) {
            // raw asks for the picture itself: PNG bytes instead of JSON, or 404 when the property
            // holds no graphic.
            if (Raw) {
                const QVariant Graphic = PictureGraphic(Value);
                if (!Graphic.isValid())
                    return ErrorResponse(QStringLiteral("There is no picture in ") + R.Prop +
                                             QStringLiteral(" to hand out."),
                                         404);
                return TDorvikResponse::Png(PictureToPngBytes(Graphic));
            }
            Data["value"] = Utf8(ValueText(Property, Value));
            AddPictureState(Data, Value);
            return OkResponse(Data, 200);
        }
        Data["value"] = Utf8(ValueText(Property, Value));
        return OkResponse(Data, 200);
    });
}

TDorvikResponse HandlePropertySet(const TDorvikParams& AParams, const QString& ABody) {
    TPropertyRequest R;
    if (!ReadRequest(AParams, R))
        return MissingParameters();
    const QString Value = AParams.Value(QStringLiteral("value"));
    return RunSyncResponse([&] {
        QObject* Component = nullptr;
        TDorvikInstance Target;
        TDorvikProperty Property;
        TDorvikResponse Refusal;
        if (!ResolveProperty(R.Name, R.Sub, R.Prop, Component, Target, Property, Refusal))
            return Refusal;
        // Instances that BelongsToAgent claims are refused before any kind-specific branch, so
        // none of the write paths can reach them.
        if (BelongsToAgent(Target))
            return AgentSettingsRefusal();
        // The kind picks where the new value comes from: lists and pictures from the body, every
        // other kind from value=.
        if (Property.Kind == TDorvikKind::List)
            return SetLines(R, Target, Property, ABody);
        if (Property.Kind == TDorvikKind::Picture)
            return SetPicture(R, Target, Property, ABody);
        return SetScalar(R, Target, Property, Value);
    });
}

TDorvikResponse HandlePropertyClear(const TDorvikParams& AParams) {
    TPropertyRequest R;
    if (!ReadRequest(AParams, R))
        return MissingParameters();
    return RunSyncResponse([&] {
        QObject* Component = nullptr;
        TDorvikInstance Target;
        TDorvikProperty Property;
        TDorvikResponse Refusal;
        if (!ResolveProperty(R.Name, R.Sub, R.Prop, Component, Target, Property, Refusal))
            return Refusal;
        if (BelongsToAgent(Target))
            return AgentSettingsRefusal();
        // Only pictures have an empty state to write; any other kind is a 400 that names its type.
        if (Property.Kind != TDorvikKind::Picture)
            return ErrorResponse(Format(QStringLiteral("Only a picture property can be emptied. %s is a %s."),
                                        R.Prop, Property.TypeName),
                                 400);
        try {
            // Thrown inside the try so that a read-only picture gets the same 409 wording as a
            // failed write.
            if (!Property.Writable)
                throw EDorvikPropertyError("Property is read-only.");
            WriteProperty(Target, Property, EmptyPicture(Property.Type));
        } catch (...) {
            return ErrorResponse(Format(QStringLiteral("%s could not be emptied: %s"), R.Prop,
                                        ExceptionMessage(std::current_exception())),
                                 409);
        }
        TJson Data = CommonKeys(R, Property, true);
        // Read back so the answer confirms whether the picture is now empty.
        AddPictureState(Data, ReadProperty(Target, Property));
        return OkResponse(Data, 200);
    });
}

} // namespace Dorvik
