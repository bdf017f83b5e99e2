import QtQuick 2.4
import QtQuick.Controls 1.4
import QtQuick.Layouts 1.3

// UPS control page: one radio button per command, the two number fields and
// the button that sends the chosen command.
Rectangle {
    id: root
    width: 972
    height: 564
    color: "#F4F8F9"

    property alias radioST10S: radioST10S
    property alias radioSTEOD: radioSTEOD
    property alias radioSTCustomize: radioSTCustomize
    property alias textFieldSTTime: textFieldSTTime
    property alias radioSTCancel: radioSTCancel
    property alias radioOutputOff: radioOutputOff
    property alias textFieldOffTime: textFieldOffTime
    property alias radioOutputOffCancel: radioOutputOffCancel
    property alias radioBuzzer: radioBuzzer
    property alias btnSure: btnSure

    Rectangle {
        x: 19
        y: 18
        width: 2
        height: 16
        color: "#00ac86"
    }

    Text {
        id: textPanelTitle
        x: 27
        y: 20
        text: qsTr("UPS Control")
    }

    Rectangle {
        id: rectContent
        x: 19
        y: 51
        width: 934
        height: 502
        color: "#ffffff"

        ExclusiveGroup {
            id: radioGroup
        }

        GridLayout {
            id: gridLayout
            anchors.centerIn: parent
            columns: 4
            rowSpacing: 30
            columnSpacing: 30

            RadioButton {
                id: radioST10S
                objectName: "radioST10S"
                exclusiveGroup: radioGroup
            }
            Text {
                text: qsTr("UPS Self-test for 10S")
                Layout.columnSpan: 3
            }

            RadioButton {
                id: radioSTEOD
                objectName: "radioSTEOD"
                exclusiveGroup: radioGroup
            }
            Text {
                text: qsTr("UPS Self-test to EOD")
                Layout.columnSpan: 3
            }

            RadioButton {
                id: radioSTCustomize
                objectName: "radioSTCustomize"
                exclusiveGroup: radioGroup
            }
            Text {
                text: qsTr("UPS Self-test for(1~99)")
            }
            TextField {
                id: textFieldSTTime
                objectName: "textFieldSTTime"
                selectByMouse: true
                validator: IntValidator {
                    bottom: 1
                    top: 99
                }
            }
            Text {
                text: qsTr("minute(s)")
            }

            RadioButton {
                id: radioSTCancel
                objectName: "radioSTCancel"
                exclusiveGroup: radioGroup
            }
            Text {
                text: qsTr("UPS Self-test cancel")
                Layout.columnSpan: 3
            }

            RadioButton {
                id: radioOutputOff
                objectName: "radioOutputOff"
                exclusiveGroup: radioGroup
            }
            Text {
                text: qsTr("UPS close output in(0~9)")
            }
            TextField {
                id: textFieldOffTime
                objectName: "textFieldOffTime"
                selectByMouse: true
                validator: IntValidator {
                    bottom: 0
                    top: 9
                }
            }
            Text {
                text: qsTr("minute(s)")
            }

            RadioButton {
                id: radioOutputOffCancel
                objectName: "radioOutputOffCancel"
                exclusiveGroup: radioGroup
            }
            Text {
                text: qsTr("Cancel UPS close output")
                Layout.columnSpan: 3
            }

            RadioButton {
                id: radioBuzzer
                objectName: "radioBuzzer"
                exclusiveGroup: radioGroup
            }
            Text {
                text: qsTr("UPS buzzer toggle")
                Layout.columnSpan: 3
            }
        }

        Button {
            id: btnSure
            objectName: "btnSure"
            width: 120
            height: 30
            anchors.top: gridLayout.bottom
            anchors.topMargin: 20
            anchors.horizontalCenter: parent.horizontalCenter
            text: qsTr("Sure")
            style: CommonButtonStyle {}
        }
    }
}
