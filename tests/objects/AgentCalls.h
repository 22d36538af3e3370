#pragma once
// One call of an agent's in-process entry, with the answer parsed.

#include "DorvikAgent.h"

#include <gtest/gtest.h>

struct TAgentAnswer {
    int Status = 0;
    TJson Json;
    QString Text;
    const TJson& Data() const { return Json["data"]; }
    std::string Error() const { return Json.value("error", std::string()); }
};

inline TAgentAnswer CallAgent(TDorvikAgent& AAgent, TDorvikMethod AMethod, const QString& AUrl,
                              const QString& ABody = QString()) {
    TAgentAnswer A;
    EXPECT_TRUE(AAgent.Execute(AMethod, AUrl, ABody, A.Status, A.Text)) << qPrintable(AUrl);
    A.Json = TJson::parse(A.Text.toStdString(), nullptr, false);
    return A;
}

// The member names of a JSON object, in order.
inline std::vector<std::string> KeysOf(const TJson& AObject) {
    std::vector<std::string> Keys;
    for (auto It = AObject.begin(); It != AObject.end(); ++It)
        Keys.push_back(It.key());
    return Keys;
}
