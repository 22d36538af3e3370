// The Qt Quick program's window: the shared controls in an application window.
import QtQuick
import QtQuick.Controls

ApplicationWindow {
    id: mainWindow
    title: "Quick Program"
    width: 480
    height: 640
    visible: true

    Controls {
        anchors.fill: parent
    }
}
