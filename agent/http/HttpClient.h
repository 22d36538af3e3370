#pragma once
// THttpClient: one plain HTTP/1.1 POST with separate connect and read
// time-outs, for notifications to an outside service.

#include <chrono>
#include <stdexcept>
#include <string>

// Any failure of a post: no connection, a time-out, an error status.
class EHttpClientError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

struct THttpPostRequest {
    std::string Host; // a name or an address; IPv6 without brackets
    int Port = 80;
    std::string Target = "/"; // path and query as they go on the wire
    std::string ContentType;
    std::string Body;
    std::chrono::milliseconds ConnectTimeout{3000};
    // For sending the request and reading the whole answer.
    std::chrono::milliseconds ReadTimeout{3000};
};

class THttpClient {
public:
    // Posts and reads the answer; returns its status (2xx). Throws
    // EHttpClientError for every failure, an answer outside 2xx included.
    static int Post(const THttpPostRequest& ARequest);
};
