import QtQuick 2.7
import QtQml 2.12
import QtQuick.Window 2.2
import QtCharts 2.2
import Wendra 1.0

// The last minute of input and output voltages, oldest point at x 0.
Item {
    id: root
    width: 936
    height: 330

    property alias chart: chart
    property alias seriesInputVol: seriesInputVol
    property alias seriesOutputVol: seriesOutputVol

    // Someone can see the chart: its tab is in front and the window is shown.
    readonly property bool onScreen: visible && Window.visibility !== Window.Hidden
                                     && Window.visibility !== Window.Minimized
    // The histories the series show, to tell a history that moved on by one
    // sample from any other.
    property var shownInputs: []
    property var shownOutputs: []

    // Whether the first count values of list are the shown ones and one
    // newer value, the oldest shown one dropped when nothing more fits.
    function isNextOf(shown, list, count) {
        var dropped = shown.length === count ? 1 : 0
        if (shown.length - dropped !== count - 1)
            return false
        for (var i = 0; i < count - 1; ++i) {
            if (shown[i + dropped] !== list[i])
                return false
        }
        return true
    }

    function updateChart(d) {
        var inputs = d["inputVolList"] || []
        var outputs = d["outputVolList"] || []
        // Both histories grow together; a point is drawn only where both
        // hold a value.
        var count = Math.min(inputs.length, outputs.length)
        if (count > 0 && isNextOf(shownInputs, inputs, count) && isNextOf(shownOutputs, outputs, count)) {
            // One new sample: drop the oldest point, if the history was full,
            // and move the points' axis on by one, so that no point changes.
            if (shownInputs.length === count) {
                seriesInputVol.remove(0)
                seriesOutputVol.remove(0)
                sampleAxis.max += 1
                sampleAxis.min += 1
            }
            seriesInputVol.append(sampleAxis.min + count - 1, inputs[count - 1])
            seriesOutputVol.append(sampleAxis.min + count - 1, outputs[count - 1])
        } else {
            seriesInputVol.clear()
            seriesOutputVol.clear()
            sampleAxis.min = xAxis.min
            sampleAxis.max = xAxis.max
            for (var i = 0; i < count; ++i) {
                seriesInputVol.append(i, inputs[i])
                seriesOutputVol.append(i, outputs[i])
            }
        }
        shownInputs = inputs.slice(0, count)
        shownOutputs = outputs.slice(0, count)
    }

    // Out of sight the chart stands still; it catches up once it is seen.
    onOnScreenChanged: {
        if (onScreen)
            updateChart(DevComm.devData)
    }

    Connections {
        target: DevComm
        enabled: root.onScreen
        function onDevDataChanged() {
            root.updateChart(DevComm.devData)
        }
    }

    ChartView {
        id: chart
        objectName: "chart"
        anchors.fill: parent
        antialiasing: true

        ValueAxis {
            id: xAxis
            min: 0
            max: 60
            labelFormat: "%d"
            gridVisible: false
        }

        ValueAxis {
            id: yAxis
            min: 0
            max: 400
        }

        // The x axis of the points: it spans as much as xAxis and lies on
        // it, so point i of the history is drawn at i on xAxis; not drawn.
        ValueAxis {
            id: sampleAxis
            objectName: "sampleAxis"
            min: 0
            max: 60
            visible: false
        }

        LineSeries {
            id: seriesInputVol
            objectName: "seriesInputVol"
            name: qsTr("Input Voltage(V)")
            axisX: sampleAxis
            axisY: yAxis
        }

        LineSeries {
            id: seriesOutputVol
            objectName: "seriesOutputVol"
            name: qsTr("Output Voltage(V)")
            color: "#00ac86"
            axisX: sampleAxis
            axisY: yAxis
        }

        // Holds the drawn axes; has no points and no legend entry.
        LineSeries {
            axisX: xAxis
            axisY: yAxis
            visible: false
        }
    }
}
