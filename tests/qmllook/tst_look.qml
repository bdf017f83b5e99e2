import QtQuick 2.12
import QtTest 1.2
import Wendra 1.0

// The whole window in one language (lookLanguage, set by the runner): every
// page, tab, list and popup is opened in turn, and every text on it must fit
// its box (look.textProblems), every entry of a translated list must read in
// the language shown, and texts written by the pages follow a change of
// language. The documents are made first and the language installed after
// them, as the desktop program starts.
Item {
    id: stage
    width: 972
    height: 660

    // A change of language makes the engine evaluate every binding again,
    // this document's too. The cases therefore start from a timer, not from
    // a binding on windowShown, which would still be in its update.
    Timer {
        interval: 0
        running: testCase.windowShown
        onTriggered: testCase.when = true
    }

    TestCase {
        id: testCase
        name: "Look"
        when: false

        property var main: null
        // What did not fit in the current test function, one line each.
        property var problems: []

        readonly property var languageNames: ["en_GB", "zh_CN", "fr_FR", "ru_RU"]

        function initTestCase() {
            look.watchMessages()
            var component = Qt.createComponent("qrc:/qml/main.qml")
            compare(component.status, Component.Ready, component.errorString())
            main = component.createObject(stage)
            verify(main !== null)
            Translator.autoLanguage = false
            Translator.language = lookLanguage
            compare(Translator.language, lookLanguage)
        }

        function cleanupTestCase() {
            DevComm.openDevice(DevComm.COM, "None")
            main.destroy()
        }

        function init() {
            problems = []
        }

        function cleanup() {
            if (Translator.language !== lookLanguage)
                Translator.language = lookLanguage
        }

        // The texts below scope (an item or a popup) as they are shown now.
        function expectFit(scope, what) {
            var found = look.textProblems(scope)
            for (var i = 0; i < found.length; ++i)
                problems.push(languageNames[lookLanguage] + ", " + what + ": " + found[i])
        }

        // Fails with every text that did not fit (each one is logged in full).
        function verifyAllFit() {
            for (var i = 0; i < problems.length; ++i)
                console.log(problems[i])
            verify(problems.length === 0, problems.length + " text(s) do not fit, first: " + problems[0])
        }

        function mainForm() {
            return findChild(main, "mainForm")
        }

        function panel() {
            return mainForm().panel
        }

        // The page of the central panel at index (GlobalDataDef.MainTabType).
        function showPage(index) {
            mainForm().footerMenu.currentIndex = index
            compare(panel().currentIndex, index)
            var page = findChild(panel(), "tabView").getTab(index).item
            verify(page !== null)
            return page
        }

        function openPopup(popup, what) {
            popup.open()
            tryCompare(popup, "opened", true)
            expectFit(popup, what)
        }

        function closePopup(popup) {
            popup.close()
            tryCompare(popup, "visible", false)
        }

        // Every entry of a drop-down list, shown in its open list and chosen.
        function expectListFits(box, what) {
            openPopup(box.popup, what + " (open)")
            closePopup(box.popup)
            var chosen = box.currentIndex
            for (var i = 0; i < box.count; ++i) {
                box.currentIndex = i
                expectFit(box, what + " entry " + i)
            }
            box.currentIndex = chosen
        }

        // The entries of a list against the texts they are translated from.
        // Names of protocols read the same in every language.
        function compareEntries(box, context, sources) {
            compare(box.count, sources.length)
            for (var i = 0; i < sources.length; ++i) {
                var expected = qsTranslate(context, sources[i])
                compare(box.textAt(i), expected, context + " entry " + i)
                if (Translator.language !== Translator.EN_GB && sources[i] !== "STARTTLS" && sources[i] !== "SSL/TLS")
                    verify(box.textAt(i) !== sources[i], sources[i] + " is translated")
            }
        }

        // Another language than the one under test, for a change and back.
        function otherLanguage() {
            return lookLanguage === Translator.EN_GB ? Translator.FR_FR : Translator.EN_GB
        }

        // The value boxes of each row of state tiles stand on one line,
        // whatever their titles say.
        function expectValueBoxesInLine(info, what) {
            var rows = [[info.infoDevComm, info.infoInputStatus, info.infoBattVol],
                        [info.infoUPSFault, info.infoWorkStatus, info.infoSelfTest]]
            for (var r = 0; r < rows.length; ++r) {
                var first = rows[r][0].recMain.mapToItem(info, 0, 0).y
                for (var i = 1; i < rows[r].length; ++i) {
                    var y = rows[r][i].recMain.mapToItem(info, 0, 0).y
                    if (Math.abs(y - first) > 0.5)
                        problems.push(languageNames[lookLanguage] + ", " + what + ": the value box of "
                                      + rows[r][i].objectName + " stands at " + y + ", not at " + first)
                }
            }
        }

        function test_trayIconHasItsPictureWhenShown() {
            compare(look.messagesWith("No Icon set"), 0)
        }

        function test_deviceOffline() {
            var page = showPage(GlobalDataDef.MainTabDevice)
            DevComm.devDataChanged()
            var tabs = page.devData.tabView
            for (var i = 0; i < tabs.count; ++i) {
                tabs.currentIndex = i
                expectFit(main, "device page offline, tab " + i)
            }
            tabs.currentIndex = 0
            expectValueBoxesInLine(page.devInfo, "device page offline")
            verifyAllFit()
        }

        function test_deviceOnline() {
            var page = showPage(GlobalDataDef.MainTabDevice)
            verify(DevComm.openDevice(DevComm.COM, upsPort))
            tryVerify(function() { return DevComm.devData["devOnline"] === true }, 10000, "the UPS answers")
            var tabs = page.devData.tabView
            for (var i = 0; i < tabs.count; ++i) {
                tabs.currentIndex = i
                expectFit(main, "device page online, tab " + i)
            }
            tabs.currentIndex = 0

            // Every value a state tile can show, and both connection texts.
            var info = page.devInfo
            var values = [
                { tile: info.infoDevComm, texts: ["Conneted", "Disconnected"] },
                { tile: info.infoUPSFault, texts: ["Fault", "Normal"] },
                { tile: info.infoInputStatus, texts: ["Fault", "Normal"] },
                { tile: info.infoBattVol, texts: ["Low", "Normal"] },
                { tile: info.infoSelfTest, texts: ["In progress", "No"] },
                { tile: info.infoWorkStatus, texts: ["On Battery", "On Bypass", "On Mains"] }
            ]
            for (i = 0; i < values.length; ++i) {
                for (var j = 0; j < values[i].texts.length; ++j) {
                    values[i].tile.textMain.text = qsTranslate("MainDevInfo", values[i].texts[j])
                    expectFit(info, "state tile value " + values[i].texts[j])
                }
            }
            var status = ["UPS Conneted", "UPS Disconnected"]
            for (i = 0; i < status.length; ++i) {
                info.textDevStatus.text = qsTranslate("MainDevInfo", status[i])
                expectFit(info, status[i])
            }
            expectValueBoxesInLine(info, "device page online")
            DevComm.devDataChanged()
            verifyAllFit()
        }

        function test_schedule() {
            var page = showPage(GlobalDataDef.MainTabLogWork)
            listModelScheduleTask.addTask({ cycle: ScheduleTaskData.EveryMonth, time: "23:59:59",
                                            action: ScheduleTaskData.PowerOff, enable: true })
            tryVerify(function() { return page.listView.count === 1 })
            expectFit(main, "schedule page")

            var editor = findChild(page, "popupAdd")
            editor.isUpdate = false
            openPopup(editor, "task editor (add)")
            expectListFits(editor.comboBoxMode, "task type list")
            expectListFits(editor.comboBoxCycle, "cycle list")
            closePopup(editor)
            editor.isUpdate = true
            editor.time = "2026-12-14 23:59:59"
            openPopup(editor, "task editor (change)")
            closePopup(editor)

            var dialog = findChild(page, "msgDialog")
            openPopup(dialog, "delete question")
            closePopup(dialog)
            listModelScheduleTask.delTask(0)
            tryVerify(function() { return page.listView.count === 0 })
            verifyAllFit()
        }

        function test_control() {
            var page = showPage(GlobalDataDef.MainTabControl)
            expectFit(main, "control page")
            var dialog = findChild(page, "msgDialog")
            openPopup(dialog, "order notice")
            closePopup(dialog)
            verifyAllFit()
        }

        function settingsTab(index) {
            var page = showPage(GlobalDataDef.MainTabSetting)
            findChild(page, "listViewSettings").currentIndex = index
            var tab = findChild(page, "tabViewSettings").getTab(index).item
            verify(tab !== null)
            return tab
        }

        function test_settingsCommon() {
            var tab = settingsTab(0)
            expectFit(main, "common settings")
            expectListFits(tab.comboBoxCommType, "link type list")
            expectListFits(tab.comboBoxBaud, "baud list")
            expectListFits(tab.comboBoxLanguage, "language list")
            var messages = [qsTranslate("SettingsCommon", "Operation finished!"),
                            qsTranslate("SettingsCommon", "Are you sure to restore settings?!"),
                            qsTranslate("SettingsCommon", "Failed to open port: ") + "/dev/ttyUSB0"]
            for (var i = 0; i < messages.length; ++i) {
                tab.showMessage(GlobalDataDef.MsgDialogInformation,
                                GlobalDataDef.MsgDialogButtonSure | GlobalDataDef.MsgDialogButtonCancel, messages[i])
                tryCompare(tab.msgDialog, "opened", true)
                expectFit(tab.msgDialog, "common settings message " + i)
                closePopup(tab.msgDialog)
            }
            verifyAllFit()
        }

        function test_settingsEMail() {
            var tab = settingsTab(1)
            expectFit(main, "e-mail settings")
            expectListFits(tab.comboBoxEncrypt, "encryption list")

            // The progress line of the test mail, in each of its states.
            ServiceEMail.serverAddress = "127.0.0.1"
            ServiceEMail.serverPort = 1
            tab.btnTest.clicked()
            compare(tab.textTestProgress.text, qsTranslate("SettingsEMail", "Sending test E-Mail..."))
            expectFit(main, "test mail on its way")
            tryCompare(tab.textTestProgress, "text", qsTranslate("SettingsEMail", "Failed to send test E-Mail!"), 10000)
            expectFit(main, "test mail failed")
            tab.btnTest.clicked()
            ServiceEMail.emailFinished()
            compare(tab.textTestProgress.text, qsTranslate("SettingsEMail", "E-Mail has been sent."))
            expectFit(main, "test mail sent")

            tab.popupUser.isUpdate = false
            openPopup(tab.popupUser, "recipient popup (add)")
            openPopup(findChild(tab.popupUser, "msgDialogAddress"), "invalid address")
            closePopup(findChild(tab.popupUser, "msgDialogAddress"))
            closePopup(tab.popupUser)
            tab.popupUser.isUpdate = true
            openPopup(tab.popupUser, "recipient popup (change)")
            closePopup(tab.popupUser)
            openPopup(tab.popupSender, "sender popup")
            openPopup(findChild(tab.popupSender, "msgDialogAccount"), "invalid account")
            closePopup(findChild(tab.popupSender, "msgDialogAccount"))
            closePopup(tab.popupSender)
            verifyAllFit()
        }

        function test_settingsShutdown() {
            settingsTab(2)
            expectFit(main, "shutdown settings")
            verifyAllFit()
        }

        function test_history() {
            var page = showPage(GlobalDataDef.MainTabLogData)
            var list = findChild(page, "listViewLogData")
            for (var i = 0; i < 4; ++i) {
                list.currentIndex = i
                expectFit(main, "history tab " + i)
            }
            list.currentIndex = 0
            var dateEdit = findChild(page, "dateEditStart")
            // The calendar opens over the table: its own texts must fit.
            dateEdit.calendar.visible = true
            expectFit(dateEdit.calendar, "calendar of the start date")
            dateEdit.calendar.visible = false
            var dialog = findChild(page, "msgDialogLogData")
            openPopup(dialog, "export notice")
            closePopup(dialog)
            verifyAllFit()
        }

        function test_windowPopups() {
            showPage(GlobalDataDef.MainTabDevice)
            var alarms = findChild(main, "popupCurrentAlarm")
            openPopup(alarms, "current alarms")
            closePopup(alarms)
            var dialog = findChild(main, "msgDialog")
            openPopup(dialog, "shutdown warning")
            closePopup(dialog)
            expectFit(main, "title bar and footer")
            verifyAllFit()
        }

        // A drop-down list narrower than its text even at the smallest size
        // cuts the text short, with the whole of it as a tool tip.
        function test_cutShortOnlyWithTheWholeText() {
            var box = Qt.createQmlObject("SettingsComboBox { width: 90; model: [\"/dev/serial/by-id/usb-0403_6001-if00-port0\"] }",
                                         stage, "qrc:/qml/LookHost.qml")
            verify(box !== null)
            expectFit(box, "narrow drop-down list")
            verify(box.contentItem.truncated, "the text is cut short")
            box.destroy()
            verifyAllFit()
        }

        // The drop-down lists whose entries are translated show them in the
        // language on screen, from the start and after each change.
        function test_translatedListsFollowTheLanguage() {
            var editor = findChild(showPage(GlobalDataDef.MainTabLogWork), "popupAdd")
            var mail = settingsTab(1)
            var lists = [
                { box: editor.comboBoxMode, context: "PopupAddScheduleTaskForm.ui",
                  sources: ["Self-test for 10S", "Self-test to EOD", "UPS Power on", "Shutdown system and close UPS"] },
                { box: editor.comboBoxCycle, context: "PopupAddScheduleTaskForm.ui",
                  sources: ["One Shoot", "Every day", "Every Week", "Every Month"] },
                { box: mail.comboBoxEncrypt, context: "SettingsEMailForm.ui",
                  sources: ["None", "STARTTLS", "SSL/TLS"] }
            ]
            var languages = [lookLanguage, otherLanguage(), lookLanguage]
            for (var k = 0; k < languages.length; ++k) {
                Translator.language = languages[k]
                for (var i = 0; i < lists.length; ++i)
                    compareEntries(lists[i].box, lists[i].context, lists[i].sources)
            }
        }

        // Texts the pages wrote themselves read in the new language after a
        // change: the test mail's progress line and the status band's
        // connection texts while the UPS does not answer.
        function test_writtenTextsFollowTheLanguage() {
            DevComm.openDevice(DevComm.COM, "None")
            tryVerify(function() { return DevComm.devData["devOnline"] !== true }, 10000, "the link is closed")
            DevComm.devDataChanged()
            var info = showPage(GlobalDataDef.MainTabDevice).devInfo
            var mail = settingsTab(1)
            ServiceEMail.serverAddress = "127.0.0.1"
            ServiceEMail.serverPort = 1
            mail.btnTest.clicked()
            compare(mail.textTestProgress.text, qsTranslate("SettingsEMail", "Sending test E-Mail..."))

            Translator.language = otherLanguage()
            compare(mail.textTestProgress.text, qsTranslate("SettingsEMail", "Sending test E-Mail..."))
            compare(info.textDevStatus.text, qsTranslate("MainDevInfo", "UPS Disconnected"))
            compare(info.infoDevComm.textMain.text, qsTranslate("MainDevInfo", "Disconnected"))
            tryCompare(mail.textTestProgress, "text", qsTranslate("SettingsEMail", "Failed to send test E-Mail!"), 10000)

            Translator.language = lookLanguage
            compare(mail.textTestProgress.text, qsTranslate("SettingsEMail", "Failed to send test E-Mail!"))
            compare(info.textDevStatus.text, qsTranslate("MainDevInfo", "UPS Disconnected"))
        }
    }
}
