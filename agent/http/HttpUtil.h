#pragma once
// Small text helpers of the HTTP server, kept apart so they can be tested
// without sockets.

#include <optional>
#include <string>
#include <string_view>

namespace HttpDetail {

// %XX becomes the byte; a "%" not followed by two hex digits stays as it is.
// "+" stays a "+" (it means a blank only in form data, not in a path).
std::string PercentDecode(std::string_view AText);

// Splits a request target at the first "?" into the decoded path and the raw
// query.
void SplitTarget(std::string_view ATarget, std::string& ADocument, std::string& AQuery);

// Standard base64 with or without padding; nullopt when the text is not
// base64.
std::optional<std::string> Base64Decode(std::string_view AText);

// The charset parameter of a Content-Type value, quotes removed; empty when
// there is none.
std::string CharSetOf(std::string_view AContentType);

// The reason phrase for a status; "Unknown" for statuses without one.
std::string ReasonPhrase(int AStatus);

// {"ok":false,"error":"..."} for answers the server makes itself.
std::string JsonError(std::string_view AMessage);

std::string_view Trim(std::string_view AText);
bool IEquals(std::string_view A, std::string_view B);

} // namespace HttpDetail
