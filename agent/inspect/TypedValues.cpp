/*
 * Converts request text to a value of a type that belongs to no property by treating it as one: a
 * copy of the property is pointed at a TValueHolder, the ordinary text setter writes into that
 * holder, and the holder's value becomes the result. Rendering goes the other way through
 * ValueText.
 */
#include "TypedValues.h"

#include "ValueConversion.h"
#include "ValueRendering.h"

namespace Dorvik {

namespace {

// The one place a converted value is written to.
class TValueHolder : public TDorvikPropertyAdaptor {
public:
    mutable QVariant Value;
    void AddProperties(const TDorvikInstance&, QList<TDorvikProperty>&) const override {}
    QVariant Read(const TDorvikInstance&, const TDorvikProperty&) const override { return Value; }
    void Write(const TDorvikInstance&, const TDorvikProperty&, const QVariant& AValue) const override {
        Value = AValue;
    }
};

} // namespace

QString ValueFromText(const TDorvikProperty& AProperty, const QString& AText, QVariant& AValue,
                      int& AStatus) {
    TValueHolder Holder;
    Holder.Value = QVariant(AProperty.Type);
    TDorvikProperty Slot = AProperty;
    Slot.Readable = true;
    Slot.Writable = true;
    Slot.Adaptor = &Holder;
    // Preset so that a refusal before conversion reports 400. SetPropertyFromText sets it again
    // and may change it to 404; exceptions from the assignment pass out of this function.
    AStatus = 400;
    if (!IsSettableFromText(Slot))
        return Format(QStringLiteral("A value of type %s cannot be given as text."), Slot.TypeName);
    const QString Error = SetPropertyFromText(TDorvikInstance(), Slot, AText, AStatus);
    if (Error.isEmpty())
        AValue = Holder.Value;
    return Error;
}

QString TypedValueText(QMetaType AType, const QVariant& AValue) {
    return ValueText(PropertyOfType(AType), AValue);
}

} // namespace Dorvik
