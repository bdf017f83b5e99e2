import QtQuick 2.4

Rectangle {
    id: rectangle
    width: 972
    height: 64
    color: "white"

    property alias btnAlarm: btnAlarm
    property alias recAlarmNum: recAlarmNum
    property alias textAlarmNum: textAlarmNum
    property alias btnDevice: btnDevice
    property alias btnLogWork: btnLogWork
    property alias btnControl: btnControl
    property alias btnSetting: btnSetting
    property alias btnLogData: btnLogData

    ImageButton {
        id: btnAlarm
        objectName: "btnAlarm"
        x: 30
        y: 0
        width: 120
        height: 64
        color: "#ffffff"
        btnText.text: qsTr("Alarm")
        btnIcon.source: "qrc:/res/image/alarm.png"
    }

    // Number of current alarms, a red circle on the Alarm button.
    Rectangle {
        id: recAlarmNum
        objectName: "recAlarmNum"
        x: 90
        y: 1
        width: 16
        height: 16
        color: "red"
        radius: width / 2
        visible: false

        Text {
            id: textAlarmNum
            objectName: "textAlarmNum"
            anchors.fill: parent
            color: "white"
            font.pointSize: 8
            horizontalAlignment: Text.AlignHCenter
            verticalAlignment: Text.AlignVCenter
        }
    }

    Row {
        id: row
        x: 360
        y: 0
        spacing: 0

        ImageButton {
            id: btnDevice
            objectName: "btnDevice"
            width: 120
            height: 64
            color: "#ffffff"
            btnText.text: qsTr("Device")
            btnIcon.source: "qrc:/res/image/dev.png"
        }

        ImageButton {
            id: btnLogWork
            objectName: "btnLogWork"
            width: 120
            height: 64
            color: "#ffffff"
            btnText.text: qsTr("Schedule Task")
            btnIcon.source: "qrc:/res/image/logWork.png"
        }

        ImageButton {
            id: btnControl
            objectName: "btnControl"
            width: 120
            height: 64
            color: "#ffffff"
            btnText.text: qsTr("UPS Control")
            btnIcon.source: "qrc:/res/image/upsControl.png"
        }

        ImageButton {
            id: btnSetting
            objectName: "btnSetting"
            width: 120
            height: 64
            color: "#ffffff"
            btnText.text: qsTr("Settings")
            btnIcon.source: "qrc:/res/image/setting.png"
        }

        ImageButton {
            id: btnLogData
            objectName: "btnLogData"
            width: 120
            height: 64
            color: "#ffffff"
            btnText.text: qsTr("Historical Data")
            btnIcon.source: "qrc:/res/image/logData.png"
        }
    }
}
