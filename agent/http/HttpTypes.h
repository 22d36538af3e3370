#pragma once
// The HTTP server's types by name only, for headers that pass them on
// without using them (the full server header is heavy to compile).

#include <memory>

namespace boost::beast::http {
template <class Allocator> class basic_fields;
using fields = basic_fields<std::allocator<char>>;
} // namespace boost::beast::http

// Request header fields; lookups ignore case.
using THttpHeaders = boost::beast::http::fields;

class THttpServer;
class THttpConnection;
struct THttpRequestInfo;
struct THttpResponseInfo;
