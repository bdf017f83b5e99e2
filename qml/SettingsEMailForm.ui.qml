import QtQuick 2.7
import QtQuick.Controls 1.4
import QtQuick.Controls.Styles 1.4
import QtQuick.Layouts 1.3

Rectangle {
    id: root
    width: 802
    height: 523
    color: "white"

    property alias textTestProgress: textTestProgress
    property alias listView: listView
    property alias textFiledServerAddr: textFiledServerAddr
    property alias spinBoxSec: spinBoxSec
    property alias spinBoxMin: spinBoxMin
    property alias spinBoxHour: spinBoxHour
    property alias radioLog: radioLog
    property alias btnDelete: btnDelete
    property alias btnModify: btnModify
    property alias btnAdd: btnAdd
    property alias btnTest: btnTest
    property alias btnAuth: btnAuth
    property alias checkBoxAuth: checkBoxAuth
    property alias textFiledServerPort: textFiledServerPort
    property alias textFiledSenderAddr: textFiledSenderAddr
    property alias textFiledSenderName: textFiledSenderName
    property alias switchEMailEnable: switchEMailEnable
    property alias popupUser: popupUser
    property alias popupSender: popupSender
    property alias comboBoxEncrypt: comboBoxEncrypt

    CommonButtonStyle { id: buttonStyle }

    Row {
        x: 30
        y: 21
        spacing: 10

        Text {
            height: 24
            verticalAlignment: Text.AlignVCenter
            text: qsTr("E-Mail")
        }

        Switch {
            id: switchEMailEnable
            objectName: "switchEMailEnable"
            width: 92
            height: 24
            checked: false
            style: SwitchStyle {
                groove: Rectangle {
                    implicitWidth: 92
                    implicitHeight: 24
                    color: control.checked ? "#00ac86" : "#8C8C8C"
                    border.color: control.checked ? "#00ac86" : "#8C8C8C"

                    // The two words share one size, 3 pixels clear of the handle's edge.
                    TextGroup {
                        id: words
                        texts: [textOn, textOff]
                    }

                    Text {
                        id: textOn
                        x: 0 + 3
                        width: 46 - 6
                        height: 24
                        horizontalAlignment: Text.AlignHCenter
                        verticalAlignment: Text.AlignVCenter
                        fontSizeMode: Text.HorizontalFit
                        minimumPointSize: 7
                        color: "white"
                        font.bold: true
                        font.pixelSize: words.pixelSize
                        text: qsTr("ON")
                    }
                    Text {
                        id: textOff
                        x: 46 + 3
                        width: 46 - 6
                        height: 24
                        horizontalAlignment: Text.AlignHCenter
                        verticalAlignment: Text.AlignVCenter
                        fontSizeMode: Text.HorizontalFit
                        minimumPointSize: 7
                        color: "white"
                        font.bold: true
                        font.pixelSize: words.pixelSize
                        text: qsTr("OFF")
                    }
                }
                handle: Rectangle {
                    implicitWidth: 46
                    implicitHeight: 24
                    border.color: control.checked ? "#00ac86" : "#8C8C8C"
                }
            }
        }
    }

    Rectangle { x: 69; y: 64; width: 6; height: 6; radius: 3; color: "#00ac86" }
    Text {
        x: 87
        y: 61
        text: qsTr("Sender Information")
    }

    GridLayout {
        id: gridSender
        x: 128
        y: 80
        width: 380
        height: 180
        columns: 4

        Text { text: qsTr("Sender Name:") }
        TextField {
            id: textFiledSenderName
            objectName: "textFiledSenderName"
            Layout.columnSpan: 3
            Layout.minimumWidth: 210
            selectByMouse: true
            enabled: false
        }

        Text { text: qsTr("Sender Address:") }
        TextField {
            id: textFiledSenderAddr
            objectName: "textFiledSenderAddr"
            Layout.columnSpan: 3
            Layout.minimumWidth: 210
            selectByMouse: true
            enabled: false
        }

        Text { text: qsTr("Server Address:") }
        TextField {
            id: textFiledServerAddr
            objectName: "textFiledServerAddr"
            Layout.columnSpan: 3
            Layout.minimumWidth: 210
            selectByMouse: true
            enabled: false
        }

        Text { text: qsTr("Server Port:") }
        TextField {
            id: textFiledServerPort
            objectName: "textFiledServerPort"
            Layout.columnSpan: 3
            Layout.minimumWidth: 210
            selectByMouse: true
            enabled: false
            text: "25"
        }

        Text { text: qsTr("Encrypt:") }
        SettingsComboBox {
            id: comboBoxEncrypt
            objectName: "comboBoxEncrypt"
            Layout.columnSpan: 3
            Layout.minimumWidth: 210
            // Named with their context: in a script the engine would look them
            // up under "SettingsEMailForm" and find no translation.
            model: [qsTranslate("SettingsEMailForm.ui", "None"), qsTranslate("SettingsEMailForm.ui", "STARTTLS"),
                qsTranslate("SettingsEMailForm.ui", "SSL/TLS")]
        }

        Text { text: qsTr("Account authentication:") }
        CheckBox {
            id: checkBoxAuth
            objectName: "checkBoxAuth"
            enabled: false
        }
        Button {
            id: btnAuth
            objectName: "btnAuth"
            // Wider where its text needs it: the page's buttons keep one size.
            Layout.preferredWidth: Math.max(100, implicitWidth)
            Layout.preferredHeight: 25
            text: qsTr("Settings")
            enabled: false
            style: buttonStyle
        }
        Button {
            id: btnTest
            objectName: "btnTest"
            // Wider where its text needs it: the page's buttons keep one size.
            Layout.preferredWidth: Math.max(150, implicitWidth)
            Layout.preferredHeight: 25
            text: qsTr("Send Test Mail")
            enabled: false
            style: buttonStyle
        }
    }

    // Up to the page's right margin and the next title: a long line shrinks,
    // or takes two lines. It starts 10 pixels after the test button where
    // that button grows for its text.
    Text {
        id: textTestProgress
        objectName: "textTestProgress"
        x: Math.max(580, gridSender.x + btnTest.x + btnTest.width + 10)
        y: 236
        width: root.width - x - 20
        height: 36
        wrapMode: Text.WordWrap
        fontSizeMode: Text.Fit
        minimumPointSize: 7
        text: ""
    }

    Rectangle { x: 69; y: 280; width: 6; height: 6; radius: 3; color: "#00ac86" }
    Text {
        x: 87
        y: 277
        text: qsTr("E-mail Address")
    }

    Row {
        x: 128
        y: 310
        width: 380
        height: 160
        spacing: 7

        Rectangle {
            width: 288
            height: parent.height
            border.color: "#E2E6F2"

            ListView {
                id: listView
                objectName: "listViewUser"
                anchors.fill: parent
                clip: true
                model: listModelEMailUser
                currentIndex: -1
                // A row being removed may have no value any more.
                delegate: SettingsListDelegate {
                    textContent: model.user !== undefined ? model.user : ""
                }
            }
        }

        ColumnLayout {
            width: 70

            Button {
                id: btnAdd
                objectName: "btnAdd"
                Layout.preferredWidth: 90
                Layout.preferredHeight: 25
                text: qsTr("Add")
                enabled: false
                style: buttonStyle
            }
            Button {
                id: btnModify
                objectName: "btnModify"
                Layout.preferredWidth: 90
                Layout.preferredHeight: 25
                text: qsTr("Modify")
                enabled: false
                style: buttonStyle
            }
            Button {
                id: btnDelete
                objectName: "btnDelete"
                Layout.preferredWidth: 90
                Layout.preferredHeight: 25
                text: qsTr("Delete")
                enabled: false
                style: buttonStyle
            }
        }
    }

    // The label keeps 4 pixels from the radio button and the time fields.
    Row {
        x: 128
        y: 480
        spacing: 4

        RadioButton {
            id: radioLog
            objectName: "radioLog"
            width: 28
            height: 28
        }

        Text {
            height: 28
            verticalAlignment: Text.AlignVCenter
            text: qsTr("Daily Report Send Time(HH:MM:SS): ")
        }

        Row {
            spacing: 7

            SpinBox {
                id: spinBoxHour
                objectName: "spinBoxHour"
                width: 42
                height: 28
                minimumValue: 0
                maximumValue: 23
                enabled: false
            }
            SpinBox {
                id: spinBoxMin
                objectName: "spinBoxMin"
                width: 42
                height: 28
                minimumValue: 0
                maximumValue: 59
                enabled: false
            }
            SpinBox {
                id: spinBoxSec
                objectName: "spinBoxSec"
                width: 42
                height: 28
                minimumValue: 0
                maximumValue: 59
                enabled: false
            }
        }
    }

    PopupAddEMailUser {
        id: popupUser
        objectName: "popupUser"
        x: 80
        y: 150
    }

    PopupSetEMailSender {
        id: popupSender
        objectName: "popupSender"
        x: 80
        y: 150
    }
}
