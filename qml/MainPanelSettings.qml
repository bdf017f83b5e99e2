import QtQuick 2.7
import QtQuick.Controls 1.4

// The settings page: a list of sections on the left, the chosen section's
// page on the right.
Rectangle {
    id: root
    width: 972
    height: 564
    color: "#F4F8F9"

    property alias listView: listView
    property alias tabView: tabView

    Row {
        x: 19
        y: 19
        width: 934
        height: 523

        Rectangle {
            width: 132
            height: parent.height
            color: "#FAFEFF"
            border.color: "#E2E6F2"

            ListView {
                id: listView
                objectName: "listViewSettings"
                anchors.fill: parent
                // The names are translated where they are shown, so that they
                // follow a change of language.
                model: ListModel {
                    ListElement { name: QT_TR_NOOP("Common Param.") }
                    ListElement { name: QT_TR_NOOP("E-Mail") }
                    ListElement { name: QT_TR_NOOP("Shutdown") }
                }
                delegate: SettingsListDelegate {
                    textContent: qsTr(name)
                }
            }
        }

        TabView {
            id: tabView
            objectName: "tabViewSettings"
            width: parent.width - 132
            height: parent.height
            tabsVisible: false
            frameVisible: false
            currentIndex: listView.currentIndex

            Tab {
                active: true
                SettingsCommon { objectName: "settingsCommon" }
            }
            Tab {
                active: true
                SettingsEMail { objectName: "settingsEMail" }
            }
            Tab {
                active: true
                SettingsShutdown { objectName: "settingsShutdown" }
            }
        }
    }
}
