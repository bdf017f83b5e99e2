import QtQuick 2.12
import Wendra 1.0

// Placeholder window content until the interface documents arrive: the
// program's name and a few live values read through the module's singletons.
Rectangle {
    width: 1024
    height: 680
    color: "#1f2a36"

    Column {
        anchors.centerIn: parent
        spacing: 12

        Text {
            anchors.horizontalCenter: parent.horizontalCenter
            color: "white"
            font.pixelSize: 24
            text: appName + " " + appVersion
        }
        Text {
            anchors.horizontalCenter: parent.horizontalCenter
            color: "#c8d2dc"
            font.pixelSize: 16
            text: (DevComm.devData["devOnline"] ? "UPS online" : "UPS offline")
                  + "  |  " + Alarm.alarmNum + " current alarm(s)"
        }
    }
}
