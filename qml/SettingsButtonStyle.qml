import QtQuick 2.7
import QtQuick.Controls.Styles 1.4

// Flat button in the main colour with a white label, which keeps 10 pixels
// from either side.
ButtonStyle {
    padding.left: 10
    padding.right: 10

    background: Rectangle {
        implicitWidth: 100
        implicitHeight: 25
        color: "#00ac86"
        border.color: "#00ac86"
        border.width: control.pressed ? 2 : 1
    }
    label: Text {
        text: control.text
        color: "white"
        horizontalAlignment: Text.AlignHCenter
        verticalAlignment: Text.AlignVCenter
    }
}
