import QtQuick 2.12
import QtTest 1.2
import Wendra 1.0

// The window's shell: shared controls, title bar, footer menu, current-alarm
// popup and the root document's own behaviour. Items are made inside `root`
// (the TestCase item itself is not visible and would get no mouse events).
Item {
    id: root
    width: 1000
    height: 700

    // Makes an object from QML text as if it were a document of the
    // interface, so the interface's own types resolve by name.
    function createInInterface(text, parentItem) {
        return Qt.createQmlObject(text, parentItem || root, "qrc:/qml/TestHost.qml")
    }

    function component(name) {
        var c = Qt.createComponent("qrc:/qml/" + name + ".qml")
        if (c.status !== Component.Ready)
            console.log(c.errorString())
        return c
    }

    SignalSpy {
        id: spy
    }

    TestCase {
        name: "SharedControls"
        when: windowShown

        function test_imageButtonFollowsTheMouse() {
            var button = createTemporaryObject(component("ImageButton"), root, { "x": 100, "y": 100, "width": 120, "height": 64 })
            verify(button)
            // No frame until the pointer first enters.
            verify(Qt.colorEqual(button.border.color, "transparent"))
            verify(!button.hovered)

            var clicked = createTemporaryObject(signalSpyComponent, root, { "target": button, "signalName": "clicked" })
            mouseMove(button, 60, 32)
            tryCompare(button, "hovered", true)
            verify(Qt.colorEqual(button.border.color, "#00ac86"))

            mousePress(button, 60, 32)
            compare(button.border.width, 2)
            mouseRelease(button, 60, 32)
            compare(button.border.width, 1)
            compare(clicked.count, 1)

            mouseMove(root, 5, 5)
            tryCompare(button, "hovered", false)
            verify(Qt.colorEqual(button.border.color, "transparent"))
        }

        function test_msgDialogButtons_data() {
            return [
                { tag: "none", buttons: 0, sure: false, cancel: false },
                { tag: "sure", buttons: GlobalDataDef.MsgDialogButtonSure, sure: true, cancel: false },
                { tag: "cancel", buttons: GlobalDataDef.MsgDialogButtonCancel, sure: false, cancel: true },
                { tag: "both", buttons: 3, sure: true, cancel: true }
            ]
        }

        function test_msgDialogButtons(data) {
            var dialog = createTemporaryObject(component("MsgDialog"), root, { "textMsg": "Message", "buttons": data.buttons })
            verify(dialog)
            var accepted = createTemporaryObject(signalSpyComponent, root, { "target": dialog, "signalName": "accepted" })
            var rejected = createTemporaryObject(signalSpyComponent, root, { "target": dialog, "signalName": "rejected" })
            dialog.open()
            tryCompare(dialog, "opened", true)
            var sure = findChild(dialog.footer, "btnSure")
            var cancel = findChild(dialog.footer, "btnCancel")
            compare(sure.visible, data.sure)
            compare(cancel.visible, data.cancel)
            if (data.sure && data.cancel)
                tryVerify(function() { return cancel.x > sure.x }, 1000, "Cancel sits right of Sure")
            else if (data.sure)
                tryVerify(function() { return sure.x + sure.width === sure.parent.width }, 1000, "Sure alone at the right edge")

            // Neither Escape nor a click outside closes it.
            keyClick(Qt.Key_Escape)
            mouseClick(root, 3, 3)
            verify(dialog.visible)

            if (data.sure) {
                mouseClick(sure)
                tryCompare(dialog, "visible", false)
                compare(accepted.count, 1)
                compare(rejected.count, 0)
            } else if (data.cancel) {
                mouseClick(cancel)
                tryCompare(dialog, "visible", false)
                compare(rejected.count, 1)
                compare(accepted.count, 0)
            } else {
                dialog.close()
            }
        }

        function test_msgDialogIcon_data() {
            return [
                { tag: "no icon", type: GlobalDataDef.MsgDialogNoIcon, source: "" },
                { tag: "information", type: GlobalDataDef.MsgDialogInformation, source: "qrc:/res/image/information.png" },
                { tag: "question", type: GlobalDataDef.MsgDialogQuestion, source: "qrc:/res/image/question.png" },
                { tag: "warning", type: GlobalDataDef.MsgDialogWarning, source: "qrc:/res/image/warning.png" },
                { tag: "unknown", type: 4, source: "" },
                { tag: "negative", type: -1, source: "" }
            ]
        }

        function test_msgDialogIcon(data) {
            var dialog = createTemporaryObject(component("MsgDialog"), root, { "imageType": GlobalDataDef.MsgDialogWarning })
            var icon = findChild(dialog.header, "imageIcon")
            compare(String(icon.source), "qrc:/res/image/warning.png")
            // The header follows later changes of the type.
            dialog.imageType = data.type
            compare(dialog.imageSource(), data.source)
            compare(String(icon.source), data.source)
        }

        function test_msgDialogWrapsLongMessage() {
            var text = "A rather long message that cannot possibly fit on one line of a dialog this narrow"
            var dialog = createTemporaryObject(component("MsgDialog"), root, { "textMsg": text })
            dialog.open()
            tryCompare(dialog, "opened", true)
            var message = findChild(dialog.contentItem, "textMsg")
            compare(message.text, text)
            compare(dialog.width, 260)
            compare(dialog.height, 190)
            verify(message.lineCount > 1)
            verify(message.contentWidth <= message.width)
            dialog.close()
        }

        function test_commonButtonStyleFollowsEnabled() {
            var button = createInInterface("import QtQuick.Controls 1.4; Button { text: \"Apply\"; style: CommonButtonStyle {} }")
            var background = findChild(button, "commonButtonBackground")
            verify(background)
            verify(Qt.colorEqual(background.color, "#00ac86"))
            button.enabled = false
            verify(Qt.colorEqual(background.color, "grey"))
            button.enabled = true
            verify(Qt.colorEqual(background.color, "#00ac86"))
            compare(findChild(button, "commonButtonLabel").text, "Apply")
            button.destroy()
        }
    }

    Component {
        id: signalSpyComponent
        SignalSpy {}
    }

    TestCase {
        name: "Header"
        when: windowShown

        function test_titleAndButtons() {
            var header = createTemporaryObject(component("MainHeader"), root)
            verify(header)
            compare(findChild(header, "textName").text, "Tolvane Pro 2")
            var minimize = createTemporaryObject(signalSpyComponent, root, { "target": header, "signalName": "windowMinimize" })
            var close = createTemporaryObject(signalSpyComponent, root, { "target": header, "signalName": "windowClose" })
            mouseClick(findChild(header, "btnMinWindow"))
            compare(minimize.count, 1)
            compare(close.count, 0)
            mouseClick(findChild(header, "btnCloseWindow"))
            compare(close.count, 1)
            compare(minimize.count, 1)
        }
    }

    TestCase {
        name: "FooterMenu"
        when: windowShown

        readonly property var buttonNames: ["btnDevice", "btnLogWork", "btnControl", "btnSetting", "btnLogData"]
        readonly property var iconNames: ["dev", "logWork", "upsControl", "setting", "logData"]
        property var host: null
        property var footer: null
        property var popup: null

        // The footer reaches the popup by the id it has in the root document.
        function init() {
            host = createInInterface(
                "import QtQuick 2.7\n"
                + "Item { anchors.fill: parent\n"
                + "  property alias footer: footerMenu\n"
                + "  property alias popup: popupCurrentAlarm\n"
                + "  PopupCurrentAlarm { id: popupCurrentAlarm }\n"
                + "  MainFooterMenu { id: footerMenu; y: 596 }\n"
                + "}")
            footer = host.footer
            popup = host.popup
        }

        function cleanup() {
            [2, 4, 8].forEach(function(code) { Alarm.delAlarm(code) })
            host.destroy()
            host = null
        }

        function button(page) {
            return findChild(footer, buttonNames[page])
        }

        function verifySelected(page, selected) {
            var b = button(page)
            var icon = "qrc:/res/image/" + iconNames[page] + (selected ? "Clicked" : "") + ".png"
            compare(String(b.btnIcon.source), icon, buttonNames[page])
            verify(Qt.colorEqual(b.btnText.color, selected ? "#00ac86" : "black"), buttonNames[page])
        }

        function verifyOnlySelected(current) {
            for (var page = 0; page < buttonNames.length; ++page)
                verifySelected(page, page === current)
        }

        function test_startsOnDevicePage() {
            compare(footer.currentIndex, GlobalDataDef.MainTabDevice)
            verifySelected(GlobalDataDef.MainTabDevice, true)
        }

        function test_clickSelectsPage_data() {
            return [
                { tag: "Device", page: GlobalDataDef.MainTabDevice },
                { tag: "Schedule Task", page: GlobalDataDef.MainTabLogWork },
                { tag: "UPS Control", page: GlobalDataDef.MainTabControl },
                { tag: "Settings", page: GlobalDataDef.MainTabSetting },
                { tag: "Historical Data", page: GlobalDataDef.MainTabLogData }
            ]
        }

        function test_clickSelectsPage(data) {
            compare(button(data.page).btnText.text, data.tag)
            var changes = createTemporaryObject(signalSpyComponent, root, { "target": footer, "signalName": "currentIndexChanged" })
            mouseClick(button(data.page))
            compare(footer.currentIndex, data.page)
            verifyOnlySelected(data.page)
            compare(changes.count, data.page === GlobalDataDef.MainTabDevice ? 0 : 1)
            // Clicking the selected button again does nothing.
            mouseClick(button(data.page))
            compare(changes.count, data.page === GlobalDataDef.MainTabDevice ? 0 : 1)
        }

        function test_indexSetFromOutsideRecolours() {
            footer.currentIndex = GlobalDataDef.MainTabLogData
            verifyOnlySelected(GlobalDataDef.MainTabLogData)
            footer.currentIndex = GlobalDataDef.MainTabLogWork
            verifyOnlySelected(GlobalDataDef.MainTabLogWork)
            // A number that names no page leaves the buttons alone.
            footer.btnDeviceEnable(5, true)
            footer.btnDeviceEnable(-1, true)
            verifyOnlySelected(GlobalDataDef.MainTabLogWork)
        }

        function test_hoverPreviewsUnselectedButtonsOnly() {
            var settings = button(GlobalDataDef.MainTabSetting)
            mouseMove(settings, 60, 32)
            tryCompare(settings, "hovered", true)
            verifySelected(GlobalDataDef.MainTabSetting, true)
            mouseMove(root, 5, 5)
            tryCompare(settings, "hovered", false)
            verifySelected(GlobalDataDef.MainTabSetting, false)

            var device = button(GlobalDataDef.MainTabDevice)
            mouseMove(device, 60, 32)
            tryCompare(device, "hovered", true)
            mouseMove(root, 5, 5)
            tryCompare(device, "hovered", false)
            verifyOnlySelected(GlobalDataDef.MainTabDevice)
        }

        function test_badgeCountsCurrentAlarms() {
            var badge = findChild(footer, "recAlarmNum")
            var number = findChild(footer, "textAlarmNum")
            verify(!badge.visible)
            verify(Alarm.addAlarm(2))
            verify(badge.visible)
            compare(number.text, "1")
            verify(Alarm.addAlarm(4))
            compare(number.text, "2")
            Alarm.delAlarm(2)
            compare(number.text, "1")
            Alarm.delAlarm(4)
            verify(!badge.visible)
            // Hidden, the badge keeps its last number.
            compare(number.text, "1")
        }

        function test_badgeShowsAlarmsListedBeforeTheMenu() {
            verify(Alarm.addAlarm(8))
            var later = createInInterface("MainFooterMenu {}", root)
            verify(findChild(later, "recAlarmNum").visible)
            compare(findChild(later, "textAlarmNum").text, "1")
            later.destroy()
        }

        function test_alarmButtonOpensPopup() {
            verify(!popup.visible)
            mouseClick(findChild(footer, "btnAlarm"))
            tryCompare(popup, "opened", true)
            popup.close()
            tryCompare(popup, "visible", false)
        }
    }

    TestCase {
        name: "CurrentAlarmPopup"
        when: windowShown

        function cleanup() {
            [2, 4].forEach(function(code) { Alarm.delAlarm(code) })
        }

        function test_listFollowsAlarmsWhileOpen() {
            var popup = createTemporaryObject(component("PopupCurrentAlarm"), root)
            verify(popup)
            var list = findChild(popup.contentItem, "listView")
            popup.open()
            tryCompare(popup, "opened", true)
            compare(list.count, 0)

            verify(Alarm.addAlarm(2))
            compare(list.count, 1)
            verify(Alarm.addAlarm(4))
            compare(list.count, 2)
            var current = Alarm.allAlarm()
            for (var i = 0; i < current.length; ++i) {
                compare(list.model.get(i).time, current[i].time)
                compare(list.model.get(i).alarm, current[i].alarm)
                verify(current[i].alarm.length > 0)
            }
            Alarm.delAlarm(2)
            compare(list.count, 1)
            compare(list.model.get(0).alarm, Alarm.allAlarm()[0].alarm)

            // Escape does not close it, Sure does.
            keyClick(Qt.Key_Escape)
            verify(popup.visible)
            mouseClick(findChild(popup.contentItem, "btnSure"))
            tryCompare(popup, "visible", false)

            // Closed, it does not follow; opening again rebuilds the list.
            Alarm.delAlarm(4)
            compare(list.count, 1)
            popup.open()
            tryCompare(popup, "opened", true)
            compare(list.count, 0)
            popup.close()
        }
    }

    // The whole window with the five pages behind it.
    TestCase {
        name: "MainWindow"
        when: windowShown

        property var shell: null

        function initTestCase() {
            var c = component("main")
            compare(c.status, Component.Ready, c.errorString())
            shell = c.createObject(root)
            verify(shell)
        }

        function cleanupTestCase() {
            if (shell)
                shell.destroy()
        }

        function test_panelHoldsEveryPage() {
            var tabs = findChild(shell, "tabView")
            compare(tabs.count, 5)
            for (var i = 0; i < tabs.count; ++i)
                verify(tabs.getTab(i).item, "page " + i + " made at start")
        }

        function test_panelAndFooterKeepTheSamePage() {
            var form = findChild(shell, "mainForm")
            form.panel.currentIndex = GlobalDataDef.MainTabSetting
            compare(form.footerMenu.currentIndex, GlobalDataDef.MainTabSetting)
            verify(Qt.colorEqual(findChild(form.footerMenu, "btnSetting").btnText.color, "#00ac86"))
            verify(Qt.colorEqual(findChild(form.footerMenu, "btnDevice").btnText.color, "black"))

            mouseClick(findChild(form.footerMenu, "btnLogData"))
            compare(form.panel.currentIndex, GlobalDataDef.MainTabLogData)
            form.footerMenu.currentIndex = GlobalDataDef.MainTabDevice
            compare(form.panel.currentIndex, GlobalDataDef.MainTabDevice)
        }

        function test_trayIcon() {
            var tray = findChild(shell, "systemTray")
            verify(tray)
            compare(String(tray.iconSource), "qrc:/res/image/Tolvine.ico")
            // No link under test: the UPS reads as not connected.
            compare(tray.tooltip, "UPS Disconnect")
        }

        // The tooltip says whether the UPS answers, from its first reply
        // until the link is lost.
        function test_trayTooltipFollowsTheLink() {
            var tray = findChild(shell, "systemTray")
            var port = upsSimulator.start()
            verify(port !== "", "the UPS simulator runs")
            try {
                verify(DevComm.openDevice(DevComm.COM, port))
                tryCompare(tray, "tooltip", "UPS Conneted", 10000)
                verify(DevComm.devData["devOnline"])
            } finally {
                DevComm.openDevice(DevComm.COM, "None")
            }
            verify(!DevComm.devData["devOnline"])
            compare(tray.tooltip, "UPS Disconnect")
            // The alarm tests start from an empty list.
            Alarm.delAlarm(Alarm.CommLost)
            Alarm.delAlarm(Alarm.CommNormal)
        }

        function test_shutdownCountdownWarns() {
            var dialog = findChild(shell, "msgDialog")
            verify(dialog)
            // A cancelled countdown (0 s) shows nothing.
            ServiceShutdown.shutdownStarted(0)
            wait(50)
            verify(!dialog.visible)

            ServiceShutdown.shutdownStarted(60)
            tryCompare(dialog, "opened", true)
            compare(dialog.textMsg, "Shutdown event activated!")
            compare(dialog.imageType, GlobalDataDef.MsgDialogWarning)
            var sure = findChild(dialog.footer, "btnSure")
            verify(sure.visible)
            verify(!findChild(dialog.footer, "btnCancel").visible)
            // It waits for Sure.
            keyClick(Qt.Key_Escape)
            verify(dialog.visible)
            mouseClick(sure)
            tryCompare(dialog, "visible", false)
        }

        function test_alarmButtonOpensTheCurrentAlarms() {
            var popup = findChild(shell, "popupCurrentAlarm")
            verify(popup)
            mouseClick(findChild(shell, "btnAlarm"))
            tryCompare(popup, "opened", true)
            mouseClick(findChild(popup.contentItem, "btnSure"))
            tryCompare(popup, "visible", false)
        }

        function test_dragOnlyFromFreeSpots() {
            var drag = findChild(shell, "dragArea")
            // The title bar's own area, beside the name: free for dragging.
            mousePress(shell, 600, 20)
            compare(drag.clickPos, Qt.point(600, 20))
            mouseMove(shell, 610, 25)
            mouseRelease(shell, 610, 25)
            // A button keeps its own press; the window does not move.
            mousePress(findChild(shell, "btnCloseWindow"), 5, 5)
            compare(drag.clickPos, Qt.point(600, 20))
            mouseRelease(findChild(shell, "btnCloseWindow"), 5, 5)
        }
    }
}
