import QtQuick 2.7
import QtQuick.Controls 1.4
import QtQuick.Controls.Styles 1.4

// Button style in the main colour, used as `style: CommonButtonStyle {}` on
// Controls 1 buttons. A disabled button turns grey. The label keeps 8 pixels
// from either side and shrinks (down to 7 points) to fit a button of fixed width.
Component {
    ButtonStyle {
        padding.left: 8
        padding.right: 8

        background: Rectangle {
            objectName: "commonButtonBackground"
            implicitWidth: 80
            implicitHeight: 30
            radius: 4
            color: control.enabled ? "#00ac86" : "grey"
            border.color: (control.hovered || control.pressed) ? "lightgreen" : "transparent"
            border.width: control.pressed ? 2 : 1
        }
        label: Text {
            objectName: "commonButtonLabel"
            text: control.text
            color: "white"
            horizontalAlignment: Text.AlignHCenter
            verticalAlignment: Text.AlignVCenter
            fontSizeMode: Text.HorizontalFit
            minimumPointSize: 7
        }
    }
}
