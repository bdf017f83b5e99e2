import QtQuick 2.4

Item {
    id: item1
    width: 972
    height: 660

    property alias header: header
    property alias panel: panel
    property alias footerMenu: footerMenu

    MainHeader {
        id: header
        objectName: "header"
        x: 0
        y: 0
        width: 972
        height: 41
    }

    // One pixel left of the edge, overlapping the title bar by one pixel and
    // the footer by eight; the footer, declared last, lies on top.
    MainPanel {
        id: panel
        objectName: "panel"
        x: -1
        y: 40
        width: 972
        height: 564
    }

    MainFooterMenu {
        id: footerMenu
        objectName: "footerMenu"
        x: 0
        y: 596
        width: 972
        height: 64
    }
}
