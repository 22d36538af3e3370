/*
 * Implements session queries over the agent link: windows and elements come from /snapshot
 * requests in element format and become XML trees through BuildTree, while menu ids go to the menu
 * code instead. The current window is the ref FWindow, chosen lazily from the first snapshot
 * element or set by SetCurrentWindow, together with its path FWindowPath, which decides whether a
 * control lies in that window. TSessions keeps the sessions in a map under FLock; the program is
 * started outside that lock, and removal ends the program while holding the session's own Lock.
 */
#include "Session.h"

#include "Errors.h"
#include "LaunchSettings.h"
#include "Locators.h"

namespace WebDriver {

// Link is built from Program, which is declared before Link in the class, so the program has
// already been moved in by then.
TSession::TSession(std::string AId, TSessionRequest ARequest, std::unique_ptr<TProgram> AProgram)
    : Id(std::move(AId)), Request(std::move(ARequest)), Timeouts(Request.Timeouts),
      Program(std::move(AProgram)), Link(Program->Host(), Program->Port(), Program->Token()) {}

nlohmann::json TSession::Windows() {
    // all=true with depth 0 lists the top-level elements of every window; only those at level 0
    // are kept.
    const TJson Data =
        Link.Call("GET", "/snapshot", {{"all", "true"}, {"depth", "0"}, {"format", "elements"}});
    TJson Forms = TJson::array();
    for (const TJson& E : Data.value("elements", TJson::array()))
        if (E.value("level", 0) == 0)
            Forms.push_back(E);
    return Forms;
}

std::string TSession::FrontWindow() {
    if (FWindow.empty()) {
        // The form in front when the session starts, else the main form.
        const TJson Data = Link.Call("GET", "/snapshot", {{"depth", "0"}, {"format", "elements"}});
        const TJson Elements = Data.value("elements", TJson::array());
        if (Elements.empty())
            throw EWebDriverError(NoSuchWindow, "The program shows no window");
        FWindow = Elements[0].value("ref", "");
        FWindowPath = Elements[0].value("path", "");
    }
    return FWindow;
}

std::string TSession::CurrentWindow() {
    // The cached ref may name a window that has since closed, so every call checks it against the
    // open windows, costing one more request.
    const std::string Window = FrontWindow();
    for (const TJson& Form : Windows())
        if (Form.value("ref", "") == Window)
            return Window;
    throw EWebDriverError(NoSuchWindow, "The window " + Window + " is closed");
}

void TSession::SetCurrentWindow(const std::string& AHandle, const std::string& APath) {
    FWindow = AHandle;
    FWindowPath = APath;
}

// The window's ref goes stale when it closes: that is no such window here.
std::unique_ptr<TXmlNode> TSession::WindowTree() {
    const std::string Window = FrontWindow();
    try {
        auto Tree = BuildTree(
            Link.Call("GET", "/snapshot", {{"form", Window}, {"filter", "all"}, {"format", "elements"}})
                .value("elements", TJson::array()));
        // AddMenuEntries does nothing for a form without a menu bar.
        for (const auto& Form : Tree->Children)
            AddMenuEntries(*this, *Form);
        return Tree;
    } catch (const EWebDriverError& E) {
        // Errors about the window ref mean the window has closed.
        if (E.Code() == StaleElement || E.Code() == NoSuchElement)
            throw EWebDriverError(NoSuchWindow, E.what());
        throw;
    }
}

std::unique_ptr<TXmlNode> TSession::ControlById(const std::string& AId) {
    // Menu ids are never names that the agent looks up; null lets the caller search another way.
    if (IsMenuId(AId))
        return nullptr;
    // The comma operator calls FrontWindow first, for its side effect of setting FWindowPath on
    // first use, and then copies FWindowPath.
    const std::string WindowPath = (FrontWindow(), FWindowPath);
    std::unique_ptr<TXmlNode> Node;
    try {
        Node = Element(AId);
    } catch (const EWebDriverError& E) {
        // Only an unknown error is taken as "no control by that name"; every other error goes to
        // the caller.
        if (E.Code() != UnknownError)
            throw;
        return nullptr; // the agent knows no control by that name
    }
    const std::string Path = Node->Attribute("path").value_or("");
    // The "." in the prefix test puts "Main.Box" inside "Main" but not "MainX"; an empty window
    // path never matches.
    const bool InWindow = !WindowPath.empty() && (Path == WindowPath || Path.rfind(WindowPath + ".", 0) == 0);
    // The window itself is excluded, and MatchesId confirms that the node the agent found really
    // matches AId.
    return InWindow && Node->Ref != FWindow && MatchesId(*Node, AId) ? std::move(Node) : nullptr;
}

std::unique_ptr<TXmlNode> TSession::ElementTree(const std::string& ARef) {
    // A menu entry has no snapshot of its own, so its node is put under a document node to match
    // the shape of the snapshot trees.
    if (IsMenuId(ARef)) {
        auto Document = std::make_unique<TXmlNode>();
        Document->Tag = "document";
        auto Entry = MenuElement(*this, ARef);
        Entry->Parent = Document.get();
        Document->Children.push_back(std::move(Entry));
        return Document;
    }
    return BuildTree(
        Link.Call("GET", "/snapshot", {{"root", ARef}, {"filter", "all"}, {"format", "elements"}})
            .value("elements", TJson::array()));
}

std::unique_ptr<TXmlNode> TSession::Element(const std::string& ARef) {
    if (IsMenuId(ARef))
        return MenuElement(*this, ARef);
    // With depth 0 the document holds only the element itself.
    auto Document =
        BuildTree(Link.Call("GET", "/snapshot", {{"root", ARef}, {"depth", "0"}, {"format", "elements"}})
                      .value("elements", TJson::array()));
    if (Document->Children.empty())
        throw EWebDriverError(NoSuchElement, "No element " + ARef);
    auto Node = std::move(Document->Children.front());
    // The document is destroyed on return, so Parent is cleared rather than left pointing at it.
    Node->Parent = nullptr;
    return Node;
}

TRect TSession::WindowBounds() {
    return Element(CurrentWindow())->Bounds;
}

std::shared_ptr<TSession> TSessions::Create(const nlohmann::json& ABody) {
    TSessionRequest Request = ReadNewSession(ABody);
    TProgramStart Start;
    Start.Program = Request.Program;
    Start.Arguments = Request.Arguments;
    Start.Open = Request.Open;
    Start.OwnAgentPort = Request.AgentPort;
    Start.TokenVariable = Request.TokenVariable;
    Start.Launcher = FindLauncher(Launcher);
    Start.StartTimeout = std::chrono::milliseconds(Request.StartTimeoutMs);
    // This blocks until the agent answers or throws session not created; it runs before FLock is
    // taken, so other sessions are not held up meanwhile.
    auto Program = std::make_unique<TProgram>(Start);
    auto Session =
        std::make_shared<TSession>(DorvikProbe::RandomToken(), std::move(Request), std::move(Program));
    const std::lock_guard<std::mutex> Guard(FLock);
    FSessions[Session->Id] = Session;
    return Session;
}

std::shared_ptr<TSession> TSessions::Get(const std::string& AId) {
    const std::lock_guard<std::mutex> Guard(FLock);
    const auto Found = FSessions.find(AId);
    if (Found == FSessions.end())
        throw EWebDriverError(InvalidSessionId, "No session " + AId);
    return Found->second;
}

// The entry is erased under FLock so no new command finds the session; taking the session's Lock
// then waits for a running command before the program is ended.
void TSessions::Remove(const std::string& AId) {
    std::shared_ptr<TSession> Session;
    {
        const std::lock_guard<std::mutex> Guard(FLock);
        const auto Found = FSessions.find(AId);
        if (Found == FSessions.end())
            throw EWebDriverError(InvalidSessionId, "No session " + AId);
        Session = Found->second;
        FSessions.erase(Found);
    }
    const std::lock_guard<std::mutex> Guard(Session->Lock);
    Session->Program->End();
}

// The map is swapped out under the lock; the programs are ended without taking the sessions'
// locks.
void TSessions::RemoveAll() {
    std::map<std::string, std::shared_ptr<TSession>> All;
    {
        const std::lock_guard<std::mutex> Guard(FLock);
        All.swap(FSessions);
    }
    for (auto& [Id, Session] : All)
        Session->Program->End();
}

std::string ElementRefOf(const nlohmann::json& AValue) {
    // The value must be an object holding a string under ElementKey.
    if (!AValue.is_object() || !AValue.contains(ElementKey) || !AValue[ElementKey].is_string())
        throw EWebDriverError(InvalidArgument, "Not an element reference");
    return AValue[ElementKey];
}

nlohmann::json ElementReference(const std::string& ARef) {
    return {{ElementKey, ARef}};
}

} // namespace WebDriver
