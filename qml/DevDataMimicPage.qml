import QtQuick 2.7
import QtQml 2.12
import QtQuick.Window 2.2
import Wendra 1.0

// Power-flow diagram: mains input, bypass, UPS, battery and load, with the
// links between them still (grey) or running in the direction of the flow.
Rectangle {
    id: root
    width: 936
    height: 330
    border.color: "transparent"

    property bool isOnline: false

    // Someone can see the diagram: its tab is in front and the window is
    // shown. Only then do the running links play their pictures and does the
    // diagram take data; it catches up the moment it is seen.
    readonly property bool onScreen: visible && Window.visibility !== Window.Hidden
                                     && Window.visibility !== Window.Minimized
    // The link was lost while the diagram was out of sight. A lost link
    // resets the diagram, so the catch-up does that first, as the update
    // that reported it would have.
    property bool missedLinkLoss: false

    onOnScreenChanged: {
        if (!onScreen)
            return
        var maps = missedLinkLoss ? [{ devOnline: false }, DevComm.devData] : [DevComm.devData]
        missedLinkLoss = false
        updateMimic(maps)
    }

    // Input and output voltages from this level up count as present.
    readonly property real voltageThreshold: 50
    readonly property string mimicDir: "qrc:/res/image/mimic/"

    // The steps of one update may choose a picture more than once (a link
    // still, then running); loading a picture costs far more than choosing
    // it, so during an update the choices are collected here, one entry
    // { image, source, running, shown } per picture, and only the last one
    // of each picture is put in place. undefined leaves a part as it is.
    property var pendingChoices: null

    function choose(image, source, running, shown) {
        if (pendingChoices === null) {
            putInPlace(image, source, running, shown)
            return
        }
        for (var i = 0; i < pendingChoices.length; ++i) {
            var entry = pendingChoices[i]
            if (entry.image === image) {
                if (source !== undefined)
                    entry.source = source
                if (running !== undefined)
                    entry.running = running
                if (shown !== undefined)
                    entry.shown = shown
                return
            }
        }
        pendingChoices.push({ image: image, source: source, running: running, shown: shown })
    }

    function putInPlace(image, source, running, shown) {
        if (source !== undefined)
            image.source = source
        if (running !== undefined)
            image.running = running
        if (shown !== undefined)
            image.visible = shown
    }

    // A link shows its still picture; an animated one runs its picture
    // (it plays while the diagram is on screen).
    function showStill(image, picture) {
        choose(image, mimicDir + picture, false, undefined)
    }

    function showRunning(image, picture) {
        choose(image, mimicDir + picture, true, undefined)
    }

    function showPicture(image, picture) {
        choose(image, mimicDir + picture, undefined, undefined)
    }

    function setShown(image, shown) {
        choose(image, undefined, undefined, shown)
    }

    function mimicMainsSupplyOutInit() {
        showStill(imageUPSToLoad, "partUPSToLoad.gif")
    }

    function mimicBypassSupplyOutInit() {
        showStill(imageBypassRight, "partBypassRight.gif")
        showStill(imageBypassToLoad, "partBypassToLoad.gif")
        setShown(imageBypassToLoad, false)
    }

    function mimicBatteryInit() {
        showStill(imageUPSToBattery, "partBatt.gif")
        showPicture(imageBatt, "battery.png")
    }

    // The five blocks in the main colour while the UPS answers, else grey.
    function mimicIconInit(online) {
        var suffix = online ? "1.png" : ".png"
        showPicture(imageInput, "input" + suffix)
        showPicture(imageUPS, "ups" + suffix)
        showPicture(imageBypass, "bypass" + suffix)
        showPicture(imageLoad, "load" + suffix)
        showPicture(imageBatt, "battery" + suffix)
    }

    function initMimic() {
        mimicMainsSupplyOutInit()
        mimicIconInit(false)
        showStill(imageInputToBypass, "partInputToBypass.gif")
        setShown(imageInputToBypass, false)
        showStill(imageBypassLeft, "partBypassLeft.gif")
        showStill(imageBypassRight, "partBypassRight.gif")
        showStill(imageBypassToLoad, "partBypassToLoad.gif")
        setShown(imageBypassToLoad, false)
        showStill(imageInputToUPS, "partInputToUPS.gif")
        mimicBatteryInit()
    }

    function mimicMainsFault() {
        showStill(imageInputToBypass, "partInputToBypass.gif")
        showStill(imageInputToUPS, "partInputToUPS.gif")
        showStill(imageBypassLeft, "partBypassLeft.gif")
        showStill(imageBypassRight, "partBypassRight.gif")
        showStill(imageBypassToLoad, "partBypassToLoad.gif")
        setShown(imageBypassToLoad, false)
        showPicture(imageBatt, "battery1.png")
    }

    function mimicBatterySupply() {
        showRunning(imageUPSToBattery, "partBattDischarge.gif")
        showRunning(imageUPSToLoad, "partUPSToLoadOn.gif")
    }

    function mimicBatteryCharging() {
        showRunning(imageInputToUPS, "partInputToUPSOn.gif")
        setShown(imageInputToUPS, true)
        showStill(imageInputToBypass, "partInputToBypass.gif")
        setShown(imageInputToBypass, false)
        showRunning(imageUPSToBattery, "partBattCharge.gif")
        showRunning(imageBatt, "battCharging.gif")
    }

    function mimicBypassSupplyIn() {
        showRunning(imageInputToBypass, "partInputToBypassOn.gif")
        setShown(imageInputToBypass, true)
        showRunning(imageBypassLeft, "partBypassLeftOn.gif")
        showStill(imageInputToUPS, "partInputToUPS.gif")
        showStill(imageUPSToLoad, "partUPSToLoad.gif")
    }

    function mimicBypassSupplyOut() {
        showRunning(imageBypassRight, "partBypassRightOn.gif")
        showRunning(imageBypassToLoad, "partBypassToLoadOn.gif")
        setShown(imageBypassToLoad, true)
    }

    function mimicMainsSupplyIn() {
        showRunning(imageInputToUPS, "partInputToUPSOn.gif")
        setShown(imageInputToUPS, true)
        showStill(imageInputToBypass, "partInputToBypass.gif")
        setShown(imageInputToBypass, false)
        showStill(imageBypassToLoad, "partBypassToLoad.gif")
        setShown(imageBypassToLoad, false)
        showStill(imageBypassLeft, "partBypassLeft.gif")
        showStill(imageBypassRight, "partBypassRight.gif")
    }

    function mimicMainsSupplyOut() {
        showRunning(imageUPSToLoad, "partUPSToLoadOn.gif")
    }

    // The steps for one map, or for each of a list of maps in turn.
    function updateMimic(d) {
        pendingChoices = []
        var maps = Array.isArray(d) ? d : [d]
        for (var m = 0; m < maps.length; ++m)
            mimicSteps(maps[m])
        var choices = pendingChoices
        pendingChoices = null
        for (var i = 0; i < choices.length; ++i)
            putInPlace(choices[i].image, choices[i].source, choices[i].running, choices[i].shown)
    }

    function mimicSteps(d) {
        var online = !!d["devOnline"]
        if (isOnline !== online) {
            isOnline = online
            if (!online) {
                initMimic()
                return
            }
            mimicIconInit(true)
        }

        var outputPresent = Number(d["outputVol"]) >= voltageThreshold
        if (d["mainsFault"]) {
            mimicMainsFault()
            if (!d["battLowVol"] && outputPresent) {
                mimicBatterySupply()
            } else {
                mimicBatteryInit()
                mimicMainsSupplyOutInit()
            }
        } else if (d["workState"]) {
            // A standby UPS: the load runs on the bypass, and on the battery
            // while it tests itself.
            if (d["selfTest"]) {
                mimicMainsFault()
                mimicBatterySupply()
            } else {
                mimicBypassSupplyIn()
                if (outputPresent)
                    mimicBypassSupplyOut()
                else
                    mimicBypassSupplyOutInit()
                mimicBatteryCharging()
            }
        } else if (Number(d["inputVol"]) >= voltageThreshold) {
            if (d["bypassStart"]) {
                mimicBypassSupplyIn()
                if (outputPresent)
                    mimicBypassSupplyOut()
                else
                    mimicBypassSupplyOutInit()
            } else {
                mimicMainsSupplyIn()
                if (outputPresent)
                    mimicMainsSupplyOut()
                else
                    mimicMainsSupplyOutInit()
            }
            mimicBatteryCharging()
        }
    }

    Connections {
        target: DevComm
        enabled: root.onScreen
        function onDevDataChanged() {
            root.updateMimic(DevComm.devData)
        }
    }

    Connections {
        target: DevComm
        enabled: !root.onScreen
        function onOnlineChanged(isOnline) {
            if (!isOnline)
                root.missedLinkLoss = true
        }
    }

    Image {
        id: imageInput
        objectName: "imageInput"
        x: 249
        y: 120
        source: "qrc:/res/image/mimic/input.png"
    }

    AnimatedImage {
        id: imageInputToBypass
        objectName: "imageInputToBypass"
        property bool running: false
        playing: running && root.onScreen
        x: 294
        y: 140
        z: 1
        source: "qrc:/res/image/mimic/partInputToBypass.gif"
    }

    AnimatedImage {
        id: imageInputToUPS
        objectName: "imageInputToUPS"
        property bool running: false
        playing: running && root.onScreen
        x: 294
        y: 140
        source: "qrc:/res/image/mimic/partInputToUPS.gif"
    }

    Image {
        id: imageUPS
        objectName: "imageUPS"
        x: 431
        y: 120
        source: "qrc:/res/image/mimic/ups.png"
    }

    AnimatedImage {
        id: imageBypassLeft
        objectName: "imageBypassLeft"
        property bool running: false
        playing: running && root.onScreen
        x: 360
        y: 64
        source: "qrc:/res/image/mimic/partBypassLeft.gif"
    }

    Image {
        id: imageBypass
        objectName: "imageBypass"
        x: 426
        y: 50
        source: "qrc:/res/image/mimic/bypass.png"
    }

    AnimatedImage {
        id: imageBypassRight
        objectName: "imageBypassRight"
        property bool running: false
        playing: running && root.onScreen
        x: 478
        y: 64
        source: "qrc:/res/image/mimic/partBypassRight.gif"
    }

    AnimatedImage {
        id: imageUPSToLoad
        objectName: "imageUPSToLoad"
        property bool running: false
        playing: running && root.onScreen
        x: 478
        y: 140
        source: "qrc:/res/image/mimic/partUPSToLoad.gif"
    }

    AnimatedImage {
        id: imageBypassToLoad
        objectName: "imageBypassToLoad"
        property bool running: false
        playing: running && root.onScreen
        x: 532
        y: 140
        z: 1
        source: "qrc:/res/image/mimic/partBypassToLoad.gif"
    }

    AnimatedImage {
        id: imageLoad
        objectName: "imageLoad"
        x: 609
        y: 126
        source: "qrc:/res/image/mimic/load.png"
    }

    AnimatedImage {
        id: imageUPSToBattery
        objectName: "imageUPSToBattery"
        property bool running: false
        playing: running && root.onScreen
        x: 445
        y: 174
        source: "qrc:/res/image/mimic/partBatt.gif"
    }

    AnimatedImage {
        id: imageBatt
        objectName: "imageBatt"
        property bool running: false
        playing: running && root.onScreen
        x: 429
        y: 232
        source: "qrc:/res/image/mimic/battery.png"
    }
}
