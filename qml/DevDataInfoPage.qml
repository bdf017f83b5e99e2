import QtQuick 2.7
import QtQml 2.12
import QtQuick.Window 2.2
import QtQuick.Layouts 1.3
import Wendra 1.0

// The identity the UPS reports: maker, model, firmware version and serial.
Rectangle {
    id: root
    width: 936
    height: 330
    border.color: "transparent"

    property alias textVendor: textVendor
    property alias textModel: textModel
    property alias textVer: textVer
    property alias textSn: textSn

    // Someone can see the page: its tab is in front and the window is shown.
    // Out of sight it takes no data; it catches up the moment it is seen.
    readonly property bool onScreen: visible && Window.visibility !== Window.Hidden
                                     && Window.visibility !== Window.Minimized
    onOnScreenChanged: if (onScreen) updateInfo(DevComm.devData)

    function textOf(value) {
        return value === undefined || value === null ? "" : String(value)
    }

    function updateInfo(d) {
        textVendor.text = textOf(d["compName"])
        textModel.text = textOf(d["UPSModel"])
        textSn.text = textOf(d["sn"])
        textVer.text = textOf(d["version"])
    }

    Connections {
        target: DevComm
        enabled: root.onScreen
        function onDevDataChanged() {
            root.updateInfo(DevComm.devData)
        }
    }

    GridLayout {
        x: 45
        y: 20
        width: 260
        height: root.height / 2
        columns: 3

        Rectangle {
            width: 6
            height: 6
            radius: 3
            color: "#515E7B"
        }
        Text {
            text: qsTr("UPS Manufacturer:")
        }
        Text {
            id: textVendor
            objectName: "textVendor"
        }

        Rectangle {
            width: 6
            height: 6
            radius: 3
            color: "#515E7B"
        }
        Text {
            text: qsTr("UPS Model:")
        }
        Text {
            id: textModel
            objectName: "textModel"
        }

        Rectangle {
            width: 6
            height: 6
            radius: 3
            color: "#515E7B"
        }
        Text {
            text: qsTr("UPS Version:")
        }
        Text {
            id: textVer
            objectName: "textVer"
        }

        Rectangle {
            width: 6
            height: 6
            radius: 3
            color: "#515E7B"
        }
        Text {
            text: qsTr("UPS SN:")
        }
        Text {
            id: textSn
            objectName: "textSn"
        }
    }
}
