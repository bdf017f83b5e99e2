import QtQuick 2.7
import QtQuick.Controls 1.4
import QtQuick.Layouts 1.3
import Wendra 1.0

Rectangle {
    id: root
    width: 820
    height: 540
    color: "white"

    property alias comboBoxLanguage: comboBoxLanguage
    property alias checkBoxLanguage: checkBoxLanguage
    property alias btnLookFor: btnLookFor
    property alias btnSaveAs: btnSaveAs
    property alias btnReset: btnReset
    property alias btnOpenPath: btnOpenPath
    property alias comboBoxCommType: comboBoxCommType
    property alias comboBoxPort: comboBoxPort
    property alias comboBoxBaud: comboBoxBaud
    property alias textVerTitle: textVerTitle
    property alias textVerWendra: textVerWendra
    property alias textVerUsbHid: textVerUsbHid
    property alias fileDialog: fileDialog
    property alias msgDialog: msgDialog
    property alias textFiledRecInt: textFiledRecInt
    property alias imgLogo: imgLogo

    Rectangle {
        id: content
        anchors.fill: parent
        anchors.margins: 24
        color: "white"

        Text {
            id: textBaseTitle
            x: 0
            y: 0
            text: qsTr("Base Parameter")
        }

        GridLayout {
            id: gridBase
            x: 45
            anchors.top: textBaseTitle.bottom
            anchors.topMargin: 10
            width: 400
            height: 115
            columns: 4

            Rectangle { width: 6; height: 6; radius: 3; color: "#00ac86" }
            Text { text: qsTr("UPS Communication Type:") }
            SettingsComboBox {
                id: comboBoxCommType
                objectName: "comboBoxCommType"
                Layout.columnSpan: 2
                Layout.fillWidth: true
                model: ["USB", "COM"]
            }

            Rectangle { width: 6; height: 6; radius: 3; color: "#00ac86" }
            Text { text: qsTr("COM port:") }
            SettingsComboBox {
                id: comboBoxPort
                objectName: "comboBoxPort"
            }
            SettingsComboBox {
                id: comboBoxBaud
                objectName: "comboBoxBaud"
                model: ["2400", "4800", "9600", "14400", "19200", "38400"]
            }

            Rectangle { width: 6; height: 6; radius: 3; color: "#00ac86" }
            Text { text: qsTr("Record data interval(Sec):") }
            TextField {
                id: textFiledRecInt
                objectName: "textFiledRecInt"
                Layout.columnSpan: 2
                Layout.fillWidth: true
                placeholderText: qsTr("1~600")
                selectByMouse: true
                validator: IntValidator { bottom: 1; top: 600 }
            }
        }

        Rectangle {
            id: line1
            anchors.top: gridBase.bottom
            anchors.topMargin: 10
            width: 754
            height: 1
            color: "#E1E1E1"
        }

        Text {
            id: textManageTitle
            anchors.top: line1.bottom
            anchors.topMargin: 10
            text: qsTr("Settings Management")
        }

        GridLayout {
            id: gridManage
            x: 45
            anchors.top: textManageTitle.bottom
            anchors.topMargin: 10
            width: 550
            height: 175
            columns: 5

            Rectangle { width: 6; height: 6; radius: 3; color: "#00ac86" }
            Text { text: qsTr("Language:") }
            SettingsComboBox {
                id: comboBoxLanguage
                objectName: "comboBoxLanguage"
                implicitWidth: 160
                model: ["English", "中文简体 ", "Français", "Русский"]
            }
            CheckBox {
                id: checkBoxLanguage
                objectName: "checkBoxLanguage"
            }
            Text { text: qsTr("Following System Language") }

            Rectangle { width: 6; height: 6; radius: 3; color: "#00ac86" }
            Text { text: qsTr("Settings Import:") }
            Button {
                id: btnLookFor
                objectName: "btnLookFor"
                Layout.columnSpan: 3
                text: qsTr("Look for...")
                style: SettingsButtonStyle {}
            }

            Rectangle { width: 6; height: 6; radius: 3; color: "#00ac86" }
            Text { text: qsTr("Settings Export:") }
            Button {
                id: btnSaveAs
                objectName: "btnSaveAs"
                Layout.columnSpan: 3
                text: qsTr("Save as...")
                style: SettingsButtonStyle {}
            }

            Rectangle { Layout.columnSpan: 2; width: 6; height: 6; radius: 3; color: "#00ac86" }
            Button {
                id: btnReset
                objectName: "btnReset"
                text: qsTr("Restore Default Settings")
                style: SettingsButtonStyle {}
            }
            Button {
                id: btnOpenPath
                objectName: "btnOpenPath"
                Layout.columnSpan: 2
                text: qsTr("Open Path")
                style: SettingsButtonStyle {}
            }
        }

        Rectangle {
            id: line2
            anchors.top: gridManage.bottom
            anchors.topMargin: 10
            width: 754
            height: 1
            color: "#E1E1E1"
        }

        Text {
            id: textVerInfoTitle
            anchors.top: line2.bottom
            anchors.topMargin: 10
            text: qsTr("Version Information")
        }

        GridLayout {
            id: gridVer
            x: 45
            anchors.top: textVerInfoTitle.bottom
            anchors.topMargin: 10
            width: 260
            height: 80
            columns: 3

            Rectangle { width: 6; height: 6; radius: 3; color: "#00ac86" }
            Text { id: textVerTitle; objectName: "textVerTitle" }
            Text { id: textVerWendra; objectName: "textVerWendra" }

            Rectangle { width: 6; height: 6; radius: 3; color: "#00ac86" }
            Text { text: qsTr("USB HID version:") }
            Text { id: textVerUsbHid; objectName: "textVerUsbHid" }
        }

        Image {
            id: imgLogo
            objectName: "imgLogo"
            x: 630
            // Level with the group from its title down: the page shows 17
            // pixels less than the form's height, so level with the grid
            // alone the logo would lose its bottom.
            y: textVerInfoTitle.y
            width: 90
            height: 90
            fillMode: Image.PreserveAspectFit
        }
    }

    FileDialog {
        id: fileDialog
        objectName: "fileDialog"
        nameFilters: ["Configuration files (*.conf)"]
        title: qsTr("Save as...")
    }

    MsgDialog {
        id: msgDialog
        objectName: "msgDialog"
    }
}
