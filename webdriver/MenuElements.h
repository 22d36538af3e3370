#pragma once
// A menu bar's menus in the XML form: the entries of every menu below the
// menu bar's own entries, whether open or not, as elements with ids of
// their own ("m3"). Clicking one chooses it as a person would (/menu).

#include "XmlTree.h"

#include <map>
#include <string>
#include <utility>

namespace WebDriver {

class TSession;

// The ids a session has given menu entries: (window, path) both ways.
class TMenuIds {
public:
    std::string IdOf(const std::string& AWindow, const std::string& APath);
    // False when the id was never given.
    bool Find(const std::string& AId, std::string& AWindow, std::string& APath) const;

private:
    std::map<std::string, std::pair<std::string, std::string>> FById;
    std::map<std::pair<std::string, std::string>, std::string> FByEntry;
};

bool IsMenuId(const std::string& AId);

// Hangs the menus' entries below the menu bar entries of the window node.
void AddMenuEntries(TSession& ASession, TXmlNode& AWindow);

// The node of a menu entry; stale element reference when the entry is gone.
std::unique_ptr<TXmlNode> MenuElement(TSession& ASession, const std::string& AId);

// Chooses the entry (after the agent's answer, so a dialog it opens does not
// hold the request).
void ChooseMenuEntry(TSession& ASession, const std::string& AId);

} // namespace WebDriver
