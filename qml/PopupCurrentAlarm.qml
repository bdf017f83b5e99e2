import QtQuick 2.7
import QtQml 2.12
import QtQuick.Controls 2.4
import Wendra 1.0

// The current alarms with their times. The list is rebuilt from the alarm
// list when the popup opens and on every change while it stays open.
Popup {
    id: root

    // Only while shown: a closed popup does not follow the alarm list.
    function updateAlarm() {
        if (!visible)
            return
        listModel.clear()
        var alarms = Alarm.allAlarm()
        for (var i = 0; i < alarms.length; ++i)
            listModel.append({ "time": alarms[i].time, "alarm": alarms[i].alarm })
    }

    width: 600
    height: 400
    x: parent ? (parent.width - width) / 2 : 0
    y: parent ? (parent.height - height) / 2 : 0
    modal: true
    focus: true
    closePolicy: Popup.NoAutoClose

    onVisibleChanged: updateAlarm()

    Connections {
        target: Alarm
        function onAlarmNumChanged() {
            root.updateAlarm()
        }
    }

    ListModel {
        id: listModel
    }

    Rectangle {
        anchors.fill: parent
        border.color: "transparent"

        Column {
            anchors.fill: parent

            ListView {
                id: listView
                objectName: "listView"
                width: root.availableWidth
                height: 345
                clip: true
                currentIndex: -1
                model: listModel

                delegate: Rectangle {
                    width: root.availableWidth
                    height: 40
                    border.color: "#F6F6F6"

                    Row {
                        anchors.fill: parent

                        Text {
                            width: parent.width / 3
                            height: parent.height
                            text: time
                            horizontalAlignment: Text.AlignHCenter
                            verticalAlignment: Text.AlignVCenter
                        }
                        Text {
                            width: parent.width * 2 / 3
                            height: parent.height
                            text: alarm
                            horizontalAlignment: Text.AlignHCenter
                            verticalAlignment: Text.AlignVCenter
                        }
                    }
                }
            }

            Rectangle {
                width: root.availableWidth
                height: 40

                Button {
                    id: btnSure
                    objectName: "btnSure"
                    anchors.centerIn: parent
                    width: 110
                    height: 30
                    background: Rectangle {
                        color: "white"
                        radius: 5
                        border.width: 2
                        border.color: "#00ac86"
                    }
                    contentItem: Text {
                        text: qsTr("Sure")
                        font.bold: true
                        color: "#00ac86"
                        horizontalAlignment: Text.AlignHCenter
                        verticalAlignment: Text.AlignVCenter
                    }
                    onClicked: root.close()
                }
            }
        }
    }
}
