import QtQuick 2.7
import QtQuick.Controls 1.4

// The central panel: the five pages in a tab view without tabs, indexed by
// GlobalDataDef.MainTabType. Every page is made at start and stays alive, so
// each keeps following its signals while another one is shown.
Item {
    id: panel
    width: 972
    height: 564

    property alias currentIndex: tabView.currentIndex

    TabView {
        id: tabView
        objectName: "tabView"
        anchors.fill: parent
        tabsVisible: false

        Tab {
            active: true
            MainPanelDev {
                id: pageDev
            }
        }
        Tab {
            active: true
            MainPanelScheduleTask {
                id: pageLogWork
            }
        }
        Tab {
            active: true
            MainPanelControl {
                id: pageControl
            }
        }
        Tab {
            active: true
            MainPanelSettings {
                id: pageSetting
            }
        }
        Tab {
            active: true
            MainPanelLogData {
                id: pageLogData
            }
        }
    }
}
