// Windows: the program's visible forms, each named by its ref as its handle.

#include "CommandTable.h"
#include "Errors.h"

namespace WebDriver {

namespace {

using TJson = nlohmann::json;

// The rect reply the protocol expects, built from the four fields of a TRect.
TJson RectJson(const TRect& ARect) {
    return {{"x", ARect.X}, {"y", ARect.Y}, {"width", ARect.Width}, {"height", ARect.Height}};
}

// The handle is whatever the session holds as the current window.
TJson Handle(TCall& C) {
    return C.Session->CurrentWindow();
}

TJson Handles(TCall& C) {
    TJson Result = TJson::array();
    // A form's handle is its "ref" member; a form without one is listed as an empty string.
    for (const TJson& Form : C.Session->Windows())
        Result.push_back(Form.value("ref", ""));
    return Result;
}

// The handle must be the ref of a currently open form. The session records the handle with the
// form's path before the form is asked to come to the foreground; a handle that matches no form
// raises no such window.
TJson SwitchTo(TCall& C) {
    const std::string Handle = C.Member("handle", TJson::value_t::string);
    for (const TJson& Form : C.Session->Windows())
        if (Form.value("ref", "") == Handle) {
            C.Session->SetCurrentWindow(Handle, Form.value("path", ""));
            C.Session->Link.Call("POST", "/window", {{"ref", Handle}, {"foreground", "true"}});
            return nullptr;
        }
    throw EWebDriverError(NoSuchWindow, "No open window " + Handle);
}

TJson GetRect(TCall& C) {
    return RectJson(C.Session->WindowBounds());
}

// The form's state changed, then its rect as it is now.
TJson SetState(TCall& C, const char* AState) {
    // The state is applied to the current window only, and the rect is read back afterwards so
    // that the reply shows the result.
    C.Session->Link.Call("POST", "/window", {{"ref", C.Session->CurrentWindow()}, {"state", AState}});
    return RectJson(C.Session->WindowBounds());
}

TJson SetRect(TCall& C) {
    // A member that is given must be a number or null; null or absent keeps the window's current
    // value for that field.
    for (const char* Key : {"x", "y", "width", "height"})
        if (C.Body.contains(Key) && !C.Body[Key].is_null() && !C.Body[Key].is_number())
            throw EWebDriverError(InvalidArgument, std::string(Key) + " must be a number");
    // Moving and sizing go through the form's geometry property.
    const TRect Now = C.Session->WindowBounds();
    const auto Value = [&C](const char* AKey, int AOld) {
        // Numbers are truncated to int, so an x of 10.7 becomes 10.
        return C.Body.contains(AKey) && C.Body[AKey].is_number() ? int(C.Body[AKey].get<double>()) : AOld;
    };
    const TRect Wanted{Value("x", Now.X), Value("y", Now.Y), Value("width", Now.Width),
                       Value("height", Now.Height)};
    // The form is put in the normal state before its geometry is written.
    C.Session->Link.Call("POST", "/window", {{"ref", C.Session->CurrentWindow()}, {"state", "normal"}});
    // The geometry travels as one text "x,y,width,height", for example "10,20,800,600".
    C.Session->Link.Call("POST", "/property",
                         {{"ref", C.Session->CurrentWindow()},
                          {"prop", "geometry"},
                          {"value", std::to_string(Wanted.X) + "," + std::to_string(Wanted.Y) + "," +
                                        std::to_string(Wanted.Width) + "," + std::to_string(Wanted.Height)}});
    return RectJson(C.Session->WindowBounds());
}

// Every request to close a window is refused.
TJson Close(TCall&) {
    throw EWebDriverError(UnsupportedOperation,
                          "Closing a window is the program's business: click its button");
}

} // namespace

void AddWindowCommands(TCommandTable& T) {
    T.Add("GET", "/session/{sessionId}/window", Handle);
    T.Add("GET", "/session/{sessionId}/window/handles", Handles);
    T.Add("POST", "/session/{sessionId}/window", SwitchTo);
    T.Add("DELETE", "/session/{sessionId}/window", Close);
    T.Add("GET", "/session/{sessionId}/window/rect", GetRect);
    T.Add("POST", "/session/{sessionId}/window/rect", SetRect);
    T.Add("POST", "/session/{sessionId}/window/maximize", [](TCall& C) { return SetState(C, "maximized"); });
    T.Add("POST", "/session/{sessionId}/window/minimize", [](TCall& C) { return SetState(C, "minimized"); });
    // Fullscreen is served by the same maximized state as maximize.
    T.Add("POST", "/session/{sessionId}/window/fullscreen",
          [](TCall& C) { return SetState(C, "maximized"); });
}

} // namespace WebDriver
