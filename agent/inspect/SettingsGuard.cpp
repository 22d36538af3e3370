/*
 * Decides what of the agent is shielded from its clients. Ownership is found by walking the parent
 * chain up to an agent. Secrets are masked by name, and only on the agent object itself; refused
 * changes share one sentence and a 403 answer.
 */
#include "SettingsGuard.h"

#include "DorvikAgent.h"

namespace Dorvik {

bool BelongsToAgent(const QObject* AObject) {
    // Walks from the object up to its root; a null object returns false.
    for (const QObject* O = AObject; O; O = O->parent())
        if (qobject_cast<const TDorvikAgent*>(O))
            return true;
    return false;
}

bool BelongsToAgent(const TDorvikInstance& AInstance) {
    return BelongsToAgent(AInstance.RootObject());
}

bool IsSecretSettingName(const QString& AName) {
    return SameText(AName, u"AuthToken") || SameText(AName, u"AuthPassword");
}

QString MaskedSecret(const QString& AValue) {
    // An unset secret stays empty, so a client can still tell set from unset without seeing the
    // value.
    return AValue.isEmpty() ? QString() : QStringLiteral("***");
}

QVariant MaskedIfSecret(const TDorvikInstance& AInstance, const TDorvikProperty& AProperty,
                        const QVariant& AValue) {
    // The name first: it rules out nearly every property of a tree at once.
    if (AInstance.IsValue() || !IsSecretSettingName(AProperty.Name) ||
        !qobject_cast<const TDorvikAgent*>(AInstance.Object()))
        return AValue;
    return QVariant(MaskedSecret(AValue.toString()));
}

QString AgentSettingsRefusalText() {
    return QStringLiteral("The agent's own settings cannot be changed through the agent.");
}

TDorvikResponse AgentSettingsRefusal() {
    return ErrorResponse(AgentSettingsRefusalText(), 403);
}

} // namespace Dorvik
