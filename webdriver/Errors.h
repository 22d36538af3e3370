#pragma once
// The protocol's errors: a code ("no such element"), the HTTP status the
// protocol gives it, and how an agent's refusal reads as one of them.

#include <stdexcept>
#include <string>

namespace WebDriver {

class EWebDriverError : public std::runtime_error {
public:
    EWebDriverError(std::string ACode, const std::string& AMessage);
    const std::string& Code() const { return FCode; }
    int HttpStatus() const;

private:
    std::string FCode;
};

// The status the protocol gives an error code; 500 for codes it does not name.
int StatusOfError(const std::string& ACode);

// An agent's refusal (its status and error text) as the protocol's error:
// an unknown ref is "no such element", a stale one "stale element reference",
// a disabled or hidden control "element not interactable".
EWebDriverError FromAgentRefusal(int AStatus, const std::string& AMessage);

inline const char* const InvalidArgument = "invalid argument";
inline const char* const InvalidSessionId = "invalid session id";
inline const char* const InvalidSelector = "invalid selector";
inline const char* const NoSuchElement = "no such element";
inline const char* const NoSuchWindow = "no such window";
inline const char* const NoSuchAlert = "no such alert";
inline const char* const StaleElement = "stale element reference";
inline const char* const NotInteractable = "element not interactable";
inline const char* const InvalidElementState = "invalid element state";
inline const char* const SessionNotCreated = "session not created";
inline const char* const UnknownCommand = "unknown command";
inline const char* const UnknownMethod = "unknown method";
inline const char* const UnknownError = "unknown error";
inline const char* const UnsupportedOperation = "unsupported operation";
inline const char* const Timeout = "timeout";

} // namespace WebDriver
