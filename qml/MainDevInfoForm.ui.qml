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
    property alias textShutdownTitle: textShutdownTitle
    property alias textBattTimeTitle: textBattTimeTitle
    // Everything a tile's value box may show, for one size of all values.
    property var valueSamples: []

    // The titles over the two bars share one size, the tiles' titles
    // another, and the tiles' values a third.
    TextGroup {
        id: rowTitles
        texts: [textShutdownTitle, textBattTimeTitle]
    }
    TextGroup {
        id: tileTitles
        texts: [infoDevComm.textTitle, infoInputStatus.textTitle, infoBattVol.textTitle,
            infoUPSFault.textTitle, infoWorkStatus.textTitle, infoSelfTest.textTitle]
    }
    TextGroup {
        id: tileValues
        texts: [infoDevComm.textMain, infoInputStatus.textMain, infoBattVol.textMain,
            infoUPSFault.textMain, infoWorkStatus.textMain, infoSelfTest.textMain]
        samples: root.valueSamples
    }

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
            id: textShutdownTitle
            objectName: "textShutdownTitle"
            x: 212
            // Two lines at the smallest size and 3 pixels clear of the bar:
            // the row starts 4 pixels higher than a single line would need.
            y: 45 - 4
            width: 180
            height: progBarOff.y - 3 - y
            wrapMode: Text.WordWrap
            fontSizeMode: Text.Fit
            minimumPointSize: 7
            font.pixelSize: rowTitles.pixelSize
            color: "white"
            text: qsTr("System Shutdown CountDown")
        }

        Text {
            id: textSysTime
            objectName: "textSysTime"
            x: 400
            y: textShutdownTitle.y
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
            id: textBattTimeTitle
            objectName: "textBattTimeTitle"
            x: 212
            // Two lines at the smallest size and 3 pixels clear of the bar:
            // the row starts 4 pixels higher than a single line would need.
            y: 125 - 4
            width: 180
            height: progBarBatt.y - 3 - y
            wrapMode: Text.WordWrap
            fontSizeMode: Text.Fit
            minimumPointSize: 7
            font.pixelSize: rowTitles.pixelSize
            color: "white"
            text: qsTr("Battery Remaining Time")
        }

        Text {
            id: textBattTime
            objectName: "textBattTime"
            x: 400
            y: textBattTimeTitle.y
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
            textTitle.font.pixelSize: tileTitles.pixelSize
            textMain.text: qsTr("Disconnected")
            textMain.color: "white"
            textMain.font.pixelSize: tileValues.pixelSize
            recMain.border.color: "white"
        }

        DevInfoItem {
            id: infoInputStatus
            objectName: "infoInputStatus"
            x: 658
            // The third column's icon begins 111 pixels right of this title.
            titleWidth: 105
            y: 35
            width: 150
            height: 60
            image.source: "qrc:/res/image/inputStatus.png"
            textTitle.text: qsTr("Input Status")
            textTitle.color: "white"
            textTitle.font.pixelSize: tileTitles.pixelSize
            textMain.text: "--"
            textMain.color: "white"
            textMain.font.pixelSize: tileValues.pixelSize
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
            textTitle.font.pixelSize: tileTitles.pixelSize
            textMain.text: "--"
            textMain.color: "white"
            textMain.font.pixelSize: tileValues.pixelSize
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
            textTitle.font.pixelSize: tileTitles.pixelSize
            textMain.text: "--"
            textMain.color: "white"
            textMain.font.pixelSize: tileValues.pixelSize
            recMain.border.color: "white"
        }

        DevInfoItem {
            id: infoWorkStatus
            objectName: "infoWorkStatus"
            x: 658
            // The third column's icon begins 111 pixels right of this title.
            titleWidth: 105
            y: 105
            width: 150
            height: 60
            image.source: "qrc:/res/image/supplyStatus.png"
            textTitle.text: qsTr("Work Status")
            textTitle.color: "white"
            textTitle.font.pixelSize: tileTitles.pixelSize
            textMain.text: "--"
            textMain.color: "white"
            textMain.font.pixelSize: tileValues.pixelSize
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
            textTitle.font.pixelSize: tileTitles.pixelSize
            textMain.text: "--"
            textMain.color: "white"
            textMain.font.pixelSize: tileValues.pixelSize
            recMain.border.color: "white"
        }
    }
}
