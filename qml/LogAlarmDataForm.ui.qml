import QtQuick 2.7
import QtQuick.Controls 1.4

// Table of the alarm history. The page sets the model.
Item {
    id: root

    property alias tableView: tableView

    TableView {
        id: tableView
        objectName: "tableViewAlarm"
        anchors.fill: parent
        clip: true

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
            height: 35
            border.color: "#EDEDED"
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
            height: 36
            border.color: "#EDEDED"
        }

        TableViewColumn {
            role: "dateTime"
            title: qsTr("Date")
            width: tableView.width / 2 - 2
            horizontalAlignment: Text.AlignHCenter
            movable: false
        }
        TableViewColumn {
            role: "alarm"
            title: qsTr("Alarm")
            width: tableView.width / 2
            horizontalAlignment: Text.AlignHCenter
            movable: false
        }
    }
}
