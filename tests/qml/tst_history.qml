import QtQuick 2.12
import QtTest 1.2
import Qt.labs.folderlistmodel 2.2
import Qt.labs.platform 1.0 as Platform
import Wendra 1.0

// The historical data page: which tools each tab offers, the date fields, a
// search of the alarm history over alarms raised through Alarm, the export of
// the shown rows, and the self-test curves. The pages go into the item
// around the test case (which is not drawn), so that they can be clicked.
Item {
    id: container
    width: 972
    height: 564

    TestCase {
        id: testCase
        name: "History"
        when: windowShown

        readonly property string dataRoot:
            Platform.StandardPaths.writableLocation(Platform.StandardPaths.AppLocalDataLocation).toString()

        Component {
            id: folderComponent
            FolderListModel {
                showDirs: false
                nameFilters: ["*.xlsx"]
            }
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

        function dayText(date) {
            return date.toLocaleDateString(Qt.locale("en_GB"), "yyyy-MM-dd")
        }

        function daysFromToday(days) {
            var date = new Date()
            date.setDate(date.getDate() + days)
            return date
        }

        // Picks a day the way the user does: open the calendar, click a day.
        function pickDate(dateEdit, date) {
            mouseClick(dateEdit)
            verify(dateEdit.calendar.visible)
            dateEdit.calendar.selectedDate = date
            dateEdit.calendar.clicked(date)
            verify(!dateEdit.calendar.visible)
        }

        function test_toolsFollowTheTab_data() {
            return [
                { tag: "Closed Records", row: 2, dated: false, print: false },
                { tag: "Self-test", row: 3, dated: true, print: false },
                { tag: "Alarm", row: 1, dated: true, print: true },
                { tag: "Data", row: 0, dated: true, print: true },
            ]
        }

        function test_toolsFollowTheTab(data) {
            var page = createPage()
            // Start away from the row under test, so that the click changes the tab.
            page.listView.currentIndex = data.row === 2 ? 3 : 2
            // Rows of the left list are 40 high.
            mouseClick(page.listView, page.listView.width / 2, data.row * 40 + 20)
            compare(page.listView.currentIndex, data.row)
            compare(page.tabView.currentIndex, data.row)
            compare(page.textTitleDateStart.visible, data.dated)
            compare(page.textTitleDateEnd.visible, data.dated)
            compare(page.dateEditStart.visible, data.dated)
            compare(page.dateEditEnd.visible, data.dated)
            compare(page.btnDate.visible, data.dated)
            compare(page.btnPrint.visible, data.print)
        }

        function test_dateFields() {
            var page = createPage()
            var today = dayText(new Date())
            compare(page.dateEditStart.text, today)
            compare(page.dateEditEnd.text, today)

            mouseClick(page.dateEditStart)
            verify(page.dateEditStart.calendar.visible)
            mouseClick(page.dateEditStart)
            verify(!page.dateEditStart.calendar.visible)

            // A day picked in the start field's calendar changes that field only,
            // and the text no longer follows the field's current date.
            var earlier = daysFromToday(-40)
            pickDate(page.dateEditStart, earlier)
            compare(page.dateEditStart.text, dayText(earlier))
            compare(page.dateEditEnd.text, today)
            page.dateEditStart.currentDate = daysFromToday(-3)
            compare(page.dateEditStart.text, dayText(earlier))
        }

        function test_alarmSearch() {
            var page = createPage()
            var table = tabItem(page, 1).tableView
            verify(Alarm.addAlarm(Alarm.MainsFault))
            verify(Alarm.addAlarm(Alarm.BattVolLow))
            Alarm.delAlarm(Alarm.MainsFault)
            Alarm.delAlarm(Alarm.BattVolLow)

            page.listView.currentIndex = 1
            compare(page.tableModelAlarm.rowCount(), 0) // empty until the first search
            mouseClick(page.btnDate)
            verify(page.tableModelAlarm.rowCount() >= 2)
            compare(table.rowCount, page.tableModelAlarm.rowCount())
            var texts = []
            for (var row = 0; row < page.tableModelAlarm.rowCount(); ++row) {
                var index = page.tableModelAlarm.index(row, 0)
                compare(String(page.tableModelAlarm.data(index, 257)).substr(0, 10), dayText(new Date()))
                texts.push(page.tableModelAlarm.data(index, 258))
            }
            verify(texts.indexOf("Input voltage fault") >= 0, texts)
            verify(texts.indexOf("Battery voltage low") >= 0, texts)

            // Days before today only: nothing.
            pickDate(page.dateEditStart, daysFromToday(-5))
            pickDate(page.dateEditEnd, daysFromToday(-1))
            mouseClick(page.btnDate)
            compare(page.tableModelAlarm.rowCount(), 0)
            compare(table.rowCount, 0)

            // A start after the end finds nothing either.
            pickDate(page.dateEditStart, daysFromToday(1))
            pickDate(page.dateEditEnd, new Date())
            mouseClick(page.btnDate)
            compare(page.tableModelAlarm.rowCount(), 0)
        }

        function test_export() {
            var page = createPage()
            verify(Alarm.addAlarm(Alarm.UPSFault))
            Alarm.delAlarm(Alarm.UPSFault)
            page.listView.currentIndex = 1
            mouseClick(page.btnDate)
            verify(page.tableModelAlarm.rowCount() > 0)

            // The export runs beside the page, under the busy indicator, and
            // the print button rests until it has ended.
            page.exportTo(dataRoot + "/alarms%20export.xlsx")
            verify(page.busyInd.running)
            verify(!page.btnPrint.enabled)
            tryCompare(page.msgDialog, "opened", true)
            verify(!page.busyInd.running)
            verify(page.btnPrint.enabled)
            compare(page.msgDialog.textMsg, "Operation finished!")
            compare(page.msgDialog.imageType, GlobalDataDef.MsgDialogInformation)
            page.msgDialog.close()
            tryCompare(page.msgDialog, "visible", false)

            var folder = createTemporaryObject(folderComponent, testCase, { folder: dataRoot })
            tryCompare(folder, "status", FolderListModel.Ready)
            tryCompare(folder, "count", 1)
            compare(folder.get(0, "fileName"), "alarms export.xlsx")
            verify(folder.get(0, "fileSize") > 0)

            // A path that cannot be written is reported as such.
            page.exportTo(dataRoot + "/no such folder/alarms.xlsx")
            tryCompare(page.msgDialog, "opened", true)
            compare(page.msgDialog.textMsg, "Operation failed!")
            compare(page.msgDialog.imageType, GlobalDataDef.MsgDialogWarning)
            page.msgDialog.close()
            tryCompare(page.msgDialog, "visible", false)

            // The self-test tab has nothing to export.
            page.listView.currentIndex = 3
            page.exportTo(dataRoot + "/selftests.xlsx")
            verify(!page.msgDialog.opened)
            wait(50)
            compare(folder.count, 1)
        }

        // The print button's dialog saves a name typed without an ending
        // as a workbook (.xlsx), and asks before it replaces that workbook.
        function test_exportGetsItsEnding() {
            var page = createPage()
            var folder = dataRoot.replace(/^file:\/\//, "") + "/data/"
            verify(Alarm.addAlarm(Alarm.UPSFault))
            Alarm.delAlarm(Alarm.UPSFault)
            page.listView.currentIndex = 1
            mouseClick(page.btnDate)
            mouseClick(page.btnPrint)
            verify(fileDialogs.isOpen())
            compare(fileDialogs.enter(folder + "alarms-en", true), "")
            tryCompare(page.msgDialog, "opened", true)
            compare(page.msgDialog.textMsg, "Operation finished!")
            page.msgDialog.close()
            tryCompare(page.msgDialog, "visible", false)
            compare(page.fileDialog.fileUrl.toString(), "file://" + folder + "alarms-en.xlsx")
            verify(PageSettingsCommon.existingFileUrl(folder + "alarms-en.xlsx").toString() !== "")

            mouseClick(page.btnPrint)
            var question = fileDialogs.enter(folder + "alarms-en", false)
            verify(question.indexOf("alarms-en.xlsx") >= 0, question)
            verify(fileDialogs.isOpen())
            verify(!page.msgDialog.opened)
            page.fileDialog.close()
        }

        function test_selfTestCurves() {
            var page = createPage()
            var selfTest = tabItem(page, 3)
            selfTest.drawCurves({ time: ["0", "1", "2"], load: ["35", "35", "36"],
                                  battCap: ["100\n", "99\n", "98\n"] })
            compare(selfTest.xAxis.min, 0)
            compare(selfTest.xAxis.max, 2)
            compare(selfTest.yAxis.max, 200)
            compare(selfTest.seriesLoad.count, 3)
            compare(selfTest.seriesBattCap.count, 3)
            compare(selfTest.seriesLoad.at(2).y, 36)
            compare(selfTest.seriesBattCap.at(1).y, 99)

            // A sample whose fields are not numbers is left out.
            selfTest.drawCurves({ time: ["0", "x", "4"], load: ["40", "41", "42"], battCap: ["97", "96", "95"] })
            compare(selfTest.seriesLoad.count, 2)
            compare(selfTest.xAxis.max, 4)

            // A search on the self-test tab goes to the tab, which reads the newest
            // test of the range; none in these days, so no curves are left.
            var spy = createTemporaryQmlObject("import QtTest 1.2; SignalSpy { signalName: \"readLogFinished\" }",
                                               testCase)
            spy.target = selfTest.tableModelSelfTest
            page.listView.currentIndex = 3
            mouseClick(page.btnDate)
            compare(spy.count, 1)
            compare(selfTest.tableModelSelfTest.rowCount(), 0)
            compare(selfTest.seriesLoad.count, 0)
            compare(selfTest.seriesBattCap.count, 0)
        }

        function test_closedRecordsWithoutRecord() {
            var page = createPage()
            var records = tabItem(page, 2)
            compare(records.treeModelShutdown.rowCount(), 0)
            compare(records.treeView.columnCount, 2)
        }
    }
}
