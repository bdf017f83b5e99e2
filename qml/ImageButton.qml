import QtQuick 2.7
import QtQuick.Layouts 1.3

// Icon-over-text button. Users set btnIcon.source and btnText.text and react
// to clicked() and to changes of hovered.
Rectangle {
    id: rec

    property bool hovered: false
    property alias btnIcon: btnIcon
    property alias btnText: btnText

    signal clicked()

    implicitWidth: 80
    implicitHeight: 60
    color: "#ffffff"
    // No frame until the pointer first comes over the button.
    border.color: "transparent"
    border.width: 1

    ColumnLayout {
        anchors.fill: parent
        spacing: 5

        Image {
            id: btnIcon
            objectName: "btnIcon"
            Layout.alignment: Qt.AlignHCenter | Qt.AlignVCenter
        }

        Text {
            id: btnText
            objectName: "btnText"
            Layout.alignment: Qt.AlignHCenter | Qt.AlignVCenter
            Layout.maximumWidth: rec.width
            horizontalAlignment: Text.AlignHCenter
            wrapMode: Text.WordWrap
        }
    }

    MouseArea {
        id: mouseArea
        objectName: "mouseArea"
        anchors.fill: parent
        hoverEnabled: true

        onEntered: {
            rec.border.color = "#00ac86"
            rec.hovered = true
        }
        onExited: {
            rec.border.color = "transparent"
            rec.hovered = false
        }
        onPressed: rec.border.width = 2
        onReleased: rec.border.width = 1
        onClicked: rec.clicked()
    }
}
