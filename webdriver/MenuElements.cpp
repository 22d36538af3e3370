/*
 * Builds XML nodes for a window's menu entries from the agent's /menus answer and gives each entry
 * an id that stays the same for the session, keyed by window ref and menu path. AddMenuEntries
 * finds the window tree's menu bar, asks /menus once for that window, and hangs each top menu's
 * entries under the matching menubar item through EntryNode, which recurses and registers ids in
 * S.MenuIds. MenuElement turns an id back into its window and path, fetches /menus again and walks
 * the path with EntryAt, so a node always shows the current menu state. ChooseMenuEntry checks
 * that the entry is enabled and then posts its path to /menu.
 */
#include "MenuElements.h"

#include "Errors.h"
#include "Session.h"

namespace WebDriver {

namespace {

using TJson = nlohmann::json;

// A caption as a step of a /menu path: "/" inside it written "\/".
std::string PathStep(const std::string& ACaption) {
    // Example: the caption "A/B" becomes the step "A\/B", which EntryAt reads back as one step,
    // not two.
    std::string Step;
    for (const char C : ACaption) {
        if (C == '/')
            Step += '\\';
        Step += C;
    }
    return Step;
}

// Recursively builds a menuitem node for one entry and all of its sub-entries; each node's id
// comes from S.MenuIds, so a given window and path get the same ref in every snapshot.
std::unique_ptr<TXmlNode> EntryNode(TSession& S, const std::string& AWindow, const std::string& APath,
                                    const TJson& AEntry) {
    auto Node = std::make_unique<TXmlNode>();
    Node->Tag = "menuitem";
    Node->Ref = S.MenuIds.IdOf(AWindow, APath);
    // A missing caption reads as empty, a missing enabled flag as true, and a missing checked flag
    // as false.
    const std::string Caption = AEntry.value("caption", "");
    const bool Enabled = AEntry.value("enabled", true);
    Node->Attributes = {{"name", Caption},
                        {"class", "QAction"},
                        {"objectName", ""},
                        {"text", Caption},
                        {"enabled", Enabled ? "true" : "false"},
                        {"visible", "true"},
                        {"checked", AEntry.value("checked", false) ? "true" : "false"},
                        {"selected", "false"},
                        {"readonly", "false"},
                        {"focused", "false"},
                        {"shortcut", AEntry.value("shortcut", "")},
                        {"path", APath},
                        {"ref", Node->Ref}};
    // Each child's path is this path, a "/" and the child's escaped caption: "File" and "Save"
    // give "File/Save".
    for (const TJson& Sub : AEntry.value("entries", TJson::array())) {
        auto Child = EntryNode(S, AWindow, APath + "/" + PathStep(Sub.value("caption", "")), Sub);
        Child->Parent = Node.get();
        Node->Children.push_back(std::move(Child));
    }
    return Node;
}

// Depth-first search that returns the first menubar node, or null when the window has none.
TXmlNode* MenuBarOf(TXmlNode& ANode) {
    if (ANode.Tag == "menubar")
        return &ANode;
    for (const auto& Child : ANode.Children)
        if (TXmlNode* Found = MenuBarOf(*Child))
            return Found;
    return nullptr;
}

// The entry a path names in a /menus tree, or null.
const TJson* EntryAt(const TJson& AEntries, const std::string& APath) {
    // Level is the entries array at the current depth; it becomes null after an entry without
    // "entries", so any further step then fails.
    const TJson* Level = &AEntries;
    const TJson* Found = nullptr;
    std::string Step;
    for (std::size_t I = 0; I <= APath.size(); ++I) {
        // A backslash adds the next character as it is, so "\/" adds a "/" to the step; a trailing
        // backslash has nothing after it and is kept as itself.
        if (I < APath.size() && APath[I] == '\\' && I + 1 < APath.size()) {
            Step += APath[++I];
            continue;
        }
        if (I < APath.size() && APath[I] != '/') {
            Step += APath[I];
            continue;
        }
        // At a "/" or at the end, the collected step is matched against the captions at this
        // level; when several entries share the caption, the last one wins.
        Found = nullptr;
        if (Level)
            for (const TJson& Entry : *Level)
                if (Entry.value("caption", "") == Step)
                    Found = &Entry;
        if (!Found)
            return nullptr;
        Level = Found->contains("entries") ? &(*Found)["entries"] : nullptr;
        Step.clear();
    }
    return Found;
}

} // namespace

// Ids are "m1", "m2", ... in first-seen order, and a pair seen before gets its old id back.
// Nothing is ever removed, so FById.size()+1 is always unused: the first pair gets "m1", a new
// second pair gets "m2".
std::string TMenuIds::IdOf(const std::string& AWindow, const std::string& APath) {
    const auto Key = std::make_pair(AWindow, APath);
    const auto Found = FByEntry.find(Key);
    if (Found != FByEntry.end())
        return Found->second;
    const std::string Id = "m" + std::to_string(FById.size() + 1);
    FById[Id] = Key;
    FByEntry[Key] = Id;
    return Id;
}

bool TMenuIds::Find(const std::string& AId, std::string& AWindow, std::string& APath) const {
    const auto Found = FById.find(AId);
    if (Found == FById.end())
        return false;
    AWindow = Found->second.first;
    APath = Found->second.second;
    return true;
}

bool IsMenuId(const std::string& AId) {
    // Only "m" followed by at least one digit counts; "m" alone or "m1a" is not a menu id. Session
    // uses this to send such ids to the menu code.
    return AId.size() > 1 && AId[0] == 'm' && AId.find_first_not_of("0123456789", 1) == std::string::npos;
}

void AddMenuEntries(TSession& S, TXmlNode& AWindow) {
    TXmlNode* Bar = MenuBarOf(AWindow);
    if (!Bar)
        return;
    // The answer's menuBar array lists the top menus, each with its entries.
    const TJson Menus = S.Link.Call("GET", "/menus", {{"ref", AWindow.Ref}});
    for (const TJson& Top : Menus.value("menuBar", TJson::array())) {
        const std::string Caption = Top.value("caption", "");
        // Only a menubar item with the same name and no children yet receives entries, so top
        // menus that share a caption all get the entries of the first one.
        for (const auto& Entry : Bar->Children)
            if (Entry->Tag == "menuitem" && Entry->Attribute("name") == Caption && Entry->Children.empty())
                for (const TJson& Sub : Top.value("entries", TJson::array())) {
                    // Paths start at the top menu's caption, e.g. "File/Save"; the window ref is
                    // kept beside the path in MenuIds, not inside it.
                    auto Child = EntryNode(S, AWindow.Ref,
                                           PathStep(Caption) + "/" + PathStep(Sub.value("caption", "")), Sub);
                    Child->Parent = Entry.get();
                    Entry->Children.push_back(std::move(Child));
                }
    }
}

std::unique_ptr<TXmlNode> MenuElement(TSession& S, const std::string& AId) {
    std::string Window, Path;
    // An id that IdOf never handed out is no such element.
    if (!S.MenuIds.Find(AId, Window, Path))
        throw EWebDriverError(NoSuchElement, "No element " + AId);
    TJson Menus;
    // Any agent error about the window ref is reported as a stale menu entry.
    try {
        Menus = S.Link.Call("GET", "/menus", {{"ref", Window}});
    } catch (const EWebDriverError&) {
        throw EWebDriverError(StaleElement, "The window of menu entry " + AId + " is gone");
    }
    const TJson Bar = Menus.value("menuBar", TJson::array());
    // The path is resolved again on every call, so the node carries the current caption and the
    // current enabled and checked state.
    const TJson* Entry = EntryAt(Bar, Path);
    if (!Entry)
        throw EWebDriverError(StaleElement, "The menu entry " + Path + " is gone");
    // The window and path are already registered, so EntryNode gives the node the same id AId
    // again.
    return EntryNode(S, Window, Path, *Entry);
}

void ChooseMenuEntry(TSession& S, const std::string& AId) {
    // MenuElement throws first when the id is unknown or stale, so the Find below always succeeds.
    const std::unique_ptr<TXmlNode> Node = MenuElement(S, AId);
    if (!Node->Flag("enabled"))
        throw EWebDriverError(NotInteractable,
                              "The menu entry " + Node->Attribute("path").value_or("") + " is disabled");
    std::string Window, Path;
    S.MenuIds.Find(AId, Window, Path);
    // The agent is told the entry by its path, not by the driver's id.
    S.Link.Call("POST", "/menu", {{"ref", Window}, {"path", Path}});
}

} // namespace WebDriver
