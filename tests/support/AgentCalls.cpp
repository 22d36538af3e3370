/*
 * Runs one call through the agent's in-process Execute and keeps the status, the raw text and the
 * parsed JSON in a TAgentAnswer. It also offers small readers that walk the JSON of the answers.
 * Text that fails to parse becomes a discarded value, and a missing member reads as a shared null,
 * so checks fail instead of aborting.
 */
#include "AgentCalls.h"

#include <gtest/gtest.h>

const TJson& TAgentAnswer::Member(const TJson& AObject, const char* AName) {
    static const TJson None;
    // The is_object check comes first because const operator[] needs an object with that key
    // present.
    return AObject.is_object() && AObject.contains(AName) ? AObject[AName] : None;
}

TAgentAnswer CallAgent(TDorvikAgent& AAgent, TDorvikMethod AMethod, const QString& AUrl,
                       const QString& ABody) {
    TAgentAnswer A;
    EXPECT_TRUE(AAgent.Execute(AMethod, AUrl, ABody, A.Status, A.Text)) << qPrintable(AUrl);
    // With exceptions off (the false), bad text yields a discarded value instead of throwing.
    A.Json = TJson::parse(A.Text.toStdString(), nullptr, false);
    return A;
}

std::vector<std::string> KeysOf(const TJson& AObject) {
    std::vector<std::string> Keys;
    for (auto It = AObject.begin(); It != AObject.end(); ++It)
        Keys.push_back(It.key());
    return Keys;
}

std::vector<TJson> Column(const TJson& ARows, const char* AField) {
    std::vector<TJson> Values;
    for (const TJson& Row : ARows)
        Values.push_back(Row[AField]);
    return Values;
}

int CountNodes(const TJson& ANodes) {
    int Count = 0;
    for (const TJson& N : ANodes)
        Count += 1 + (N.contains("children") ? CountNodes(N["children"]) : 0);
    return Count;
}

std::map<std::string, int> PlaceCounts(const TJson& AObjects) {
    std::map<std::string, int> Counts;
    for (const TJson& O : AObjects)
        ++Counts[O["path"].get<std::string>() + "|" + O.value("parentPath", std::string())];
    return Counts;
}
