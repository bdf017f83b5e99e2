import QtQuick 2.7
import QtQuick.Controls 1.4
import QtQuick.Controls.Styles 1.4

Item {
    id: root
    width: 972
    height: 366

    property alias tabView: tabView
    property alias tabMimic: tabMimic
    property alias tabDial: tabDial
    property alias tabItem: tabItem
    property alias tabChart: tabChart
    property alias tabInfo: tabInfo

    Rectangle {
        anchors.fill: parent
        color: "#f4f8f9"
        border.color: "#00000000"

        TabView {
            id: tabView
            objectName: "tabView"
            anchors.fill: parent
            anchors.leftMargin: 18
            anchors.rightMargin: 18

            Tab {
                id: tabMimic
                title: qsTr("Mimic")
                active: true
                DevDataMimicPage {
                    objectName: "pageMimic"
                }
            }

            Tab {
                id: tabDial
                title: qsTr("Dial")
                active: true
                DevDataDialPage {
                    objectName: "pageDial"
                }
            }

            Tab {
                id: tabItem
                title: qsTr("Data")
                active: true
                DevDataItemPage {
                    objectName: "pageItem"
                }
            }

            Tab {
                id: tabChart
                title: qsTr("Chart")
                active: true
                DevDataChartPage {
                    objectName: "pageChart"
                }
            }

            Tab {
                id: tabInfo
                title: qsTr("Info.")
                active: true
                DevDataInfoPage {
                    objectName: "pageInfo"
                }
            }

            style: TabViewStyle {
                frameOverlap: 1
                frame: Rectangle {
                    color: "white"
                    border.color: "#E2E6F2"
                }
                leftCorner: Rectangle {
                    implicitWidth: 42
                    implicitHeight: 42
                    color: "transparent"
                    border.color: "transparent"

                    Image {
                        anchors.top: parent.top
                        anchors.bottom: parent.bottom
                        anchors.topMargin: 11
                        anchors.bottomMargin: 11
                        anchors.horizontalCenter: parent.horizontalCenter
                        fillMode: Image.PreserveAspectFit
                        source: "qrc:/res/image/tabIcon.png"
                    }
                }
                // A tab is as wide as its title in bold, selected or not, so
                // the tabs keep their places when the selection moves.
                tab: Rectangle {
                    implicitHeight: 42
                    implicitWidth: Math.max(Math.ceil(boldTitle.advanceWidth) + 20, 80)
                    radius: 2
                    color: "transparent"
                    border.color: "transparent"

                    TextMetrics {
                        id: boldTitle
                        font.pointSize: 14
                        font.bold: true
                        text: styleData.title
                    }

                    Text {
                        id: textTitle
                        anchors.centerIn: parent
                        text: styleData.title
                        font.pointSize: 14
                        color: styleData.selected ? "#00ac86" : "black"
                        font.bold: styleData.selected
                        font.underline: styleData.selected
                    }
                }
            }
        }
    }
}
