import QtQuick 2.7
import QtQml 2.12
import QtQuick.Window 2.2
import Wendra 1.0

// The status band of the Device page: whether the UPS answers, its state
// tiles, the battery time with the capacity bar and the shutdown countdown.
MainDevInfoForm {
    id: root

    // Length in seconds of the countdown last announced (0: none).
    property int shutdownTime: 0

    valueSamples: ["--", qsTr("Conneted"), qsTr("Disconnected"), qsTr("Fault"), qsTr("Normal"), qsTr("Low"),
        qsTr("In progress"), qsTr("No"), qsTr("On Battery"), qsTr("On Bypass"), qsTr("On Mains")]

    // Someone can see the band: the Device page is in front and the window
    // is shown. Out of sight the band takes no data (each read of the live
    // data makes it anew); it catches up the moment it is seen.
    readonly property bool onScreen: visible && Window.visibility !== Window.Hidden
                                     && Window.visibility !== Window.Minimized
    onOnScreenChanged: {
        if (onScreen)
            updateDevInfo(DevComm.devData)
    }

    function numPad(num) {
        return num < 10 ? "0" + num : num
    }

    // A whole number from a map value; anything that is not a number reads 0.
    function wholeNumber(value) {
        var n = Math.floor(Number(value))
        return isFinite(n) ? n : 0
    }

    // Seconds as hours:minutes:seconds; the hours do not wrap at 24.
    function clockText(sec) {
        var s = wholeNumber(sec)
        return numPad(Math.floor(s / 3600)) + ":" + numPad(Math.floor(s / 60) % 60) + ":" + numPad(s % 60)
    }

    // The remaining battery time comes in minutes and reads hours:minutes:00.
    function battTimeText(minutes) {
        var m = wholeNumber(minutes)
        return numPad(Math.floor(m / 60)) + ":" + numPad(m % 60) + ":00"
    }

    function workStatusText(d) {
        if (d["mainsFault"])
            return qsTr("On Battery")
        if (d["workState"] || d["bypassStart"])
            return qsTr("On Bypass")
        return qsTr("On Mains")
    }

    function updateDevInfo(d) {
        var online = !!d["devOnline"]
        imageDevStatus.source = online ? "qrc:/res/image/devOnline.png" : "qrc:/res/image/devOffline.png"
        textDevStatus.text = online ? qsTr("UPS Conneted") : qsTr("UPS Disconnected")
        infoDevComm.textMain.text = online ? qsTr("Conneted") : qsTr("Disconnected")
        imageDevStatusBig.source = online ? "qrc:/res/image/upsOnline.png" : "qrc:/res/image/upsOffline.png"

        if (online) {
            infoUPSFault.textMain.text = d["UPSFault"] ? qsTr("Fault") : qsTr("Normal")
            infoInputStatus.textMain.text = d["mainsFault"] ? qsTr("Fault") : qsTr("Normal")
            infoBattVol.textMain.text = d["battLowVol"] ? qsTr("Low") : qsTr("Normal")
            infoSelfTest.textMain.text = d["selfTest"] ? qsTr("In progress") : qsTr("No")
            infoWorkStatus.textMain.text = workStatusText(d)
            textBattTime.text = battTimeText(d["battRemainTime"])
            progBarBatt.value = (Number(d["battCapacity"]) || 0) * 0.01
        } else {
            var tiles = [infoUPSFault, infoInputStatus, infoBattVol, infoSelfTest, infoWorkStatus]
            for (var i = 0; i < tiles.length; ++i)
                tiles[i].textMain.text = "--"
            textBattTime.text = "--:--:--"
            progBarBatt.value = 0
        }
    }

    function showShutdownStarted(sec) {
        shutdownTime = sec
        if (sec === 0) {
            textSysTime.text = "--:--:--"
            progBarOff.value = 0
        }
    }

    function showShutdownTime(sec) {
        textSysTime.text = clockText(sec)
        progBarOff.value = sec / shutdownTime
    }

    Connections {
        target: DevComm
        enabled: root.onScreen
        function onDevDataChanged() {
            root.updateDevInfo(DevComm.devData)
        }
    }

    // The texts written from the last data, in the language now on screen
    // (while the UPS does not answer, no new data comes to write them again).
    Connections {
        target: Translator
        function onLanguageChanged() {
            root.updateDevInfo(DevComm.devData)
        }
    }

    Connections {
        target: ServiceShutdown
        function onShutdownStarted(sec) {
            root.showShutdownStarted(sec)
        }
        function onShutdownTimeChanged(sec) {
            root.showShutdownTime(sec)
        }
    }
}
