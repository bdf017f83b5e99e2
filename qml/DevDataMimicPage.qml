import QtQuick 2.7
import QtQml 2.12
import Wendra 1.0

// Power-flow diagram: mains input, bypass, UPS, battery and load, with the
// links between them still (grey) or running in the direction of the flow.
Rectangle {
    id: root
    width: 936
    height: 330
    border.color: "transparent"

    property bool isOnline: false

    // Input and output voltages from this level up count as present.
    readonly property real voltageThreshold: 50
    readonly property string mimicDir: "qrc:/res/image/mimic/"

    // A link shows its still picture; an animated one runs its picture.
    function showStill(image, picture) {
        image.source = mimicDir + picture
    }

    function showRunning(image, picture) {
        image.source = mimicDir + picture
        image.playing = true
    }

    function mimicMainsSupplyOutInit() {
        showStill(imageUPSToLoad, "partUPSToLoad.gif")
    }

    function mimicBypassSupplyOutInit() {
        showStill(imageBypassRight, "partBypassRight.gif")
        showStill(imageBypassToLoad, "partBypassToLoad.gif")
        imageBypassToLoad.visible = false
    }

    function mimicBatteryInit() {
        showStill(imageUPSToBattery, "partBatt.gif")
        imageBatt.source = mimicDir + "battery.png"
    }

    // The five blocks in the main colour while the UPS answers, else grey.
    function mimicIconInit(online) {
        var suffix = online ? "1.png" : ".png"
        imageInput.source = mimicDir + "input" + suffix
        imageUPS.source = mimicDir + "ups" + suffix
        imageBypass.source = mimicDir + "bypass" + suffix
        imageLoad.source = mimicDir + "load" + suffix
        imageBatt.source = mimicDir + "battery" + suffix
    }

    function initMimic() {
        mimicMainsSupplyOutInit()
        mimicIconInit(false)
        showStill(imageInputToBypass, "partInputToBypass.gif")
        imageInputToBypass.visible = false
        showStill(imageBypassLeft, "partBypassLeft.gif")
        showStill(imageBypassRight, "partBypassRight.gif")
        showStill(imageBypassToLoad, "partBypassToLoad.gif")
        imageBypassToLoad.visible = false
        showStill(imageInputToUPS, "partInputToUPS.gif")
        mimicBatteryInit()
    }

    function mimicMainsFault() {
        showStill(imageInputToBypass, "partInputToBypass.gif")
        showStill(imageInputToUPS, "partInputToUPS.gif")
        showStill(imageBypassLeft, "partBypassLeft.gif")
        showStill(imageBypassRight, "partBypassRight.gif")
        showStill(imageBypassToLoad, "partBypassToLoad.gif")
        imageBypassToLoad.visible = false
        imageBatt.source = mimicDir + "battery1.png"
    }

    function mimicBatterySupply() {
        showRunning(imageUPSToBattery, "partBattDischarge.gif")
        showRunning(imageUPSToLoad, "partUPSToLoadOn.gif")
    }

    function mimicBatteryCharging() {
        showRunning(imageInputToUPS, "partInputToUPSOn.gif")
        imageInputToUPS.visible = true
        showStill(imageInputToBypass, "partInputToBypass.gif")
        imageInputToBypass.visible = false
        showRunning(imageUPSToBattery, "partBattCharge.gif")
        showRunning(imageBatt, "battCharging.gif")
    }

    function mimicBypassSupplyIn() {
        showRunning(imageInputToBypass, "partInputToBypassOn.gif")
        imageInputToBypass.visible = true
        showRunning(imageBypassLeft, "partBypassLeftOn.gif")
        showStill(imageInputToUPS, "partInputToUPS.gif")
        showStill(imageUPSToLoad, "partUPSToLoad.gif")
    }

    function mimicBypassSupplyOut() {
        showRunning(imageBypassRight, "partBypassRightOn.gif")
        showRunning(imageBypassToLoad, "partBypassToLoadOn.gif")
        imageBypassToLoad.visible = true
    }

    function mimicMainsSupplyIn() {
        showRunning(imageInputToUPS, "partInputToUPSOn.gif")
        imageInputToUPS.visible = true
        showStill(imageInputToBypass, "partInputToBypass.gif")
        imageInputToBypass.visible = false
        showStill(imageBypassToLoad, "partBypassToLoad.gif")
        imageBypassToLoad.visible = false
        showStill(imageBypassLeft, "partBypassLeft.gif")
        showStill(imageBypassRight, "partBypassRight.gif")
    }

    function mimicMainsSupplyOut() {
        showRunning(imageUPSToLoad, "partUPSToLoadOn.gif")
    }

    function updateMimic(d) {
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
        function onDevDataChanged() {
            root.updateMimic(DevComm.devData)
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
        x: 294
        y: 140
        z: 1
        source: "qrc:/res/image/mimic/partInputToBypass.gif"
    }

    AnimatedImage {
        id: imageInputToUPS
        objectName: "imageInputToUPS"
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
        x: 478
        y: 64
        source: "qrc:/res/image/mimic/partBypassRight.gif"
    }

    AnimatedImage {
        id: imageUPSToLoad
        objectName: "imageUPSToLoad"
        x: 478
        y: 140
        source: "qrc:/res/image/mimic/partUPSToLoad.gif"
    }

    AnimatedImage {
        id: imageBypassToLoad
        objectName: "imageBypassToLoad"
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
        x: 445
        y: 174
        source: "qrc:/res/image/mimic/partBatt.gif"
    }

    AnimatedImage {
        id: imageBatt
        objectName: "imageBatt"
        x: 429
        y: 232
        source: "qrc:/res/image/mimic/battery.png"
    }
}
