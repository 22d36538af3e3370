/*
 * Gives each protocol error code its HTTP status and reads an agent's refusal as a protocol error.
 * EWebDriverError keeps the code beside its message and asks StatusOfError for its status, so the
 * table below is the one place statuses are set.
 */
#include "Errors.h"

#include <map>

namespace WebDriver {

EWebDriverError::EWebDriverError(std::string ACode, const std::string& AMessage)
    : std::runtime_error(AMessage), FCode(std::move(ACode)) {}

int EWebDriverError::HttpStatus() const {
    return StatusOfError(FCode);
}

int StatusOfError(const std::string& ACode) {
    // Codes absent here, such as unknown error, session not created, timeout and unsupported
    // operation, fall to 500.
    static const std::map<std::string, int> Statuses = {
        {"element click intercepted", 400},
        {InvalidElementState, 400},
        {NotInteractable, 400},
        {"insecure certificate", 400},
        {InvalidArgument, 400},
        {InvalidSelector, 400},
        {InvalidSessionId, 404},
        {NoSuchAlert, 404},
        {"no such cookie", 404},
        {NoSuchElement, 404},
        {"no such frame", 404},
        {NoSuchWindow, 404},
        {"no such shadow root", 404},
        {StaleElement, 404},
        {UnknownCommand, 404},
        {UnknownMethod, 405},
        {"detached shadow root", 404},
    };
    const auto Found = Statuses.find(ACode);
    return Found == Statuses.end() ? 500 : Found->second;
}

EWebDriverError FromAgentRefusal(int AStatus, const std::string& AMessage) {
    const auto Says = [&AMessage](const char* AText) { return AMessage.find(AText) != std::string::npos; };
    // Checked in order on status and text together. A refusal matching none of them, such as 409
    // "busy", becomes unknown error "The agent answered 409: busy".
    if (AStatus == 404 && Says(" is stale"))
        return EWebDriverError(StaleElement, AMessage);
    if (AStatus == 404 && Says(" is unknown"))
        return EWebDriverError(NoSuchElement, AMessage);
    if (AStatus == 409 && (Says("is disabled") || Says("is not visible")))
        return EWebDriverError(NotInteractable, AMessage);
    if (AStatus == 400)
        return EWebDriverError(InvalidArgument, AMessage);
    return EWebDriverError(UnknownError, "The agent answered " + std::to_string(AStatus) + ": " + AMessage);
}

} // namespace WebDriver
