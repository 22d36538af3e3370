#pragma once
// The XML form of a window's widget tree: one element per snapshot element,
// named by its role, with the attributes locators and XPath match on
// (name, class, objectName, text, enabled, visible, ...). Built from the
// agent's /snapshot?format=elements answer.

#include <nlohmann/json.hpp>

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace WebDriver {

struct TRect {
    int X = 0, Y = 0, Width = 0, Height = 0;
};

struct TXmlNode {
    std::string Tag; // the role; "document" for the root above the windows
    std::vector<std::pair<std::string, std::string>> Attributes;
    std::vector<std::unique_ptr<TXmlNode>> Children;
    TXmlNode* Parent = nullptr;
    std::string Ref; // the agent's ref, empty for the document
    TRect Bounds;    // on the screen

    // The attribute's value, nothing when the node has no such attribute.
    std::optional<std::string> Attribute(const std::string& AName) const;
    std::string Text() const { return Attribute("text").value_or(""); }
    bool Flag(const std::string& AName) const { return Attribute(AName) == "true"; }
};

// The document of the elements (their levels give the nesting; several
// level-0 elements are several windows).
std::unique_ptr<TXmlNode> BuildTree(const nlohmann::json& AElements);

// The node and everything below it as XML text.
std::string WriteXml(const TXmlNode& ANode);

// Depth first, the node itself first.
void ForEachNode(const TXmlNode& ANode, const std::function<void(const TXmlNode&)>& AVisit);

} // namespace WebDriver
