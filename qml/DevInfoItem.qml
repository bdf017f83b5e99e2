import QtQuick 2.7

// One labelled state tile of the status band: an icon, a title and the value
// in a rounded box.
Item {
    id: root
    implicitWidth: 150
    implicitHeight: 60

    property alias image: image
    property alias textTitle: textTitle
    property alias recMain: recMain
    property alias textMain: textMain

    Row {
        anchors.fill: parent
        anchors.margins: 10
        spacing: 10

        Image {
            id: image
            anchors.verticalCenter: parent.verticalCenter
        }

        Column {
            spacing: 5

            Text {
                id: textTitle
                width: 120
                wrapMode: Text.WordWrap
                text: "title"
            }

            Rectangle {
                id: recMain
                implicitWidth: 80
                implicitHeight: 20
                radius: 5
                color: "transparent"
                border.color: "white"

                Text {
                    id: textMain
                    anchors.centerIn: parent
                    horizontalAlignment: Text.AlignHCenter
                    text: "--"
                }
            }
        }
    }
}
