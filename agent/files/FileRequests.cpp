/*
 * Runs a file operation on a root opened anew for each call, turning a refused link into 403 and
 * any other exception into the context's error answer.
 */
#include "FileRequests.h"

#include "FileRoot.h"

namespace Dorvik {

TDorvikResponse RunFileOperation(const TDorvikContext& C, const TDorvikParams& AParams,
                                 const QString& AContext, const TFileWork& AWork) {
    try {
        const TRootDirectory Root(FullFileRoot(C.FileRoot));
        return AWork(Root);
    } catch (const ELinkRefused& E) {
        C.Log(QStringLiteral("%s: refused at the moment of use: %s"), AContext, QString::fromUtf8(E.what()));
        return ErrorResponse(LinkRefusedMessage(), 403);
    } catch (...) {
        return C.ExceptionResponse(std::current_exception(), AContext, 500, &AParams, false);
    }
}

QString ParentOf(const QString& AFull) {
    const qsizetype Slash = AFull.lastIndexOf(u'/');
    // A slash at index 0, or no slash at all, gives "/": "/a" has parent "/", while "/a/b" gives
    // "/a".
    return Slash <= 0 ? QStringLiteral("/") : AFull.left(Slash);
}

} // namespace Dorvik
