/*
 * Checks the endpoint table returned by Endpoints() and the lookups built on it. The row order is
 * fixed by the Paths list, so adding or moving an endpoint means updating that list and the
 * indexes used below. The expectations show that path lookups ignore case, and that method names
 * are trimmed and compared without case. Unknown paths get no methods and the system area. Paths
 * under /custom get the custom area, accept any method and never count as changing.
 */
#include "Endpoints.h"

#include <gtest/gtest.h>

using namespace Dorvik;

TEST(EndpointTable, RowsInOrderWithRoutingColumns) {
    const QList<TDorvikEndpointDoc> Table = Endpoints();
    const char* Paths[] = {"/nop",        "/ping",       "/time",      "/openapi.json", "/machine",
                           "/components", "/objects",    "/component", "/actions",      "/screenshot",
                           "/wait",       "/property",   "/focus",     "/action",       "/click",
                           "/key",        "/window",     "/mouse",     "/dialogs",      "/dataset",
                           "/file",       "/directory",  "/rename",    "/copy",         "/exceptions",
                           "/resume",     "/terminate",  "/restart",   "/snapshot",     "/find",
                           "/items",      "/items/find", "/item",      "/signals",      "/subscriptions",
                           "/events",     "/messages",   "/invoke",    "/batch",        "/menus",
                           "/menu",       "/tooltip",    "/responsive"};
    // The size is asserted first, so the indexed loop never reads past either array. With 43
    // paths, index 20 is /file, 24 is /exceptions and 25 is /resume.
    ASSERT_EQ(Table.size(), int(std::size(Paths)));
    for (int I = 0; I < Table.size(); ++I)
        EXPECT_EQ(Table[I].Path, QString::fromLatin1(Paths[I])) << I;
    const TDorvikEndpointDoc& File = Table[20];
    EXPECT_EQ(File.Methods, QStringLiteral("GET,PUT,POST,DELETE"));
    EXPECT_EQ(File.Area, arFiles);
    // Changing holds the part of Methods that alters the application; for /file only GET is left
    // out.
    EXPECT_EQ(File.Changing, QStringLiteral("PUT,POST,DELETE"));
    EXPECT_EQ(Table[25].Area, arControl) << "/resume";
    EXPECT_EQ(Table[24].Area, arDiagnostic) << "/exceptions";
}

TEST(EndpointTable, DescriptionTexts) {
    TDorvikEndpointDoc Doc;
    ASSERT_TRUE(FindEndpoint(QStringLiteral("/screenshot"), Doc));
    // Summary and Body hold prose followed by pipe-separated parts: the /screenshot summary ends
    // in "|POST" and the /dataset body in "|FieldValues". In Tools, the middle part is empty for
    // /key.
    EXPECT_TRUE(Doc.Summary.startsWith(QStringLiteral("A picture of a form or element, as PNG.")));
    EXPECT_TRUE(Doc.Summary.endsWith(QStringLiteral("instead of answering with it.|POST")));
    EXPECT_EQ(Doc.Tools, QStringLiteral("get_screenshot|GET|raw=0"));
    ASSERT_TRUE(FindEndpoint(QStringLiteral("/key"), Doc));
    EXPECT_EQ(Doc.Tools, QStringLiteral("send_keys||ctrl=,shift=,alt="));
    ASSERT_TRUE(FindEndpoint(QStringLiteral("/dataset"), Doc));
    EXPECT_TRUE(Doc.Body.endsWith(QStringLiteral("ignored by the other operations.|FieldValues")));
    ASSERT_TRUE(FindEndpoint(QStringLiteral("/nop"), Doc));
    EXPECT_TRUE(Doc.Tools.isEmpty());
    EXPECT_TRUE(Doc.Params.isEmpty());
    int WithTools = 0;
    for (const TDorvikEndpointDoc& Row : Endpoints()) {
        EXPECT_FALSE(Row.Summary.isEmpty()) << qPrintable(Row.Path);
        WithTools += Row.Tools.isEmpty() ? 0 : 1;
    }
    // The 43 rows minus /nop and /openapi.json give 41.
    EXPECT_EQ(WithTools, 41) << "every row but /nop and /openapi.json names tools";
}

TEST(EndpointLookups, AreaOf) {
    // /Property finds the same row as /property; the /custom prefix matches in any case, and an
    // unmatched path falls back to arSystem.
    EXPECT_EQ(AreaOf(QStringLiteral("/Property")), arControl);
    EXPECT_EQ(AreaOf(QStringLiteral("/custom/x")), arCustom);
    EXPECT_EQ(AreaOf(QStringLiteral("/CUSTOM/x")), arCustom);
    EXPECT_EQ(AreaOf(QStringLiteral("/nothing")), arSystem);
    EXPECT_EQ(AreaOf(QStringLiteral("/file")), arFiles);
}

TEST(EndpointLookups, MethodAllowed) {
    // PATCH, which no row lists, is still allowed under /custom. An unknown path allows nothing,
    // and MethodsOf gives it an empty string.
    EXPECT_TRUE(MethodAllowed(QStringLiteral("PATCH"), QStringLiteral("/custom/thing")));
    EXPECT_FALSE(MethodAllowed(QStringLiteral("PUT"), QStringLiteral("/property")));
    EXPECT_TRUE(MethodAllowed(QStringLiteral("post"), QStringLiteral("/action")));
    EXPECT_TRUE(MethodAllowed(QStringLiteral(" GET "), QStringLiteral("/ping")));
    EXPECT_FALSE(MethodAllowed(QStringLiteral("GET"), QStringLiteral("/nothing")));
    EXPECT_EQ(MethodsOf(QStringLiteral("/dialogs")), QStringLiteral("GET,POST,DELETE"));
    EXPECT_TRUE(MethodsOf(QStringLiteral("/nothing")).isEmpty());
}

TEST(EndpointLookups, MethodsForAccess) {
    const auto For = [](const char* APath, TDorvikAccess AAccess) {
        TDorvikEndpointDoc Doc;
        EXPECT_TRUE(FindEndpoint(QString::fromLatin1(APath), Doc));
        return MethodsForAccess(Doc, AAccess);
    };
    // Read-only access keeps only the non-changing methods. /action yields an empty string because
    // even its GET counts as changing (see ChangesApplication below). acFull keeps every method of
    // the row, and acDenied keeps none for any row.
    EXPECT_EQ(For("/property", acReadOnly), QStringLiteral("GET"));
    EXPECT_EQ(For("/action", acReadOnly), QString());
    EXPECT_EQ(For("/file", acReadOnly), QStringLiteral("GET"));
    EXPECT_EQ(For("/exceptions", acReadOnly), QStringLiteral("GET"));
    EXPECT_EQ(For("/file", acFull), QStringLiteral("GET,PUT,POST,DELETE"));
    for (const TDorvikEndpointDoc& Row : Endpoints())
        EXPECT_EQ(MethodsForAccess(Row, acDenied), QString()) << qPrintable(Row.Path);
}

TEST(EndpointLookups, ChangesApplication) {
    // The same method can change or not depending on the path: POST on /screenshot changes the
    // application while GET does not, yet GET on /action does.
    EXPECT_FALSE(ChangesApplication(QStringLiteral("GET"), QStringLiteral("/screenshot")));
    EXPECT_TRUE(ChangesApplication(QStringLiteral("POST"), QStringLiteral("/screenshot")));
    EXPECT_TRUE(ChangesApplication(QStringLiteral("GET"), QStringLiteral("/action")));
    EXPECT_TRUE(ChangesApplication(QStringLiteral("delete"), QStringLiteral("/Property")));
    EXPECT_FALSE(ChangesApplication(QStringLiteral("POST"), QStringLiteral("/custom/x")));
    EXPECT_FALSE(ChangesApplication(QStringLiteral("POST"), QStringLiteral("/nothing")));
}

TEST(EndpointLookups, FindEndpointClearsOnMiss) {
    TDorvikEndpointDoc Doc;
    // The lookup ignores case but fills Doc.Path with the table's spelling. On a miss Doc is
    // reset, so fields from the earlier hit cannot leak to the caller.
    ASSERT_TRUE(FindEndpoint(QStringLiteral("/PING"), Doc));
    EXPECT_EQ(Doc.Path, QStringLiteral("/ping"));
    EXPECT_FALSE(FindEndpoint(QStringLiteral("/pong"), Doc));
    EXPECT_TRUE(Doc.Path.isEmpty());
    EXPECT_TRUE(Doc.Summary.isEmpty());
}
