import QtQuick 2.7

// One labelled state tile of the status band: an icon, a title and the value
// in a rounded box. Texts shrink to fit (down to 7 points): the title on one
// line within the tile, so every value box of a row stays in line, and the
// value within its box.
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
                // 120, or what the tile leaves beside its icon if that is less.
                width: Math.min(120, root.width - image.width - 20)
                wrapMode: Text.WordWrap
                maximumLineCount: 1
                fontSizeMode: Text.HorizontalFit
                minimumPointSize: 7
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
                    width: parent.width - 6
                    horizontalAlignment: Text.AlignHCenter
                    verticalAlignment: Text.AlignVCenter
                    fontSizeMode: Text.HorizontalFit
                    minimumPointSize: 7
                    text: "--"
                }
            }
        }
    }
}
