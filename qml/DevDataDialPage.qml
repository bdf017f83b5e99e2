import QtQuick 2.7
import QtQml 2.12
import QtQuick.Window 2.2
import Wendra 1.0

// Gauges for the UPS load and the battery capacity.
Item {
    id: root
    width: 936
    height: 330

    property alias dialLoad: dialLoad
    property alias dialBatt: dialBatt

    // Someone can see the page: its tab is in front and the window is shown.
    // Out of sight it takes no data; the moment it is seen the needles stand
    // at the current values, without a sweep from the old ones.
    readonly property bool onScreen: visible && Window.visibility !== Window.Hidden
                                     && Window.visibility !== Window.Minimized
    onOnScreenChanged: {
        if (!onScreen)
            return
        dialLoad.animated = false
        dialBatt.animated = false
        updateDials(DevComm.devData)
        dialLoad.animated = true
        dialBatt.animated = true
    }

    function updateDials(d) {
        dialLoad.dial.value = Number(d["load"]) || 0
        dialBatt.dial.value = Number(d["battCapacity"]) || 0
    }

    Connections {
        target: DevComm
        enabled: root.onScreen
        function onDevDataChanged() {
            root.updateDials(DevComm.devData)
        }
    }

    DevDataDial {
        id: dialLoad
        objectName: "dialLoad"
        x: 112
        // 5 pixels above the place the page's frame would give, so that the
        // title under the gauge keeps clear of the footer over the page's foot.
        y: 10
        colorArc: "#8fd8bd"
        colorArcReached: "#00ac86"
        colorCenterPoint: "white"
        colorTickMarkLabel: "#666666"
        colorTickMark: "#b9bfc5"
        colorNeedle: "#00ac86"
        dial.minimumValue: 0
        dial.maximumValue: 200
        // Every other tick mark: three-figure labels ten apart would overlap.
        labelStepSize: 20
        dial.value: 0
        textTitle.text: qsTr("UPS Load")
        textUnit.text: "%"
    }

    DevDataDial {
        id: dialBatt
        objectName: "dialBatt"
        x: 524
        y: 10
        colorArc: "#8fd8bd"
        colorArcReached: "#00ac86"
        colorCenterPoint: "white"
        colorTickMarkLabel: "#666666"
        colorTickMark: "#b9bfc5"
        colorNeedle: "#00ac86"
        dial.minimumValue: 0
        dial.maximumValue: 100
        dial.value: 0
        textTitle.text: qsTr("Battery Capacity")
        textUnit.text: "%"
    }
}
