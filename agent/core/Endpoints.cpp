/*
 * Serves endpoint lookups from the declared shape rows of EndpointShapes. Each row is turned once
 * into a TDorvikEndpointDoc whose fields are the text forms built by the helpers below, and the
 * finished table is kept for the life of the process. Path queries go through FindShape to the
 * shape row itself, and FindEndpoint maps that row to its document by position, so the table must
 * keep the order of EndpointShapes. Paths under /custom/ are not looked up for area or allowed
 * methods: they count as custom and allow every method.
 */
#include "Endpoints.h"

#include "EndpointShape.h"

namespace Dorvik {

namespace {

// The public text form of the declared rows: fields separated by "|",
// entries by ";", method lists by ",".

QString Text(const char* AText) {
    return QString::fromUtf8(AText);
}

QString Entries(const QStringList& AEntries) {
    return AEntries.join(u';');
}

QString ChangingText(const TDorvikMethods& AChanging) {
    // A row whose Changing set is IsAny shows "*" rather than a method list.
    return AChanging.IsAny() ? QStringLiteral("*") : MethodsText(AChanging);
}

QString SummaryText(const TDorvikEndpointShape& ARow) {
    QStringList Result;
    for (const TDorvikSummary& Summary : ARow.Summaries)
        Result.append(Summary.Methods.IsEmpty() ? Text(Summary.Text)
                                                : Text(Summary.Text) + u'|' + MethodsText(Summary.Methods));
    return Entries(Result);
}

QString ParamsText(const TDorvikEndpointShape& ARow) {
    QStringList Result;
    for (const TDorvikParam& Param : ARow.Params) {
        // Each parameter reads name|type|1 or 0 for required|description, with a fifth field for
        // its methods only when it has any.
        QStringList Fields = {Text(Param.Name), Text(ParamTypeName(Param.Type)),
                              Param.Required() ? QStringLiteral("1") : QStringLiteral("0"),
                              Text(Param.Description)};
        if (!Param.Methods.IsEmpty())
            Fields.append(MethodsText(Param.Methods));
        Result.append(Fields.join(u'|'));
    }
    return Entries(Result);
}

QString BodyText(const TDorvikBody& ABody) {
    // A body with no methods yields an empty field, which marks a row without a body.
    if (ABody.Methods.IsEmpty())
        return {};
    QStringList Fields = {MethodsText(ABody.Methods), Text(ContentTypeName(ABody.Content)),
                          ABody.Required ? QStringLiteral("1") : QStringLiteral("0"),
                          Text(ABody.Description)};
    if (ABody.Schema)
        Fields.append(Text(ABody.Schema));
    return Fields.join(u'|');
}

QString ToolsText(const TDorvikEndpointShape& ARow) {
    QStringList Result;
    for (const TDorvikToolShape& Tool : ARow.Tools) {
        QStringList Fields = {Text(Tool.Name)};
        // The methods field is kept, even when empty, whenever fixed arguments follow, so those
        // always stand third; fixed arguments read name=value joined by commas.
        if (!Tool.Methods.IsEmpty() || !Tool.Fixed.empty())
            Fields.append(MethodsText(Tool.Methods));
        QStringList Fixed;
        for (const TDorvikFixedArg& Arg : Tool.Fixed)
            Fixed.append(Text(Arg.Name) + u'=' + Text(Arg.Value));
        if (!Fixed.isEmpty())
            Fields.append(Fixed.join(u','));
        Result.append(Fields.join(u'|'));
    }
    return Entries(Result);
}

TDorvikEndpointDoc DocOf(const TDorvikEndpointShape& ARow) {
    return {Text(ARow.Path),   MethodsText(ARow.Methods), ARow.Area,           ChangingText(ARow.Changing),
            SummaryText(ARow), ParamsText(ARow),          BodyText(ARow.Body), ToolsText(ARow)};
}

QList<TDorvikEndpointDoc> BuildTable() {
    QList<TDorvikEndpointDoc> Table;
    for (const TDorvikEndpointShape& Row : EndpointShapes())
        Table.append(DocOf(Row));
    return Table;
}

} // namespace

const QList<TDorvikEndpointDoc>& EndpointTable() {
    // Built on the first call; C++ runs that initialisation once even with concurrent callers.
    static const QList<TDorvikEndpointDoc> Table = BuildTable();
    return Table;
}

QList<TDorvikEndpointDoc> Endpoints() {
    // Returns a copy of the table, which QList's implicit sharing keeps to a reference count until
    // someone changes it.
    return EndpointTable();
}

bool IsCustomPath(const QString& APath) {
    return StartsText(u"/custom/", APath);
}

bool MethodInList(const QString& AMethod, const QString& AList) {
    const QString M = AMethod.trimmed();
    // AList is comma-separated and each item is trimmed before the compare, so "GET, POST" matches
    // "POST".
    for (const QStringView Item : QStringView(AList).split(u','))
        if (SameText(Item.trimmed(), M))
            return true;
    return false;
}

TDorvikArea AreaOf(const QString& APath) {
    if (IsCustomPath(APath))
        return arCustom;
    const TDorvikEndpointShape* Row = FindShape(APath);
    // A path that is in no row counts as system.
    return Row ? Row->Area : arSystem;
}

QString MethodsOf(const QString& APath) {
    const TDorvikEndpointShape* Row = FindShape(APath);
    return Row ? MethodsText(Row->Methods) : QString();
}

bool ChangesApplication(const QString& AMethod, const QString& APath) {
    const TDorvikEndpointShape* Row = FindShape(APath);
    return Row && Changes(*Row, MethodFromText(AMethod));
}

bool MethodAllowed(const QString& AMethod, const QString& APath) {
    if (IsCustomPath(APath))
        return true;
    const TDorvikEndpointShape* Row = FindShape(APath);
    const std::optional<TDorvikMethod> Method = MethodFromText(AMethod);
    // False for a path that is in no row, or for a method text that MethodFromText does not read.
    return Row && Method && Row->Methods.Contains(*Method);
}

bool FindEndpoint(const QString& APath, TDorvikEndpointDoc& ADoc) {
    const TDorvikEndpointShape* Row = FindShape(APath);
    // BuildTable appends one document per shape in order, so the row's index in EndpointShapes is
    // its document's index in the table.
    ADoc = Row ? EndpointTable()[Row - EndpointShapes().data()] : TDorvikEndpointDoc();
    return Row != nullptr;
}

bool MethodChanges(const TDorvikEndpointDoc& ADoc, const QString& AMethod) {
    const TDorvikEndpointShape* Row = FindShape(ADoc.Path);
    return Row && Changes(*Row, MethodFromText(AMethod));
}

QString MethodsForAccess(const TDorvikEndpointDoc& ADoc, TDorvikAccess AAccess) {
    const TDorvikEndpointShape* Row = FindShape(ADoc.Path);
    return Row ? MethodsForAccess(*Row, AAccess) : QString();
}

} // namespace Dorvik
