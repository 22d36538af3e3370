#pragma once
// The rules the HTTP front applies to a request's headers: which Host and
// Origin are accepted, how credentials are read and compared, and what the
// log may show of a query.

#include "Core.h"

namespace Dorvik {

bool IsLoopbackName(const QString& AHost);
// (host, port); an IPv6 host keeps its square brackets.
QPair<QString, QString> SplitHostPort(const QString& AText);
QString NormalizedHost(const QString& AText);
bool HostMatches(const QString& AHost, const QString& ABindAddress, const QString& AAllowHost);
bool HostAccepted(const QString& AHost, const QString& ABindAddress, const QString& AAllowHost);
QString StripTrailingSlashes(const QString& AText);
bool OriginAccepted(const QString& AOrigin, const QString& AAllowOrigin);
bool SameOriginAccepted(const QString& AOrigin, const QString& AHost, const QString& ABindAddress,
                        const QString& AAllowHost);

QString BearerToken(const QString& AAuthorizationHeader);
// Replaces AUser and APassword when the header holds readable Basic
// credentials (UTF-8, else the 8-bit code page); leaves them otherwise.
void ParseBasicCredentials(const QString& AHeader, QString& AUser, QString& APassword);
bool CredentialsAccepted(TDorvikAuthMode AMode, const QString& AExpectedToken, const QString& AExpectedUser,
                         const QString& AExpectedPassword, const QString& AGivenToken,
                         const QString& AGivenUser, const QString& AGivenPassword);
// Its number of steps depends only on AExpected.
bool ConstantTimeEquals(const QString& AGiven, const QString& AExpected);

// The raw query with the value of every "token" parameter written as ***,
// and of every "value" parameter when prop= names a secret setting.
QString MaskedQuery(const QString& AQuery);
QString ReasonPhrase(int AStatus);

} // namespace Dorvik
