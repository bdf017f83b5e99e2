import QtQuick 2.7
import QtQuick.Controls 1.4
import QtQuick.Controls.Styles 1.4

// Title-bar button style: transparent, with a blue frame while the pointer is
// over the button or it is pressed. The label is the default (the icon).
Component {
    ButtonStyle {
        background: Rectangle {
            objectName: "headerButtonBackground"
            implicitWidth: 30
            implicitHeight: 30
            color: "transparent"
            border.color: (control.hovered || control.pressed) ? "#117BEC" : "transparent"
            border.width: control.pressed ? 2 : 1
        }
    }
}
