#pragma once
// One call of an agent's in-process entry with the answer parsed, and small
// readers of the JSON the answers carry.

#include "DorvikAgent.h"
#include "Enumerators.h"

#include <map>
#include <string>
#include <vector>

struct TAgentAnswer {
    int Status = 0;
    QString Text;
    TJson Json; // discarded when the text is no JSON
    // Null when the answer has no such member, so a check fails instead of
    // the process aborting.
    const TJson& Data() const { return Member(Json, "data"); }
    const TJson& Record() const { return Member(Data(), "record"); }
    std::string Error() const {
        return Json.is_object() ? Json.value("error", std::string()) : std::string();
    }

private:
    static const TJson& Member(const TJson& AObject, const char* AName);
};

// Fails the test when the agent does not take the call at all.
TAgentAnswer CallAgent(TDorvikAgent& AAgent, TDorvikMethod AMethod, const QString& AUrl,
                       const QString& ABody = QString());

// The member names of a JSON object, in order.
std::vector<std::string> KeysOf(const TJson& AObject);
// The values of one field over a list of rows.
std::vector<TJson> Column(const TJson& ARows, const char* AField);
// The nodes of a component tree (forms with their children), counted.
int CountNodes(const TJson& ANodes);
// How often each place (path and parent path) stands in a list of objects.
std::map<std::string, int> PlaceCounts(const TJson& AObjects);
