import QtQuick 2.12
import QtTest 1.2
import Wendra 1.0

// The schedule page and its editor against the real task list model and the
// schedule_task table of the test's data root.
// A TestCase is an invisible item; the page goes into a visible one so that
// it gets the mouse.
Item {
    id: container
    width: 972
    height: 564

    TestCase {
        id: testCase
        name: "SchedulePage"
        when: windowShown

        readonly property int roleDateTime: 257
        readonly property int roleCycle: 258
        readonly property int roleTime: 259
        readonly property int roleAction: 260
        readonly property int roleEnable: 261

        property var page: null

        property Component pageComponent: Qt.createComponent("qrc:/qml/MainPanelScheduleTask.qml")

        function removeAllTasks() {
            while (listModelScheduleTask.rowCount() > 0)
                listModelScheduleTask.delTask(0)
        }

        function value(row, role) {
            return listModelScheduleTask.data(listModelScheduleTask.index(row, 0), role)
        }

        // The time of day as stored in the table (the time role shows the next run).
        function storedTime(row) {
            return listModelScheduleTask.data(listModelScheduleTask.index(row, 3))
        }

        function child(name, parentItem) {
            var item = findChild(parentItem || page, name)
            verify(item !== null, "no item " + name)
            return item
        }

        function rowItem(row) {
            var list = child("listView")
            list.forceLayout()
            var item = list.itemAtIndex(row)
            verify(item !== null, "row " + row + " not shown")
            return item
        }

        // The switch decides by where its handle stands, which slides for
        // 200 ms after the row has set it; a user's click comes later.
        function clickSwitch(row) {
            wait(300)
            mouseClick(child("switchTask", row))
        }

        function editor() {
            return child("popupAdd")
        }

        function waitEditorOpen() {
            tryVerify(function () { return editor().opened }, 2000, "editor not open")
        }

        // Replaces a field's text by typing, so that its validator decides.
        function typeInto(field, text) {
            field.forceActiveFocus()
            field.selectAll()
            keyClick(Qt.Key_Delete)
            for (var i = 0; i < text.length; ++i)
                keyClick(text.charAt(i))
        }

        function init() {
            removeAllTasks()
            compare(pageComponent.status, Component.Ready, pageComponent.errorString())
            page = createTemporaryObject(pageComponent, container)
            verify(page !== null)
        }

        function cleanup() {
            if (page) {
                editor().close()
                child("msgDialog").close()
            }
            removeAllTasks()
        }

        function test_addThroughEditor() {
            mouseClick(child("mouseAreaAddTask"))
            waitEditorOpen()
            compare(editor().title.text, "Add Schedule Task")
            compare(editor().textFieldHour.text, "00")
            compare(editor().comboBoxCycle.currentIndex, 0)
            compare(editor().comboBoxMode.currentIndex, 0)

            typeInto(editor().textFieldHour, "7")
            typeInto(editor().textFieldMin, "5")
            typeInto(editor().textFieldSec, "0")
            editor().comboBoxMode.currentIndex = ScheduleTaskData.PowerOn
            editor().comboBoxCycle.currentIndex = ScheduleTaskData.EveryWeek
            mouseClick(editor().btnSure)

            tryVerify(function () { return !editor().visible }, 2000, "editor still open")
            compare(listModelScheduleTask.rowCount(), 1)
            compare(value(0, roleCycle), ScheduleTaskData.EveryWeek)
            compare(value(0, roleAction), ScheduleTaskData.PowerOn)
            compare(storedTime(0), "07:05:00")
            verify(Boolean(value(0, roleEnable)))
            verify(/^\d{4}-\d\d-\d\d 07:05:00$/.test(value(0, roleTime)), value(0, roleTime))

            // The new row shows what was stored.
            var row = rowItem(0)
            compare(child("textCycle", row).text, "Weekly")
            compare(child("textAction", row).text, "UPS Power on")
            compare(child("textActTime", row).text, value(0, roleTime))
            verify(child("switchTask", row).checked)
        }

        function test_editKeepsSwitchAndDate() {
            listModelScheduleTask.addTask({ cycle: ScheduleTaskData.EveryDay, time: "07:05:00",
                                            action: ScheduleTaskData.SelfTest10S, enable: true })
            listModelScheduleTask.addTask({ cycle: ScheduleTaskData.EveryMonth, time: "22:30:15",
                                            action: ScheduleTaskData.SelfTestToEOD, enable: true })
            var added = value(1, roleDateTime)

            // Switch the second task off: only that row changes.
            clickSwitch(rowItem(1))
            tryVerify(function () { return !Boolean(value(1, roleEnable)) }, 2000, "switch not stored")
            verify(Boolean(value(0, roleEnable)))

            mouseClick(child("btnEdit", rowItem(1)))
            waitEditorOpen()
            compare(editor().title.text, "Modify Schedule Task")
            compare(editor().textFieldHour.text, "22")
            compare(editor().textFieldMin.text, "30")
            compare(editor().textFieldSec.text, "15")
            compare(editor().comboBoxCycle.currentIndex, ScheduleTaskData.EveryMonth)
            compare(editor().comboBoxMode.currentIndex, ScheduleTaskData.SelfTestToEOD)

            typeInto(editor().textFieldHour, "8")
            editor().comboBoxCycle.currentIndex = ScheduleTaskData.OneShoot
            editor().comboBoxMode.currentIndex = ScheduleTaskData.PowerOff
            mouseClick(editor().btnSure)
            tryVerify(function () { return !editor().visible }, 2000, "editor still open")

            compare(listModelScheduleTask.rowCount(), 2)
            compare(storedTime(1), "08:30:15")
            compare(value(1, roleCycle), ScheduleTaskData.OneShoot)
            compare(value(1, roleAction), ScheduleTaskData.PowerOff)
            compare(value(1, roleDateTime), added)
            verify(!Boolean(value(1, roleEnable)), "an edit switched the task back on")
            verify(!child("switchTask", rowItem(1)).checked)
            // The other task is untouched.
            compare(storedTime(0), "07:05:00")
            compare(value(0, roleCycle), ScheduleTaskData.EveryDay)

            // Switching it on again is stored too.
            clickSwitch(rowItem(1))
            tryVerify(function () { return Boolean(value(1, roleEnable)) }, 2000, "switch not stored")
        }

        function test_cancelAndCloseChangeNothing_data() {
            return [{ tag: "cancel", button: "btnCancel" }, { tag: "close", button: "btnClose" }]
        }

        function test_cancelAndCloseChangeNothing(data) {
            listModelScheduleTask.addTask({ cycle: 1, time: "06:00:00", action: 0, enable: true })
            mouseClick(child("btnEdit", rowItem(0)))
            waitEditorOpen()
            typeInto(editor().textFieldHour, "9")
            mouseClick(editor()[data.button])
            tryVerify(function () { return !editor().visible }, 2000, "editor still open")
            compare(storedTime(0), "06:00:00")

            mouseClick(child("mouseAreaAddTask"))
            waitEditorOpen()
            mouseClick(editor()[data.button])
            tryVerify(function () { return !editor().visible }, 2000, "editor still open")
            compare(listModelScheduleTask.rowCount(), 1)
        }

        // A number above the range with as many digits as the top one is
        // left as unfinished input: Sure stays off. Anything else out of
        // range cannot be typed.
        function test_editorRefusesBadTimes_data() {
            return [
                { tag: "hour 24", field: "textFieldHour", typed: "24", shown: "24", stored: "" },
                { tag: "minute 60", field: "textFieldMin", typed: "60", shown: "60", stored: "" },
                { tag: "second 75", field: "textFieldSec", typed: "75", shown: "75", stored: "" },
                { tag: "letters", field: "textFieldMin", typed: "a1", shown: "1", stored: "00:01:00" },
                { tag: "sign", field: "textFieldSec", typed: "-5", shown: "5", stored: "00:00:05" },
                { tag: "three digits", field: "textFieldHour", typed: "123", shown: "12", stored: "12:00:00" },
                { tag: "single digit", field: "textFieldHour", typed: "9", shown: "9", stored: "09:00:00" }
            ]
        }

        function test_editorRefusesBadTimes(data) {
            mouseClick(child("mouseAreaAddTask"))
            waitEditorOpen()
            typeInto(editor()[data.field], data.typed)
            compare(editor()[data.field].text, data.shown)
            compare(editor().btnSure.enabled, data.stored !== "")
            mouseClick(editor().btnSure)
            if (data.stored === "") {
                compare(listModelScheduleTask.rowCount(), 0)
                verify(editor().visible)
            } else {
                compare(listModelScheduleTask.rowCount(), 1)
                compare(storedTime(0), data.stored)
            }
        }

        // An emptied field gives no time: Sure is off and adds nothing.
        function test_emptyFieldAddsNothing() {
            mouseClick(child("mouseAreaAddTask"))
            waitEditorOpen()
            typeInto(editor().textFieldMin, "")
            verify(!editor().btnSure.enabled)
            mouseClick(editor().btnSure)
            editor().accept()
            compare(listModelScheduleTask.rowCount(), 0)
            verify(editor().visible)

            typeInto(editor().textFieldMin, "3")
            verify(editor().btnSure.enabled)
            mouseClick(editor().btnSure)
            compare(listModelScheduleTask.rowCount(), 1)
            compare(storedTime(0), "00:03:00")
        }

        function test_deleteAsksFirst() {
            listModelScheduleTask.addTask({ cycle: 0, time: "01:00:00", action: 0, enable: true })
            listModelScheduleTask.addTask({ cycle: 1, time: "02:00:00", action: 1, enable: true })
            var dialog = child("msgDialog")

            mouseClick(child("btnDel", rowItem(1)))
            tryVerify(function () { return dialog.opened }, 2000, "no confirmation")
            compare(dialog.textMsg, "Are you sure to delete this task?")
            compare(dialog.imageType, GlobalDataDef.MsgDialogQuestion)
            compare(dialog.buttons, GlobalDataDef.MsgDialogButtonSure | GlobalDataDef.MsgDialogButtonCancel)
            dialog.reject()
            tryVerify(function () { return !dialog.visible }, 2000)
            compare(listModelScheduleTask.rowCount(), 2)

            mouseClick(child("btnDel", rowItem(1)))
            tryVerify(function () { return dialog.opened }, 2000, "no confirmation")
            dialog.accept()
            compare(listModelScheduleTask.rowCount(), 1)
            compare(storedTime(0), "01:00:00")
        }

        function test_rowTexts_data() {
            return [
                { tag: "one shoot", cycle: 0, action: 0, cycleText: "One Shoot", actionText: "Self-test for 10 secords" },
                { tag: "daily", cycle: 1, action: 1, cycleText: "Daily", actionText: "Self-test to EOD" },
                { tag: "weekly", cycle: 2, action: 2, cycleText: "Weekly", actionText: "UPS Power on" },
                { tag: "monthly", cycle: 3, action: 3, cycleText: "Monthly", actionText: "System shutdown and close UPS" },
                { tag: "unknown", cycle: 7, action: 9, cycleText: "Unkown code: 7", actionText: "Unkown code: 9" }
            ]
        }

        function test_rowTexts(data) {
            listModelScheduleTask.addTask({ cycle: data.cycle, time: "12:00:00", action: data.action, enable: false })
            var row = rowItem(0)
            compare(child("textCycle", row).text, data.cycleText)
            compare(child("textAction", row).text, data.actionText)
            verify(!child("switchTask", row).checked)
        }

        // A task without a next run (unknown cycle) opens with 00 in the fields
        // and no cycle chosen; Sure waits until a cycle is picked.
        function test_editTaskWithoutNextRun() {
            listModelScheduleTask.addTask({ cycle: 7, time: "12:00:00", action: 1, enable: true })
            compare(value(0, roleTime), "")
            mouseClick(child("btnEdit", rowItem(0)))
            waitEditorOpen()
            compare(editor().textFieldHour.text, "00")
            compare(editor().comboBoxCycle.currentIndex, -1)
            compare(editor().comboBoxMode.currentIndex, 1)
            verify(!editor().btnSure.enabled)
            editor().comboBoxCycle.currentIndex = ScheduleTaskData.EveryDay
            typeInto(editor().textFieldHour, "13")
            mouseClick(editor().btnSure)
            compare(value(0, roleCycle), ScheduleTaskData.EveryDay)
            compare(storedTime(0), "13:00:00")
        }

        function test_clickSelectsRow() {
            listModelScheduleTask.addTask({ cycle: 1, time: "01:00:00", action: 0, enable: true })
            listModelScheduleTask.addTask({ cycle: 1, time: "02:00:00", action: 0, enable: true })
            var list = child("listView")
            compare(list.currentIndex, -1)
            compare(String(rowItem(1).color), "#ffffff")
            mouseClick(rowItem(1), 500, 10)
            compare(list.currentIndex, 1)
            compare(String(rowItem(1).color), "#add8e6")
            compare(String(rowItem(0).color), "#ffffff")
        }
    }
}
