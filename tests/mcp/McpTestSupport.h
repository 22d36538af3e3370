#pragma once
// Sends JSON-RPC messages to an agent in process and reads the answers.

#include "DorvikAgent.h"
#include "Json.h"

#include <gtest/gtest.h>

struct TMcpAnswer {
    int Status = 0;
    QString Text;
    TJson Json; // null when the body is empty
};

inline TMcpAnswer McpCall(TDorvikAgent& AAgent, const std::string& ABody,
                          const QStringList* AHeaders = nullptr) {
    TMcpAnswer Answer;
    AAgent.ExecuteMcp(QString::fromStdString(ABody), AHeaders, Answer.Status, Answer.Text);
    if (!Answer.Text.isEmpty())
        Answer.Json = TJson::parse(Answer.Text.toStdString());
    return Answer;
}

// A request of the given method with params, in handshake mode.
inline std::string McpRequest(const std::string& AMethod, const TJson& AParams = TJson::object(),
                              int AId = 1) {
    TJson Message = {{"jsonrpc", "2.0"}, {"id", AId}, {"method", AMethod}};
    if (!AParams.is_null())
        Message["params"] = AParams;
    return Message.dump();
}

// The params of a per-request message of the current version.
inline TJson PerRequestParams(TJson AParams = TJson::object()) {
    AParams["_meta"] = {{"io.modelcontextprotocol/protocolVersion", "2026-07-28"},
                        {"io.modelcontextprotocol/clientCapabilities", TJson::object()}};
    return AParams;
}

inline TJson CallTool(TDorvikAgent& AAgent, const std::string& AName, const TJson& AArguments = nullptr) {
    TJson Params = {{"name", AName}};
    if (!AArguments.is_null())
        Params["arguments"] = AArguments;
    const TMcpAnswer Answer = McpCall(AAgent, McpRequest("tools/call", Params));
    EXPECT_EQ(Answer.Status, 200) << Answer.Text.toStdString();
    return Answer.Json.value("result", TJson());
}
