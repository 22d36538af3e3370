#pragma once
// A session: its program, the link to the program's agent, its timeouts and
// current window, and what the commands ask the agent about windows and
// elements. TSessions holds every open session.

#include "AgentLink.h"
#include "Capabilities.h"
#include "MenuElements.h"
#include "Program.h"
#include "XmlTree.h"

#include <map>
#include <memory>
#include <mutex>
#include <string>

namespace WebDriver {

// The key of an element reference object in the protocol.
inline constexpr const char* ElementKey = "element-6066-11e4-a52e-4f735466cecf";

class TSession {
public:
    TSession(std::string AId, TSessionRequest ARequest, std::unique_ptr<TProgram> AProgram);

    const std::string Id;
    const TSessionRequest Request;
    TTimeouts Timeouts;
    std::unique_ptr<TProgram> Program;
    TAgentLink Link;
    // One command at a time: the protocol's commands of a session follow
    // each other.
    std::mutex Lock;
    TMenuIds MenuIds;

    // The current window's handle (a form's ref), checked to be open: no
    // such window when it has closed.
    std::string CurrentWindow();
    void SetCurrentWindow(const std::string& AHandle, const std::string& APath);
    // The open windows as the agent lists them (level-0 elements).
    nlohmann::json Windows();
    // The XML tree of the current window (document > window > ...).
    std::unique_ptr<TXmlNode> WindowTree();
    // The tree below one element (the element first); stale element
    // reference or no such element when the agent no longer knows the ref.
    std::unique_ptr<TXmlNode> ElementTree(const std::string& ARef);
    // One element's node (without children).
    std::unique_ptr<TXmlNode> Element(const std::string& ARef);
    // The current window's bounds on the screen.
    TRect WindowBounds();
    // The control the agent's own lookup finds by this name or path, in the
    // current window (one request instead of the window's tree); null when
    // it finds none there.
    std::unique_ptr<TXmlNode> ControlById(const std::string& AId);

private:
    // The current window, chosen on first use when none was switched to.
    std::string FrontWindow();
    std::string FWindow;
    std::string FWindowPath;
};

class TSessions {
public:
    // Starts the program and opens a session on it (several may be open).
    std::shared_ptr<TSession> Create(const nlohmann::json& ABody);
    // The session or "invalid session id".
    std::shared_ptr<TSession> Get(const std::string& AId);
    // Ends the session's program; invalid session id when there is none.
    void Remove(const std::string& AId);
    void RemoveAll();
    std::string Launcher; // dorvik-run, see FindLauncher

private:
    std::mutex FLock;
    std::map<std::string, std::shared_ptr<TSession>> FSessions;
};

// The element reference of a JSON value ({"element-6066-...": "e12"});
// invalid argument when it is none.
std::string ElementRefOf(const nlohmann::json& AValue);
nlohmann::json ElementReference(const std::string& ARef);

} // namespace WebDriver
