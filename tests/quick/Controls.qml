// The controls the Quick tests operate: a field whose text a button writes
// into a label, a check box, a combo box, a long list and a popup.
import QtQuick
import QtQuick.Controls
import QtQuick.Layouts

Pane {
    id: page
    width: 480
    height: 640

    ColumnLayout {
        anchors.fill: parent
        spacing: 6

        TextField {
            id: nameField
            placeholderText: "Name"
            Layout.fillWidth: true
        }
        Button {
            id: copyButton
            text: "Copy"
            onClicked: echoLabel.text = nameField.text
        }
        Label {
            id: echoLabel
            text: "(nothing yet)"
        }
        CheckBox {
            id: agreeBox
            text: "Agree"
        }
        ComboBox {
            id: colourBox
            model: ["Red", "Green", "Blue"]
        }
        Button {
            id: popupButton
            text: "Open popup"
            onClicked: notePopup.open()
        }
        ListView {
            id: entryList
            Layout.fillWidth: true
            Layout.fillHeight: true
            clip: true
            model: 50
            delegate: ItemDelegate {
                text: "Entry " + (index + 1)
                width: ListView.view.width
            }
        }
    }

    Popup {
        id: notePopup
        modal: true
        x: 40
        y: 40
        width: 300
        height: 200
        Label {
            id: popupLabel
            text: "A modal note"
        }
        Button {
            id: closePopupButton
            anchors.bottom: parent.bottom
            text: "Close"
            onClicked: notePopup.close()
        }
    }
}
