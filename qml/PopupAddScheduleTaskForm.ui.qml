import QtQuick 2.7
import QtQuick.Controls 2.3
import QtQuick.Layouts 1.3

// The task editor: action, time of day and cycle of one scheduled task.
Popup {
    id: root
    width: 495
    height: 260
    modal: true
    focus: true
    padding: 0
    closePolicy: Popup.NoAutoClose

    property alias title: title
    property alias btnSure: btnSure
    property alias btnCancel: btnCancel
    property alias btnClose: btnClose
    property alias comboBoxMode: comboBoxMode
    property alias comboBoxCycle: comboBoxCycle
    property alias textFieldSec: textFieldSec
    property alias textFieldMin: textFieldMin
    property alias textFieldHour: textFieldHour

    Rectangle {
        id: header
        width: parent.width
        height: 32
        color: "#00ac86"

        Text {
            id: title
            objectName: "title"
            x: 15
            y: 11
            color: "white"
            text: qsTr("Title")
        }

        Button {
            id: btnClose
            objectName: "btnClose"
            x: 455
            y: 2
            width: 32
            height: 28
            contentItem: Image {
                source: "qrc:/res/image/closeWindow.png"
                fillMode: Image.Pad
            }
            background: Rectangle {
                color: "transparent"
                border.color: btnClose.hovered || btnClose.pressed ? "#117BEC" : "transparent"
                border.width: btnClose.pressed ? 2 : 1
            }
        }
    }

    // The three labels share one size and keep one line each, level with
    // their fields. Their boxes end 10 pixels before the fields, and reach
    // back to 16 pixels from the editor's edge, so that a long label keeps
    // its size.
    TextGroup {
        id: labels
        texts: [textTaskType, textExecuteTime, textExecuteCycle]
    }

    Text {
        id: textTaskType
        objectName: "textTaskType"
        x: 16
        y: 72 - 10
        width: 156 - 10 - x
        height: 14 + 20
        horizontalAlignment: Text.AlignRight
        verticalAlignment: Text.AlignVCenter
        fontSizeMode: Text.HorizontalFit
        minimumPointSize: 7
        font.pixelSize: labels.pixelSize
        text: qsTr("Task Type:")
    }

    SettingsComboBox {
        id: comboBoxMode
        objectName: "comboBoxMode"
        x: 156
        y: 67
        width: 290
        height: 25
        // Named with their context: in a script the engine would look them up
        // under "PopupAddScheduleTaskForm" and find no translation.
        model: [qsTranslate("PopupAddScheduleTaskForm.ui", "Self-test for 10S"),
            qsTranslate("PopupAddScheduleTaskForm.ui", "Self-test to EOD"),
            qsTranslate("PopupAddScheduleTaskForm.ui", "UPS Power on"),
            qsTranslate("PopupAddScheduleTaskForm.ui", "Shutdown system and close UPS")]
    }

    Text {
        id: textExecuteTime
        objectName: "textExecuteTime"
        x: 16
        y: 128 - 10
        width: 156 - 10 - x
        height: 14 + 20
        horizontalAlignment: Text.AlignRight
        verticalAlignment: Text.AlignVCenter
        fontSizeMode: Text.HorizontalFit
        minimumPointSize: 7
        font.pixelSize: labels.pixelSize
        text: qsTr("Execute Time:")
    }

    Row {
        x: 156
        y: 119
        spacing: 5

        TextField {
            id: textFieldHour
            objectName: "textFieldHour"
            width: 44
            height: 32
            horizontalAlignment: TextInput.AlignHCenter
            selectByMouse: true
            text: "00"
            validator: IntValidator {
                bottom: 0
                top: 23
            }
        }
        Text {
            height: 32
            verticalAlignment: Text.AlignVCenter
            text: ":"
        }
        TextField {
            id: textFieldMin
            objectName: "textFieldMin"
            width: 44
            height: 32
            horizontalAlignment: TextInput.AlignHCenter
            selectByMouse: true
            text: "00"
            validator: IntValidator {
                bottom: 0
                top: 59
            }
        }
        Text {
            height: 32
            verticalAlignment: Text.AlignVCenter
            text: ":"
        }
        TextField {
            id: textFieldSec
            objectName: "textFieldSec"
            width: 44
            height: 32
            horizontalAlignment: TextInput.AlignHCenter
            selectByMouse: true
            text: "00"
            validator: IntValidator {
                bottom: 0
                top: 59
            }
        }
    }

    Text {
        id: textExecuteCycle
        objectName: "textExecuteCycle"
        x: 16
        y: 176 - 10
        width: 156 - 10 - x
        height: 14 + 20
        horizontalAlignment: Text.AlignRight
        verticalAlignment: Text.AlignVCenter
        fontSizeMode: Text.HorizontalFit
        minimumPointSize: 7
        font.pixelSize: labels.pixelSize
        text: qsTr("Execute Cyle:")
    }

    SettingsComboBox {
        id: comboBoxCycle
        objectName: "comboBoxCycle"
        x: 156
        y: 171
        width: 165
        height: 25
        model: [qsTranslate("PopupAddScheduleTaskForm.ui", "One Shoot"),
            qsTranslate("PopupAddScheduleTaskForm.ui", "Every day"),
            qsTranslate("PopupAddScheduleTaskForm.ui", "Every Week"),
            qsTranslate("PopupAddScheduleTaskForm.ui", "Every Month")]
    }

    Item {
        width: parent.width
        height: 40
        anchors.bottom: parent.bottom

        RowLayout {
            anchors.centerIn: parent
            spacing: 30

            Button {
                id: btnSure
                objectName: "btnSure"
                Layout.minimumWidth: 98
                Layout.minimumHeight: 30
                background: Rectangle {
                    radius: 5
                    color: btnSure.enabled ? "#00ac86" : "grey"
                }
                contentItem: Text {
                    horizontalAlignment: Text.AlignHCenter
                    verticalAlignment: Text.AlignVCenter
                    color: "white"
                    text: qsTr("Sure")
                }
            }
            Button {
                id: btnCancel
                objectName: "btnCancel"
                Layout.minimumWidth: 98
                Layout.minimumHeight: 30
                background: Rectangle {
                    radius: 5
                    color: "#00ac86"
                }
                contentItem: Text {
                    horizontalAlignment: Text.AlignHCenter
                    verticalAlignment: Text.AlignVCenter
                    color: "white"
                    text: qsTr("Cancel")
                }
            }
        }
    }
}
