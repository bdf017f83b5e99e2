import QtQuick 2.7
import QtQuick.Controls 2.4
import QtQuick.Layouts 1.3

Popup {
    id: root
    width: 540
    height: 160
    modal: true
    focus: true
    padding: 0
    closePolicy: Popup.NoAutoClose

    property alias title: title
    property alias btnClose: btnClose
    property alias textFieldAddr: textFieldAddr
    property alias btnAdd: btnAdd
    property alias textHint: textHint

    Rectangle {
        id: header
        width: root.width
        height: 32
        color: "#2A374E"

        Text {
            id: title
            x: 15
            y: 7
            color: "white"
            text: "Add "
        }

        Button {
            id: btnClose
            objectName: "btnClose"
            x: 500
            y: 2
            width: 32
            height: 28
            contentItem: Image {
                source: "qrc:/res/image/closeWindow.png"
                fillMode: Image.Pad
                horizontalAlignment: Image.AlignHCenter
                verticalAlignment: Image.AlignVCenter
            }
            background: Rectangle {
                color: "transparent"
                border.color: btnClose.hovered || btnClose.pressed ? "#117BEC" : "transparent"
                border.width: btnClose.pressed ? 2 : 1
            }
        }
    }

    Item {
        anchors.top: header.bottom
        anchors.bottom: parent.bottom
        width: root.width

        RowLayout {
            id: row
            anchors.centerIn: parent
            spacing: 10

            Text {
                text: qsTr("E-Mail Receiver:")
            }

            TextField {
                id: textFieldAddr
                objectName: "textFieldAddr"
                Layout.preferredWidth: 260
                Layout.preferredHeight: 30
                selectByMouse: true
                // Takes whatever is typed; PopupAddEMailUser.qml tells
                // whether it is an address yet.
            }

            Button {
                id: btnAdd
                objectName: "btnAdd"
                Layout.minimumWidth: 98
                Layout.minimumHeight: 30
                text: qsTr("Add")
                background: Rectangle {
                    radius: 5
                    color: "#4785EF"
                }
                contentItem: Text {
                    text: btnAdd.text
                    color: "white"
                    horizontalAlignment: Text.AlignHCenter
                    verticalAlignment: Text.AlignVCenter
                    elide: Text.ElideRight
                    opacity: btnAdd.enabled ? 1 : 0.3
                }
            }
        }

        // Under the field while its text is not an address yet.
        Text {
            id: textHint
            objectName: "textHint"
            anchors.top: row.bottom
            anchors.topMargin: 6
            x: row.x + textFieldAddr.x
            width: root.width - x - 10
            color: "#C62828"
            visible: false
            text: qsTr("Not an e-mail address yet")
        }
    }
}
