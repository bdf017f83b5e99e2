import QtQuick 2.4
import Wendra 1.0

// The task list with its editor and the delete confirmation. Every change
// goes to the task list model, which writes it to the database at once.
MainPanelScheduleTaskForm {
    id: root

    // Row of the task whose deletion waits for the user's answer.
    property int delIndex: 0

    function openAdd() {
        popupAdd.isUpdate = false
        popupAdd.open()
    }

    function openUpdate(index, data) {
        popupAdd.isUpdate = true
        popupAdd.row = index
        popupAdd.action = data.action
        popupAdd.time = data.time
        popupAdd.cycle = data.cycle
        popupAdd.open()
    }

    function askDelete(index) {
        delIndex = index
        msgDialog.open()
    }

    mouseAreaAddTask.onClicked: openAdd()

    listView.delegate: ScheduleTaskListDelegate {
        onItemDelClicked: root.askDelete(index)
        onItemUpdateClicked: root.openUpdate(index, data)
    }

    PopupAddScheduleTask {
        id: popupAdd
        objectName: "popupAdd"
        x: (root.width - width) / 2
        y: (root.height - height) / 2
    }

    MsgDialog {
        id: msgDialog
        objectName: "msgDialog"
        textMsg: qsTr("Are you sure to delete this task?")
        imageType: GlobalDataDef.MsgDialogQuestion
        buttons: GlobalDataDef.MsgDialogButtonSure | GlobalDataDef.MsgDialogButtonCancel
        onAccepted: listModelScheduleTask.delTask(root.delIndex)
    }
}
