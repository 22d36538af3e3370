/*
 * Answers /menus with the menu bar of the form MenuForm picks, plus any open context menu. With no
 * name, a missing form is no error: the form path is empty and the menu bar gives an empty array.
 * A name that matches nothing is answered as not found. The context menu is null when none is
 * open.
 */
#include "MenusEndpoint.h"

#include "ComponentPaths.h"
#include "MainThread.h"
#include "MenuTree.h"

#include <QMenu>
#include <QMenuBar>

namespace Dorvik {

TDorvikResponse HandleMenus(const TDorvikParams& AParams) {
    const QString Name = TrimText(AParams.Value(QStringLiteral("name")));
    return RunSyncResponse([&Name] {
        const QWidget* Form = MenuForm(Name);
        if (!Form && !Name.isEmpty())
            return NotFoundResponse(QStringLiteral("form"), Name);
        TJson Data = TJson::object();
        Data["form"] = Form ? Utf8(ParentPath(Form)) : std::string();
        Data["menuBar"] = MenuEntriesJson(MenuBarOf(Form));
        if (const QMenu* Context = OpenContextMenu())
            Data["contextMenu"] = {{"name", Utf8(Context->objectName())},
                                   {"entries", MenuEntriesJson(Context)}};
        else
            Data["contextMenu"] = nullptr;
        return OkResponse(Data);
    });
}

} // namespace Dorvik
