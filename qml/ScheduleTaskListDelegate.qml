import QtQuick 2.4
import QtQuick.Controls 1.4
import QtQuick.Controls.Styles 1.4
import Wendra 1.0

// One scheduled task: its cycle, next run and action, the edit and delete
// buttons and the on/off switch, which writes the task's enable at once.
Rectangle {
    id: root
    width: 934
    height: 90
    color: ListView.isCurrentItem ? "lightblue" : "white"
    border.color: "#F6F6F6"

    // The row's roles read undefined while the list drops the delegate after
    // the model has been selected again.
    property int taskAction: action !== undefined ? action : -1

    signal itemDelClicked(int index)
    signal itemUpdateClicked(int index, var data)

    readonly property var cycleTexts: [
        { value: ScheduleTaskData.OneShoot, text: qsTr("One Shoot") },
        { value: ScheduleTaskData.EveryDay, text: qsTr("Daily") },
        { value: ScheduleTaskData.EveryWeek, text: qsTr("Weekly") },
        { value: ScheduleTaskData.EveryMonth, text: qsTr("Monthly") }
    ]
    readonly property var actionTexts: [
        { value: ScheduleTaskData.SelfTest10S, text: qsTr("Self-test for 10 secords") },
        { value: ScheduleTaskData.SelfTestToEOD, text: qsTr("Self-test to EOD") },
        { value: ScheduleTaskData.PowerOn, text: qsTr("UPS Power on") },
        { value: ScheduleTaskData.PowerOff, text: qsTr("System shutdown and close UPS") }
    ]

    function codeToString(table, code) {
        for (var i = 0; i < table.length; ++i) {
            if (table[i].value === code)
                return table[i].text
        }
        return qsTr("Unkown code: ") + code
    }

    function cycleToString(cycle) {
        return codeToString(cycleTexts, cycle)
    }

    function actionToString(action) {
        return codeToString(actionTexts, action)
    }

    MouseArea {
        anchors.fill: parent
        onClicked: root.ListView.view.currentIndex = index
    }

    Rectangle {
        x: 32
        y: 33
        width: 100
        height: 24
        radius: 4
        color: "#00ac86"

        Text {
            id: textCycle
            objectName: "textCycle"
            anchors.centerIn: parent
            color: "white"
            text: root.cycleToString(cycle)
        }
    }

    Column {
        x: 146
        y: 16
        width: 200
        height: 60
        spacing: 10

        Text {
            id: textActTime
            objectName: "textActTime"
            color: "#00ac86"
            font.pointSize: 16
            text: time
        }
        Text {
            id: textAction
            objectName: "textAction"
            color: "#7E7E7E"
            text: root.actionToString(root.taskAction)
        }
    }

    ToolButton {
        id: btnEdit
        objectName: "btnEdit"
        x: 718
        y: 35
        iconSource: "qrc:/res/image/edit.png"
        onClicked: root.itemUpdateClicked(index, { cycle: cycle, time: time, action: root.taskAction })
    }

    ToolButton {
        id: btnDel
        objectName: "btnDel"
        x: 762
        y: 35
        iconSource: "qrc:/res/image/delete.png"
        onClicked: root.itemDelClicked(index)
    }

    Switch {
        id: switchTask
        objectName: "switchTask"
        x: 818
        y: 38
        width: 92
        height: 24
        checked: false

        // The stored value comes back from the database as a number (1 or 0),
        // so it is compared as a truth value.
        onCheckedChanged: {
            if (checked !== Boolean(enable))
                model.enable = checked
        }

        style: SwitchStyle {
            groove: Rectangle {
                implicitWidth: 92
                implicitHeight: 24
                color: control.checked ? "#00ac86" : "#8C8C8C"
                border.color: control.checked ? "#00ac86" : "#8C8C8C"

                // The two words share one size, 3 pixels clear of the handle's edge.
                TextGroup {
                    id: words
                    texts: [textOn, textOff]
                }

                Text {
                    id: textOn
                    x: 0 + 3
                    width: 46 - 6
                    height: 24
                    horizontalAlignment: Text.AlignHCenter
                    verticalAlignment: Text.AlignVCenter
                    fontSizeMode: Text.HorizontalFit
                    minimumPointSize: 7
                    color: "white"
                    font.bold: true
                    font.pixelSize: words.pixelSize
                    text: qsTr("ON")
                }
                Text {
                    id: textOff
                    x: 46 + 3
                    width: 46 - 6
                    height: 24
                    horizontalAlignment: Text.AlignHCenter
                    verticalAlignment: Text.AlignVCenter
                    fontSizeMode: Text.HorizontalFit
                    minimumPointSize: 7
                    color: "white"
                    font.bold: true
                    font.pixelSize: words.pixelSize
                    text: qsTr("OFF")
                }
            }
            handle: Rectangle {
                implicitWidth: 46
                implicitHeight: 24
                border.color: control.checked ? "#00ac86" : "#8C8C8C"
            }
        }
    }

    Component.onCompleted: switchTask.checked = Boolean(enable)
}
