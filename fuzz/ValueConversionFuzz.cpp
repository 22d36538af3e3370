// Value conversion from text for every kind: any text either sets the
// property or says why not (400, or 404 for a reference to nothing), and a
// value that was set shows a text that sets the same value again.

#include "FuzzFixture.h"
#include "FuzzSupport.h"
#include "ValueConversion.h"
#include "ValueRendering.h"

#include <QMetaProperty>

using namespace Dorvik;

namespace {

// The fixture's properties of every kind, in declaration order.
const QList<TDorvikProperty>& KindProperties() {
    static const QList<TDorvikProperty> Properties = [] {
        const TDorvikInstance Kinds(Fuzz::Fixture().Kinds);
        const QMetaObject& Meta = TKindsFixture::staticMetaObject;
        QList<TDorvikProperty> List;
        for (int I = Meta.propertyOffset(); I < Meta.propertyCount(); ++I) {
            TDorvikProperty P;
            FUZZ_CHECK(FindProperty(Kinds, QString::fromLatin1(Meta.property(I).name()), P),
                       QString::fromLatin1(Meta.property(I).name()));
            List.append(P);
        }
        return List;
    }();
    return Properties;
}

QString Shown(const TDorvikInstance& ATarget, const TDorvikProperty& AProperty) {
    return ValueText(AProperty, ReadProperty(ATarget, AProperty));
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    Fuzz::Fixture();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* AData, size_t ASize) {
    if (ASize == 0)
        return 0;
    const TDorvikInstance Target(Fuzz::Fixture().Kinds);
    const TDorvikProperty& Property = KindProperties()[AData[0] % KindProperties().size()];
    const QString Text = Fuzz::Text(AData + 1, ASize - 1);
    const QString Detail = Property.Name + QStringLiteral(" = ") + Text;

    int Status = 0;
    const QString Error = SetPropertyFromText(Target, Property, Text, Status);
    if (!Error.isEmpty()) {
        FUZZ_CHECK(Status == 400 || Status == 404, Detail + QStringLiteral(" -> ") + Error);
        return 0;
    }
    // What is shown sets the same value again, and shows the same.
    const QString First = Shown(Target, Property);
    const QString Again = SetPropertyFromText(Target, Property, First, Status);
    FUZZ_CHECK(Again.isEmpty(),
               Detail + QStringLiteral(" shown as ") + First + QStringLiteral(" -> ") + Again);
    FUZZ_CHECK(Shown(Target, Property) == First, Detail + QStringLiteral(" shown as ") + First +
                                                     QStringLiteral(" then ") + Shown(Target, Property));
    return 0;
}
