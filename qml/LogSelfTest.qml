import QtQuick 2.7
import QtQuick.Controls 1.4
import QtCharts 2.3
import Wendra 1.0

// Self-test history: the tests of the searched days above, the load and battery
// capacity curves of the chosen test below. A search draws the newest test.
Item {
    id: logSelfTest

    property alias tableModelSelfTest: tableModelSelfTest
    property alias tableViewSelfTest: tableViewSelfTest
    property alias chartViewSelfTest: chartViewSelfTest
    property alias xAxis: xAxis
    property alias yAxis: yAxis
    property alias seriesLoad: seriesLoad
    property alias seriesBattCap: seriesBattCap

    function handleBtnDateClicked(dateS, dateE) {
        tableModelSelfTest.selectDate(dateS, dateE)
        tableModelSelfTest.selectLog(0)
    }

    function handleTableClicked(row) {
        tableModelSelfTest.selectLog(row)
    }

    function clearCurves() {
        seriesLoad.clear()
        seriesBattCap.clear()
    }

    // Draws the curves from the sample lists "time", "load" and "battCap"
    // (texts as read from the test's file). Samples whose fields are not all
    // numbers are left out; without a sample both curves stay empty.
    function drawCurves(data) {
        clearCurves()
        var time = data["time"] || []
        var load = data["load"] || []
        var battCap = data["battCap"] || []
        var lastTime = NaN
        for (var i = 0; i < load.length && i < time.length && i < battCap.length; ++i) {
            var t = Number(time[i])
            var l = Number(load[i])
            var c = Number(battCap[i])
            if (isNaN(t) || isNaN(l) || isNaN(c))
                continue
            seriesLoad.append(t, l)
            seriesBattCap.append(t, c)
            lastTime = t
        }
        if (!isNaN(lastTime)) {
            xAxis.max = lastTime
            xAxis.tickInterval = secondsStep(lastTime)
        }
    }

    // A step of whole seconds that reads well (1, 2, 5, 10, 15, 30 s, a
    // minute and its multiples) with at most five steps up to span.
    function secondsStep(span) {
        var steps = [1, 2, 5, 10, 15, 30, 60, 120, 300, 600, 900, 1800, 3600]
        for (var i = 0; i < steps.length; ++i) {
            if (span / steps[i] <= 5)
                return steps[i]
        }
        return Math.ceil(span / 5 / 3600) * 3600
    }

    TableModelSelfTest {
        id: tableModelSelfTest
        // With no test listed (a search that found none) there is nothing to
        // draw; the curves of an earlier test would belong to no row.
        onReadLogFinished: {
            if (tableModelSelfTest.rowCount() === 0)
                logSelfTest.clearCurves()
            else
                logSelfTest.drawCurves(tableModelSelfTest.selfTestData())
        }
    }

    Column {
        anchors.fill: parent

        TableView {
            id: tableViewSelfTest
            objectName: "tableViewSelfTest"
            width: parent.width
            height: parent.height / 2
            clip: true
            model: tableModelSelfTest

            headerDelegate: Rectangle {
                implicitHeight: 35
                color: "#EDEDED"
                border.color: "#CCCCCC"
                border.width: 1
                // A long title shrinks, or takes two lines, within its column.
                Text {
                    anchors.fill: parent
                    anchors.leftMargin: 4
                    anchors.rightMargin: 4
                    horizontalAlignment: Text.AlignHCenter
                    verticalAlignment: Text.AlignVCenter
                    wrapMode: Text.WordWrap
                    fontSizeMode: Text.Fit
                    minimumPointSize: 7
                    text: styleData.value
                }
            }
            itemDelegate: Rectangle {
                height: 35
                border.color: "#EDEDED"
                color: styleData.selected ? "lightsteelblue" : "transparent"
                Text {
                    anchors.fill: parent
                    horizontalAlignment: Text.AlignHCenter
                    verticalAlignment: Text.AlignVCenter
                    color: "black"
                    elide: styleData.elideMode
                    text: styleData.value !== undefined ? styleData.value : ""
                }
            }
            rowDelegate: Rectangle {
                height: 36
                border.color: "#EDEDED"
            }

            TableViewColumn {
                role: "dateTime"
                title: qsTr("Date")
                width: logSelfTest.width / 3
                horizontalAlignment: Text.AlignHCenter
                movable: false
            }
            TableViewColumn {
                role: "duration"
                title: qsTr("Duration")
                width: logSelfTest.width / 3
                horizontalAlignment: Text.AlignHCenter
                movable: false
            }
            TableViewColumn {
                role: "count"
                title: qsTr("Count")
                width: logSelfTest.width / 3
                horizontalAlignment: Text.AlignHCenter
                movable: false
            }
        }

        ChartView {
            id: chartViewSelfTest
            objectName: "chartViewSelfTest"
            width: parent.width
            height: parent.height / 2
            antialiasing: true
            clip: true

            // Ticks every whole step of seconds from 0, wherever the last
            // sample ends the axis.
            ValueAxis {
                id: xAxis
                min: 0
                max: 60
                labelFormat: "%d"
                gridVisible: false
                tickType: ValueAxis.TicksDynamic
                tickAnchor: 0
                tickInterval: 15
            }
            ValueAxis {
                id: yAxis
                min: 0
                max: 200
                labelFormat: "%d"
            }

            LineSeries {
                id: seriesLoad
                name: qsTr("Load(%)")
                axisX: xAxis
                axisY: yAxis
            }
            LineSeries {
                id: seriesBattCap
                name: qsTr("Battery Capacity(%)")
                color: "#00ac86"
                axisX: xAxis
                axisY: yAxis
            }
        }
    }

    Component.onCompleted: {
        // The page form (id logForm) announces the searches of this tab.
        if (typeof logForm !== "undefined" && logForm !== null)
            logForm.btnDateClicked.connect(handleBtnDateClicked)
        tableViewSelfTest.clicked.connect(handleTableClicked)
    }
}
