import QtQuick 2.7
import QtQuick.Controls 1.4
import Wendra 1.0

// Historical data page: a list on the left switches between the stored
// readings, the alarm history, the closed-windows record and the self-tests;
// the date range and the search and export buttons sit above.
Rectangle {
    id: root

    property alias busyInd: busyInd
    property alias textProgress: textProgress
    property alias fileDialog: fileDialog
    property alias msgDialog: msgDialog
    property alias btnPrint: btnPrint
    property alias btnDate: btnDate
    property alias textTitleDateStart: textTitleDateStart
    property alias textTitleDateEnd: textTitleDateEnd
    property alias dateEditStart: dateEditStart
    property alias dateEditEnd: dateEditEnd
    property alias tableModelDevData: tableModelDevData
    property alias tableModelAlarm: tableModelAlarm
    property alias listView: listView
    property alias tabView: tabView

    width: 972
    height: 564
    color: "#F4F8F9"

    TableModelDevData {
        id: tableModelDevData
    }

    TableModelAlarm {
        id: tableModelAlarm
    }

    Rectangle {
        x: 19
        y: 18
        width: 2
        height: 16
        color: "#00ac86"
    }

    Text {
        x: 27
        y: 20
        text: qsTr("Historical Data")
    }

    Row {
        id: tabRow
        x: 19
        y: 44
        width: 914
        height: 503

        Rectangle {
            id: listFrame
            width: 132
            height: parent.height
            color: "#FAFEFF"
            border.color: "#E2E6F2"

            ListView {
                id: listView
                objectName: "listViewLogData"
                anchors.fill: parent
                currentIndex: 0
                model: ListModel {
                    ListElement {
                        name: qsTr("Data")
                    }
                    ListElement {
                        name: qsTr("Alarm")
                    }
                    ListElement {
                        name: qsTr("Closed Records")
                    }
                    ListElement {
                        name: qsTr("Self-test")
                    }
                }
                delegate: SettingsListDelegate {
                    textContent: name
                }
            }
        }

        TabView {
            id: tabView
            objectName: "tabViewLogData"
            width: tabRow.width - listFrame.width + 20
            height: tabRow.height
            tabsVisible: false
            currentIndex: listView.currentIndex

            Tab {
                active: true
                LogDevDataForm {
                    objectName: "logDevData"
                    tableView.model: tableModelDevData
                }
            }
            Tab {
                active: true
                LogAlarmDataForm {
                    objectName: "logAlarmData"
                    tableView.model: tableModelAlarm
                }
            }
            Tab {
                active: true
                LogClosedRecordsForm {
                    objectName: "logClosedRecords"
                }
            }
            Tab {
                active: true
                LogSelfTest {
                    objectName: "logSelfTest"
                }
            }
        }
    }

    TextGroup {
        id: dateTitles
        texts: [textTitleDateStart, textTitleDateEnd]
    }

    // Above the tabs, so that the calendars of the date fields open over them.
    Row {
        x: 300
        y: 14
        z: 1
        spacing: 10

        // As high as the date fields, on one line each at one size; 110
        // wide, so that the titles of every language keep that size.
        Text {
            id: textTitleDateStart
            objectName: "textTitleDateStart"
            width: 110
            height: dateEditStart.height
            anchors.verticalCenter: parent.verticalCenter
            horizontalAlignment: Text.AlignRight
            verticalAlignment: Text.AlignVCenter
            fontSizeMode: Text.HorizontalFit
            minimumPointSize: 7
            font.pixelSize: dateTitles.pixelSize
            text: qsTr("Date Start:")
        }
        DateEdit {
            id: dateEditStart
            objectName: "dateEditStart"
            z: 1
        }
        Text {
            id: textTitleDateEnd
            objectName: "textTitleDateEnd"
            width: 110
            height: dateEditEnd.height
            anchors.verticalCenter: parent.verticalCenter
            horizontalAlignment: Text.AlignRight
            verticalAlignment: Text.AlignVCenter
            fontSizeMode: Text.HorizontalFit
            minimumPointSize: 7
            font.pixelSize: dateTitles.pixelSize
            text: qsTr("Date End:")
        }
        DateEdit {
            id: dateEditEnd
            objectName: "dateEditEnd"
            z: 1
        }
    }

    LogDataButton {
        id: btnDate
        objectName: "btnDate"
        x: 843
        y: 14
        iconSource: "qrc:/res/image/search.png"
    }

    LogDataButton {
        id: btnPrint
        objectName: "btnPrint"
        x: 903
        y: 14
        iconSource: "qrc:/res/image/print.png"
    }

    BusyIndicator {
        id: busyInd
        anchors.centerIn: parent
        z: 1
        running: false
    }

    // How far a running export has come, below the busy indicator.
    Text {
        id: textProgress
        objectName: "textProgress"
        anchors.top: busyInd.bottom
        anchors.topMargin: 4
        anchors.horizontalCenter: busyInd.horizontalCenter
        z: 1
        visible: busyInd.running
        color: "#00ac86"
    }

    FileDialog {
        id: fileDialog
        objectName: "fileDialogLogData"
        title: qsTr("Save as...")
        selectExisting: false
        nameFilters: ["Excel files (*.xlsx)"]
    }

    MsgDialog {
        id: msgDialog
        objectName: "msgDialogLogData"
        textMsg: qsTr("Operation finished!")
        imageType: GlobalDataDef.MsgDialogInformation
        buttons: GlobalDataDef.MsgDialogButtonSure
    }
}
