import QtQuick 2.4
import QtQml 2.12
import Wendra 1.0

// Footer menu: five page buttons that choose the central panel's page (by
// GlobalDataDef.MainTabType) and the Alarm button with the current-alarm count.
MainFooterMenuForm {
    id: root

    property int currentIndex: GlobalDataDef.MainTabDevice

    // Per page index: the button, its plain picture and its selected picture.
    readonly property var pageButtons: [btnDevice, btnLogWork, btnControl, btnSetting, btnLogData]
    readonly property var plainIcons: [
        "qrc:/res/image/dev.png",
        "qrc:/res/image/logWork.png",
        "qrc:/res/image/upsControl.png",
        "qrc:/res/image/setting.png",
        "qrc:/res/image/logData.png"
    ]
    readonly property var selectedIcons: [
        "qrc:/res/image/devClicked.png",
        "qrc:/res/image/logWorkClicked.png",
        "qrc:/res/image/upsControlClicked.png",
        "qrc:/res/image/settingClicked.png",
        "qrc:/res/image/logDataClicked.png"
    ]

    // Gives the button of page `index` its selected (enable) or plain look;
    // an index that names no page changes nothing.
    function btnDeviceEnable(index, enable) {
        if (index !== Math.floor(index) || index < 0 || index >= pageButtons.length)
            return
        var button = pageButtons[index]
        button.btnIcon.source = enable ? selectedIcons[index] : plainIcons[index]
        button.btnText.color = enable ? "#00ac86" : "black"
    }

    function selectPage(page) {
        if (currentIndex !== page)
            currentIndex = page
    }

    // An unselected button shows the selected look while the pointer is on it.
    function hoverPage(page) {
        if (currentIndex !== page)
            btnDeviceEnable(page, pageButtons[page].hovered)
    }

    function updateAlarmNum() {
        if (Alarm.alarmNum > 0) {
            textAlarmNum.text = Alarm.alarmNum
            recAlarmNum.visible = true
        } else {
            recAlarmNum.visible = false
        }
    }

    onCurrentIndexChanged: {
        for (var page = GlobalDataDef.MainTabDevice; page <= GlobalDataDef.MainTabLogData; ++page)
            btnDeviceEnable(page, currentIndex === page)
    }

    Component.onCompleted: {
        btnDeviceEnable(GlobalDataDef.MainTabDevice, true)
        // Alarms listed before the menu was made show at once, not only at
        // the next change of their number.
        updateAlarmNum()
    }

    btnDevice.onClicked: selectPage(GlobalDataDef.MainTabDevice)
    btnLogWork.onClicked: selectPage(GlobalDataDef.MainTabLogWork)
    btnControl.onClicked: selectPage(GlobalDataDef.MainTabControl)
    btnSetting.onClicked: selectPage(GlobalDataDef.MainTabSetting)
    btnLogData.onClicked: selectPage(GlobalDataDef.MainTabLogData)

    btnDevice.onHoveredChanged: hoverPage(GlobalDataDef.MainTabDevice)
    btnLogWork.onHoveredChanged: hoverPage(GlobalDataDef.MainTabLogWork)
    btnControl.onHoveredChanged: hoverPage(GlobalDataDef.MainTabControl)
    btnSetting.onHoveredChanged: hoverPage(GlobalDataDef.MainTabSetting)
    btnLogData.onHoveredChanged: hoverPage(GlobalDataDef.MainTabLogData)

    // The popup lives in the root document, which places this menu.
    btnAlarm.onClicked: {
        if (typeof popupCurrentAlarm !== "undefined" && popupCurrentAlarm)
            popupCurrentAlarm.open()
    }

    Connections {
        target: Alarm
        function onAlarmNumChanged() {
            root.updateAlarmNum()
        }
    }
}
