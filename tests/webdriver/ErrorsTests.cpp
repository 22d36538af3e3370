// The protocol's error codes with their statuses, and agent refusals read as
// the protocol's errors.

#include "Errors.h"

#include <gtest/gtest.h>

using namespace WebDriver;

namespace {

TEST(Errors, StatusOfEachCode) {
    const std::pair<const char*, int> Cases[] = {{"invalid argument", 400},
                                                 {"element not interactable", 400},
                                                 {"invalid selector", 400},
                                                 {"invalid element state", 400},
                                                 {"no such element", 404},
                                                 {"no such window", 404},
                                                 {"no such alert", 404},
                                                 {"stale element reference", 404},
                                                 {"invalid session id", 404},
                                                 {"unknown command", 404},
                                                 {"unknown method", 405},
                                                 {"session not created", 500},
                                                 {"unsupported operation", 500},
                                                 {"unknown error", 500},
                                                 {"timeout", 500},
                                                 {"move target out of bounds", 500}};
    for (const auto& [Code, Status] : Cases)
        EXPECT_EQ(StatusOfError(Code), Status) << Code;
}

TEST(Errors, AgentRefusals) {
    const std::tuple<int, const char*, const char*> Cases[] = {
        {404, "Ref e9 is stale: its object no longer exists. Take a new snapshot.",
         "stale element reference"},
        {404, "Ref e9 is unknown: refs come from a snapshot (or find) of this run of the program.",
         "no such element"},
        {409, "Control e4 is disabled", "element not interactable"},
        {409, "Control e4 is not visible", "element not interactable"},
        {409, "Control e84 is behind a modal dialog (AboutForm) - answer that first", "unknown error"},
        {400, "Parameter x is no whole number", "invalid argument"},
        {500, "boom", "unknown error"},
    };
    for (const auto& [Status, Message, Code] : Cases) {
        const EWebDriverError E = FromAgentRefusal(Status, Message);
        EXPECT_EQ(E.Code(), Code) << Message;
        EXPECT_NE(std::string(E.what()).find(Message), std::string::npos);
    }
}

} // namespace
