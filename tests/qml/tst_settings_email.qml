import QtQuick 2.12
import QtTest 1.2
import Qt.labs.platform 1.0 as Platform
import Wendra 1.0

// The e-mail settings page and its two popups, with the real ServiceEMail,
// recipient model and Settings behind them. No mail leaves the machine: the
// test mail goes to a closed port on 127.0.0.1.
// TestCase itself is invisible: the documents under test go into this item.
Item {
    id: stage
    width: 972
    height: 564

    TestCase {
        id: testCase
        name: "SettingsEMail"
        when: windowShown

        function createPage() {
            var component = Qt.createComponent("qrc:/qml/SettingsEMail.qml")
            compare(component.status, Component.Ready, component.errorString())
            var page = createTemporaryObject(component, stage)
            verify(page !== null)
            return page
        }

        function stored(type) {
            return String(Settings.getSettings(type))
        }

        function enter(field, text) {
            field.text = text
            field.forceActiveFocus()
            keyClick(Qt.Key_Return)
        }

        function recipients() {
            var list = []
            for (var i = 0; i < listModelEMailUser.rowCount(); ++i)
                list.push(String(listModelEMailUser.get(i)))
            return list
        }

        function clearRecipients() {
            while (listModelEMailUser.rowCount() > 0)
                listModelEMailUser.delUser(0)
        }

        // Opens the recipient popup with Add (or Modify), enters text and presses
        // its button.
        function submitRecipient(page, button, text) {
            mouseClick(button)
            tryCompare(page.popupUser, "opened", true)
            page.popupUser.textFieldAddr.text = text
            mouseClick(page.popupUser.btnAdd)
        }

        // Clicks into field and types text one key at a time.
        function typeInto(field, text) {
            mouseClick(field)
            verify(field.activeFocus)
            for (var i = 0; i < text.length; ++i)
                keyClick(text.charAt(i))
        }

        // The switch toggles at once from the keyboard (a click right after a
        // change would land while its handle is still moving).
        function toggleSwitch(page) {
            page.switchEMailEnable.forceActiveFocus()
            keyClick(Qt.Key_Space)
        }

        function init() {
            clearRecipients()
            ServiceEMail.enable = false
            ServiceEMail.authEnable = false
            ServiceEMail.dailyEnable = false
            ServiceEMail.encrypt = 0
            ServiceEMail.serverPort = 25
        }

        function test_pageShowsTheService() {
            ServiceEMail.senderName = "UPS room"
            ServiceEMail.senderAddress = "ups@example.com"
            ServiceEMail.serverAddress = "smtp.example.com"
            ServiceEMail.serverPort = 587
            ServiceEMail.encrypt = 2
            ServiceEMail.dailyHour = 7
            ServiceEMail.dailyMinute = 30
            ServiceEMail.dailySecond = 15
            ServiceEMail.dailyEnable = true
            ServiceEMail.authEnable = true
            ServiceEMail.enable = true
            listModelEMailUser.addUser("ops@example.com")

            var page = createPage()
            compare(page.textFiledSenderName.text, "UPS room")
            compare(page.textFiledSenderAddr.text, "ups@example.com")
            compare(page.textFiledServerAddr.text, "smtp.example.com")
            compare(page.textFiledServerPort.text, "587")
            compare(page.comboBoxEncrypt.currentIndex, 2)
            compare(page.spinBoxHour.value, 7)
            compare(page.spinBoxMin.value, 30)
            compare(page.spinBoxSec.value, 15)
            compare(page.radioLog.checked, true)
            compare(page.checkBoxAuth.checked, true)
            compare(page.switchEMailEnable.checked, true)
            compare(page.btnAuth.enabled, true)
            compare(page.spinBoxHour.enabled, true)
            compare(page.listView.count, 1)
            compare(page.listView.currentIndex, -1)
            // Loading the page stored nothing new.
            compare(ServiceEMail.encrypt, 2)
            compare(stored(Settings.EMailDailyTime), "07:30:15")
        }

        function test_switchEnablesTheControls() {
            ServiceEMail.authEnable = true
            ServiceEMail.dailyEnable = true
            var page = createPage()
            var followers = [page.checkBoxAuth, page.btnTest, page.textFiledSenderName, page.textFiledSenderAddr,
                             page.textFiledServerAddr, page.textFiledServerPort, page.btnDelete, page.btnModify,
                             page.btnAdd, page.radioLog, page.btnAuth, page.spinBoxHour, page.spinBoxMin,
                             page.spinBoxSec]
            for (var i = 0; i < followers.length; ++i)
                compare(followers[i].enabled, false, followers[i].objectName + " while mail is off")
            verify(page.comboBoxEncrypt.enabled)
            verify(page.listView.enabled)

            toggleSwitch(page)
            compare(page.switchEMailEnable.checked, true)
            compare(ServiceEMail.enable, true)
            compare(stored(Settings.EMailEnable), "true")
            for (i = 0; i < followers.length; ++i)
                compare(followers[i].enabled, true, followers[i].objectName + " while mail is on")

            // Authentication and the daily report each unlock their own controls.
            page.checkBoxAuth.checked = false
            compare(ServiceEMail.authEnable, false)
            compare(page.btnAuth.enabled, false)
            page.radioLog.checked = false
            compare(ServiceEMail.dailyEnable, false)
            compare(page.spinBoxHour.enabled, false)
            compare(page.spinBoxSec.enabled, false)

            toggleSwitch(page)
            compare(ServiceEMail.enable, false)
            compare(page.btnAdd.enabled, false)
            verify(page.comboBoxEncrypt.enabled)
        }

        function test_fieldsWriteTheService_data() {
            return [
                { tag: "sender name", field: "textFiledSenderName", text: "Server room", property: "senderName",
                  expected: "Server room", setting: Settings.EMailSenderName },
                { tag: "sender address", field: "textFiledSenderAddr", text: "ups@example.org",
                  property: "senderAddress", expected: "ups@example.org", setting: Settings.EMailSenderAddress },
                { tag: "server address", field: "textFiledServerAddr", text: "mail.example.org",
                  property: "serverAddress", expected: "mail.example.org", setting: Settings.EMailServerAddress },
                { tag: "server port", field: "textFiledServerPort", text: "465", property: "serverPort",
                  expected: 465, setting: Settings.EMailServerPort },
                { tag: "port that is no number", field: "textFiledServerPort", text: "smtp", property: "serverPort",
                  expected: 25, setting: Settings.EMailServerPort, shown: "25" },
                { tag: "port out of range", field: "textFiledServerPort", text: "70000", property: "serverPort",
                  expected: 25, setting: Settings.EMailServerPort, shown: "25" },
            ]
        }

        function test_fieldsWriteTheService(data) {
            ServiceEMail.enable = true
            var page = createPage()
            enter(page[data.field], data.text)
            compare(ServiceEMail[data.property], data.expected)
            compare(stored(data.setting), String(data.expected))
            compare(page[data.field].text, data.shown !== undefined ? data.shown : data.text)
        }

        function test_encryptionSurvivesALanguageChange() {
            var page = createPage()
            page.comboBoxEncrypt.currentIndex = 1
            compare(ServiceEMail.encrypt, 1)
            compare(stored(Settings.EMailEncrypt), "1")

            // The list put elsewhere meanwhile is set back by the language change.
            page.indexEncrypt = -1
            page.comboBoxEncrypt.currentIndex = 0
            compare(ServiceEMail.encrypt, 1)
            Translator.language = Translator.language === Translator.FR_FR ? Translator.EN_GB : Translator.FR_FR
            compare(page.comboBoxEncrypt.currentIndex, 1)
            compare(ServiceEMail.encrypt, 1)
            compare(stored(Settings.EMailEncrypt), "1")
            Translator.language = Translator.EN_GB
        }

        function test_dailyReportTime() {
            ServiceEMail.enable = true
            var page = createPage()
            mouseClick(page.radioLog)
            compare(page.radioLog.checked, true)
            compare(ServiceEMail.dailyEnable, true)
            verify(page.spinBoxMin.enabled)
            page.spinBoxHour.value = 23
            page.spinBoxMin.value = 5
            page.spinBoxSec.value = 59
            compare(ServiceEMail.dailyHour, 23)
            compare(ServiceEMail.dailyMinute, 5)
            compare(ServiceEMail.dailySecond, 59)
            compare(stored(Settings.EMailDailyTime), "23:05:59")
            compare(stored(Settings.EMailDailyEnable), "true")
        }

        function test_recipientsAddModifyDelete() {
            ServiceEMail.enable = true
            var page = createPage()

            submitRecipient(page, page.btnAdd, "ops@example.com")
            tryCompare(page.popupUser, "visible", false)
            submitRecipient(page, page.btnAdd, "night.shift@mail.example.org")
            tryCompare(page.popupUser, "visible", false)
            compare(recipients(), ["ops@example.com", "night.shift@mail.example.org"])
            compare(page.listView.count, 2)
            compare(page.listView.currentIndex, -1)

            // Modify without a selected row does nothing.
            mouseClick(page.btnModify)
            compare(page.popupUser.visible, false)

            // Select the second row, change it.
            mouseClick(page.listView, 100, 40 + 20)
            compare(page.listView.currentIndex, 1)
            mouseClick(page.btnModify)
            tryCompare(page.popupUser, "opened", true)
            compare(page.popupUser.isUpdate, true)
            compare(page.popupUser.title.text, "Modify")
            compare(page.popupUser.btnAdd.text, "Modify")
            compare(page.popupUser.textFieldAddr.text, "night.shift@mail.example.org")
            page.popupUser.textFieldAddr.text = "day.shift@mail.example.org"
            mouseClick(page.popupUser.btnAdd)
            tryCompare(page.popupUser, "visible", false)
            compare(recipients(), ["ops@example.com", "day.shift@mail.example.org"])
            compare(page.listView.currentIndex, -1)

            // Delete the first row, without asking.
            mouseClick(page.listView, 100, 20)
            compare(page.listView.currentIndex, 0)
            mouseClick(page.btnDelete)
            compare(recipients(), ["day.shift@mail.example.org"])
            compare(page.listView.currentIndex, -1)
            mouseClick(page.btnDelete)
            compare(recipients(), ["day.shift@mail.example.org"])
        }

        function test_recipientPopupClosesWithoutChange() {
            ServiceEMail.enable = true
            var page = createPage()
            mouseClick(page.btnAdd)
            tryCompare(page.popupUser, "opened", true)
            compare(page.popupUser.title.text, "Add")
            compare(page.popupUser.textFieldAddr.text, "")
            page.popupUser.textFieldAddr.text = "ops@example.com"
            mouseClick(page.popupUser.btnClose)
            tryCompare(page.popupUser, "visible", false)
            compare(recipients(), [])
        }

        // The address rule's table (tests/fixtures/mailaddresses.json): the
        // page takes what the rule takes, and nothing else, neither the
        // addresses that earlier versions let users store.
        function test_addressCheck_data() {
            var rows = []
            var i
            for (i = 0; i < mailAddressCases.accepted.length; ++i)
                rows.push({ tag: mailAddressCases.accepted[i], address: mailAddressCases.accepted[i], valid: true })
            var refused = mailAddressCases.earlier.concat(mailAddressCases.refused)
            for (i = 0; i < refused.length; ++i)
                rows.push({ tag: refused[i][0], address: refused[i][0], valid: false })
            // Long texts are judged at once, whatever their length.
            rows.push({ tag: "long run of letters", address: "abcdefghijklmnopqrstuvwxyzabcdefghijklmnopqrstuvwxyz!", valid: false })
            rows.push({ tag: "long dotted name", address: "a.b.c.d.e.f.g.h.i.j.k.l.m.n.o.p.q.r.s.t.u.v.w.x.y.z@example.com", valid: true })
            rows.push({ tag: "empty", address: "", valid: false })
            return rows
        }

        // The field keeps the text as it is; until it is an address the line
        // under it says so and Add stays inactive (a click does nothing).
        function test_addressCheck(data) {
            ServiceEMail.enable = true
            var page = createPage()
            var popup = page.popupUser
            submitRecipient(page, page.btnAdd, data.address)
            compare(popup.textFieldAddr.text, data.address)
            compare(popup.btnAdd.enabled, data.valid)
            compare(popup.textHint.visible, !data.valid && data.address.length > 0)
            if (data.valid) {
                tryCompare(popup, "visible", false)
                compare(recipients(), [data.address])
            } else {
                compare(popup.visible, true)
                compare(findChild(popup, "msgDialogAddress").visible, false)
                compare(recipients(), [])
                mouseClick(popup.btnClose)
                tryCompare(popup, "visible", false)
            }
        }

        // The login account follows the same rule, the same way.
        function test_accountCheck_data() {
            return test_addressCheck_data()
        }

        function test_accountCheck(data) {
            ServiceEMail.enable = true
            ServiceEMail.authEnable = true
            ServiceEMail.authAccount = "old@example.com"
            var page = createPage()
            var popup = page.popupSender
            mouseClick(page.btnAuth)
            tryCompare(popup, "opened", true)
            compare(popup.btnSure.enabled, true)
            popup.textFieldAccount.text = data.address
            compare(popup.btnSure.enabled, data.valid)
            compare(popup.textHint.visible, !data.valid && data.address.length > 0)
            mouseClick(popup.btnSure)
            if (data.valid) {
                tryCompare(popup, "visible", false)
                compare(ServiceEMail.authAccount, data.address)
            } else {
                compare(popup.visible, true)
                compare(ServiceEMail.authAccount, "old@example.com")
                mouseClick(popup.btnClose)
                tryCompare(popup, "visible", false)
            }
        }

        // Typed key by key, every character of an address stays where it was
        // typed, and so does one that makes no address.
        function test_fieldsTakeEveryKeyAsTyped_data() {
            return [
                { tag: "hyphens and a long top level", text: "jean-luc@my-company.info", valid: true },
                { tag: "plus and digits", text: "ops+ups2@example.test", valid: true },
                { tag: "a blank", text: "a b@example.com", valid: false },
                { tag: "a hyphen after the at sign", text: "a@-x.com", valid: false },
            ]
        }

        function test_fieldsTakeEveryKeyAsTyped(data) {
            ServiceEMail.enable = true
            ServiceEMail.authEnable = true
            var page = createPage()
            mouseClick(page.btnAdd)
            tryCompare(page.popupUser, "opened", true)
            typeInto(page.popupUser.textFieldAddr, data.text)
            compare(page.popupUser.textFieldAddr.text, data.text)
            compare(page.popupUser.btnAdd.enabled, data.valid)
            compare(page.popupUser.textHint.visible, !data.valid)
            mouseClick(page.popupUser.btnAdd)
            if (data.valid) {
                tryCompare(page.popupUser, "visible", false)
                compare(recipients(), [data.text])
            } else {
                mouseClick(page.popupUser.btnClose)
                tryCompare(page.popupUser, "visible", false)
                compare(recipients(), [])
            }

            ServiceEMail.authAccount = ""
            mouseClick(page.btnAuth)
            tryCompare(page.popupSender, "opened", true)
            typeInto(page.popupSender.textFieldAccount, data.text)
            compare(page.popupSender.textFieldAccount.text, data.text)
            compare(page.popupSender.btnSure.enabled, data.valid)
            compare(page.popupSender.textHint.visible, !data.valid)
            mouseClick(data.valid ? page.popupSender.btnSure : page.popupSender.btnClose)
            tryCompare(page.popupSender, "visible", false)
            compare(ServiceEMail.authAccount, data.valid ? data.text : "")
        }

        function test_senderLogin() {
            ServiceEMail.enable = true
            ServiceEMail.authEnable = true
            ServiceEMail.authAccount = "old@example.com"
            ServiceEMail.authPassword = "old secret"
            var page = createPage()
            var popup = page.popupSender
            var msgDialog = findChild(popup, "msgDialogAccount")
            verify(msgDialog !== null)
            verify(page.btnAuth.enabled)

            mouseClick(page.btnAuth)
            tryCompare(popup, "opened", true)
            compare(popup.textFieldAccount.text, "old@example.com")
            compare(popup.textFieldPassword.echoMode, TextInput.Password)
            compare(popup.textFieldPassword.text, "old secret")

            // An account that is no address is refused; nothing is stored.
            popup.textFieldAccount.text = "admin"
            popup.textFieldPassword.text = "new secret"
            compare(popup.btnSure.enabled, false)
            mouseClick(popup.btnSure)
            compare(msgDialog.visible, false)
            compare(popup.visible, true)
            compare(ServiceEMail.authAccount, "old@example.com")
            compare(ServiceEMail.authPassword, "old secret")

            popup.textFieldAccount.text = "admin@example.com"
            mouseClick(popup.btnSure)
            tryCompare(popup, "visible", false)
            compare(ServiceEMail.authAccount, "admin@example.com")
            compare(ServiceEMail.authPassword, "new secret")
            compare(stored(Settings.EMailAuthName), "admin@example.com")
            // The settings file holds the password coded, never as typed.
            verify(String(Settings.getSettings(Settings.EMailAuthPassword, true)).indexOf("new secret") === -1)
            // The closed popup keeps no copy of it.
            compare(popup.password, "")
            compare(popup.textFieldPassword.text, "")

            // An empty password is taken as it is; the close button changes nothing.
            mouseClick(page.btnAuth)
            tryCompare(popup, "opened", true)
            compare(popup.textFieldPassword.text, "new secret")
            popup.textFieldPassword.text = ""
            mouseClick(popup.btnSure)
            tryCompare(popup, "visible", false)
            compare(ServiceEMail.authPassword, "")
            mouseClick(page.btnAuth)
            tryCompare(popup, "opened", true)
            popup.textFieldAccount.text = "other@example.com"
            mouseClick(popup.btnClose)
            tryCompare(popup, "visible", false)
            compare(ServiceEMail.authAccount, "admin@example.com")
        }

        function test_testMailReportsItsEnd() {
            ServiceEMail.enable = true
            ServiceEMail.senderAddress = "ups@example.com"
            ServiceEMail.serverAddress = "127.0.0.1"
            ServiceEMail.serverPort = 1
            var page = createPage()

            // Mails that end while no test mail is pending change nothing.
            ServiceEMail.emailFinished()
            compare(page.textTestProgress.text, "")

            mouseClick(page.btnTest)
            compare(page.isTestSending, true)
            compare(page.textTestProgress.text, "Sending test E-Mail...")
            tryCompare(page.textTestProgress, "text", "Failed to send test E-Mail!", 15000)
            compare(page.isTestSending, false)

            ServiceEMail.emailFinished()
            compare(page.textTestProgress.text, "Failed to send test E-Mail!")
        }

        // A failed test mail: the port on 127.0.0.1 is closed.
        function failedTestMail() {
            ServiceEMail.enable = true
            ServiceEMail.senderName = "UPS room"
            ServiceEMail.senderAddress = "ups@example.com"
            ServiceEMail.serverAddress = "127.0.0.1"
            ServiceEMail.serverPort = 1
            ServiceEMail.authAccount = ""
            var page = createPage()
            mouseClick(page.btnTest)
            tryCompare(page.textTestProgress, "text", "Failed to send test E-Mail!", 15000)
            return page
        }

        // The result of the last test mail goes when the settings it was sent
        // with change, after an import or a restore and at a change of
        // language; other changes and a setting written again keep it.
        function test_testResultClears_data() {
            var file = String(Platform.StandardPaths.writableLocation(Platform.StandardPaths.AppLocalDataLocation))
                    + "/data/result settings.conf"
            return [
                { tag: "server address", cleared: true,
                  change: function (page) { enter(page.textFiledServerAddr, "localhost") } },
                { tag: "server port", cleared: true, change: function (page) { enter(page.textFiledServerPort, "2") } },
                { tag: "sender name", cleared: true,
                  change: function (page) { enter(page.textFiledSenderName, "Other room") } },
                { tag: "sender address", cleared: true,
                  change: function (page) { enter(page.textFiledSenderAddr, "other@example.com") } },
                { tag: "encryption", cleared: true, change: function (page) { page.comboBoxEncrypt.currentIndex = 1 } },
                { tag: "login", cleared: true, change: function (page) { mouseClick(page.checkBoxAuth) } },
                { tag: "login account", cleared: true,
                  change: function (page) { ServiceEMail.authAccount = "someone@example.com" } },
                { tag: "mail switched off", cleared: true, change: function (page) { toggleSwitch(page) } },
                { tag: "import of the same settings", cleared: true,
                  change: function (page) {
                      PageSettingsCommon.settingsSaveAs(file)
                      PageSettingsCommon.settingsImport(file)
                  } },
                { tag: "restore", cleared: true, change: function (page) { PageSettingsCommon.settingsRestore() } },
                { tag: "language", cleared: true,
                  change: function (page) {
                      Translator.language = Translator.FR_FR
                      Translator.language = Translator.EN_GB
                  } },
                { tag: "server address entered again", cleared: false,
                  change: function (page) { enter(page.textFiledServerAddr, "127.0.0.1") } },
                { tag: "daily report time", cleared: false, change: function (page) { page.spinBoxHour.value = 3 } },
                { tag: "recipient added", cleared: false,
                  change: function (page) { listModelEMailUser.addUser("ops@example.com") } },
            ]
        }

        function test_testResultClears(data) {
            var page = failedTestMail()
            data.change(page)
            compare(page.textTestProgress.text, data.cleared ? "" : "Failed to send test E-Mail!")
            compare(page.isTestSending, false)
        }

        // A test on its way keeps its line through such a change: it is sent
        // with the settings now in force, and its end shows.
        function test_pendingTestKeepsItsLine() {
            var page = failedTestMail()
            mouseClick(page.btnTest)
            compare(page.textTestProgress.text, "Sending test E-Mail...")
            enter(page.textFiledSenderName, "Other room")
            Translator.language = Translator.FR_FR
            Translator.language = Translator.EN_GB
            compare(page.textTestProgress.text, "Sending test E-Mail...")
            tryCompare(page.textTestProgress, "text", "Failed to send test E-Mail!", 15000)
        }

        function test_importAndRestoreReloadThePage() {
            var file = String(Platform.StandardPaths.writableLocation(Platform.StandardPaths.AppLocalDataLocation))
                    + "/data/mail settings.conf"
            ServiceEMail.senderName = "Exported"
            ServiceEMail.encrypt = 2
            ServiceEMail.enable = true
            listModelEMailUser.addUser("ops@example.com")
            PageSettingsCommon.settingsSaveAs(file)

            var page = createPage()
            enter(page.textFiledSenderName, "Changed")
            page.comboBoxEncrypt.currentIndex = 1
            toggleSwitch(page)
            compare(ServiceEMail.enable, false)

            PageSettingsCommon.settingsImport(file)
            compare(ServiceEMail.senderName, "Exported")
            compare(page.textFiledSenderName.text, "Exported")
            compare(page.comboBoxEncrypt.currentIndex, 2)
            compare(page.switchEMailEnable.checked, true)
            compare(page.btnAdd.enabled, true)
            compare(page.listView.count, 1)

            PageSettingsCommon.settingsRestore()
            compare(ServiceEMail.senderName, "")
            compare(page.textFiledSenderName.text, "")
            compare(page.switchEMailEnable.checked, false)
            compare(page.btnAdd.enabled, false)
            compare(page.comboBoxEncrypt.currentIndex, 0)
            compare(page.textFiledServerPort.text, "25")
            compare(page.spinBoxHour.value, 12)
            compare(page.listView.count, 0)
        }
    }
}
