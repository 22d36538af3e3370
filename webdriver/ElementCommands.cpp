// One element: its state, text, attributes and Qt properties, rect and
// picture, and clicking, clearing and typing into it.

#include "CommandTable.h"
#include "Errors.h"
#include "MenuElements.h"
#include "WebDriverKeys.h"

namespace WebDriver {

namespace {

using TJson = nlohmann::json;

std::unique_ptr<TXmlNode> Target(TCall& C) {
    return C.Session->Element(C.Param("elementId"));
}

// Hidden (a tab page not in front) and disabled elements take no input.
std::unique_ptr<TXmlNode> Interactable(TCall& C) {
    std::unique_ptr<TXmlNode> Node = Target(C);
    if (!Node->Flag("visible"))
        throw EWebDriverError(NotInteractable, "Element " + Node->Ref + " is not displayed");
    if (!Node->Flag("enabled"))
        throw EWebDriverError(NotInteractable, "Element " + Node->Ref + " is disabled");
    return Node;
}

TJson Click(TCall& C) {
    if (IsMenuId(C.Param("elementId"))) {
        ChooseMenuEntry(*C.Session, C.Param("elementId"));
        return nullptr;
    }
    const std::unique_ptr<TXmlNode> Node = Interactable(C);
    // After the answer: a click that opens a modal dialog must not hold the
    // request (the dialog is then answered through the alert commands).
    C.Session->Link.Call("POST", "/click", {{"ref", Node->Ref}, {"async", "true"}});
    return nullptr;
}

TJson Clear(TCall& C) {
    const std::unique_ptr<TXmlNode> Node = Interactable(C);
    if (Node->Flag("readonly"))
        throw EWebDriverError(InvalidElementState, "Element " + Node->Ref + " is read-only");
    C.Session->Link.Call("POST", "/property", {{"ref", Node->Ref}, {"prop", "text"}, {"value", ""}});
    return nullptr;
}

TJson SendKeys(TCall& C) {
    const std::string Text = C.Member("text", TJson::value_t::string);
    const std::unique_ptr<TXmlNode> Node = Interactable(C);
    for (const TKeyStep& Step : SendKeysSteps(Text)) {
        const char* Kind = Step.Kind == ksText ? "text" : Step.Kind == ksKey ? "key" : "keys";
        C.Session->Link.Call("POST", "/key", {{"ref", Node->Ref}, {Kind, Step.Value}});
    }
    return nullptr;
}

bool IsView(const TXmlNode& ANode) {
    return ANode.Tag == "table" || ANode.Tag == "tree" || ANode.Tag == "list";
}

// A view's text is its rows, one a line, the cells joined by " | "; other
// elements read as their value, else their name.
TJson Text(TCall& C) {
    const std::unique_ptr<TXmlNode> Node = Target(C);
    if (!IsView(*Node))
        return Node->Text();
    const TJson Items = C.Session->Link.Call("GET", "/items", {{"ref", Node->Ref}});
    std::string Lines;
    for (const TJson& Row : Items.value("rows", TJson::array())) {
        std::string Line;
        for (const TJson& Cell : Row.value("cells", TJson::array())) {
            if (!Line.empty())
                Line += " | ";
            Line += Cell.is_string() ? Cell.get<std::string>() : Cell.dump();
        }
        if (!Lines.empty())
            Lines += '\n';
        Lines += Line;
    }
    return Lines;
}

TJson Attribute(TCall& C) {
    const std::optional<std::string> Value = Target(C)->Attribute(C.Param("name"));
    return Value ? TJson(*Value) : TJson();
}

// A Qt property as /property reads it; null for a property the object lacks.
TJson Property(TCall& C) {
    const std::string Ref = C.Param("elementId");
    try {
        const TJson Data =
            C.Session->Link.Call("GET", "/property", {{"ref", Ref}, {"prop", C.Param("name")}});
        return Data.contains("value") ? Data["value"] : Data;
    } catch (const EWebDriverError& E) {
        if (E.Code() != NoSuchElement || std::string(E.what()).find("Ref ") == 0)
            throw;
        return nullptr;
    }
}

TJson Rect(TCall& C) {
    const TRect Bounds = Target(C)->Bounds;
    const TRect Window = C.Session->WindowBounds();
    return {{"x", Bounds.X - Window.X},
            {"y", Bounds.Y - Window.Y},
            {"width", Bounds.Width},
            {"height", Bounds.Height}};
}

TJson Screenshot(TCall& C) {
    return C.Session->Link.Call("GET", "/screenshot", {{"ref", Target(C)->Ref}}).value("pngBase64", "");
}

} // namespace

void AddElementCommands(TCommandTable& T) {
    const std::string E = "/session/{sessionId}/element/{elementId}";
    T.Add("POST", E + "/click", Click);
    T.Add("POST", E + "/clear", Clear);
    T.Add("POST", E + "/value", SendKeys);
    T.Add("GET", E + "/text", Text);
    T.Add("GET", E + "/attribute/{name}", Attribute);
    T.Add("GET", E + "/property/{name}", Property);
    T.Add("GET", E + "/css/{name}", [](TCall&) -> TJson { return ""; });
    T.Add("GET", E + "/rect", Rect);
    T.Add("GET", E + "/screenshot", Screenshot);
    T.Add("GET", E + "/name", [](TCall& C) -> TJson { return Target(C)->Tag; });
    T.Add("GET", E + "/computedrole", [](TCall& C) -> TJson { return Target(C)->Tag; });
    T.Add("GET", E + "/computedlabel",
          [](TCall& C) -> TJson { return Target(C)->Attribute("name").value_or(""); });
    T.Add("GET", E + "/displayed", [](TCall& C) -> TJson { return Target(C)->Flag("visible"); });
    T.Add("GET", E + "/enabled", [](TCall& C) -> TJson { return Target(C)->Flag("enabled"); });
    T.Add("GET", E + "/selected", [](TCall& C) -> TJson {
        const std::unique_ptr<TXmlNode> Node = Target(C);
        return Node->Flag("checked") || Node->Flag("selected");
    });
}

} // namespace WebDriver
