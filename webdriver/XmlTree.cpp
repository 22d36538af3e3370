/*
 * Turns the agent's flat list of elements into a tree of TXmlNode and writes such a tree out as
 * indented XML. BuildTree walks the array once, keeping the last node opened at each level so that
 * each element's level picks its parent. NodeOf gives every element the same attributes in a fixed
 * order. Write serializes recursively, escaping attribute values, while ForEachNode and Attribute
 * read the finished tree.
 */
#include "XmlTree.h"

namespace WebDriver {

namespace {

// An XML name from a role: letters, digits, '-', '_' and '.', not starting
// with a digit.
std::string TagOf(const std::string& ARole) {
    // Example: role "3d view" becomes "3d_view", then "generic3d_view" because it starts with a
    // digit; an empty role becomes "generic".
    std::string Tag;
    for (const char C : ARole)
        Tag += std::isalnum(static_cast<unsigned char>(C)) || C == '-' || C == '_' || C == '.' ? C : '_';
    if (Tag.empty() || std::isdigit(static_cast<unsigned char>(Tag[0])) || Tag[0] == '-' || Tag[0] == '.')
        Tag = "generic" + Tag;
    return Tag;
}

std::string Escaped(const std::string& AText) {
    std::string Result;
    // Values are written inside double quotes, so the apostrophe passes through; newline, CR and
    // tab become character references so they survive as attribute text.
    for (const char C : AText) {
        switch (C) {
        case '&':
            Result += "&amp;";
            break;
        case '<':
            Result += "&lt;";
            break;
        case '>':
            Result += "&gt;";
            break;
        case '"':
            Result += "&quot;";
            break;
        case '\n':
            Result += "&#10;";
            break;
        case '\r':
            Result += "&#13;";
            break;
        case '\t':
            Result += "&#9;";
            break;
        default:
            Result += C;
        }
    }
    return Result;
}

std::string StringOf(const nlohmann::json& AValue) {
    return AValue.is_string() ? AValue.get<std::string>() : std::string();
}

std::unique_ptr<TXmlNode> NodeOf(const nlohmann::json& AElement) {
    auto Node = std::make_unique<TXmlNode>();
    Node->Tag = TagOf(StringOf(AElement.value("role", nlohmann::json())));
    Node->Ref = StringOf(AElement.value("ref", nlohmann::json()));
    const std::string Name = StringOf(AElement.value("name", nlohmann::json()));
    const nlohmann::json Value = AElement.value("value", nlohmann::json());
    // What a person reads on it: its value where it holds one, else its name.
    const std::string Text =
        Value.is_string() && !Value.get<std::string>().empty() ? Value.get<std::string>() : Name;
    auto& A = Node->Attributes;
    A.emplace_back("name", Name);
    A.emplace_back("class", StringOf(AElement.value("class", nlohmann::json())));
    A.emplace_back("objectName", StringOf(AElement.value("objectName", nlohmann::json())));
    A.emplace_back("text", Text);
    // Unlike text, which falls back to the name, value is present for any string value, even an
    // empty one.
    if (Value.is_string())
        A.emplace_back("value", Value.get<std::string>());
    // A missing flag counts as false; Flag() only accepts the exact string "true".
    for (const char* Flag : {"enabled", "visible", "checked", "selected", "readonly"})
        A.emplace_back(Flag, AElement.value(Flag, false) ? "true" : "false");
    // The window's focus widget, as a page's active element is its
    // document's whether or not the window is in front.
    A.emplace_back("focused",
                   AElement.value("windowFocus", AElement.value("focused", false)) ? "true" : "false");
    A.emplace_back("path", StringOf(AElement.value("path", nlohmann::json())));
    A.emplace_back("ref", Node->Ref);
    // Without bounds, or with missing keys, the rectangle's fields are zero.
    const nlohmann::json Bounds = AElement.value("bounds", nlohmann::json::object());
    Node->Bounds = {Bounds.value("x", 0), Bounds.value("y", 0), Bounds.value("width", 0),
                    Bounds.value("height", 0)};
    return Node;
}

void Write(const TXmlNode& ANode, int ALevel, std::string& AOut) {
    AOut.append(std::size_t(2 * ALevel), ' ');
    AOut += '<' + ANode.Tag;
    for (const auto& [Name, Value] : ANode.Attributes)
        AOut += ' ' + Name + "=\"" + Escaped(Value) + '"';
    // A leaf is self-closed, so its closing tag and indentation are skipped.
    if (ANode.Children.empty()) {
        AOut += "/>\n";
        return;
    }
    AOut += ">\n";
    for (const auto& Child : ANode.Children)
        Write(*Child, ALevel + 1, AOut);
    AOut.append(std::size_t(2 * ALevel), ' ');
    AOut += "</" + ANode.Tag + ">\n";
}

} // namespace

// Linear scan in which the first attribute with the name wins.
std::optional<std::string> TXmlNode::Attribute(const std::string& AName) const {
    for (const auto& [Name, Value] : Attributes)
        if (Name == AName)
            return Value;
    return std::nullopt;
}

std::unique_ptr<TXmlNode> BuildTree(const nlohmann::json& AElements) {
    auto Document = std::make_unique<TXmlNode>();
    Document->Tag = "document";
    // The last node opened at each level; an element hangs below the one
    // of the level above it.
    std::vector<TXmlNode*> Open{Document.get()};
    // Input that is not an array yields a lone document node with no children.
    if (!AElements.is_array())
        return Document;
    for (const nlohmann::json& Element : AElements) {
        if (!Element.is_object())
            continue;
        const int Level = std::max(0, Element.value("level", 0));
        // Trace: Open=[doc]; level 0 gives Depth 1, parent doc, Open=[doc,A]; level 1 gives Depth
        // 2, parent A; a jump to level 5 from [doc,A] gives Depth min(6,2)=2, so it hangs under A.
        // Negative levels count as 0.
        const std::size_t Depth = std::min<std::size_t>(std::size_t(Level) + 1, Open.size());
        Open.resize(Depth);
        TXmlNode* Parent = Open.back();
        auto Node = NodeOf(Element);
        Node->Parent = Parent;
        // The raw pointer is taken before ownership moves into Children; moving the unique_ptr
        // leaves the node where it is, so the pointer stays valid.
        Open.push_back(Node.get());
        Parent->Children.push_back(std::move(Node));
    }
    return Document;
}

std::string WriteXml(const TXmlNode& ANode) {
    // The declaration is emitted only when the node's tag is "document", which an element whose
    // role is "document" also gets.
    std::string Out = ANode.Tag == "document" ? "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n" : "";
    Write(ANode, 0, Out);
    return Out;
}

void ForEachNode(const TXmlNode& ANode, const std::function<void(const TXmlNode&)>& AVisit) {
    AVisit(ANode);
    for (const auto& Child : ANode.Children)
        ForEachNode(*Child, AVisit);
}

} // namespace WebDriver
