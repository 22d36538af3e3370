#include "Endpoints.h"

namespace Dorvik {

namespace {

struct TRow {
    const char* Path;
    const char* Methods;
    TDorvikArea Area;
    const char* Changing;
    const char* Summary;
    const char* Params;
    const char* Body;
    const char* Tools;
};

// clang-format off
const TRow Rows[] = {
    {"/nop", "GET", arSystem, "",
     "Answers 200 and nothing else. For checking connection, path and authentication before the"
             " real calls.",
     "",
     "",
     ""},
    {"/ping", "GET", arSystem, "",
     "Application name, main form and number of open forms.",
     "",
     "",
     "ping"},
    {"/time", "GET", arSystem, "",
     "Local time and UTC, offset, time zone, daylight saving and the tick count since the"
             " machine started.",
     "",
     "",
     "get_time"},
    {"/openapi.json", "GET", arSystem, "",
     "This description, generated from the running state of this installation.",
     "",
     "",
     ""},
    {"/machine", "GET", arInspect, "",
     "Processor, memory, operating system, monitors and network adapters.",
     "",
     "",
     "get_machine"},
    {"/components", "GET", arInspect, "",
     "The control tree of a form: where things sit and what state they are in. With a class"
             " filter the tree keeps its shape and loses the branches that lead to no match.",
     "name|string|0|Form name or form class, empty for all forms;props|string|0|1 for the"
             " published properties, all for the public ones too, or a comma-separated"
             " list;depth|integer|0|Maximum nesting depth, 0 for unlimited;max|integer|0|Upper limit"
             " for the lines of a list property, 0 for the configured one;class|string|0|Only elements"
             " of this class;derived|boolean|0|true counts descendants of that class as well",
     "",
     "get_components"},
    {"/objects", "GET", arInspect, "",
     "Every component the application holds, visual or not, with the path that addresses it."
             " The catalogue behind the name-based endpoints - data modules and datasets appear here"
             " and nowhere else.",
     "class|string|0|Only components of this class;derived|boolean|0|true counts descendants of"
             " that class as well;owner|string|0|Only below this form or data module, by name or"
             " class;max|integer|0|Upper limit of entries delivered, 0 for the configured one",
     "",
     "list_objects"},
    {"/component", "GET", arInspect, "",
     "One component with all its properties, published and public. With sub= the properties of"
             " one of its sub-objects instead - a font, a set of constraints - which have no name of"
             " their own and are therefore reached through the component that owns them.",
     "name|string|1|Name or path, for instance frmMain.pnlLeft.btnSave;sub|string|0|Sub-object,"
             " for instance Font or Constraints, dotted for deeper;max|integer|0|Upper limit for the"
             " lines of a list property, 0 for the configured one",
     "",
     "get_component"},
    {"/actions", "GET", arInspect, "",
     "Every action with caption, state and owner.",
     "class|string|0|Only actions of this class;derived|boolean|0|true counts descendants of"
             " that class as well;max|integer|0|Upper limit of entries delivered, 0 for the configured"
             " one",
     "",
     "list_actions"},
    {"/screenshot", "GET,POST", arInspect, "POST",
     "A picture of a form or element, as PNG. One of name and active is required - a picture"
             " without a subject is not a request. The window draws itself into the picture, so it is"
             " right whether it is covered, minimized or hidden. Only windows of this application - the"
             " desktop and other programs are not its business.|GET;Writes the picture of a form or"
             " element as PNG to a file below FileRoot (path=) instead of answering with it.|POST",
     "name|string|0|This form or element - one without a window of its own is cut out of the"
             " picture of the window it sits in;active|boolean|0|true takes the form that is active"
             " right now;path|string|0|Write to this file below FileRoot instead of answering with the"
             " image|POST;raw|boolean|0|true delivers image/png directly instead of JSON",
     "",
     "get_screenshot|GET|raw=0"},
    {"/wait", "GET", arInspect, "",
     "Waits for a condition and reports whether it came true. 408 when it did not.",
     "name|string|0|Wait for this form or element, a form also by its class;idle|boolean|0|true"
             " waits until the main thread is free;exception|boolean|0|true waits for an unhandled"
             " exception to stop the application;state|string|0|exists, gone, visible (on the screen),"
             " hidden, enabled, disabled or focused;timeout|integer|0|Upper limit in milliseconds",
     "",
     "wait"},
    {"/property", "GET,POST,DELETE", arControl, "POST,DELETE",
     "Reads a property.|GET;Sets a property and answers with the value read back from the"
             " object.|POST;Empties a picture property. Nothing else can be emptied - a number has no"
             " such state.|DELETE",
     "name|string|1|Name or path of the component;prop|string|1|Name of the"
             " property;sub|string|0|Read or set the property on this sub-object, for instance"
             " Font;max|integer|0|Upper limit for the lines of a list property, 0 for the configured"
             " one|GET;skip|integer|0|Leave out this many lines of a list property before"
             " delivering|GET;raw|boolean|0|true delivers a picture property as PNG bytes instead of"
             " JSON|GET;value|string|0|The new value - for a property that refers to another component"
             " its name or path, empty for none|POST",
     "POST|text/plain|0|For a property that holds a picture the Base64 of one, for a property"
             " that holds a list of lines their text. Everything scalar uses value= instead.",
     "get_property|GET;set_property|POST;clear_property|DELETE"},
    {"/focus", "GET,POST", arControl, "POST",
     "Where the focus is.|GET;Moves the focus and reports where it actually landed.|POST",
     "name|string|1|Target of the focus|POST",
     "",
     "get_focus|GET;set_focus|POST"},
    {"/action", "POST", arControl, "*",
     "Executes an action. A disabled action is refused with 409 rather than running into"
             " nothing, and so is one that nobody carried out.",
     "name|string|1|Name of the action;async|boolean|0|true answers 202 at once without waiting"
             " for the end",
     "",
     "execute_action"},
    {"/click", "POST", arControl, "*",
     "Clicks a control: its Click method, or for a check box or radio button what a real click"
             " does to it.",
     "name|string|1|Name or path of the control;async|boolean|0|true answers 202 at once and"
             " clicks afterwards - for a click that opens a modal dialog",
     "",
     "click"},
    {"/key", "POST", arControl, "*",
     "Types text or sends one key into an element of this application. Works while the window"
             " is covered or in the background - nothing goes through the keyboard of the system.",
     "name|string|1|The element it goes to;text|string|0|Text to type;key|string|0|Key name,"
             " for instance Return, Tab, F4;ctrl|boolean|0|Refused with 400 - a modifier is a key state"
             " and a message carries none;shift|boolean|0|Refused with 400, see"
             " ctrl;alt|boolean|0|Refused with 400, see ctrl",
     "",
     "send_keys||ctrl=,shift=,alt="},
    {"/window", "GET,POST", arControl, "POST",
     "The state of a window and whether the application is in front.|GET;Changes the state of a"
             " window and can bring it forward.|POST",
     "name|string|0|Form name, path or class, empty for the main form;state|string|0|normal,"
             " minimized or maximized|POST;foreground|boolean|0|true brings the window to the front|POST",
     "",
     "get_window|GET;set_window|POST"},
    {"/mouse", "GET,POST", arControl, "POST",
     "Reads the mouse position.|GET;Moves the pointer and clicks.|POST",
     "x|integer|0|Screen coordinate|POST;y|integer|0|Screen"
             " coordinate|POST;name|string|0|Instead of coordinates: the centre of this"
             " element|POST;click|string|0|left, right or middle, empty to move only|POST",
     "",
     "get_mouse|GET;move_mouse|POST"},
    {"/dialogs", "GET,POST,DELETE", arControl, "POST,DELETE",
     "The log of answered dialogs and the filter in force.|GET;Answers message dialogs in"
             " advance. With answer=none the standing answer is taken down again.|POST;Clears the log"
             " of answered dialogs.|DELETE",
     "answer|string|0|yes, no, ok, cancel, abort, retry, ignore, all, close or"
             " none|POST;times|integer|0|For how many dialogs the answer applies, omitted means"
             " unlimited|POST;name|string|0|Only dialogs of this class or name|POST;max|integer|0|Upper"
             " limit of log entries delivered, 0 for the configured one|GET",
     "",
     "list_dialogs|GET;answer_dialogs|POST;clear_dialogs|DELETE"},
    {"/dataset", "GET,POST", arDataset, "POST",
     "Fields and rows of a dataset.|GET;Navigates and edits a dataset.|POST",
     "name|string|1|Name of the dataset;max|integer|0|Upper limit of rows delivered, below"
             " MaxDatasetRows - 0 or omitted means MaxDatasetRows|GET;skip|integer|0|Leave out this"
             " many rows before delivering, without moving the cursor|GET;at|string|0|current delivers"
             " only the record the application is on|GET;op|string|0|first, prior, next, last, goto,"
             " locate, insert, edit, post, cancel, delete or refresh|POST;row|integer|0|Row to jump to"
             " for op=goto, counted from 1|POST;case|boolean|0|op=locate: true compares with case, the"
             " default ignores it|POST;partial|boolean|0|op=locate: true takes a value that begins with"
             " the one given|POST;onerror|string|0|raise additionally hands an exception to the"
             " application's own handler|POST",
     "POST|application/json|0|Field values as a JSON object. Required for op=locate, optional"
             " for insert and edit, ignored by the other operations.|FieldValues",
     "get_dataset|GET;operate_dataset|POST"},
    {"/file", "GET,PUT,POST,DELETE", arFiles, "PUT,POST,DELETE",
     "Reads a file.|GET;Writes a file, replacing what was there. Written without a byte order"
             " mark.|PUT;Appends to a file, creating it when it does not exist. Written without a byte"
             " order mark.|POST;Removes a file.|DELETE",
     "path|string|1|Relative path below FileRoot;encoding|string|0|utf8 (default), ansi or"
             " base64|GET,PUT,POST;raw|boolean|0|true delivers the bytes themselves instead of JSON|GET",
     "PUT,POST|text/plain|1|The content to write. With encoding=base64 the Base64 text of the"
             " bytes.",
     "read_file|GET|raw=0;write_file|PUT;append_file|POST;delete_file|DELETE"},
    {"/directory", "GET,POST,DELETE", arFiles, "POST,DELETE",
     "Lists what is in a directory.|GET;Creates a directory, intermediate levels"
             " included.|POST;Removes a directory. One that is not empty needs recursive=1.|DELETE",
     "path|string|0|Relative path below FileRoot, empty means the root"
             " itself;pattern|string|0|File pattern, for instance *.log|GET;recursive|boolean|0|GET"
             " descends into subdirectories, DELETE also removes a directory that is not"
             " empty|GET,DELETE;max|integer|0|Upper limit of entries delivered, 0 for the configured"
             " one|GET",
     "",
     "list_directory|GET;create_directory|POST;delete_directory|DELETE"},
    {"/rename", "POST", arFiles, "*",
     "Renames or moves a file or a directory. The target has to lie below FileRoot as well.",
     "path|string|1|Source;to|string|1|Target",
     "",
     "rename"},
    {"/copy", "POST", arFiles, "*",
     "Copies a file. Directories are refused: moving one costs nothing, copying one has no"
             " sensible upper limit here. MaxFileBytes applies as it does to writing.",
     "path|string|1|Source;to|string|1|Target",
     "",
     "copy_file"},
    {"/exceptions", "GET,DELETE", arDiagnostic, "DELETE",
     "Ring buffer of the exceptions that occurred.|GET;Empties the exception buffer and reports"
             " how many entries were discarded.|DELETE",
     "max|integer|0|Upper limit of entries delivered, 0 for the configured one|GET",
     "",
     "list_exceptions|GET;clear_exceptions|DELETE"},
    {"/resume", "POST", arControl, "*",
     "Lets an application go that was stopped by an unhandled exception. Without this it goes"
             " on by itself once nobody has asked anything for HoldIdleTimeout. 409 when nothing is"
             " held.",
     "",
     "",
     "resume"},
    {"/terminate", "POST", arLifecycle, "*",
     "Terminates the application. Answers 202 before it goes away.",
     "force|boolean|0|true bypasses FormCloseQuery;delay|integer|0|Delay in milliseconds, at"
             " least 100",
     "",
     "terminate"},
    {"/restart", "POST", arLifecycle, "*",
     "Terminates the application and starts it again.",
     "force|boolean|0|true bypasses FormCloseQuery;delay|integer|0|Delay in milliseconds, at"
             " least 100",
     "",
     "restart"},
};
// clang-format on

QList<TDorvikEndpointDoc> BuildTable() {
    QList<TDorvikEndpointDoc> Table;
    for (const TRow& Row : Rows)
        Table.append({QString::fromLatin1(Row.Path), QString::fromLatin1(Row.Methods), Row.Area,
                      QString::fromLatin1(Row.Changing), QString::fromLatin1(Row.Summary),
                      QString::fromLatin1(Row.Params), QString::fromLatin1(Row.Body),
                      QString::fromLatin1(Row.Tools)});
    return Table;
}

const TDorvikEndpointDoc* FindRow(const QString& APath) {
    for (const TDorvikEndpointDoc& Doc : EndpointTable())
        if (SameText(Doc.Path, APath))
            return &Doc;
    return nullptr;
}

} // namespace

const QList<TDorvikEndpointDoc>& EndpointTable() {
    static const QList<TDorvikEndpointDoc> Table = BuildTable();
    return Table;
}

QList<TDorvikEndpointDoc> Endpoints() {
    return EndpointTable();
}

bool IsCustomPath(const QString& APath) {
    return StartsText(u"/custom/", APath);
}

bool MethodInList(const QString& AMethod, const QString& AList) {
    const QString M = AMethod.trimmed();
    for (const QStringView Item : QStringView(AList).split(u','))
        if (SameText(Item.trimmed(), M))
            return true;
    return false;
}

TDorvikArea AreaOf(const QString& APath) {
    if (IsCustomPath(APath))
        return arCustom;
    const TDorvikEndpointDoc* Row = FindRow(APath);
    return Row ? Row->Area : arSystem;
}

QString MethodsOf(const QString& APath) {
    const TDorvikEndpointDoc* Row = FindRow(APath);
    return Row ? Row->Methods : QString();
}

bool ChangesApplication(const QString& AMethod, const QString& APath) {
    const TDorvikEndpointDoc* Row = FindRow(APath);
    return Row && MethodChanges(*Row, AMethod);
}

bool MethodAllowed(const QString& AMethod, const QString& APath) {
    if (IsCustomPath(APath))
        return true;
    const TDorvikEndpointDoc* Row = FindRow(APath);
    return Row && MethodInList(AMethod, Row->Methods);
}

bool FindEndpoint(const QString& APath, TDorvikEndpointDoc& ADoc) {
    const TDorvikEndpointDoc* Row = FindRow(APath);
    ADoc = Row ? *Row : TDorvikEndpointDoc();
    return Row != nullptr;
}

bool MethodChanges(const TDorvikEndpointDoc& ADoc, const QString& AMethod) {
    if (ADoc.Changing.isEmpty())
        return false;
    if (ADoc.Changing == QStringLiteral("*"))
        return true;
    return MethodInList(AMethod, ADoc.Changing);
}

QString MethodsForAccess(const TDorvikEndpointDoc& ADoc, TDorvikAccess AAccess) {
    switch (AAccess) {
    case acDenied:
        return {};
    case acFull:
        return ADoc.Methods;
    case acReadOnly:
        break;
    }
    QStringList Kept;
    for (const QString& M : ADoc.Methods.split(u','))
        if (!MethodChanges(ADoc, M))
            Kept.append(M);
    return Kept.join(u',');
}

} // namespace Dorvik
