import QtQuick 2.7
import QtQuick.Controls 2.4
import Wendra 1.0

// The one modal message dialog for notices, warnings and yes-or-no questions.
// Callers set textMsg (already translated), imageType and buttons, then call
// open() and react to accepted (Sure) or rejected (Cancel).
Dialog {
    id: root

    property alias textMsg: textMessage.text
    property int imageType: GlobalDataDef.MsgDialogNoIcon
    property int buttons: GlobalDataDef.MsgDialogButtonSure
    property string colorBackground: "white"

    function imageSource() {
        switch (imageType) {
        case GlobalDataDef.MsgDialogInformation:
            return "qrc:/res/image/information.png"
        case GlobalDataDef.MsgDialogQuestion:
            return "qrc:/res/image/question.png"
        case GlobalDataDef.MsgDialogWarning:
            return "qrc:/res/image/warning.png"
        default:
            return ""
        }
    }

    width: 260
    height: 190
    x: parent ? (parent.width - width) / 2 : 0
    y: parent ? (parent.height - height) / 2 : 0
    modal: true
    focus: true
    // Only the dialog's own buttons close it: no Escape, no outside click.
    closePolicy: Popup.NoAutoClose

    background: Rectangle {
        radius: 5
        color: root.colorBackground
    }

    header: Rectangle {
        objectName: "msgDialogHeader"
        width: root.width
        height: 40
        radius: 5
        border.color: root.colorBackground

        Image {
            id: imageIcon
            objectName: "imageIcon"
            anchors.centerIn: parent
            source: root.imageSource()
        }
    }

    contentItem: Rectangle {
        color: root.colorBackground
        border.color: root.colorBackground

        Text {
            id: textMessage
            objectName: "textMsg"
            anchors.fill: parent
            horizontalAlignment: Text.AlignHCenter
            verticalAlignment: Text.AlignVCenter
            wrapMode: Text.WordWrap
        }
    }

    footer: Rectangle {
        objectName: "msgDialogFooter"
        width: root.width
        height: 40
        radius: 5
        color: root.colorBackground
        border.color: root.colorBackground

        // Right to left: the first button sits at the right edge.
        Flow {
            anchors.fill: parent
            anchors.leftMargin: 10
            anchors.rightMargin: 10
            spacing: 10
            layoutDirection: Qt.RightToLeft

            Button {
                id: btnCancel
                objectName: "btnCancel"
                width: 90
                height: 30
                visible: (root.buttons & GlobalDataDef.MsgDialogButtonCancel) !== 0
                background: Rectangle {
                    color: root.colorBackground
                    radius: 5
                    border.width: 2
                    border.color: "#0f748b"
                }
                contentItem: Text {
                    text: qsTr("Cancel")
                    font.bold: true
                    color: "#0f748b"
                    horizontalAlignment: Text.AlignHCenter
                    verticalAlignment: Text.AlignVCenter
                }
                onClicked: root.reject()
            }

            Button {
                id: btnSure
                objectName: "btnSure"
                width: 90
                height: 30
                visible: (root.buttons & GlobalDataDef.MsgDialogButtonSure) !== 0
                background: Rectangle {
                    color: root.colorBackground
                    radius: 5
                    border.width: 2
                    border.color: "#0f748b"
                }
                contentItem: Text {
                    text: qsTr("Sure")
                    font.bold: true
                    color: "#0f748b"
                    horizontalAlignment: Text.AlignHCenter
                    verticalAlignment: Text.AlignVCenter
                }
                onClicked: root.accept()
            }
        }
    }
}
