#pragma once
// One kept-alive HTTP connection to a program's agent: requests with the
// session's Bearer token, answers unwrapped from the agent's envelope. A
// dropped connection is opened again once per request.

#include <nlohmann/json.hpp>

#include <chrono>
#include <memory>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

namespace WebDriver {

using TJson = nlohmann::json;
using TQuery = std::vector<std::pair<std::string, std::string>>;

struct TAgentAnswer {
    int Status = 0;
    std::string ContentType;
    std::string Body;
};

class TAgentLink {
public:
    TAgentLink(std::string AHost, int APort, std::string AToken);
    ~TAgentLink();
    TAgentLink(const TAgentLink&) = delete;
    TAgentLink& operator=(const TAgentLink&) = delete;

    // The raw answer; throws std::runtime_error when the agent cannot be
    // reached or does not answer within the time-out.
    TAgentAnswer Request(const std::string& AMethod, const std::string& APath, const TQuery& AQuery = {},
                         const std::string& ABody = {});
    // The envelope's data of a 2xx answer; any other answer is thrown as the
    // protocol's error (EWebDriverError).
    TJson Call(const std::string& AMethod, const std::string& APath, const TQuery& AQuery = {},
               const std::string& ABody = {});

    std::chrono::milliseconds Timeout{60000};

private:
public:
    struct TConnection;

private:
    TAgentAnswer Exchange(const std::string& AMethod, const std::string& ATarget, const std::string& ABody);
    std::string FHost;
    int FPort;
    std::string FToken;
    std::mutex FLock;
    std::unique_ptr<TConnection> FConnection;
};

// Percent-encodes a query value.
std::string UrlEncode(const std::string& AText);

} // namespace WebDriver
