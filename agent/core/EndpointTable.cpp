// The endpoint table as typed constants, checked while compiling.

#include "EndpointRules.h"

#include <string_view>

namespace {

// clang-format off
// The operations whose answer can wait for the application to settle.
constexpr TDorvikParam SettleParam =
    {"settle", ptInteger, ndOptional, "Milliseconds of quiet (at most 5000) to wait for after it, then the"
     " answer says what happened: windows opened and closed, where the focus is. Tools wait 300 when left"
     " out", {}, nullptr, "300"};

constexpr TDorvikEndpointShape Rows[] = {
    {"/nop",
     {rmGet},
     arSystem,
     {},
     {{"Answers 200 and nothing else. For checking connection, path and authentication before the real"
        " calls."}},
     {},
     {},
     {}},
    {"/ping",
     {rmGet},
     arSystem,
     {},
     {{"Application name, main form and number of open forms."}},
     {},
     {},
     {{"ping"}}},
    {"/time",
     {rmGet},
     arSystem,
     {},
     {{"Local time and UTC, offset, time zone, daylight saving and the tick count since the machine"
        " started."}},
     {},
     {},
     {{"get_time"}}},
    {"/openapi.json",
     {rmGet},
     arSystem,
     {},
     {{"This description, generated from the running state of this installation."}},
     {},
     {},
     {}},
    {"/machine",
     {rmGet},
     arInspect,
     {},
     {{"Processor, memory, operating system, monitors and network adapters."}},
     {},
     {},
     {{"get_machine"}}},
    {"/components",
     {rmGet},
     arInspect,
     {},
     {{"The control tree of a form: where things sit and what state they are in. With a class filter the"
        " tree keeps its shape and loses the branches that lead to no match."}},
     {{"name", ptString, ndOptional, "Form name or form class, empty for all forms", {}, "ref"},
      {"ref", ptString, ndOptional, "Instead of name: the ref of the form from a snapshot or find, for instance e12"},
      {"props", ptString, ndOptional, "1 for the published properties, all for the public ones too, or"
        " a comma-separated list"},
      {"depth", ptInteger, ndOptional, "Maximum nesting depth, 0 for unlimited"},
      {"max", ptInteger, ndOptional, "Upper limit for the lines of a list property, 0 for the"
        " configured one"},
      {"class", ptString, ndOptional, "Only elements of this class"},
      {"derived", ptBoolean, ndOptional, "true counts descendants of that class as well"}},
     {},
     {{"get_components"}}},
    {"/objects",
     {rmGet},
     arInspect,
     {},
     {{"Every component the application holds, visual or not, with the path that addresses it. The"
        " catalogue behind the name-based endpoints - data modules and datasets appear here and nowhere"
        " else."}},
     {{"class", ptString, ndOptional, "Only components of this class"},
      {"derived", ptBoolean, ndOptional, "true counts descendants of that class as well"},
      {"owner", ptString, ndOptional, "Only below this form or data module, by name or class"},
      {"max", ptInteger, ndOptional, "Upper limit of entries delivered, 0 for the configured one"}},
     {},
     {{"list_objects"}}},
    {"/component",
     {rmGet},
     arInspect,
     {},
     {{"One component with all its properties, published and public. With sub= the properties of one of"
        " its sub-objects instead - a font, a set of constraints - which have no name of their own and are"
        " therefore reached through the component that owns them."}},
     {{"name", ptString, ndRequired, "Name or path, for instance frmMain.pnlLeft.btnSave", {}, "ref"},
      {"ref", ptString, ndOptional, "Instead of name: the ref of the element from a snapshot or find, for instance e12"},
      {"sub", ptString, ndOptional, "Sub-object, for instance Font or Constraints, dotted for deeper"},
      {"max", ptInteger, ndOptional, "Upper limit for the lines of a list property, 0 for the"
        " configured one"}},
     {},
     {{"get_component"}}},
    {"/actions",
     {rmGet},
     arInspect,
     {},
     {{"Every action with caption, state and owner."}},
     {{"class", ptString, ndOptional, "Only actions of this class"},
      {"derived", ptBoolean, ndOptional, "true counts descendants of that class as well"},
      {"max", ptInteger, ndOptional, "Upper limit of entries delivered, 0 for the configured one"}},
     {},
     {{"list_actions"}}},
    {"/screenshot",
     {rmGet, rmPost},
     arInspect,
     {rmPost},
     {{"A picture of a form or element, as PNG. One of name and active is required - a picture without a"
        " subject is not a request. The window draws itself into the picture, so it is right whether it is"
        " covered, minimized or hidden. Only windows of this application - the desktop and other programs"
        " are not its business.", {rmGet}},
      {"Writes the picture of a form or element as PNG to a file below FileRoot (path=) instead of"
        " answering with it.", {rmPost}}},
     {{"name", ptString, ndOptional, "This form or element - one without a window of its own is cut out"
        " of the picture of the window it sits in", {}, "ref"},
      {"ref", ptString, ndOptional, "Instead of name: the ref of the element from a snapshot or find, for instance e12"},
      {"active", ptBoolean, ndOptional, "true takes the form that is active right now"},
      {"path", ptString, ndOptional, "Write to this file below FileRoot instead of answering with the"
        " image", {rmPost}},
      {"raw", ptBoolean, ndOptional, "true delivers image/png directly instead of JSON"}},
     {},
     {{"get_screenshot", {rmGet}, {{"raw", "0"}}}}},
    {"/wait",
     {rmGet},
     arInspect,
     {},
     {{"Waits for a condition and reports whether it came true. 408 when it did not."}},
     {{"name", ptString, ndOptional, "Wait for this form or element, a form also by its class", {}, "ref"},
      {"ref", ptString, ndOptional, "Instead of name: the ref of the element from a snapshot or find, for instance e12"},
      {"idle", ptBoolean, ndOptional, "true waits until the main thread is free"},
      {"exception", ptBoolean, ndOptional, "true waits for an unhandled exception to stop the"
        " application"},
      {"state", ptString, ndOptional, "exists, gone, visible (on the screen), hidden, enabled, disabled"
        " or focused"},
      {"timeout", ptInteger, ndOptional, "Upper limit in milliseconds"},
      {"prop", ptString, ndOptional, "Wait until this property of the named component has value (as"
        " /property shows it); a time-out answer says the value seen last"},
      {"value", ptString, ndOptional, "With prop: the value waited for"},
      {"match", ptString, ndOptional, "With prop: equals (the default), contains, regex or not"},
      {"text", ptString, ndOptional, "Wait until a visible widget of the named form (of every visible form"
        " without name) shows a text that contains this, case ignored"},
      {"forms", ptString, ndOptional, "Wait until this many forms are visible: 2, +1 or -1 from the count"
        " at the start, !2 until the count is another; a time-out answer says the count seen last"}},
     {},
     {{"wait"}}},
    {"/property",
     {rmGet, rmPost, rmDelete},
     arControl,
     {rmPost, rmDelete},
     {{"Reads a property.", {rmGet}},
      {"Sets a property and answers with the value read back from the object.", {rmPost}},
      {"Empties a picture property. Nothing else can be emptied - a number has no such state.", {rmDelete}}},
     {{"name", ptString, ndRequiredByHandler, "Name or path of the component", {}, "ref"},
      {"ref", ptString, ndOptional, "Instead of name: the ref of the element from a snapshot or find, for instance e12"},
      {"prop", ptString, ndRequiredByHandler, "Name of the property"},
      {"sub", ptString, ndOptional, "Read or set the property on this sub-object, for instance Font"},
      {"max", ptInteger, ndOptional, "Upper limit for the lines of a list property, 0 for the"
        " configured one", {rmGet}},
      {"skip", ptInteger, ndOptional, "Leave out this many lines of a list property before"
        " delivering", {rmGet}},
      {"raw", ptBoolean, ndOptional, "true delivers a picture property as PNG bytes instead of"
        " JSON", {rmGet}},
      {"value", ptString, ndOptional, "The new value - for a property that refers to another component"
        " its name or path, empty for none", {rmPost}}},
     {{rmPost}, ctText, false, "For a property that holds a picture the Base64 of one, for a property"
       " that holds a list of lines their text. Everything scalar uses value= instead."},
     {{"get_property", {rmGet}}, {"set_property", {rmPost}}, {"clear_property", {rmDelete}}}},
    {"/focus",
     {rmGet, rmPost},
     arControl,
     {rmPost},
     {{"Where the focus is.", {rmGet}},
      {"Moves the focus and reports where it actually landed.", {rmPost}}},
     {{"name", ptString, ndRequired, "Target of the focus", {rmPost}, "ref"},
      {"ref", ptString, ndOptional, "Instead of name: the ref of the element from a snapshot or find, for instance e12", {rmPost}}},
     {},
     {{"get_focus", {rmGet}}, {"set_focus", {rmPost}}}},
    {"/action",
     {rmPost},
     arControl,
     TDorvikMethods::Any(),
     {{"Executes an action. A disabled action is refused with 409 rather than running into nothing, and"
        " so is one that nobody carried out."}},
     {{"name", ptString, ndRequired, "Name of the action"},
      {"async", ptBoolean, ndOptional, "true answers 202 at once without waiting for the end"},
      SettleParam},
     {},
     {{"execute_action"}}},
    {"/click",
     {rmPost},
     arControl,
     TDorvikMethods::Any(),
     {{"Clicks a control: its Click method, or for a check box or radio button what a real click does to"
        " it."}},
     {{"name", ptString, ndRequired, "Name or path of the control", {}, "ref"},
      {"ref", ptString, ndOptional, "Instead of name: the ref of the element from a snapshot or find, for instance e12"},
      {"async", ptBoolean, ndOptional, "true answers 202 at once and clicks afterwards - for a click"
        " that opens a modal dialog"},
      {"button", ptString, ndOptional, "left (the default), right or middle. With a button, double,"
        " modifiers or a point the control gets what a person's click delivers there - a right click"
        " its context menu too"},
      {"double", ptBoolean, ndOptional, "true clicks twice, with Qt's double-click event"},
      {"modifiers", ptString, ndOptional, "Keys held during the click: any of ctrl, shift, alt, meta,"
        " comma-separated"},
      {"x", ptInteger, ndOptional, "Point inside the control, from its left edge - its centre when"
        " omitted"},
      {"y", ptInteger, ndOptional, "Point inside the control, from its top edge"},
      SettleParam},
     {},
     {{"click"}}},
    {"/key",
     {rmPost},
     arControl,
     TDorvikMethods::Any(),
     {{"Types text or sends one key into an element of this application. Works while the window is"
        " covered or in the background - nothing goes through the keyboard of the system."}},
     {{"name", ptString, ndRequiredByHandler, "The element it goes to", {}, "ref"},
      {"ref", ptString, ndOptional, "Instead of name: the ref of the element from a snapshot or find, for instance e12"},
      {"text", ptString, ndOptional, "Text to type"},
      {"key", ptString, ndOptional, "Key name, for instance Return, Tab, F4"},
      {"ctrl", ptBoolean, ndOptional, "Refused with 400 - a modifier is a key state and a message"
        " carries none"},
      {"shift", ptBoolean, ndOptional, "Refused with 400, see ctrl"},
      {"alt", ptBoolean, ndOptional, "Refused with 400, see ctrl"},
      {"keys", ptString, ndOptional, "Instead of text and key: key chords in Qt's portable text, for instance"
        " Ctrl+S, Ctrl+Shift+Z, F5 or the sequence Ctrl+K, Ctrl+C. Delivered after the answer as from the"
        " keyboard, so shortcuts fire; without name to the focus widget"},
      SettleParam},
     {},
     {{"send_keys", {}, {{"ctrl"}, {"shift"}, {"alt"}}}}},
    {"/window",
     {rmGet, rmPost},
     arControl,
     {rmPost},
     {{"The state of a window and whether the application is in front.", {rmGet}},
      {"Changes the state of a window and can bring it forward.", {rmPost}}},
     {{"name", ptString, ndOptional, "Form name, path or class, empty for the main form", {}, "ref"},
      {"ref", ptString, ndOptional, "Instead of name: the ref of the form from a snapshot or find, for instance e12"},
      {"state", ptString, ndOptional, "normal, minimized or maximized", {rmPost}},
      {"foreground", ptBoolean, ndOptional, "true brings the window to the front", {rmPost}}},
     {},
     {{"get_window", {rmGet}}, {"set_window", {rmPost}}}},
    {"/mouse",
     {rmGet, rmPost},
     arControl,
     {rmPost},
     {{"Reads the mouse position.", {rmGet}},
      {"Moves the pointer and clicks.", {rmPost}}},
     {{"x", ptInteger, ndOptional, "Screen coordinate", {rmPost}},
      {"y", ptInteger, ndOptional, "Screen coordinate", {rmPost}},
      {"name", ptString, ndOptional, "Instead of coordinates: the centre of this element", {rmPost}, "ref"},
      {"ref", ptString, ndOptional, "Instead of name: the ref of the element from a snapshot or find, for instance e12", {rmPost}},
      {"click", ptString, ndOptional, "left, right or middle, empty to move only", {rmPost}},
      {"op", ptString, ndOptional, "drag: press at from, move in steps to to and release there, so that the"
        " application's drag and drop works; hover: rest the pointer over name or x,y, after which the"
        " tooltip shows (read it with get_tooltip)", {rmPost}},
      {"from", ptString, ndOptional, "op=drag: where it starts - a control's name, path or ref, or a screen"
        " point x,y", {rmPost}},
      {"to", ptString, ndOptional, "op=drag: where it ends, as from", {rmPost}},
      {"button", ptString, ndOptional, "op=drag: left (the default), right or middle", {rmPost}},
      {"modifiers", ptString, ndOptional, "op=drag: keys held during the drag - any of ctrl, shift, alt, meta,"
        " comma-separated", {rmPost}}},
     {},
     {{"get_mouse", {rmGet}}, {"move_mouse", {rmPost}}}},
    {"/dialogs",
     {rmGet, rmPost, rmDelete},
     arControl,
     {rmPost, rmDelete},
     {{"The log of answered dialogs and the filter in force.", {rmGet}},
      {"Answers message dialogs in advance. With answer=none the standing answer is taken down"
        " again.", {rmPost}},
      {"Clears the log of answered dialogs.", {rmDelete}}},
     {{"answer", ptString, ndOptional, "yes, no, ok, cancel, abort, retry, ignore, all, close or"
        " none", {rmPost}},
      {"times", ptInteger, ndOptional, "For how many dialogs the answer applies, omitted means"
        " unlimited", {rmPost}},
      {"name", ptString, ndOptional, "Only dialogs of this class or name", {rmPost}},
      {"max", ptInteger, ndOptional, "Upper limit of log entries delivered, 0 for the configured"
        " one", {rmGet}}},
     {},
     {{"list_dialogs", {rmGet}}, {"answer_dialogs", {rmPost}}, {"clear_dialogs", {rmDelete}}}},
    {"/dataset",
     {rmGet, rmPost},
     arDataset,
     {rmPost},
     {{"Fields and rows of a dataset.", {rmGet}},
      {"Navigates and edits a dataset.", {rmPost}}},
     {{"name", ptString, ndRequired, "Name of the dataset"},
      {"max", ptInteger, ndOptional, "Upper limit of rows delivered, below MaxDatasetRows - 0 or"
        " omitted means MaxDatasetRows", {rmGet}},
      {"skip", ptInteger, ndOptional, "Leave out this many rows before delivering, without moving the"
        " cursor", {rmGet}},
      {"at", ptString, ndOptional, "current delivers only the record the application is on", {rmGet}},
      {"op", ptString, ndOptional, "first, prior, next, last, goto, locate, insert, edit, post, cancel,"
        " delete or refresh", {rmPost}},
      {"row", ptInteger, ndOptional, "Row to jump to for op=goto, counted from 1", {rmPost}},
      {"case", ptBoolean, ndOptional, "op=locate: true compares with case, the default ignores"
        " it", {rmPost}},
      {"partial", ptBoolean, ndOptional, "op=locate: true takes a value that begins with the one"
        " given", {rmPost}},
      {"onerror", ptString, ndOptional, "raise additionally hands an exception to the application's own"
        " handler", {rmPost}}},
     {{rmPost}, ctJson, false, "Field values as a JSON object. Required for op=locate, optional for"
       " insert and edit, ignored by the other operations.", "FieldValues"},
     {{"get_dataset", {rmGet}}, {"operate_dataset", {rmPost}}}},
    {"/file",
     {rmGet, rmPut, rmPost, rmDelete},
     arFiles,
     {rmPut, rmPost, rmDelete},
     {{"Reads a file.", {rmGet}},
      {"Writes a file, replacing what was there. Written without a byte order mark.", {rmPut}},
      {"Appends to a file, creating it when it does not exist. Written without a byte order"
        " mark.", {rmPost}},
      {"Removes a file.", {rmDelete}}},
     {{"path", ptString, ndRequiredByHandler, "Relative path below FileRoot"},
      {"encoding", ptString, ndOptional, "utf8 (default), ansi or base64", {rmGet, rmPut, rmPost}},
      {"raw", ptBoolean, ndOptional, "true delivers the bytes themselves instead of JSON", {rmGet}}},
     {{rmPut, rmPost}, ctText, true, "The content to write. With encoding=base64 the Base64 text of the"
       " bytes."},
     {{"read_file", {rmGet}, {{"raw", "0"}}},
      {"write_file", {rmPut}},
      {"append_file", {rmPost}},
      {"delete_file", {rmDelete}}}},
    {"/directory",
     {rmGet, rmPost, rmDelete},
     arFiles,
     {rmPost, rmDelete},
     {{"Lists what is in a directory.", {rmGet}},
      {"Creates a directory, intermediate levels included.", {rmPost}},
      {"Removes a directory. One that is not empty needs recursive=1.", {rmDelete}}},
     {{"path", ptString, ndOptional, "Relative path below FileRoot, empty means the root itself"},
      {"pattern", ptString, ndOptional, "File pattern, for instance *.log", {rmGet}},
      {"recursive", ptBoolean, ndOptional, "GET descends into subdirectories, DELETE also removes a"
        " directory that is not empty", {rmGet, rmDelete}},
      {"max", ptInteger, ndOptional, "Upper limit of entries delivered, 0 for the configured one", {rmGet}}},
     {},
     {{"list_directory", {rmGet}}, {"create_directory", {rmPost}}, {"delete_directory", {rmDelete}}}},
    {"/rename",
     {rmPost},
     arFiles,
     TDorvikMethods::Any(),
     {{"Renames or moves a file or a directory. The target has to lie below FileRoot as well."}},
     {{"path", ptString, ndRequiredByHandler, "Source"},
      {"to", ptString, ndRequiredByHandler, "Target"}},
     {},
     {{"rename"}}},
    {"/copy",
     {rmPost},
     arFiles,
     TDorvikMethods::Any(),
     {{"Copies a file. Directories are refused: moving one costs nothing, copying one has no sensible"
        " upper limit here. MaxFileBytes applies as it does to writing."}},
     {{"path", ptString, ndRequiredByHandler, "Source"},
      {"to", ptString, ndRequiredByHandler, "Target"}},
     {},
     {{"copy_file"}}},
    {"/exceptions",
     {rmGet, rmDelete},
     arDiagnostic,
     {rmDelete},
     {{"Ring buffer of the exceptions that occurred.", {rmGet}},
      {"Empties the exception buffer and reports how many entries were discarded.", {rmDelete}}},
     {{"max", ptInteger, ndOptional, "Upper limit of entries delivered, 0 for the configured one", {rmGet}}},
     {},
     {{"list_exceptions", {rmGet}}, {"clear_exceptions", {rmDelete}}}},
    {"/resume",
     {rmPost},
     arControl,
     TDorvikMethods::Any(),
     {{"Lets an application go that was stopped by an unhandled exception. Without this it goes on by"
        " itself once nobody has asked anything for HoldIdleTimeout. 409 when nothing is held."}},
     {},
     {},
     {{"resume"}}},
    {"/terminate",
     {rmPost},
     arLifecycle,
     TDorvikMethods::Any(),
     {{"Terminates the application. Answers 202 before it goes away."}},
     {{"force", ptBoolean, ndOptional, "true bypasses FormCloseQuery"},
      {"delay", ptInteger, ndOptional, "Delay in milliseconds, at least 100"}},
     {},
     {{"terminate"}}},
    {"/restart",
     {rmPost},
     arLifecycle,
     TDorvikMethods::Any(),
     {{"Terminates the application and starts it again."}},
     {{"force", ptBoolean, ndOptional, "true bypasses FormCloseQuery"},
      {"delay", ptInteger, ndOptional, "Delay in milliseconds, at least 100"}},
     {},
     {{"restart"}}},
    {"/snapshot",
     {rmGet},
     arInspect,
     {},
     {{"What a person sees on a form, compact: one line per element they can act on or read, with its"
        " role, name, value, states and a ref (e12) that every operation takes instead of name. Start"
        " here; narrow a large form with root= or depth=."}},
     {{"form", ptString, ndOptional, "A form's name, path or ref - the active form, else the main form,"
        " when omitted"},
      {"all", ptBoolean, ndOptional, "true takes every visible form, modal ones first"},
      {"root", ptString, ndOptional, "Only this element and what is below it, by ref or path"},
      {"filter", ptString, ndOptional, "interactive (the default): what a person acts on or reads, and"
        " the containers that head it; all: every visible widget"},
      {"depth", ptInteger, ndOptional, "Levels below the first line, none for every level"},
      {"max", ptInteger, ndOptional, "Upper limit of characters, 16000 when omitted"},
      {"format", ptString, ndOptional, "text (the default), or elements: every element as a JSON object with its"
        " level, role, name, value, ref, class, object name, path, states, the window's focus widget and screen"
        " bounds, pages not in front included and no limit of characters"}},
     {},
     {{"snapshot"}}},
    {"/find",
     {rmGet},
     arInspect,
     {},
     {{"Elements on every visible form whose name, text or value matches, each as its snapshot line"
        " with its ref and its form - on pages in front or not."}},
     {{"text", ptString, ndRequired, "What to look for: contained, case ignored"},
      {"regex", ptBoolean, ndOptional, "true reads text as a regular expression"},
      {"role", ptString, ndOptional, "Only elements of this role, for instance button or textbox"},
      {"max", ptInteger, ndOptional, "Upper limit of matches delivered, 0 for the configured one"}},
     {},
     {{"find"}}},
    {"/items",
     {rmGet},
     arInspect,
     {},
     {{"The rows of an item view (table, tree, list, a combo box's list) a page at a time: header"
        " texts, the total below the parent, and per row its cell texts, each cell's place on the screen"
        " while in view, and checked, selected, current, expandable and expanded where they apply."
        " Reading moves neither the current row nor the selection."}},
     {{"name", ptString, ndRequired, "Name or path of the view or combo box", {}, "ref"},
      {"ref", ptString, ndOptional, "Instead of name: the ref of the view from a snapshot or find, for instance e12"},
      {"parent", ptString, ndOptional, "The rows below this item of a tree: a row path such as 2/0, or the"
        " texts from the top down such as Layouts/Vertical Layout (a / inside a text written \\/)"},
      {"offset", ptInteger, ndOptional, "The first row delivered, 0 when omitted"},
      {"limit", ptInteger, ndOptional, "Upper limit of rows delivered, 50 when omitted, at most 1000"},
      {"columns", ptString, ndOptional, "Column numbers, for instance 0,2 - the shown columns when omitted"},
      {"role", ptString, ndOptional, "What a cell says: display (the default), edit, tooltip or check"},
      {"deep", ptBoolean, ndOptional, "true reads a view held inside an item as rows below that item"},
      {"fetch", ptBoolean, ndOptional, "true lets a model that loads rows lazily load up to the page"
        " first"}},
     {},
     {{"get_items"}}},
    {"/items/find",
     {rmGet},
     arInspect,
     {},
     {{"Rows of an item view whose cell text matches, each with its row path (for /item and"
        " parent=), the matching column and the row's texts."}},
     {{"name", ptString, ndRequired, "Name or path of the view or combo box", {}, "ref"},
      {"ref", ptString, ndOptional, "Instead of name: the ref of the view from a snapshot or find, for instance e12"},
      {"text", ptString, ndRequired, "What to look for, case ignored"},
      {"match", ptString, ndOptional, "contains (the default), exact or regex"},
      {"column", ptInteger, ndOptional, "Only this column - every shown column when omitted"},
      {"parent", ptString, ndOptional, "Only below this item: a row path or a text path, as for /items"},
      {"deep", ptBoolean, ndOptional, "true searches the whole tree below, views held inside items"
        " included"},
      {"limit", ptInteger, ndOptional, "Upper limit of matches delivered, 50 when omitted, at most 1000"}},
     {},
     {{"find_items"}}},
    {"/item",
     {rmPost},
     arControl,
     TDorvikMethods::Any(),
     {{"Operates one item of an item view as a person would: clicks it (real input where /mouse uses"
        " it, delivered after the answer), selects, checks, expands, edits it through the view's own"
        " editor, or scrolls it into view. The view scrolls the item into view first."}},
     {{"name", ptString, ndRequired, "Name or path of the view or combo box", {}, "ref"},
      {"ref", ptString, ndOptional, "Instead of name: the ref of the view from a snapshot or find, for instance e12"},
      {"op", ptString, ndRequired, "click, doubleclick, rightclick, select, check, uncheck, expand,"
        " collapse, edit or scroll"},
      {"row", ptInteger, ndOptional, "The item's row below parent"},
      {"column", ptInteger, ndOptional, "The item's column, the first shown one when omitted"},
      {"parent", ptString, ndOptional, "With row: the item it is below, as a row path or a text path"},
      {"path", ptString, ndOptional, "Instead of row: the item's display texts from the top down, such"
        " as Layouts/Vertical Layout (a / inside a text written \\/), or its row path"},
      {"deep", ptBoolean, ndOptional, "true counts a view held inside an item as rows below that item"},
      {"value", ptString, ndOptional, "With op=edit: the text typed into the item's editor, confirmed"
        " with Return"}},
     {},
     {{"operate_item"}}},
    {"/signals",
     {rmGet},
     arInspect,
     {},
     {{"A component's signals and its public slots and invokable methods, each with its signature,"
        " return type and parameters."}},
     {{"name", ptString, ndRequired, "Name or path of the component", {}, "ref"},
      {"ref", ptString, ndOptional, "Instead of name: the ref of the element from a snapshot or find, for instance e12"}},
     {},
     {{"list_signals"}}},
    {"/subscriptions",
     {rmGet, rmPost, rmDelete},
     arInspect,
     {},
     {{"The subscriptions to signals in force.", {rmGet}},
      {"Subscribes to a signal of a component: each emission becomes an event of /events, with its"
        " arguments shown as /property shows values.", {rmPost}},
      {"Ends a subscription.", {rmDelete}}},
     {{"name", ptString, ndRequired, "Name or path of the component", {rmPost}, "ref"},
      {"ref", ptString, ndOptional, "Instead of name: the ref of the element from a snapshot or find, for"
        " instance e12", {rmPost}},
      {"signal", ptString, ndRequired, "The signal's signature, such as valueChanged(int), or its name when"
        " it has no overloads", {rmPost}},
      {"id", ptInteger, ndRequired, "The subscription's number", {rmDelete}}},
     {},
     {{"list_subscriptions", {rmGet}}, {"subscribe", {rmPost}}, {"unsubscribe", {rmDelete}}}},
    {"/events",
     {rmGet},
     arInspect,
     {},
     {{"What happened after an event's serial: emissions of subscribed signals, windows shown and"
        " hidden, focus changes, unhandled exceptions, the program's messages. Waits up to wait ms for"
        " the first one. With Accept: text/event-stream the events stream as server-sent events until"
        " the client goes - the stream holds a connection, which counts against the connection limit."}},
     {{"since", ptInteger, ndOptional, "The serial of the last event seen, 0 (the default) for every"
        " event kept"},
      {"wait", ptInteger, ndOptional, "Milliseconds to wait when nothing is new, at most 60000; 0 (the"
        " default) answers at once"},
      {"max", ptInteger, ndOptional, "Upper limit of events delivered, 1000 when omitted"}},
     {},
     {{"get_events"}}},
    {"/messages",
     {rmGet},
     arInspect,
     {},
     {{"The newest lines the program wrote through Qt's message handler (qDebug, qInfo, qWarning,"
        " qCritical), with level, category, text and where Qt gives them file, line and function."}},
     {{"level", ptString, ndOptional, "The least level: debug (the default), info, warning, critical"},
      {"category", ptString, ndOptional, "Only this logging category, for instance default or qt.qpa.xcb"},
      {"text", ptString, ndOptional, "Only lines that contain this, case ignored"},
      {"since", ptInteger, ndOptional, "Only lines after this serial (the serials of /events)"},
      {"max", ptInteger, ndOptional, "Upper limit of lines delivered (the newest), 1000 when omitted"}},
     {},
     {{"get_messages"}}},
    {"/invoke",
     {rmPost},
     arControl,
     TDorvikMethods::Any(),
     {{"Calls a public slot or invokable method of a component on the main thread, with arguments"
        " converted as /property converts values, and answers its return value as /property shows one."
        " Among overloads, the one the arguments fit."}},
     {{"name", ptString, ndRequired, "Name or path of the component", {}, "ref"},
      {"ref", ptString, ndOptional, "Instead of name: the ref of the element from a snapshot or find, for instance e12"},
      {"method", ptString, ndRequired, "The method's name, or its signature such as setValue(int)"},
      {"args", ptString, ndOptional, "The arguments as a JSON array, for instance [3,\"text\",true]"}},
     {},
     {{"invoke_method"}}},
    {"/batch",
     {rmPost},
     arSystem,
     {},
     {{"Runs up to 100 requests in one, in order, each through the same routing, access rules and log"
        " as a request of its own (so each step is allowed or refused by its own area); answers every"
        " step's status and data. The first step that does not succeed ends the run unless"
        " continue=true."}},
     {{"continue", ptBoolean, ndOptional, "true runs the steps after one that did not succeed too"}},
     {{rmPost}, ctJson, true, "The steps: a JSON array (or {\"steps\": [...]}) of {\"method\": \"POST\","
       " \"path\": \"/click\", \"params\": {\"name\": \"btnNew\"}, \"body\": ..., \"waitMs\": 100};"
       " waitMs pauses before the step.", "BatchSteps"},
     {{"batch"}}},
    {"/menus",
     {rmGet},
     arInspect,
     {},
     {{"A form's menu bar and the open context menu as trees: each entry's caption (without the mnemonic"
        " &), shortcut, enabled, checkable and checked, and the entries of its submenu. The entries reach"
        " every action a menu shows, whatever object owns it."}},
     {{"name", ptString, ndOptional, "The form whose menu bar - the active form when it has one, else the"
        " first form with a menu bar", {}, "ref"},
      {"ref", ptString, ndOptional, "Instead of name: the ref of the form from a snapshot or find, for instance e12"}},
     {},
     {{"list_menus"}}},
    {"/menu",
     {rmPost},
     arControl,
     TDorvikMethods::Any(),
     {{"Chooses a menu entry by the captions a person reads, as a person choosing it would, after the"
        " answer - an entry that opens a modal dialog does not hold the request. On the open context menu,"
        " else on a form's menu bar. 404 names the entries at the level that did not match, 409 a disabled"
        " entry."}},
     {{"path", ptString, ndRequired, "Captions from the top, for instance File/Open... - case ignored, a"
        " trailing ... optional, a slash inside a caption written \\/"},
      {"name", ptString, ndOptional, "The form whose menu bar, even while a context menu is open - else"
        " as for list_menus", {}, "ref"},
      {"ref", ptString, ndOptional, "Instead of name: the ref of the form from a snapshot or find, for instance e12"},
      SettleParam},
     {},
     {{"choose_menu"}}},
    {"/tooltip",
     {rmGet},
     arInspect,
     {},
     {{"The tooltip on the screen - after a hover with the mouse - with its text, or none."}},
     {},
     {},
     {{"get_tooltip"}}},
    {"/responsive",
     {rmGet},
     arInspect,
     {},
     {{"Whether the application's main thread takes work: an empty job is handed to it and waited for"
        " up to the timeout. Answered at once by the server even while the main thread is stuck, with how"
        " long the work it runs has run and how long the oldest waiting work has waited."}},
     {{"timeout", ptInteger, ndOptional, "Milliseconds to wait for the main thread, 1000 when omitted, at"
        " most 60000"}},
     {},
     {{"is_responsive"}}},
};
// clang-format on

using namespace Dorvik::Rules;

// Runs one rule over every row while compiling and answers false at the first row that breaks it.
// The rule is a template argument, so each rule gets its own instantiation. Being consteval, this
// can only be called in a constant expression, such as the static_asserts below, so a rule that
// cannot be evaluated at compile time stops the build as well. Only yes or no comes back, so a
// failing assertion tells which rule was broken but not by which row.
template <bool (*Rule)(const TDorvikEndpointShape&)> consteval bool EveryRow() {
    // Walks the array directly rather than through EndpointShapes(), which is not constexpr and so
    // could not be called here.
    for (const TDorvikEndpointShape& Row : Rows)
        if (!Rule(Row))
            return false;
    // Reached only when no row failed; rows are tried in table order and the loop stops at the
    // first failure, so later rows go unchecked then.
    return true;
}

// Whether no two rows share a path. Both sides go through std::string_view so that characters are
// compared; comparing the two const char* would compare addresses, which says nothing about the
// text. The comparison is exact, case included, but PathIsSound also asserts lower-case paths and
// the header keeps them ASCII, so exact uniqueness rules out two paths that FindShape, which takes
// any case, would treat as one.
consteval bool PathsAreUnique() {
    // J runs only below I, so each pair is compared once and no row against itself: for three rows
    // the pairs are (1,0), (2,0) and (2,1). The work grows with the square of the row count but is
    // spent only while compiling.
    for (std::size_t I = 0; I < std::size(Rows); ++I)
        for (std::size_t J = 0; J < I; ++J)
            if (std::string_view(Rows[I].Path) == Rows[J].Path)
                return false;
    // No pair matched. A shared prefix is no duplicate: /items and /items/find differ in their
    // characters, so both pass.
    return true;
}

// Every assertion runs its check while compiling, so a table that breaks a rule does not build;
// the message names the rule, not the row, which has to be found by reading the table. By its
// message, PathIsSound wants a lower-case path that starts with its slash: /openapi.json and
// /items/find meet that, while items, lacking the slash, would fail.
static_assert(EveryRow<PathIsSound>(), "a path is not lower case or lacks its slash");
// FindShape answers a single row for a path, and this keeps that row the only one the table holds
// for it.
static_assert(PathsAreUnique(), "a path comes twice");
// By its message, each method a row offers needs a summary, no summary may be empty, and a summary
// may name only methods of its row. /property gives GET, POST and DELETE one summary each; /nop
// has one summary naming no method, which so stands for its only method, GET.
static_assert(EveryRow<SummariesAreSound>(),
              "a method has no summary, or a summary is empty or names a method the row lacks");
static_assert(EveryRow<ParamsAreSound>(),
              "a parameter is unnamed, names a method the row lacks or has a stray stand-in");
// By its message, the body's methods and the changing methods must be methods of the row, and a
// ctJson body needs a schema name under components/schemas: /dataset names FieldValues and /batch
// BatchSteps, while the ctText bodies of /property and /file need none. A body that names no
// method, as most rows have, means the row takes no request body at all.
static_assert(EveryRow<BodyAndChangesAreSound>(),
              "a body or the changing methods name a method the row lacks, or a JSON body has no schema");
// By its message, every tool and every fixed argument needs a name, and a tool may name only
// methods of its row. A fixed argument is left out of the tool's input schema: read_file and
// get_screenshot fix raw to 0, so the tool sends raw=0 itself and callers get JSON, while
// send_keys fixes ctrl, shift and alt with no value, so a tool caller is not offered those three.
static_assert(EveryRow<ToolsAreSound>(),
              "a tool or a fixed argument is unnamed, or a tool names a method the "
              "row lacks");

} // namespace

namespace Dorvik {

// Exposes the table outside this file, rows in table order. Rows lives for the whole program, so
// the span never dangles, and it is read-only; every row it shows has already passed the
// compile-time checks above, so readers such as routing can rely on those rules without checking
// the table again.
std::span<const TDorvikEndpointShape> EndpointShapes() {
    return Rows;
}

} // namespace Dorvik
