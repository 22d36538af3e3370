// The property path parser and resolver on a small fixture: a step that
// parses writes back to the same step, every path either resolves or says
// why not with 404, and what belongs to the agent is readable but never
// writable, its token masked.

#include "FuzzFixture.h"
#include "FuzzSupport.h"
#include "PropertyPaths.h"
#include "SettingsGuard.h"
#include "ValueRendering.h"

using namespace Dorvik;

namespace {

void CheckStep(const QString& AStep) {
    QString Name, Error;
    int Index = -2;
    if (!ParsePathStep(AStep, Name, Index, Error)) {
        FUZZ_CHECK(!Error.isEmpty() && Name.isEmpty(), AStep);
        return;
    }
    FUZZ_CHECK(Error.isEmpty() && Index >= -1, AStep);
    FUZZ_CHECK(!Name.contains(u'[') && !Name.contains(u']'), AStep + QStringLiteral(" -> ") + Name);
    const QString Written = Index < 0 ? Name : Name + u'[' + QString::number(Index) + u']';
    QString NameAgain, ErrorAgain;
    int IndexAgain = -2;
    FUZZ_CHECK(ParsePathStep(Written, NameAgain, IndexAgain, ErrorAgain), Written + u' ' + ErrorAgain);
    FUZZ_CHECK(NameAgain == Name && IndexAgain == Index, AStep + QStringLiteral(" -> ") + Written);
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    Fuzz::Fixture();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* AData, size_t ASize) {
    Fuzz::Fixture();
    const QList<QByteArray> F = Fuzz::Fields(AData, ASize, 3);
    const QString Name = QString::fromUtf8(F[0]), Sub = QString::fromUtf8(F[1]),
                  Prop = QString::fromUtf8(F[2]);
    for (const QString& Step : Sub.split(u'.'))
        CheckStep(Step);

    QObject* Component = nullptr;
    TDorvikInstance Target;
    TDorvikProperty Property;
    TDorvikResponse Refusal;
    if (!ResolveProperty(Name, Sub, Prop, Component, Target, Property, Refusal)) {
        FUZZ_CHECK(Refusal.StatusCode == 404 && !Refusal.Text.isEmpty(), Name + u'|' + Sub + u'|' + Prop);
        return 0;
    }
    FUZZ_CHECK(Component && !Target.IsNull() && Property.IsValid(), Name + u'|' + Sub + u'|' + Prop);
    QVariant Value;
    try {
        Value = ReadProperty(Target, Property);
        (void)ValueText(Property, Value);
    } catch (const EDorvikPropertyError&) {
        return 0; // a property that cannot be read says so
    }
    if (!BelongsToAgent(Target))
        return 0;
    if (qobject_cast<TDorvikAgent*>(Target.Object()) && IsSecretSettingName(Property.Name))
        FUZZ_CHECK(Value.toString() == QStringLiteral("***"), Name + u'|' + Sub + u'|' + Prop);
    bool Refused = false;
    try {
        WriteProperty(Target, Property, Value);
    } catch (const EDorvikPropertyError&) {
        Refused = true;
    }
    FUZZ_CHECK(Refused, Name + u'|' + Sub + u'|' + Prop);
    return 0;
}
