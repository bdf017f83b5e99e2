import QtQuick 2.12

Rectangle {
    width: 1024
    height: 680
    color: "#1f2a36"

    Text {
        anchors.centerIn: parent
        color: "white"
        font.pixelSize: 24
        text: appName + " " + appVersion
    }
}
