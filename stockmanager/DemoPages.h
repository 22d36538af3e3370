#pragma once
// TPageServer: a static file server for the browser client, on 127.0.0.1
// only. It serves the files below its web root to any request, resolving
// each path inside the root and refusing whatever would leave it; it
// knows nothing of the agent and touches only files.

#include "HttpServer.h"

#include <QString>

#include <memory>
#include <string>

class TPageServer {
public:
    static constexpr int DefaultPort = 8081;

    // Starts listening at once; throws when the port cannot be bound.
    // Port 0 takes a free port (see Port()).
    TPageServer(int APort, const QString& ARoot);
    ~TPageServer();
    TPageServer(const TPageServer&) = delete;
    TPageServer& operator=(const TPageServer&) = delete;

    // The port listened on.
    int Port() const;
    // The web root, ending with "/".
    const QString& Root() const { return FRoot; }

private:
    void CommandGet(const THttpRequestInfo& ARequest, THttpResponseInfo& AResponse) const;

    QString FRoot;
    std::string FRootPath; // FRoot as a file system path
    std::unique_ptr<THttpServer> FServer;
};
