// Finding elements from the current window or from an element, waiting up
// to the implicit timeout for a match; and the element with the focus.

#include "CommandTable.h"
#include "Errors.h"
#include "Locators.h"

#include <thread>

namespace WebDriver {

namespace {

using TJson = nlohmann::json;

// The matches; with AFromRef the search starts at that element.
std::vector<std::string> Search(TCall& C, const std::string& AFromRef) {
    // Both members are checked before any tree is fetched, so a missing or non-string locator
    // fails as invalid argument at once.
    const std::string Strategy = C.Member("using", TJson::value_t::string);
    const std::string Value = C.Member("value", TJson::value_t::string);
    // With an implicit timeout of 0 the loop searches exactly once.
    const auto Deadline =
        std::chrono::steady_clock::now() + std::chrono::milliseconds(C.Session->Timeouts.Implicit);
    while (true) {
        // A fresh tree on each pass, so controls that appear while waiting are found.
        const std::unique_ptr<TXmlNode> Tree =
            AFromRef.empty() ? C.Session->WindowTree() : C.Session->ElementTree(AFromRef);
        // An element's tree is read with the element as its first child; a tree without children
        // gives no such element.
        const TXmlNode* Root = AFromRef.empty()         ? Tree.get()
                               : Tree->Children.empty() ? nullptr
                                                        : Tree->Children[0].get();
        if (!Root)
            throw EWebDriverError(NoSuchElement, "No element " + AFromRef);
        std::vector<std::string> Refs;
        for (const TXmlNode* Node : Locate(Strategy, Value, *Root))
            Refs.push_back(Node->Ref);
        // After the deadline an empty list is returned, so All answers [] while One raises no such
        // element.
        if (!Refs.empty() || std::chrono::steady_clock::now() >= Deadline)
            return Refs;
        // Polls every 100 ms until a match or the deadline.
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
}

// The shortcut applies only when searching from the window with a plain id locator. If ControlById
// finds nothing, the full search with its implicit wait runs as usual.
TJson One(TCall& C, const std::string& AFromRef) {
    // An id alone is looked up by the agent itself: one small request.
    if (AFromRef.empty())
        if (const auto Id = SingleId(C.Member("using", TJson::value_t::string),
                                     C.Member("value", TJson::value_t::string)))
            if (const std::unique_ptr<TXmlNode> Node = C.Session->ControlById(*Id))
                return ElementReference(Node->Ref);
    const std::vector<std::string> Refs = Search(C, AFromRef);
    // Search has already checked that "using" and "value" are strings, so the get<> calls in the
    // message cannot fail.
    if (Refs.empty())
        throw EWebDriverError(NoSuchElement, "No element found by " + C.Body["using"].get<std::string>() +
                                                 " " + C.Body["value"].get<std::string>());
    return ElementReference(Refs.front());
}

TJson All(TCall& C, const std::string& AFromRef) {
    TJson Result = TJson::array();
    for (const std::string& Ref : Search(C, AFromRef))
        Result.push_back(ElementReference(Ref));
    return Result;
}

TJson Active(TCall& C) {
    const std::unique_ptr<TXmlNode> Tree = C.Session->WindowTree();
    const TXmlNode* Focused = nullptr;
    // The first focused node in ForEachNode's visiting order wins; later focused nodes are
    // ignored.
    ForEachNode(*Tree, [&Focused](const TXmlNode& N) {
        if (!Focused && N.Flag("focused"))
            Focused = &N;
    });
    if (!Focused)
        throw EWebDriverError(NoSuchElement, "No element of the window has the focus");
    return ElementReference(Focused->Ref);
}

} // namespace

void AddFindCommands(TCommandTable& T) {
    T.Add("POST", "/session/{sessionId}/element", [](TCall& C) { return One(C, ""); });
    T.Add("POST", "/session/{sessionId}/elements", [](TCall& C) { return All(C, ""); });
    T.Add("POST", "/session/{sessionId}/element/{elementId}/element",
          [](TCall& C) { return One(C, C.Param("elementId")); });
    T.Add("POST", "/session/{sessionId}/element/{elementId}/elements",
          [](TCall& C) { return All(C, C.Param("elementId")); });
    T.Add("GET", "/session/{sessionId}/element/active", Active);
}

} // namespace WebDriver
