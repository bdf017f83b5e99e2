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

        // The box and its text side by side in a Row. The stock panel lays
        // them out with a RowLayout, which works its width out again while
        // the engine re-evaluates every text after a change of language, and
        // reports that as a binding loop.
        panel: Item {
            // The style's gap between box and text, and its left padding (a
            // Row has padding and spacing of its own).
            readonly property int gap: spacing
            readonly property real leftPadding: padding.left

            implicitWidth: row.implicitWidth + padding.left + padding.right
            implicitHeight: Math.max(indicatorLoader.implicitHeight, labelLoader.implicitHeight) + padding.top
                            + padding.bottom
            baselineOffset: labelLoader.item ? labelLoader.y + labelLoader.item.baselineOffset : 0

            Row {
                id: row
                x: parent.leftPadding
                anchors.verticalCenter: parent.verticalCenter
                spacing: parent.gap

                Loader {
                    id: indicatorLoader
                    anchors.verticalCenter: parent.verticalCenter
                    sourceComponent: indicator
                }
                Loader {
                    id: labelLoader
                    anchors.verticalCenter: parent.verticalCenter
                    sourceComponent: label
                }
            }
        }
    }
}
