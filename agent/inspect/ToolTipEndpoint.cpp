/*
 * Answers /tooltip on the main thread: whether a tooltip shows, and its text, or null when none
 * shows.
 */
#include "ToolTipEndpoint.h"

#include "MainThread.h"

#include <QToolTip>

namespace Dorvik {

TDorvikResponse HandleToolTip() {
    return RunSyncResponse([] {
        TJson Data = TJson::object();
        Data["visible"] = QToolTip::isVisible();
        Data["text"] = QToolTip::isVisible() ? TJson(Utf8(QToolTip::text())) : TJson(nullptr);
        return OkResponse(Data);
    });
}

} // namespace Dorvik
