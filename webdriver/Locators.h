#pragma once
// The protocol's location strategies over the XML form of the widget tree:
// id (object name or path), name (accessible name), class name (Qt class),
// tag name (role), link text and partial link text (the text a person
// reads), xpath (XPath.h), and the CSS selectors clients make of the first
// three (*[id="x"], *[name="x"], .QPushButton; compound selectors with
// descendant and child combinators).

#include "XmlTree.h"

#include <optional>
#include <string>
#include <vector>

namespace WebDriver {

// The elements below ARoot (ARoot itself not included) that the strategy
// finds, in document order. invalid argument for an unknown strategy,
// invalid selector for a selector that cannot be read.
std::vector<const TXmlNode*> Locate(const std::string& AStrategy, const std::string& AValue,
                                    const TXmlNode& ARoot);

// The id a locator asks for alone (id, or a CSS selector *[id="x"] or #x),
// nothing for any other locator.
std::optional<std::string> SingleId(const std::string& AStrategy, const std::string& AValue);

// Whether an id names the element: its object name, its path, or the end of
// its path after a dot.
bool MatchesId(const TXmlNode& ANode, const std::string& AId);

} // namespace WebDriver
