import QtQuick 2.7

Item {
    id: root
    width: 972
    height: 198

    property alias imageDevStatus: imageDevStatus
    property alias textDevStatus: textDevStatus
    property alias imageDevStatusBig: imageDevStatusBig
    property alias textSysTime: textSysTime
    property alias progBarOff: progBarOff
    property alias textBattTime: textBattTime
    property alias progBarBatt: progBarBatt
    property alias infoDevComm: infoDevComm
    property alias infoInputStatus: infoInputStatus
    property alias infoBattVol: infoBattVol
    property alias infoUPSFault: infoUPSFault
    property alias infoWorkStatus: infoWorkStatus
    property alias infoSelfTest: infoSelfTest

    Rectangle {
        anchors.fill: parent
        color: "#00ac86"

        Image {
            id: imageDevStatus
            objectName: "imageDevStatus"
            x: 13
            y: 9
            width: 18
            height: 13
            source: "qrc:/res/image/devOffline.png"
        }

        Text {
            id: textDevStatus
            objectName: "textDevStatus"
            x: 39
            y: 10
            color: "white"
            text: qsTr("UPS disconnect")
        }

        Image {
            id: imageDevStatusBig
            objectName: "imageDevStatusBig"
            x: 60
            y: 60
            width: 100
            height: 100
            fillMode: Image.PreserveAspectFit
            sourceSize.width: 100
            sourceSize.height: 100
            source: "qrc:/res/image/upsOffline.png"
        }

        Text {
            x: 212
            y: 45
            width: 180
            // The room above the bar; a long text shrinks, or takes two lines.
            height: 25
            wrapMode: Text.WordWrap
            fontSizeMode: Text.Fit
            minimumPointSize: 7
            color: "white"
            text: qsTr("System Shutdown CountDown")
        }

        Text {
            id: textSysTime
            objectName: "textSysTime"
            x: 400
            y: 45
            color: "white"
            text: "--:--:--"
        }

        DevInfoProgressBar {
            id: progBarOff
            objectName: "progBarOff"
            x: 212
            y: 70
            width: 200
            height: 20
            value: 0
        }

        Text {
            x: 212
            y: 125
            width: 180
            // The room above the bar; a long text shrinks, or takes two lines.
            height: 25
            wrapMode: Text.WordWrap
            fontSizeMode: Text.Fit
            minimumPointSize: 7
            color: "white"
            text: qsTr("Battery Remaining Time")
        }

        Text {
            id: textBattTime
            objectName: "textBattTime"
            x: 400
            y: 125
            color: "white"
            text: "--:--:--"
        }

        DevInfoProgressBar {
            id: progBarBatt
            objectName: "progBarBatt"
            x: 212
            y: 150
            width: 200
            height: 20
            value: 0
        }

        // Separator between the overview and the state tiles.
        Rectangle {
            x: 485
            y: 0
            width: 2
            height: 198
            color: "white"
            border.color: "white"
        }

        DevInfoItem {
            id: infoDevComm
            objectName: "infoDevComm"
            x: 504
            y: 35
            width: 150
            height: 60
            image.source: "qrc:/res/image/devComm.png"
            textTitle.text: qsTr("UPS Communication")
            textTitle.color: "white"
            textMain.text: qsTr("Disconnected")
            textMain.color: "white"
            recMain.border.color: "white"
        }

        DevInfoItem {
            id: infoInputStatus
            objectName: "infoInputStatus"
            x: 658
            y: 35
            width: 150
            height: 60
            image.source: "qrc:/res/image/inputStatus.png"
            textTitle.text: qsTr("Input Status")
            textTitle.color: "white"
            textMain.text: "--"
            textMain.color: "white"
            recMain.border.color: "white"
        }

        DevInfoItem {
            id: infoBattVol
            objectName: "infoBattVol"
            x: 801
            y: 35
            width: 150
            height: 60
            image.source: "qrc:/res/image/battVol.png"
            textTitle.text: qsTr("Battery Voltage")
            textTitle.color: "white"
            textMain.text: "--"
            textMain.color: "white"
            recMain.border.color: "white"
        }

        DevInfoItem {
            id: infoUPSFault
            objectName: "infoUPSFault"
            x: 504
            y: 105
            width: 150
            height: 60
            image.source: "qrc:/res/image/battFault.png"
            textTitle.text: qsTr("UPS Fault")
            textTitle.color: "white"
            textMain.text: "--"
            textMain.color: "white"
            recMain.border.color: "white"
        }

        DevInfoItem {
            id: infoWorkStatus
            objectName: "infoWorkStatus"
            x: 658
            y: 105
            width: 150
            height: 60
            image.source: "qrc:/res/image/supplyStatus.png"
            textTitle.text: qsTr("Work Status")
            textTitle.color: "white"
            textMain.text: "--"
            textMain.color: "white"
            recMain.border.color: "white"
        }

        DevInfoItem {
            id: infoSelfTest
            objectName: "infoSelfTest"
            x: 801
            y: 105
            width: 150
            height: 60
            image.source: "qrc:/res/image/selfTest.png"
            textTitle.text: qsTr("UPS Self-Test")
            textTitle.color: "white"
            textMain.text: "--"
            textMain.color: "white"
            recMain.border.color: "white"
        }
    }
}
