#pragma once
// The agent keeps its own settings out of reach of its clients: a client
// that may change properties could otherwise grant itself rights, switch
// authentication off or open the port to the network. The agent and every
// object whose parent chain reaches it can be read but not changed through
// the agent, and its secrets read as "***". The application changes the
// agent in code as before. Main thread only.

#include "Core.h"
#include "PropertyAdaptors.h"

namespace Dorvik {

// Whether AObject is an agent or sits below one in the parent chain.
bool BelongsToAgent(const QObject* AObject);
// The same for the object an instance lives in (a value's holder).
bool BelongsToAgent(const TDorvikInstance& AInstance);

// The names of the agent's secret settings, ignoring case.
bool IsSecretSettingName(const QString& AName);
// "***" for a secret that is set, empty for one that is not.
QString MaskedSecret(const QString& AValue);
// AValue, or its masked form when AProperty is a secret of an agent.
QVariant MaskedIfSecret(const TDorvikInstance& AInstance, const TDorvikProperty& AProperty,
                        const QVariant& AValue);

// The sentence and the 403 answer of a refused change.
QString AgentSettingsRefusalText();
TDorvikResponse AgentSettingsRefusal();

} // namespace Dorvik
