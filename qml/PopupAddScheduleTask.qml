import QtQuick 2.7
import Wendra 1.0

// Adds a task, or changes the cycle, time and action of one. The page sets the
// five properties before each opening; the fields are filled from them when
// the editor opens.
PopupAddScheduleTaskForm {
    id: root

    property bool isUpdate: false
    property int row: 0
    property int cycle: 0
    property string time: ""
    property int action: 0

    // Sure stays off until all three fields hold a number in range and both
    // lists have an entry chosen, so no unreadable time reaches the model.
    readonly property bool inputComplete: textFieldHour.acceptableInput && textFieldMin.acceptableInput
                                          && textFieldSec.acceptableInput && comboBoxCycle.currentIndex >= 0
                                          && comboBoxMode.currentIndex >= 0

    function timePad(t) {
        return t < 10 ? "0" + t : t
    }

    // The fields as the time of day "hh:mm:ss".
    function actionTime() {
        return [textFieldHour, textFieldMin, textFieldSec].map(function (field) {
            return timePad(parseInt(field.text, 10))
        }).join(":")
    }

    // A list index for a stored value: none chosen when the value has no entry.
    function entryIndex(box, value) {
        return value >= 0 && value < box.count ? value : -1
    }

    function fill() {
        if (isUpdate) {
            title.text = qsTr("Modify Schedule Task")
            comboBoxCycle.currentIndex = entryIndex(comboBoxCycle, cycle)
            // "yyyy-MM-dd hh:mm:ss": the part after the space is the time of
            // day. A task without a next run shows no time; its fields start at 00.
            var parts = String(time).split(" ")
            var clock = parts.length > 1 ? parts[1].split(":") : []
            var fields = [textFieldHour, textFieldMin, textFieldSec]
            for (var i = 0; i < fields.length; ++i)
                fields[i].text = clock.length === 3 ? clock[i] : "00"
            comboBoxMode.currentIndex = entryIndex(comboBoxMode, action)
        } else {
            title.text = qsTr("Add Schedule Task")
            comboBoxCycle.currentIndex = 0
            comboBoxMode.currentIndex = 0
            textFieldHour.text = "00"
            textFieldMin.text = "00"
            textFieldSec.text = "00"
        }
    }

    function accept() {
        if (!inputComplete)
            return
        if (isUpdate) {
            listModelScheduleTask.updateTask(row, {
                cycle: comboBoxCycle.currentIndex,
                time: actionTime(),
                action: comboBoxMode.currentIndex
            })
        } else {
            listModelScheduleTask.addTask({
                cycle: comboBoxCycle.currentIndex,
                time: actionTime(),
                action: comboBoxMode.currentIndex,
                enable: true
            })
        }
        close()
    }

    onAboutToShow: fill()

    btnSure.enabled: inputComplete
    btnSure.onClicked: accept()
    btnCancel.onClicked: close()
    btnClose.onClicked: close()
}
