import QtQuick 2.7

// Small rounded button with an icon, used for the search and export actions of
// the history page. It draws no border until the pointer first enters it.
Rectangle {
    id: root

    property string iconSource: ""

    signal clicked()

    implicitWidth: 48
    implicitHeight: 25
    radius: 3
    color: "#00ac86"
    border.color: "transparent"
    border.width: 1

    Image {
        anchors.centerIn: parent
        source: root.iconSource
    }

    MouseArea {
        anchors.fill: parent
        hoverEnabled: true
        onEntered: root.border.color = "#1485FF"
        onExited: root.border.color = "transparent"
        onPressed: root.border.width = 2
        onReleased: root.border.width = 1
        onClicked: root.clicked()
    }
}
