import QtQuick 2.7
import QtQuick.Controls 1.4
import QtQuick.Layouts 1.3

Rectangle {
    id: root
    width: 802
    height: 523
    color: "white"

    property alias textFieldMainOff: textFieldMainOff
    property alias textFieldBattOff: textFieldBattOff
    property alias textFieldMainOffCap: textFieldMainOffCap
    property alias textFieldUPSOff: textFieldUPSOff
    property alias checkBoxUPSOff: checkBoxUPSOff
    property alias checkBoxWendra: checkBoxWendra
    property alias checkBoxExec: checkBoxExec
    property alias checkBoxOsOff: checkBoxOsOff
    property alias textFieldExec: textFieldExec
    property alias textFieldExecTime: textFieldExecTime
    property alias btnBrowse: btnBrowse

    SettingsCheckBoxStyle { id: checkBoxStyle }
    CommonButtonStyle { id: buttonStyle }

    CheckBox {
        id: checkBoxWendra
        objectName: "checkBoxWendra"
        x: 25
        y: 25
        text: qsTr("Wendra power control")
        style: checkBoxStyle
    }

    // The two groups only pass their enabled state on to their grids and take
    // no size of their own: one bound to a grid of wrapping texts would be
    // worked out again, in a loop, whenever the texts change language.
    Rectangle {
        id: groupTimes
        objectName: "groupTimes"
        x: 60
        y: 60
        enabled: checkBoxWendra.checked

        GridLayout {
            id: gridTimes
            columns: 4
            rowSpacing: 10

            Rectangle { width: 6; height: 6; radius: 3; color: "#00ac86" }
            Text {
                Layout.maximumWidth: 450
                wrapMode: Text.WordWrap
                text: qsTr("After main AC fault, shutdown system in(0~2880)")
            }
            TextField {
                id: textFieldMainOff
                objectName: "textFieldMainOff"
                Layout.preferredHeight: 24
                selectByMouse: true
                validator: IntValidator { bottom: 0; top: 2880 }
            }
            Text { text: qsTr("minute(s)") }

            Rectangle { width: 6; height: 6; radius: 3; color: "#00ac86" }
            Text {
                Layout.maximumWidth: 450
                wrapMode: Text.WordWrap
                text: qsTr("If low battery occurred, shutdown system in(0~600)")
            }
            TextField {
                id: textFieldBattOff
                objectName: "textFieldBattOff"
                Layout.preferredHeight: 24
                selectByMouse: true
                validator: IntValidator { bottom: 0; top: 600 }
            }
            Text { text: qsTr("minute(s)") }

            Rectangle { width: 6; height: 6; radius: 3; color: "#00ac86" }
            Text {
                Layout.maximumWidth: 450
                wrapMode: Text.WordWrap
                text: qsTr("After main AC fault, shutdown system when battery capacity lower than(1~100)")
            }
            TextField {
                id: textFieldMainOffCap
                objectName: "textFieldMainOffCap"
                Layout.preferredHeight: 24
                selectByMouse: true
                validator: IntValidator { bottom: 1; top: 100 }
            }
            Text { text: qsTr("%") }
        }
    }

    CheckBox {
        id: checkBoxOsOff
        objectName: "checkBoxOsOff"
        x: 60
        y: 250
        text: qsTr("Shutdown OS")
        enabled: checkBoxWendra.checked
        style: checkBoxStyle
    }

    CheckBox {
        id: checkBoxExec
        objectName: "checkBoxExec"
        x: 60
        y: 290
        text: qsTr("Command file to execute:")
        enabled: checkBoxWendra.checked
        style: checkBoxStyle
    }

    Rectangle {
        id: groupExec
        objectName: "groupExec"
        x: 95
        y: 325
        enabled: checkBoxWendra.checked && checkBoxExec.checked

        GridLayout {
            id: gridExec
            columns: 3
            rowSpacing: 10

            Text { text: qsTr("Command file:") }
            TextField {
                id: textFieldExec
                objectName: "textFieldExec"
                Layout.preferredWidth: 300
                Layout.preferredHeight: 24
                selectByMouse: true
            }
            Button {
                id: btnBrowse
                objectName: "btnBrowse"
                Layout.preferredWidth: 120
                Layout.preferredHeight: 25
                text: qsTr("Browse")
                style: buttonStyle
            }

            Text { text: qsTr("Max. execution time:") }
            TextField {
                id: textFieldExecTime
                objectName: "textFieldExecTime"
                Layout.preferredHeight: 24
                placeholderText: "1~30"
                selectByMouse: true
                validator: IntValidator { bottom: 1; top: 30 }
            }
            Text { text: qsTr("minute(s)") }
        }
    }

    Rectangle {
        x: 25
        y: 405
        width: 770
        height: 1
        color: "#E1E1E1"
    }

    CheckBox {
        id: checkBoxUPSOff
        objectName: "checkBoxUPSOff"
        x: 25
        y: 410
        text: qsTr("UPS Power Off")
        style: checkBoxStyle
    }

    RowLayout {
        id: rowUPSOff
        objectName: "rowUPSOff"
        x: 60
        y: 440
        enabled: checkBoxUPSOff.checked

        Text { text: qsTr("Times need (1~9)") }
        TextField {
            id: textFieldUPSOff
            objectName: "textFieldUPSOff"
            Layout.preferredHeight: 24
            selectByMouse: true
            validator: IntValidator { bottom: 1; top: 9 }
        }
        Text { text: qsTr("minute(s) before UPS turns off") }
    }
}
