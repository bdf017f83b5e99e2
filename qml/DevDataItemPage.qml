import QtQuick 2.7
import QtQml 2.12
import QtQuick.Window 2.2
import Wendra 1.0

// The measured values as tiles.
Rectangle {
    id: root
    width: 936
    height: 330
    border.color: "transparent"

    property alias itemInputVol: itemInputVol
    property alias itemOutputVol: itemOutputVol
    property alias itemInputFreq: itemInputFreq
    property alias itemBattVol: itemBattVol
    property alias itemLoad: itemLoad
    property alias itemTemp: itemTemp

    // Someone can see the page: its tab is in front and the window is shown.
    // Out of sight it takes no data; it catches up the moment it is seen.
    readonly property bool onScreen: visible && Window.visibility !== Window.Hidden
                                     && Window.visibility !== Window.Minimized
    onOnScreenChanged: if (onScreen) updateItems(DevComm.devData)

    // Fixed-point text with a point as separator in every language; a value
    // that is missing or not a number reads as 0.
    function fixedText(value, decimals) {
        var n = Number(value)
        if (!isFinite(n))
            n = 0
        return n.toFixed(decimals)
    }

    // Each tile with its key and its count of decimals (-1: as it comes).
    readonly property var tiles: [
        { item: itemInputVol, key: "inputVol", decimals: 1 },
        { item: itemOutputVol, key: "outputVol", decimals: 1 },
        { item: itemInputFreq, key: "inputFreq", decimals: 1 },
        { item: itemBattVol, key: "battVol", decimals: 2 },
        { item: itemLoad, key: "load", decimals: -1 },
        { item: itemTemp, key: "temperature", decimals: 1 }
    ]

    function updateItems(d) {
        for (var i = 0; i < tiles.length; ++i) {
            var tile = tiles[i]
            var value = d[tile.key]
            if (tile.decimals < 0)
                tile.item.textMain.text = value === undefined ? "0" : String(value)
            else
                tile.item.textMain.text = fixedText(value, tile.decimals)
        }
    }

    Connections {
        target: DevComm
        enabled: root.onScreen
        function onDevDataChanged() {
            root.updateItems(DevComm.devData)
        }
    }

    // The six titles share one size.
    TextGroup {
        id: titles
        texts: [itemInputVol.textTitle, itemOutputVol.textTitle, itemInputFreq.textTitle,
            itemBattVol.textTitle, itemLoad.textTitle, itemTemp.textTitle]
    }

    Flow {
        anchors.fill: parent
        anchors.margins: 24
        spacing: 28

        DevDataItem {
            id: itemInputVol
            objectName: "itemInputVol"
            textTitle.font.pixelSize: titles.pixelSize
            textTitle.text: qsTr("Input Voltage")
            textUnit.text: qsTr("V")
            textMain.text: "0.0"
        }

        DevDataItem {
            id: itemOutputVol
            objectName: "itemOutputVol"
            textTitle.font.pixelSize: titles.pixelSize
            textTitle.text: qsTr("Output Voltage")
            textUnit.text: qsTr("V")
            textMain.text: "0.0"
        }

        DevDataItem {
            id: itemInputFreq
            objectName: "itemInputFreq"
            textTitle.font.pixelSize: titles.pixelSize
            textTitle.text: qsTr("Input Frequncy")
            textUnit.text: qsTr("Hz")
            textMain.text: "0.0"
        }

        DevDataItem {
            id: itemBattVol
            objectName: "itemBattVol"
            textTitle.font.pixelSize: titles.pixelSize
            textTitle.text: qsTr("Battery Single Voltage")
            textUnit.text: qsTr("V")
            textMain.text: "0.00"
        }

        DevDataItem {
            id: itemLoad
            objectName: "itemLoad"
            textTitle.font.pixelSize: titles.pixelSize
            textTitle.text: qsTr("UPS Load")
            textUnit.text: "%"
            textMain.text: "0.0"
        }

        DevDataItem {
            id: itemTemp
            objectName: "itemTemp"
            textTitle.font.pixelSize: titles.pixelSize
            textTitle.text: qsTr("Temperature")
            textUnit.text: "℃"
            textMain.text: "0.0"
        }
    }
}
