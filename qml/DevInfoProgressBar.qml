import QtQuick 2.7

// A thin bar with a round knob at its left end. `value` runs from 0 (empty)
// to 1 (full); the bar turns red in its last fifth.
Item {
    id: progressBar
    width: 200
    height: 20

    property real value: 0
    property color colorBackGround: "#00ac86"
    property color colorRadius: "white"
    property color colorForeground: "white"

    // The share the fill shows: above 1 is full; below 0, or not a number
    // (0 seconds of a countdown of unknown length), is empty.
    function clampValue(v) {
        if (v > 1)
            return 1
        if (!(v >= 0))
            return 0
        return v
    }

    function refresh() {
        var v = clampValue(value)
        if (v !== value) {
            value = v // runs this handler again with the clamped value
            return
        }
        if (v < 0.001) {
            recRadius.color = "white"
        } else if (v < 0.2) {
            recRadius.color = "red"
            recForeground.color = "red"
        } else {
            recRadius.color = "white"
            recForeground.color = "white"
        }
        recForeground.width = v * (progressBar.width - 5)
    }

    onValueChanged: refresh()
    onWidthChanged: refresh()

    Rectangle {
        id: recRadius
        objectName: "recRadius"
        x: 0
        z: 1
        anchors.verticalCenter: parent.verticalCenter
        width: progressBar.height
        height: progressBar.height
        radius: progressBar.height / 2
        color: progressBar.colorRadius
    }

    Rectangle {
        id: recBackground
        x: 5
        anchors.verticalCenter: parent.verticalCenter
        width: progressBar.width - 5
        height: progressBar.height * 0.6
        radius: progressBar.height * 0.3
        color: progressBar.colorBackGround
        border.color: "transparent"
    }

    Rectangle {
        id: recForeground
        objectName: "recForeground"
        x: 5
        anchors.verticalCenter: parent.verticalCenter
        width: 0
        height: progressBar.height * 0.6
        radius: progressBar.height * 0.3
        color: progressBar.colorForeground
        border.color: "transparent"
    }
}
