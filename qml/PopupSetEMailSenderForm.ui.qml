import QtQuick 2.7
import QtQuick.Controls 2.4
import QtQuick.Layouts 1.3

Popup {
    id: root
    width: 423
    height: 220
    modal: true
    focus: true
    padding: 0
    closePolicy: Popup.NoAutoClose

    property alias title: title
    property alias btnClose: btnClose
    property alias btnSure: btnSure
    property alias textFieldPassword: textFieldPassword
    property alias textFieldAccount: textFieldAccount
    property alias textHint: textHint

    Rectangle {
        id: header
        width: root.width
        height: 32
        color: "#00ac86"

        Text {
            id: title
            x: 15
            y: 11
            color: "white"
            text: qsTr("E-Mail Sender")
        }

        Button {
            id: btnClose
            objectName: "btnClose"
            x: 389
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

    GridLayout {
        id: grid
        x: 62
        y: 36
        columns: 2
        rowSpacing: 15

        Text {
            Layout.minimumWidth: 80
            Layout.minimumHeight: 30
            horizontalAlignment: Text.AlignRight
            verticalAlignment: Text.AlignVCenter
            text: qsTr("Account:")
        }
        TextField {
            id: textFieldAccount
            objectName: "textFieldAccount"
            Layout.preferredWidth: 220
            Layout.preferredHeight: 30
            selectByMouse: true
            // Takes whatever is typed; PopupSetEMailSender.qml tells whether
            // it is an address yet.
        }

        Text {
            Layout.minimumWidth: 80
            Layout.minimumHeight: 30
            horizontalAlignment: Text.AlignRight
            verticalAlignment: Text.AlignVCenter
            text: qsTr("Password:")
        }
        TextField {
            id: textFieldPassword
            objectName: "textFieldPassword"
            Layout.preferredWidth: 220
            Layout.preferredHeight: 30
            selectByMouse: true
            echoMode: TextInput.Password
        }
    }

    // Under the fields while the account is not an address yet.
    Text {
        id: textHint
        objectName: "textHint"
        x: 10
        y: grid.y + grid.height + 5
        width: root.width - 2 * x
        horizontalAlignment: Text.AlignHCenter
        color: "#C62828"
        visible: false
        text: qsTr("The account is not an e-mail address yet")
    }

    Button {
        id: btnSure
        objectName: "btnSure"
        x: 163
        y: 139
        width: 98
        height: 30
        background: Rectangle {
            radius: 5
            color: "#00ac86"

            Text {
                anchors.centerIn: parent
                color: "white"
                text: qsTr("Sure")
                opacity: btnSure.enabled ? 1 : 0.3
            }
        }
    }
}
