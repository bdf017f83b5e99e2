import QtQuick 2.4

// Schedule page: the title, the "Add Task" button and the list of tasks.
Rectangle {
    id: root
    width: 972
    height: 564
    color: "#F4F8F9"

    property alias listView: listView
    property alias mouseAreaAddTask: mouseAreaAddTask

    Rectangle {
        x: 19
        y: 18
        width: 2
        height: 16
        color: "#00ac86"
    }

    Text {
        id: textPanelTitle
        x: 27
        y: 20
        text: qsTr("Schedule Task")
    }

    // Its right edge stays where a 130 pixel wide button at x 835 ends; a
    // longer text widens it to the left, so "+" and text keep one size.
    Rectangle {
        id: btnAdd
        x: 835 + 130 - width
        y: 14
        width: Math.max(130, textPlus.implicitWidth + rowAdd.spacing + textAdd.implicitWidth + 2 * 8)
        height: 25
        radius: 5
        color: "transparent"
        border.color: "#00ac86"

        Row {
            id: rowAdd
            anchors.centerIn: parent
            spacing: 8

            Text {
                id: textPlus
                text: "+"
                font.bold: true
                color: "#00ac86"
            }
            Text {
                id: textAdd
                height: textPlus.height
                verticalAlignment: Text.AlignVCenter
                text: qsTr("Add Task")
                font.bold: true
                color: "#00ac86"
            }
        }

        MouseArea {
            id: mouseAreaAddTask
            objectName: "mouseAreaAddTask"
            anchors.fill: parent
        }
    }

    Rectangle {
        id: rectList
        x: 19
        y: 51
        width: 934
        height: 502

        ListView {
            id: listView
            objectName: "listView"
            anchors.fill: parent
            clip: true
            model: listModelScheduleTask
            currentIndex: -1
        }
    }
}
