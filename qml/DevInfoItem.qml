import QtQuick 2.7

// One labelled state tile of the status band: an icon, a title and the value
// in a rounded box. The icon sits centred in a column as wide as the widest
// icon of the band, so the titles and value boxes of the tiles above one
// another stand in one column. Texts shrink to fit (down to 7 points): the
// title on one line, so every value box of a row stays in line, and the value
// within its box.
Item {
    id: root
    implicitWidth: 150
    implicitHeight: 60

    property alias image: image
    property alias textTitle: textTitle
    property alias recMain: recMain
    property alias textMain: textMain
    // Room for the title: up to 120 pixels, less where the next tile begins.
    property real titleWidth: 120
    readonly property int iconColumnWidth: 22

    Row {
        anchors.fill: parent
        anchors.margins: 10
        spacing: 10

        Item {
            width: root.iconColumnWidth
            height: parent.height

            Image {
                id: image
                anchors.centerIn: parent
            }
        }

        Column {
            spacing: 5

            Text {
                id: textTitle
                width: root.titleWidth
                wrapMode: Text.WordWrap
                maximumLineCount: 1
                fontSizeMode: Text.HorizontalFit
                minimumPointSize: 7
                text: "title"
            }

            // Wide enough for the longest value of each language at the
            // band's size (the tile has room for it beside its icon).
            Rectangle {
                id: recMain
                implicitWidth: 96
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
