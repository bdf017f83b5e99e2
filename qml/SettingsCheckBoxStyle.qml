import QtQuick 2.7
import QtQuick.Controls.Styles 1.4

// Square check box of the settings pages: a black frame with a black inner
// square while checked, both blue while held down.
Component {
    CheckBoxStyle {
        indicator: Rectangle {
            implicitWidth: 22
            implicitHeight: 22
            radius: 3
            border.color: control.pressed ? "#4786F0" : "black"

            Rectangle {
                x: 5
                y: 5
                width: 12
                height: 12
                radius: 2
                visible: control.checked
                color: control.pressed ? "#4786F0" : "black"
            }
        }
    }
}
