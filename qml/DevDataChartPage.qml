import QtQuick 2.7
import QtQml 2.12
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

    function updateChart(d) {
        seriesInputVol.clear()
        seriesOutputVol.clear()
        var inputs = d["inputVolList"] || []
        var outputs = d["outputVolList"] || []
        // Both histories grow together; a point is drawn only where both
        // hold a value.
        var count = Math.min(inputs.length, outputs.length)
        for (var i = 0; i < count; ++i) {
            seriesInputVol.append(i, inputs[i])
            seriesOutputVol.append(i, outputs[i])
        }
    }

    Connections {
        target: DevComm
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

        LineSeries {
            id: seriesInputVol
            objectName: "seriesInputVol"
            name: qsTr("Input Voltage(V)")
            axisX: xAxis
            axisY: yAxis
        }

        LineSeries {
            id: seriesOutputVol
            objectName: "seriesOutputVol"
            name: qsTr("Output Voltage(V)")
            color: "#00ac86"
            axisX: xAxis
            axisY: yAxis
        }
    }
}
