import QtQuick 2.7
import QtQuick.Controls 1.4

// A date field: shows a day as "yyyy-MM-dd" and lets the user change it only
// through its calendar, which opens below the field.
Rectangle {
    id: root

    // The shown date text; follows currentDate until a day is picked.
    property alias text: textDate.text
    property date currentDate: new Date()
    property alias calendar: calendar

    implicitWidth: 118
    implicitHeight: 25
    border.width: 1
    border.color: "#cccccc"

    Row {
        anchors.centerIn: parent
        spacing: 15

        Image {
            anchors.verticalCenter: parent.verticalCenter
            source: "qrc:/res/image/calendar.png"
        }
        Text {
            id: textDate
            objectName: "textDate"
            anchors.verticalCenter: parent.verticalCenter
            text: root.currentDate.toLocaleDateString(Qt.locale("en_GB"), "yyyy-MM-dd")
        }
    }

    MouseArea {
        anchors.fill: parent
        hoverEnabled: true
        onEntered: root.border.color = "#1485FF"
        onExited: root.border.color = "#cccccc"
        onPressed: root.border.width = 2
        onReleased: root.border.width = 1
        onClicked: calendar.visible = !calendar.visible
    }

    // Wide enough for the longest month and the year above the days.
    Calendar {
        id: calendar
        objectName: "calendar"
        y: root.height + 5
        width: 300
        height: 250
        visible: false
        locale: Qt.locale("en_GB")
        selectedDate: root.currentDate
        onClicked: {
            textDate.text = calendar.selectedDate.toLocaleDateString(Qt.locale("en_GB"), "yyyy-MM-dd")
            calendar.visible = false
        }
    }
}
