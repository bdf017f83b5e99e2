import QtQuick 2.7

Item {
    id: root
    width: 972
    height: 564

    property alias devInfo: devInfo
    property alias devData: devData

    MainDevInfo {
        id: devInfo
        objectName: "devInfo"
        x: 0
        y: 0
        width: 972
        height: 198
    }

    MainDevData {
        id: devData
        objectName: "devData"
        x: 0
        y: 199
        width: 972
        height: 366
    }
}
