import QtQuick 2.4
import QtQuick.Controls 1.4

Item {
    id: item1
    width: 972
    height: 41

    property alias btnMinWindow: btnMinWindow
    property alias btnCloseWindow: btnCloseWindow
    property alias textName: textName

    MainHeaderButtonStyle {
        id: btnStyle
    }

    Rectangle {
        id: rectangle
        anchors.fill: parent
        color: "#00ac86"
        border.color: "#00ac86"

        Text {
            id: textName
            objectName: "textName"
            x: 14
            y: 11
            color: "white"
            font.pointSize: 16
            font.weight: Font.Bold
            style: Text.Normal
        }

        Rectangle {
            id: bottomLine
            x: 0
            y: 40
            width: 972
            height: 1
            color: "white"
        }

        Button {
            id: btnMinWindow
            objectName: "btnMinWindow"
            x: 909
            y: 16
            width: 21
            height: 10
            iconSource: "qrc:/res/image/minWindow.png"
            style: btnStyle
        }

        Button {
            id: btnCloseWindow
            objectName: "btnCloseWindow"
            x: 943
            y: 10
            width: 21
            height: 21
            iconSource: "qrc:/res/image/closeWindow.png"
            style: btnStyle
        }
    }
}
