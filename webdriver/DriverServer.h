#pragma once
// The driver's HTTP server: every request goes to the command table, every
// answer is the protocol's JSON.

#include "Session.h"

#include <memory>
#include <string>

class THttpServer;

namespace WebDriver {

class TDriverServer {
public:
    TDriverServer(const std::string& ABindAddress, int APort, std::string ALauncher);
    ~TDriverServer(); // ends every session's program
    int Port() const;

private:
    TSessions FSessions;
    std::unique_ptr<THttpServer> FServer;
};

} // namespace WebDriver
