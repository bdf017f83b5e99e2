import QtQuick 2.12
import QtTest 1.2

// The history pages over stored rows and files: readings narrowed to a range
// of days and exported, a year of readings over two worksheets, self-tests
// with their sample curves, and the closed-windows record. The pages go into
// the item around the test case (which is not drawn), so that they can be
// clicked.
Item {
    id: container
    width: 972
    height: 564

    // Fires on the GUI thread every 20 ms; counts while the watched page's
    // busy indicator turns.
    Timer {
        id: heartbeat
        property var page: null
        property int beatsWhileBusy: 0
        interval: 20
        repeat: true
        running: page !== null
        onTriggered: {
            if (page.busyInd.running)
                ++beatsWhileBusy
        }
    }

    TestCase {
        id: testCase
        name: "HistoryData"
        when: windowShown

        function init() {
            historyData.clearTables()
        }

        function cleanup() {
            heartbeat.page = null
            historyData.stopLink()
        }

        // "yyyy-MM-dd hh:mm:ss" of a time in milliseconds, read as UTC (which
        // has no daylight saving to skip or repeat an hour).
        function timeText(ms) {
            var iso = new Date(ms).toISOString()
            return iso.slice(0, 10) + " " + iso.slice(11, 19)
        }

        function createPage() {
            var component = Qt.createComponent("qrc:/qml/MainPanelLogData.qml")
            compare(component.status, Component.Ready, component.errorString())
            var page = createTemporaryObject(component, container)
            verify(page !== null)
            return page
        }

        function tabItem(page, index) {
            var item = page.tabView.getTab(index).item
            verify(item !== null, "tab " + index + " has no content")
            return item
        }

        // Picks a day ("yyyy-MM-dd") the way the user does: open the calendar, click a day.
        function pickDate(dateEdit, day) {
            var parts = day.split("-")
            var date = new Date(Number(parts[0]), Number(parts[1]) - 1, Number(parts[2]))
            mouseClick(dateEdit)
            dateEdit.calendar.selectedDate = date
            dateEdit.calendar.clicked(date)
            compare(dateEdit.text, day)
        }

        function search(page, tab, dayS, dayE) {
            page.listView.currentIndex = tab
            pickDate(page.dateEditStart, dayS)
            pickDate(page.dateEditEnd, dayE)
            mouseClick(page.btnDate)
        }

        function column(model, role) {
            var values = []
            for (var row = 0; row < model.rowCount(); ++row)
                values.push(String(model.data(model.index(row, 0), role)))
            return values
        }

        // Clicks a row of a table whose header and rows have the page's heights.
        function clickRow(table, row) {
            waitForRendering(table)
            mouseClick(table, table.width / 2, 35 + row * 36 + 18)
            compare(table.currentRow, row)
        }

        function test_readingsOfADay() {
            verify(historyData.insertReading("2021-05-03 23:59:59", 231, 230, 30, 50, 13.5, 25))
            verify(historyData.insertReading("2021-05-04 00:00:00", 229.96, 220, 37, 49.95, 13.6, 24.04))
            verify(historyData.insertReading("2021-05-04 13:02:11", 220, 219.99, 40, 50, 13.605, 25))
            verify(historyData.insertReading("2021-05-04 23:59:59", 230, 230, 41, 50, 13.5, 25))
            verify(historyData.insertReading("2021-05-05 00:00:00", 230, 230, 42, 50, 13.5, 25))
            var page = createPage()
            var table = tabItem(page, 0).tableView
            var model = page.tableModelDevData

            search(page, 0, "2021-05-04", "2021-05-04")
            compare(column(model, 257), ["2021-05-04 23:59:59", "2021-05-04 13:02:11", "2021-05-04 00:00:00"])
            compare(table.rowCount, 3)
            compare(column(model, 258), ["230.0", "220.0", "230.0"])
            compare(column(model, 260), ["41", "40", "37"])
            compare(column(model, 262), ["13.50", "13.60", "13.60"])

            search(page, 0, "2021-05-03", "2021-05-05")
            compare(model.rowCount(), 5)

            // A start after the end leaves the table empty.
            search(page, 0, "2021-05-05", "2021-05-03")
            compare(model.rowCount(), 0)
            compare(table.rowCount, 0)
        }

        function test_readingsExport() {
            verify(historyData.insertReading("2021-05-04 13:02:11", 229.96, 220, 37, 49.95, 13.605, 24.04))
            verify(historyData.insertReading("2021-05-04 13:03:11", 230.04, 219.99, 100, 50, 13.6, -3.96))
            var page = createPage()
            search(page, 0, "2021-05-04", "2021-05-04")
            compare(page.tableModelDevData.rowCount(), 2)

            var url = historyData.exportUrl("readings.xlsx")
            page.exportTo(url)
            tryCompare(page.msgDialog, "opened", true)
            compare(page.msgDialog.textMsg, "Operation finished!")
            page.msgDialog.close()

            var rows = historyData.readWorkbook(url)
            compare(rows.length, 3)
            compare(rows[0], ["Date", "Input Voltage(V)", "Output Voltage(V)", "UPS Load(%)", "Input Frequency(Hz)",
                              "Battery voltage(V)", "Temperature(\u2103)"])
            compare(rows[1], ["2021-05-04 13:03:11", "230.0", "220.0", "100", "50.0", "13.60", "-4.0"])
            compare(rows[2], ["2021-05-04 13:02:11", "230.0", "220.0", "37", "50.0", "13.60", "24.0"])
        }

        // A year at a one-second save cycle: 1,100,000 readings, more than a
        // worksheet's 1,048,576 rows. The searched page holds no lock on the
        // database; the export runs beside the window, the UPS link and the
        // other program's inserts, and continues on a second worksheet.
        function test_yearOfReadings() {
            var readings = 1100000
            var now = new Date()
            // Reading i at first + i seconds; the last one a week ago, so the
            // link's readings of today stay out of the range.
            var first = Date.UTC(now.getFullYear(), now.getMonth(), now.getDate() - 20)
            var firstDay = timeText(first).slice(0, 10)
            var lastDay = timeText(first + 13 * 86400000).slice(0, 10)
            function reading(i) {
                return [timeText(first + i * 1000), (200 + (i % 400) / 10).toFixed(1), "230.0", String(i % 101),
                        "50.0", "13.50", "25.0"]
            }
            function values(row) {
                return row.map(function (value) { return String(value) })
            }

            verify(historyData.startLink())
            verify(historyData.fillReadings(firstDay, readings))
            var page = createPage()
            var table = tabItem(page, 0).tableView
            var model = page.tableModelDevData
            search(page, 0, firstDay, lastDay)
            compare(model.data(model.index(0, 0), 257), reading(readings - 1)[0])
            // Scrolling down reads further pages.
            var shown = model.rowCount()
            table.positionViewAtRow(shown - 1, ListView.End)
            tryVerify(function () { return model.rowCount() > shown })

            // Between the user's actions the page leaves the database to writers.
            compare(historyData.otherProgramInsert(), "")

            var url = historyData.exportUrl("year.xlsx")
            var polls = historyData.linkPolls()
            var saved = historyData.readingsToday()
            heartbeat.page = page
            page.exportTo(url)
            verify(page.busyInd.running)
            verify(!page.btnPrint.enabled)
            // While the export runs, the window keeps its pace, the link polls
            // and stores readings, the other program stores its own, and the
            // share done shows below the busy indicator.
            var seen = { beats: false, polls: false, saves: false, insert: "not tried", progress: false }
            tryVerify(function () {
                if (!page.busyInd.running)
                    return true
                seen.beats = heartbeat.beatsWhileBusy >= 20
                seen.polls = historyData.linkPolls() >= polls + 5
                seen.saves = historyData.readingsToday() >= saved + 2
                if (seen.insert === "not tried")
                    seen.insert = historyData.otherProgramInsert()
                var percent = parseInt(page.textProgress.text)
                seen.progress = page.textProgress.visible && percent > 0 && percent < 100
                return seen.beats && seen.polls && seen.saves && seen.insert === "" && seen.progress
            }, 60000)
            verify(page.busyInd.running, "the export ended before the window was seen at work: "
                   + JSON.stringify(seen))

            tryCompare(page.msgDialog, "opened", true, 120000)
            compare(page.msgDialog.textMsg, "Operation finished!")
            verify(!page.busyInd.running)
            verify(page.btnPrint.enabled)
            page.msgDialog.close()

            // Newest first: the first sheet holds the newest 1,048,575, the
            // second the rest, each below the same header.
            var headers = ["Date", "Input Voltage(V)", "Output Voltage(V)", "UPS Load(%)", "Input Frequency(Hz)",
                           "Battery voltage(V)", "Temperature(\u2103)"]
            var perSheet = 1048575
            var sheets = historyData.workbookSheets(url)
            compare(sheets.length, 2)
            compare(sheets[0].name, "Sheet1")
            compare(sheets[0].rows, perSheet + 1)
            compare(sheets[0].rowCount, perSheet + 1)
            compare(values(sheets[0].head[0]), headers)
            compare(values(sheets[0].head[1]), reading(readings - 1))
            compare(sheets[0].lastRow, perSheet + 1)
            compare(values(sheets[0].last), reading(readings - perSheet))
            compare(sheets[1].name, "Sheet2")
            compare(sheets[1].rows, readings - perSheet + 1)
            compare(sheets[1].rowCount, readings - perSheet + 1)
            compare(values(sheets[1].head[0]), headers)
            compare(values(sheets[1].head[1]), reading(readings - perSheet - 1))
            compare(sheets[1].lastRow, readings - perSheet + 1)
            compare(values(sheets[1].last), reading(0))
        }

        function test_selfTests() {
            var older = "2021-05-04 09:00:00"
            var newer = "2021-05-04 15:30:00"
            verify(historyData.insertSelfTest(older, 10, 4))
            verify(historyData.insertSelfTest(newer, 3661, 3))
            verify(historyData.writeSelfTestFile(older, "0,30,100\n1,31,99\n2,32,98\n3,33,97\n"))
            verify(historyData.writeSelfTestFile(newer, "0,35,100\n1,35,99\n2,36,98\n"))
            var page = createPage()
            var selfTest = tabItem(page, 3)
            var model = selfTest.tableModelSelfTest

            // The search lists both tests, newest first, and draws the newest.
            search(page, 3, "2021-05-04", "2021-05-04")
            compare(column(model, 257), [newer, older])
            compare(column(model, 258), ["01:01:01", "00:00:10"])
            compare(selfTest.tableViewSelfTest.rowCount, 2)
            compare(selfTest.seriesLoad.count, 3)
            compare(selfTest.seriesBattCap.count, 3)
            compare(selfTest.xAxis.min, 0)
            compare(selfTest.xAxis.max, 2)
            compare(selfTest.seriesLoad.at(2).y, 36)
            compare(selfTest.seriesBattCap.at(2).y, 98)

            // A click on the older test draws its curves.
            clickRow(selfTest.tableViewSelfTest, 1)
            compare(selfTest.seriesLoad.count, 4)
            compare(selfTest.xAxis.max, 3)
            compare(selfTest.seriesLoad.at(3).y, 33)

            // A test whose samples are gone keeps the curves on show.
            verify(historyData.removeSelfTestFile(newer))
            clickRow(selfTest.tableViewSelfTest, 0)
            compare(selfTest.seriesLoad.count, 4)
            compare(selfTest.xAxis.max, 3)

            // Days without a test: no row, no curve.
            search(page, 3, "2021-05-05", "2021-05-06")
            compare(model.rowCount(), 0)
            compare(selfTest.seriesLoad.count, 0)
            compare(selfTest.seriesBattCap.count, 0)
        }

        // The time axis of a test's curves ends at its last sample and is
        // marked in whole steps of seconds from 0 (no 0/3/7/11/15).
        function test_selfTestAxisInWholeSteps_data() {
            // Each on a day of its own.
            return [{ tag: "2 s", day: "2021-06-01", last: 2, step: 1 },
                    { tag: "15 s", day: "2021-06-02", last: 15, step: 5 },
                    { tag: "13 s", day: "2021-06-03", last: 13, step: 5 },
                    { tag: "60 s", day: "2021-06-04", last: 60, step: 15 },
                    { tag: "10 min", day: "2021-06-05", last: 600, step: 120 }]
        }

        function test_selfTestAxisInWholeSteps(data) {
            var when = data.day + " 10:00:00"
            verify(historyData.insertSelfTest(when, data.last, 2))
            verify(historyData.writeSelfTestFile(when, "0,30,100\n" + data.last + ",31,99\n"))
            var page = createPage()
            var selfTest = tabItem(page, 3)
            search(page, 3, data.day, data.day)
            compare(selfTest.xAxis.max, data.last)
            compare(selfTest.xAxis.tickAnchor, 0)
            compare(selfTest.xAxis.tickInterval, data.step)
            verify(data.last / data.step <= 5)
        }

        function test_closedRecords() {
            verify(historyData.writeClosedRecord(JSON.stringify({
                "Notepad": ["notes.txt - Notepad", "todo.txt - Notepad"],
                "Explorer": ["Documents"],
                "Shell": []
            })))
            var page = createPage()
            verify(historyData.writeClosedRecord(""))
            var records = tabItem(page, 2)
            var model = records.treeModelShutdown
            // Classes by name, titles below them in the order of the record.
            compare(model.rowCount(), 3)
            var classes = []
            for (var row = 0; row < 3; ++row)
                classes.push(model.data(model.index(row, 0), 257))
            compare(classes, ["Explorer", "Notepad", "Shell"])
            var notepad = model.index(1, 0)
            compare(model.rowCount(notepad), 2)
            compare(model.data(model.index(1, 0, notepad), 258), "todo.txt - Notepad")
            compare(model.rowCount(model.index(2, 0)), 0)

            // The tab shows the classes; titles show once a class is expanded.
            // (The tree view lists its shown rows in its inner list view.)
            page.listView.currentIndex = 2
            var shownRows = records.treeView.__listView
            compare(shownRows.count, 3)
            records.treeView.expand(notepad)
            compare(shownRows.count, 5)
        }
    }
}
