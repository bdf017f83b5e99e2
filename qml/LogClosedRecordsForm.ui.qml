import QtQuick 2.7
import QtQuick.Controls 1.5
import Wendra 1.0

// The windows that were open before the last automatic shutdown, one row per
// window class with the window titles below it. The record is read once, when
// the model is made.
Item {
    id: root

    property alias treeView: treeView
    property alias treeModelShutdown: treeModelShutdown

    TreeModelShutdown {
        id: treeModelShutdown
    }

    TreeView {
        id: treeView
        objectName: "treeViewClosedRecords"
        anchors.fill: parent
        clip: true
        model: treeModelShutdown

        headerDelegate: Rectangle {
            implicitHeight: 35
            color: "#EDEDED"
            border.color: "#CCCCCC"
            border.width: 1
            // A long title shrinks, or takes two lines, within its column.
            Text {
                anchors.fill: parent
                anchors.leftMargin: 4
                anchors.rightMargin: 4
                horizontalAlignment: Text.AlignHCenter
                verticalAlignment: Text.AlignVCenter
                wrapMode: Text.WordWrap
                fontSizeMode: Text.Fit
                minimumPointSize: 7
                text: styleData.value
            }
        }
        itemDelegate: Rectangle {
            height: 28
            border.width: 0
            color: styleData.selected ? "lightsteelblue" : "transparent"
            Text {
                anchors.fill: parent
                horizontalAlignment: Text.AlignHCenter
                verticalAlignment: Text.AlignVCenter
                color: "black"
                elide: styleData.elideMode
                text: styleData.value !== undefined ? styleData.value : ""
            }
        }
        rowDelegate: Rectangle {
            height: 29
            border.width: 0
        }

        TableViewColumn {
            role: "app"
            title: qsTr("Application")
            width: treeView.width / 3
            horizontalAlignment: Text.AlignHCenter
            movable: false
        }
        TableViewColumn {
            role: "window"
            title: qsTr("Window")
            width: treeView.width * 2 / 3
            horizontalAlignment: Text.AlignHCenter
            movable: false
        }
    }
}
