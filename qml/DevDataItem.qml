import QtQuick 2.7

// A value tile: a title over the value and its unit, with a bar of the main
// colour down the left edge.
Item {
    id: root
    implicitWidth: 200
    implicitHeight: 96

    property alias textTitle: textTitle
    property alias textMain: textMain
    property alias textUnit: textUnit

    Rectangle {
        id: recBorder
        x: 0
        width: 2
        height: parent.height
        color: "#00ac86"
        border.color: "#00ac86"
    }

    Rectangle {
        x: recBorder.width
        width: parent.width - recBorder.width
        height: parent.height
        color: "#F4F8F9"
        border.color: "transparent"

        // The title takes the top of the tile, up to two lines above a gap;
        // the value stands at the bottom, so the values of a row stay in
        // line whatever their titles need.
        Text {
            id: textTitle
            x: 10
            y: 10
            width: parent.width - 20
            height: parent.height - 20 - textMain.height - 10
            wrapMode: Text.WordWrap
            fontSizeMode: Text.Fit
            minimumPointSize: 7
            text: "title"
        }

        Row {
            x: 10
            anchors.bottom: parent.bottom
            anchors.bottomMargin: 10
            spacing: 7

            Text {
                id: textMain
                height: 30
                font.pointSize: 20
                verticalAlignment: Text.AlignBottom
                text: "text"
            }

            Text {
                id: textUnit
                height: 30
                font.pointSize: 14
                verticalAlignment: Text.AlignBottom
            }
        }
    }
}
