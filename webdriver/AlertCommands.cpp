// Alerts: the modal dialog on the screen (a message box, an about box).
// Its text is its texts; accept presses its accepting button, dismiss its
// rejecting one (else Escape).

#include "CommandTable.h"
#include "Errors.h"

#include <algorithm>

namespace WebDriver {

namespace {

using TJson = nlohmann::json;

// Tried in this order, so a dialog with both OK and Close is accepted with OK. Close appears in
// both lists.
const char* const AcceptNames[] = {"OK",   "Yes",   "Yes to All", "Create", "Open",
                                   "Save", "Apply", "Retry",      "Close"};
const char* const DismissNames[] = {"Cancel", "No", "No to All", "Abort", "Close", "Ignore"};

// Drops the & mnemonic markers, so "&Yes" compares equal to "Yes".
std::string Plain(std::string ACaption) {
    ACaption.erase(std::remove(ACaption.begin(), ACaption.end(), '&'), ACaption.end());
    return ACaption;
}

// The modal dialog the agent lists first (modal forms come first), with
// what is below it.
std::unique_ptr<TXmlNode> Alert(TSession& S) {
    // The first listed window that is modal or has the role dialog or alert is taken, and its ref
    // selects the element tree fetched.
    const TJson Forms = S.Windows();
    for (const TJson& Form : Forms)
        if (Form.value("modal", false) || Form.value("role", "") == "dialog" ||
            Form.value("role", "") == "alert")
            return S.ElementTree(Form.value("ref", ""));
    throw EWebDriverError(NoSuchAlert, "No dialog is open");
}

// The dialog is the first child of the tree's root; the tree must have at least one child.
const TXmlNode& DialogOf(const TXmlNode& ATree) {
    return *ATree.Children.front();
}

// Collects the visible, enabled buttons, then walks the names rather than the buttons. The
// earliest name in the list that any button carries wins, and the result is null when none
// matches.
const TXmlNode* ButtonNamed(const TXmlNode& ADialog, const char* const* ANames, std::size_t ACount) {
    std::vector<const TXmlNode*> Buttons;
    ForEachNode(ADialog, [&Buttons](const TXmlNode& N) {
        if (N.Tag == "button" && N.Flag("visible") && N.Flag("enabled"))
            Buttons.push_back(&N);
    });
    for (std::size_t I = 0; I < ACount; ++I)
        for (const TXmlNode* B : Buttons)
            if (Plain(B->Attribute("name").value_or("")) == ANames[I])
                return B;
    return nullptr;
}

TJson Text(TCall& C) {
    const std::unique_ptr<TXmlNode> Tree = Alert(*C.Session);
    std::string Text;
    // Non-empty text nodes are joined with newlines in traversal order; a dialog without any gives
    // an empty string.
    ForEachNode(DialogOf(*Tree), [&Text](const TXmlNode& N) {
        if (N.Tag != "text" || N.Text().empty())
            return;
        if (!Text.empty())
            Text += '\n';
        Text += N.Text();
    });
    return Text;
}

TJson Answer(TCall& C, bool AAccept) {
    const std::unique_ptr<TXmlNode> Tree = Alert(*C.Session);
    const TXmlNode& Dialog = DialogOf(*Tree);
    const TXmlNode* Button = AAccept ? ButtonNamed(Dialog, AcceptNames, std::size(AcceptNames))
                                     : ButtonNamed(Dialog, DismissNames, std::size(DismissNames));
    // Without a matching button, Return or Escape is sent to the dialog itself.
    if (Button)
        C.Session->Link.Call("POST", "/click", {{"ref", Button->Ref}, {"async", "true"}});
    else
        C.Session->Link.Call("POST", "/key", {{"ref", Dialog.Ref}, {"key", AAccept ? "Return" : "Escape"}});
    return nullptr;
}

// A prompt's text goes into the dialog's first line edit.
TJson SendText(TCall& C) {
    const std::string Text = C.Member("text", TJson::value_t::string);
    const std::unique_ptr<TXmlNode> Tree = Alert(*C.Session);
    const TXmlNode* Field = nullptr;
    // Keeps the first visible textbox in traversal order; later ones are ignored.
    ForEachNode(DialogOf(*Tree), [&Field](const TXmlNode& N) {
        if (!Field && N.Tag == "textbox" && N.Flag("visible"))
            Field = &N;
    });
    if (!Field)
        throw EWebDriverError(NotInteractable, "The dialog takes no text");
    C.Session->Link.Call("POST", "/key", {{"ref", Field->Ref}, {"text", Text}});
    return nullptr;
}

} // namespace

// Accept and dismiss share Answer, differing only in its flag.
void AddAlertCommands(TCommandTable& T) {
    T.Add("GET", "/session/{sessionId}/alert/text", Text);
    T.Add("POST", "/session/{sessionId}/alert/text", SendText);
    T.Add("POST", "/session/{sessionId}/alert/accept", [](TCall& C) { return Answer(C, true); });
    T.Add("POST", "/session/{sessionId}/alert/dismiss", [](TCall& C) { return Answer(C, false); });
}

} // namespace WebDriver
