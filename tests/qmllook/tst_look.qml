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
        // whatever their titles say, and those above one another in one
        // column, whatever their icons.
        function expectValueBoxesInLine(info, what) {
            var rows = [[info.infoDevComm, info.infoInputStatus, info.infoBattVol],
                        [info.infoUPSFault, info.infoWorkStatus, info.infoSelfTest]]
            for (var r = 0; r < rows.length; ++r) {
                for (var i = 0; i < rows[r].length; ++i) {
                    var box = rows[r][i].recMain.mapToItem(info, 0, 0)
                    var inRow = rows[r][0].recMain.mapToItem(info, 0, 0)
                    var inColumn = rows[0][i].recMain.mapToItem(info, 0, 0)
                    if (Math.abs(box.y - inRow.y) > 0.5)
                        problems.push(languageNames[lookLanguage] + ", " + what + ": the value box of "
                                      + rows[r][i].objectName + " stands at y " + box.y + ", not at " + inRow.y)
                    if (Math.abs(box.x - inColumn.x) > 0.5)
                        problems.push(languageNames[lookLanguage] + ", " + what + ": the value box of "
                                      + rows[r][i].objectName + " stands at x " + box.x + ", not at " + inColumn.x)
                }
            }
        }

        // The values of the data tiles in one row stand on one line.
        function expectTileValuesInLine(page, what) {
            var rows = [[page.itemInputVol, page.itemOutputVol, page.itemInputFreq, page.itemBattVol],
                        [page.itemLoad, page.itemTemp]]
            for (var r = 0; r < rows.length; ++r) {
                var first = rows[r][0].textMain.mapToItem(page, 0, 0).y
                for (var i = 1; i < rows[r].length; ++i) {
                    var y = rows[r][i].textMain.mapToItem(page, 0, 0).y
                    if (Math.abs(y - first) > 0.5)
                        problems.push(languageNames[lookLanguage] + ", " + what + ": the value of "
                                      + rows[r][i].objectName + " stands at y " + y + ", not at " + first)
                }
            }
        }

        // Texts that belong together are shown at one size.
        function expectOneSize(texts, what) {
            verify(texts.length > 1, what + ": " + texts.length + " text(s) found")
            for (var i = 1; i < texts.length; ++i) {
                if (texts[i].fontInfo.pixelSize !== texts[0].fontInfo.pixelSize)
                    problems.push(languageNames[lookLanguage] + ", " + what + ": \"" + texts[i].text + "\" at "
                                  + texts[i].fontInfo.pixelSize + " px, \"" + texts[0].text + "\" at "
                                  + texts[0].fontInfo.pixelSize + " px")
            }
        }

        // The shown texts below scope that read the given sources of a document.
        function textsOf(scope, context, sources) {
            return look.textItems(scope, sources.map(function (source) { return qsTranslate(context, source) }))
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
            expectTileValuesInLine(findChild(page, "pageItem"), "data tiles")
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
            // The logo shows whole within the page the settings frame shows.
            var frame = findChild(showPage(GlobalDataDef.MainTabSetting), "tabViewSettings")
            var logo = tab.imgLogo.mapToItem(frame, 0, 0)
            verify(logo.y + tab.imgLogo.height <= frame.height - 2,
                   "the logo ends at " + (logo.y + tab.imgLogo.height) + " in a frame " + frame.height + " high")
            expectListFits(tab.comboBoxCommType, "link type list")
            expectListFits(tab.comboBoxBaud, "baud list")
            expectListFits(tab.comboBoxLanguage, "language list")
            var messages = [qsTranslate("SettingsCommon", "Operation finished!"),
                            qsTranslate("SettingsCommon", "Are you sure to restore settings?!"),
                            qsTranslate("SettingsCommon", "Failed to open port: ") + "/dev/ttyUSB0",
                            qsTranslate("SettingsCommon", "No program to open folders was found. The data folder is:")
                            + "\n/opt/tolvane-pro-2"]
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
            tab.popupUser.address = ""
            openPopup(tab.popupUser, "recipient popup (add)")
            // The line under the field while its text is no address yet.
            tab.popupUser.textFieldAddr.text = "jean-luc@my-company"
            verify(tab.popupUser.textHint.visible)
            expectFit(tab.popupUser, "recipient popup (no address yet)")
            openPopup(findChild(tab.popupUser, "msgDialogAddress"), "invalid address")
            closePopup(findChild(tab.popupUser, "msgDialogAddress"))
            closePopup(tab.popupUser)
            tab.popupUser.isUpdate = true
            openPopup(tab.popupUser, "recipient popup (change)")
            closePopup(tab.popupUser)
            tab.popupSender.account = "ups-mail@example"
            openPopup(tab.popupSender, "sender popup")
            verify(tab.popupSender.textHint.visible)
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

        // The device tabs keep their places whichever of them is selected
        // (the selected title is bold).
        function test_deviceTabsKeepTheirPlaces() {
            var tabs = showPage(GlobalDataDef.MainTabDevice).devData.tabView
            var titles = ["Mimic", "Dial", "Data", "Chart", "Info."].map(function (title) {
                return qsTranslate("MainDevDataForm.ui", title)
            })
            var places = null
            for (var i = 0; i < tabs.count; ++i) {
                tabs.currentIndex = i
                var items = look.textItems(tabs, titles)
                compare(items.length, titles.length)
                var centres = items.map(function (item) { return Math.round(item.mapToItem(tabs, item.width / 2, 0).x) })
                if (places === null)
                    places = centres
                compare(centres, places, "tab " + i + " selected")
            }
            tabs.currentIndex = 0
        }

        // The figures around a gauge stand clear of its tick marks: inside
        // the marks' inner ends by at least 2 pixels.
        function test_dialLabelsClearOfTheTicks() {
            var page = showPage(GlobalDataDef.MainTabDevice)
            page.devData.tabView.currentIndex = 1
            var dials = [findChild(page, "dialLoad"), findChild(page, "dialBatt")]
            for (var d = 0; d < dials.length; ++d) {
                var dial = dials[d].dial
                var r = Math.min(dial.width, dial.height) / 2
                var innerEnd = r - 20 - r * 0.06
                var figures = []
                for (var v = dial.minimumValue; v <= dial.maximumValue; v += dials[d].labelStepSize)
                    figures.push(String(v))
                var labels = look.textItems(dial, figures)
                verify(labels.length >= figures.length, labels.length + " figures found")
                for (var i = 0; i < labels.length; ++i) {
                    var far = 0
                    var corners = [[0, 0], [labels[i].contentWidth, 0], [0, labels[i].contentHeight],
                                   [labels[i].contentWidth, labels[i].contentHeight]]
                    for (var c = 0; c < corners.length; ++c) {
                        var p = labels[i].mapToItem(dial, corners[c][0], corners[c][1])
                        far = Math.max(far, Math.sqrt((p.x - r) * (p.x - r) + (p.y - r) * (p.y - r)))
                    }
                    verify(far <= innerEnd - 2, dials[d].objectName + " figure " + labels[i].text + " reaches "
                           + far.toFixed(1) + " from the centre, the tick marks " + innerEnd.toFixed(1))
                }
            }
            page.devData.tabView.currentIndex = 0
        }

        // Labels that belong together share one size, in every language: the
        // band's two rows, the state tiles' titles and values, the data
        // tiles' titles, the task editor's labels, the history's date titles,
        // the rows of the left-hand lists, the words of each switch, and the
        // buttons of each page.
        function test_groupsShareOneSize() {
            var page = showPage(GlobalDataDef.MainTabDevice)
            var info = page.devInfo
            expectOneSize(textsOf(info, "MainDevInfoForm.ui", ["System Shutdown CountDown", "Battery Remaining Time"]),
                          "status band rows")
            var tiles = [info.infoDevComm, info.infoInputStatus, info.infoBattVol,
                         info.infoUPSFault, info.infoWorkStatus, info.infoSelfTest]
            expectOneSize(tiles.map(function (tile) { return tile.textTitle }), "state tile titles")
            var values = ["Conneted", "Normal", "Low", "In progress", "On Bypass", "No"]
            for (var i = 0; i < tiles.length; ++i)
                tiles[i].textMain.text = qsTranslate("MainDevInfo", values[i])
            expectOneSize(tiles.map(function (tile) { return tile.textMain }), "state tile values")
            DevComm.devDataChanged()
            var items = findChild(page, "pageItem")
            expectOneSize([items.itemInputVol, items.itemOutputVol, items.itemInputFreq, items.itemBattVol,
                           items.itemLoad, items.itemTemp].map(function (tile) { return tile.textTitle }),
                          "data tile titles")

            var schedule = showPage(GlobalDataDef.MainTabLogWork)
            expectOneSize(look.textItems(schedule.mouseAreaAddTask.parent,
                                         ["+", qsTranslate("MainPanelScheduleTaskForm.ui", "Add Task")]), "add task button")
            var editor = findChild(schedule, "popupAdd")
            editor.isUpdate = false
            editor.open()
            tryCompare(editor, "opened", true)
            expectOneSize(textsOf(editor, "PopupAddScheduleTaskForm.ui", ["Task Type:", "Execute Time:", "Execute Cyle:"]),
                          "task editor labels")
            expectOneSize(look.buttonLabels(editor), "task editor buttons")
            closePopup(editor)
            listModelScheduleTask.addTask({ cycle: ScheduleTaskData.EveryDay, time: "07:05:00",
                                            action: ScheduleTaskData.PowerOn, enable: true })
            tryVerify(function() { return schedule.listView.count === 1 })
            expectOneSize(textsOf(schedule.listView, "ScheduleTaskListDelegate", ["ON", "OFF"]), "task switch words")
            listModelScheduleTask.delTask(0)
            tryVerify(function() { return schedule.listView.count === 0 })

            var history = showPage(GlobalDataDef.MainTabLogData)
            expectOneSize(textsOf(history, "MainPanelLogDataForm.ui", ["Date Start:", "Date End:"]), "date titles")
            expectOneSize(textsOf(findChild(history, "listViewLogData"), "MainPanelLogDataForm.ui",
                                  ["Data", "Alarm", "Closed Records", "Self-test"]), "history list rows")
            expectOneSize(textsOf(findChild(showPage(GlobalDataDef.MainTabSetting), "listViewSettings"), "MainPanelSettings",
                                  ["Common Param.", "E-Mail", "Shutdown"]), "settings list rows")

            var question = findChild(schedule, "msgDialog")
            question.open()
            tryCompare(question, "opened", true)
            expectOneSize(look.buttonLabels(question), "question buttons")
            closePopup(question)
            for (var tab = 0; tab < 3; ++tab) {
                var labels = look.buttonLabels(settingsTab(tab))
                if (labels.length > 1)
                    expectOneSize(labels, "settings tab " + tab + " buttons")
            }
            var mail = settingsTab(1)
            mail.switchEMailEnable.checked = true
            expectOneSize(textsOf(mail, "SettingsEMailForm.ui", ["ON", "OFF"]), "mail switch words")
            mail.switchEMailEnable.checked = false
            verifyAllFit()
        }

        // The file dialogs of the pages, each opened by its button.
        function fileDialogs() {
            var history = showPage(GlobalDataDef.MainTabLogData)
            var common = settingsTab(0)
            var shutdown = settingsTab(2)
            return [{ what: "export dialog", dialog: history.fileDialog,
                      open: function () { showPage(GlobalDataDef.MainTabLogData); findChild(history, "btnPrint").clicked() } },
                    { what: "settings file dialog", dialog: common.fileDialog,
                      open: function () { settingsTab(0); common.btnSaveAs.clicked() } },
                    { what: "command file dialog", dialog: findChild(shutdown, "folderDialog"),
                      open: function () { settingsTab(2); shutdown.btnBrowse.clicked() } }]
        }

        // Nothing of Qt's own shows an English word in another language: its
        // file dialogs on the three pages that have one (opened after a
        // change of language, with files of each kind in their folder, and
        // none of their columns cut), and the texts around the date picker
        // (which itself reads en_GB). A text that reads the same in English
        // is allowed where it is a name, a number or a word of the language
        // itself.
        function test_noEnglishBesideTranslatedTexts() {
            if (lookLanguage === Translator.EN_GB)
                skip("the texts are English")
            look.makeHome(true)
            var history = showPage(GlobalDataDef.MainTabLogData)
            var dialogs = fileDialogs()
            var dateEdit = findChild(history, "dateEditStart")

            var seen = function () {
                var texts = []
                for (var i = 0; i < dialogs.length; ++i) {
                    dialogs[i].open()
                    tryVerify(function () { return look.dialogFiles() > 0 }, 5000, dialogs[i].what + " lists its folder")
                    texts.push(look.dialogTexts())
                    // The columns fit once the folder is read and sorted.
                    for (var w = 0; w < 40 && look.dialogCutColumns().length > 0; ++w)
                        wait(50)
                    var cut = look.dialogCutColumns()
                    for (var c = 0; c < cut.length; ++c)
                        problems.push(languageNames[Translator.language] + ", " + dialogs[i].what + ", cut column " + cut[c])
                    dialogs[i].dialog.close()
                    tryVerify(function () { return look.dialogTexts().length === 0 }, 5000, dialogs[i].what + " closes")
                }
                showPage(GlobalDataDef.MainTabLogData)
                dateEdit.calendar.visible = true
                texts.push(look.shownTexts(history, dateEdit.calendar))
                dateEdit.calendar.visible = false
                return texts
            }
            // Qt's widgets take a change of language from a posted event.
            Translator.language = Translator.EN_GB
            wait(0)
            var english = seen()
            Translator.language = lookLanguage
            wait(0)
            var shown = seen()
            var same = { fr_FR: ["Date", "Type", "Date de début :"], zh_CN: [], ru_RU: [] }[languageNames[lookLanguage]]
            var what = dialogs.map(function (d) { return d.what }).concat(["texts beside the date picker"])
            // A file size in a language without byte symbols of its own
            // ("2.93 KiB" in Chinese) reads as the symbols are written.
            var unit = /^[0-9.,\s]+[KMGTPE]i?B$/
            for (var k = 0; k < shown.length; ++k) {
                for (var i = 0; i < shown[k].length; ++i) {
                    var text = shown[k][i]
                    if (english[k].indexOf(text) >= 0 && /[A-Za-z]{2}/.test(text) && same.indexOf(text) < 0
                            && !unit.test(text))
                        problems.push(languageNames[lookLanguage] + ", " + what[k] + ": \"" + text + "\" is English")
                }
            }
            verifyAllFit()
        }

        // The file dialogs open in the desktop folder, or in the home folder
        // where there is no desktop folder.
        function test_fileDialogsOpenOnTheDesktop_data() {
            return [{ tag: "desktop", withDesktop: true }, { tag: "no desktop", withDesktop: false }]
        }

        function test_fileDialogsOpenOnTheDesktop(data) {
            var home = look.makeHome(data.withDesktop)
            var dialogs = fileDialogs()
            for (var i = 0; i < dialogs.length; ++i) {
                dialogs[i].open()
                tryVerify(function () { return look.dialogFolder() !== "" }, 5000, dialogs[i].what + " opens")
                compare(look.dialogFolder(), data.withDesktop ? home + "/Desktop" : home, dialogs[i].what)
                dialogs[i].dialog.close()
                tryVerify(function () { return look.dialogFolder() === "" }, 5000, dialogs[i].what + " closes")
            }
        }

        // Every window of the program (the main window, a file dialog) and the
        // tray carry the program's icon with each of its sizes.
        function test_windowsCarryTheProgramIcon() {
            var sizes = look.programIconSizes()
            compare(sizes, "256 128 64 48 32 16")
            var dialog = fileDialogs()[1]
            dialog.open()
            tryVerify(function () { return look.dialogTexts().length > 0 }, 5000, "the dialog opens")
            var windows = look.windowIcons()
            dialog.dialog.close()
            verify(windows.length >= 2, windows.join(" | "))
            for (var i = 0; i < windows.length; ++i)
                compare(windows[i].substring(windows[i].lastIndexOf(": ") + 2), sizes, windows[i])
            var tray = findChild(main, "systemTray")
            compare(look.trayIconSizes(tray.iconName, tray.iconSource), sizes, "the tray icon")
        }

        // The logo is found in a program folder whose name holds characters
        // that mean something in a URL.
        function test_logoInAnyProgramFolder_data() {
            return [{ tag: "hash", name: "Tolvane #2" }, { tag: "question mark", name: "why?" },
                    { tag: "percent", name: "100%41" }, { tag: "space and accent", name: "Programmes à moi" }]
        }

        function test_logoInAnyProgramFolder(data) {
            var folder = look.makeProgramFolder(data.name)
            var page = look.createInProgramFolder("qrc:/qml/SettingsCommon.qml", folder, stage)
            verify(page !== null)
            tryCompare(page.imgLogo, "status", Image.Ready, 5000)
            compare(page.imgLogo.sourceSize.width, 128)
            page.destroy()
        }

        // A drop-down list narrower than its text even at the smallest size
        // cuts the text short, with the whole of it as a tool tip.
        function test_cutShortOnlyWithTheWholeText() {
            var box = Qt.createQmlObject("SettingsComboBox { width: 90; model: [\"/dev/serial/by-id/usb-0403_6001-if00-port0\"] }",
                                         stage, "qrc:/qml/LookHost.qml")
            verify(box !== null)
            expectFit(box, "narrow drop-down list")
            verify(box.contentItem.truncated, "the text is cut short")
            // It ends, cut short, a few pixels before the triangle.
            var text = box.contentItem
            var end = text.mapToItem(box, text.width - text.rightPadding, 0).x
            verify(end <= box.indicator.x - 4, "the text ends at " + end + ", the triangle starts at " + box.indicator.x)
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
        // change: the test mail's progress line while the mail is on its way
        // (its result, once there, goes at the next change) and the status
        // band's connection texts while the UPS does not answer.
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
            compare(mail.textTestProgress.text, "")
            compare(info.textDevStatus.text, qsTranslate("MainDevInfo", "UPS Disconnected"))
        }
    }
}
