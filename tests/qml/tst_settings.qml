import QtQuick 2.12
import QtTest 1.2
import Qt.labs.platform 1.0 as Platform
import Wendra 1.0

// The settings frame and the common parameters page, with the real DevComm,
// Translator, Settings and settings-file helper behind them.
// TestCase itself is invisible: the documents under test go into this item.
Item {
    id: stage
    width: 972
    height: 564

    TestCase {
        id: testCase
        name: "SettingsCommon"
        when: windowShown

        readonly property string missingPort: "/dev/tolvane-test-no-such-port"

        function createDocument(file) {
            var component = Qt.createComponent("qrc:/qml/" + file)
            compare(component.status, Component.Ready, component.errorString())
            var object = createTemporaryObject(component, stage)
            verify(object !== null)
            return object
        }

        function createPage() {
            var page = createDocument("SettingsCommon.qml")
            verify(page.isInit)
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

        function init() {
            // Every case starts on USB with no serial port named and English.
            DevComm.openDevice(DevComm.COM, "")
            DevComm.openDevice(DevComm.USB)
            DevComm.setBaud(2400)
            Translator.autoLanguage = false
            Translator.language = Translator.EN_GB
        }

        function test_frameSwitchesSections() {
            var frame = createDocument("MainPanelSettings.qml")
            var tabView = frame.tabView
            compare(tabView.count, 3)
            for (var i = 0; i < 3; ++i)
                verify(tabView.getTab(i).item !== null, "tab " + i + " is loaded from the start")
            compare(tabView.getTab(0).item.objectName, "settingsCommon")
            compare(tabView.getTab(1).item.objectName, "settingsEMail")
            compare(tabView.getTab(2).item.objectName, "settingsShutdown")

            var list = frame.listView
            compare(list.count, 3)
            compare(tabView.currentIndex, 0)
            // Rows are 40 high: a click on the third row shows the shutdown page.
            mouseClick(list, 60, 2 * 40 + 20)
            compare(list.currentIndex, 2)
            compare(tabView.currentIndex, 2)
            mouseClick(list, 60, 40 + 20)
            compare(tabView.currentIndex, 1)
        }

        function test_pageShowsLinkAndVersion() {
            DevComm.setBaud(9600)
            DevComm.saveCycle = 45
            var page = createPage()
            compare(page.textVerTitle.text, "Tolvane Pro 2 version:")
            compare(page.textVerWendra.text, appVersion)
            compare(page.comboBoxCommType.currentIndex, DevComm.USB)
            compare(page.comboBoxPort.enabled, false)
            compare(page.comboBoxPort.model, DevComm.comPort)
            compare(page.comboBoxBaud.currentText, "9600")
            compare(page.indexBaud, 2)
            compare(page.textFiledRecInt.text, "45")
            // No logo file beside the test program: the area stays empty.
            compare(String(page.imgLogo.source), "")
        }

        // The serial ports present are followed only while someone sees the
        // page (its port list); otherwise only the chosen port is watched.
        function test_portListFollowedWhileShown() {
            var page = createPage()
            compare(DevComm.portListShown, true)
            page.visible = false
            compare(DevComm.portListShown, false)
            page.visible = true
            compare(DevComm.portListShown, true)
            page.visible = false
        }

        function test_unlistedBaudLeavesNoSelection() {
            DevComm.openDevice(DevComm.COM, "")
            DevComm.setBaud(1200)
            var page = createPage()
            compare(page.indexBaud, -1)
            compare(page.comboBoxBaud.currentIndex, -1)
            compare(DevComm.baud, 1200)
        }

        function test_linkTypeSwitchesTheLink() {
            var page = createPage()
            page.comboBoxCommType.currentIndex = DevComm.COM
            compare(DevComm.commType, DevComm.COM)
            compare(stored(Settings.UpsCommType), "1")
            compare(page.comboBoxPort.enabled, true)
            // No port chosen: nothing to open, so no warning.
            compare(page.msgDialog.visible, false)

            page.comboBoxCommType.currentIndex = DevComm.USB
            compare(DevComm.commType, DevComm.USB)
            compare(stored(Settings.UpsCommType), "0")
            compare(page.comboBoxPort.enabled, false)
            compare(page.comboBoxPort.currentIndex, 0)
        }

        function test_portThatDoesNotOpenIsReported() {
            // A port stored earlier that is gone now, with the link on USB.
            DevComm.openDevice(DevComm.COM, missingPort)
            DevComm.openDevice(DevComm.USB)
            var page = createPage()
            compare(page.comboBoxPort.currentText, missingPort)
            // Filling the lists at start opened nothing.
            compare(DevComm.commType, DevComm.USB)
            compare(page.msgDialog.visible, false)

            page.comboBoxCommType.currentIndex = DevComm.COM
            compare(DevComm.commType, DevComm.COM)
            tryCompare(page.msgDialog, "visible", true)
            compare(page.msgDialog.textMsg, "Failed to open port: " + missingPort)
            compare(page.msgDialog.imageType, GlobalDataDef.MsgDialogWarning)
            compare(page.msgDialog.buttons, GlobalDataDef.MsgDialogButtonSure)
            page.msgDialog.accept()
            tryCompare(page.msgDialog, "visible", false)
        }

        function test_portChoiceWhileSerial() {
            DevComm.openDevice(DevComm.COM, missingPort)
            var page = createPage()
            compare(page.comboBoxCommType.currentIndex, DevComm.COM)
            compare(page.comboBoxPort.enabled, true)
            page.comboBoxBaud.currentIndex = page.comboBoxBaud.find("4800")
            // Choosing "None" closes the serial link and keeps the chosen baud.
            var none = page.comboBoxPort.find(qsTr("None"))
            verify(none > 0)
            page.comboBoxPort.currentIndex = none
            compare(DevComm.commType, DevComm.COM)
            compare(DevComm.baud, 4800)
            compare(stored(Settings.UpsBaudRate), "4800")
            verify(DevComm.comPort[0] === qsTr("None"))
        }

        // The port chosen on the page stays chosen when the port list
        // changes and when the language changes: it is found by its name.
        function test_portKeptByNameWhenTheListChanges() {
            DevComm.openDevice(DevComm.COM, missingPort)
            DevComm.onTimerCOMTimeout() // the port list: the chosen port, "None", one port present
            var page = createPage()
            compare(page.comboBoxPort.model, [missingPort, qsTr("None"), "ttyTOLVANETEST0"])
            page.comboBoxPort.currentIndex = 1
            compare(DevComm.comPort, [qsTr("None"), "ttyTOLVANETEST0"])

            DevComm.comPortChanged()
            compare(page.comboBoxPort.currentIndex, 0)
            Translator.language = Translator.FR_FR
            compare(page.comboBoxPort.currentIndex, 0)
            compare(DevComm.comPort[0], page.comboBoxPort.currentText)
            verify(DevComm.comPort.indexOf("ttyTOLVANETEST0") > 0)
            compare(stored(Settings.UpsComPort), missingPort)
        }

        function test_baudWhileUsbOpensNoSerialLink() {
            var page = createPage()
            page.comboBoxBaud.currentIndex = page.comboBoxBaud.find("19200")
            compare(DevComm.baud, 19200)
            compare(DevComm.commType, DevComm.USB)
        }

        function test_recordInterval_data() {
            return [
                { tag: "in range", text: "120", saved: 120 },
                { tag: "lowest", text: "1", saved: 1 },
                { tag: "highest", text: "600", saved: 600 },
                { tag: "zero is refused", text: "0", saved: 60 },
                { tag: "above the range is refused", text: "601", saved: 60 },
            ]
        }

        function test_recordInterval(data) {
            DevComm.saveCycle = 60
            var page = createPage()
            enter(page.textFiledRecInt, data.text)
            compare(DevComm.saveCycle, data.saved)
            compare(stored(Settings.UpsDataSaveCycle), String(data.saved))
        }

        function test_languageFollowsThePage() {
            var page = createPage()
            page.comboBoxLanguage.currentIndex = Translator.FR_FR
            compare(Translator.language, Translator.FR_FR)
            compare(stored(Settings.LanguageType), "2")

            page.checkBoxLanguage.checked = true
            compare(Translator.autoLanguage, true)
            compare(Translator.language, Translator.Auto)
            compare(page.comboBoxLanguage.enabled, false)
            compare(stored(Settings.LanguageAuto), "true")
            // The automatic choice is not stored as a language.
            compare(stored(Settings.LanguageType), "2")

            page.checkBoxLanguage.checked = false
            compare(Translator.autoLanguage, false)
            compare(Translator.language, Translator.FR_FR)
            compare(page.comboBoxLanguage.enabled, true)
        }

        function test_languageChangedElsewhereIsShown() {
            var page = createPage()
            Translator.language = Translator.RU_RU
            compare(page.comboBoxLanguage.currentIndex, Translator.RU_RU)
            compare(page.checkBoxLanguage.checked, false)

            Translator.autoLanguage = true
            Translator.init()
            compare(page.checkBoxLanguage.checked, true)
            compare(page.comboBoxLanguage.enabled, false)
            // Showing the automatic choice stores nothing over the language.
            compare(stored(Settings.LanguageType), "3")
        }

        function test_exportImportRestore() {
            var root = String(Platform.StandardPaths.writableLocation(Platform.StandardPaths.AppLocalDataLocation))
            var file = root + "/data/exported settings.conf"
            DevComm.openDevice(DevComm.COM, missingPort)
            var page = createPage()
            // A port chosen on this page is chosen again after an import.
            var none = page.comboBoxPort.find(qsTr("None"))
            page.comboBoxPort.currentIndex = none

            page.comboBoxLanguage.currentIndex = Translator.ZH_CN
            page.dlgType = 0
            page.fileAccepted(file)
            tryCompare(page.msgDialog, "visible", true)
            compare(page.msgDialog.textMsg, "Operation finished!")
            compare(page.msgDialog.imageType, GlobalDataDef.MsgDialogInformation)
            page.msgDialog.accept()
            tryCompare(page.msgDialog, "visible", false)
            // That Sure restored nothing.
            compare(stored(Settings.LanguageType), "1")

            page.comboBoxLanguage.currentIndex = Translator.EN_GB
            page.dlgType = 1
            page.fileAccepted(file)
            compare(Translator.language, Translator.ZH_CN)
            compare(page.comboBoxLanguage.currentIndex, Translator.ZH_CN)
            compare(page.checkBoxLanguage.checked, false)
            compare(page.comboBoxPort.currentText, DevComm.comPort[0])
            compare(stored(Settings.UpsComPort), missingPort)
            page.msgDialog.accept()
            tryCompare(page.msgDialog, "visible", false)
        }

        function test_restoreAsksFirst() {
            var page = createPage()
            page.comboBoxLanguage.currentIndex = Translator.FR_FR

            // Cancelled: nothing restored, and a later Sure restores nothing either.
            mouseClick(page.btnReset)
            tryCompare(page.msgDialog, "visible", true)
            verify(page.isRestore)
            compare(page.msgDialog.textMsg, "Are you sure to restore settings?!")
            compare(page.msgDialog.buttons, GlobalDataDef.MsgDialogButtonSure | GlobalDataDef.MsgDialogButtonCancel)
            page.msgDialog.reject()
            tryCompare(page.msgDialog, "visible", false)
            verify(!page.isRestore)
            page.dlgType = 0
            page.fileAccepted(String(Platform.StandardPaths.writableLocation(
                                         Platform.StandardPaths.AppLocalDataLocation)) + "/data/other.conf")
            tryCompare(page.msgDialog, "visible", true)
            page.msgDialog.accept()
            tryCompare(page.msgDialog, "visible", false)
            compare(stored(Settings.LanguageType), "2")

            // Confirmed: the defaults are back and the page shows them.
            mouseClick(page.btnReset)
            tryCompare(page.msgDialog, "visible", true)
            page.msgDialog.accept()
            tryCompare(page.msgDialog, "visible", false)
            verify(!page.isRestore)
            compare(stored(Settings.LanguageType), "0")
            compare(stored(Settings.LanguageAuto), "true")
            compare(Translator.autoLanguage, true)
            compare(page.checkBoxLanguage.checked, true)
            compare(page.comboBoxLanguage.enabled, false)
        }

        // Without a program that opens folders (the interface tests' platform
        // has none), the page says so and names the data folder.
        function test_openPathWithoutAnOpener() {
            var page = createPage()
            mouseClick(page.btnOpenPath)
            tryCompare(page.msgDialog, "visible", true)
            compare(page.msgDialog.textMsg, "No program to open folders was found. The data folder is:\n"
                    + Settings.dataPath)
            compare(page.msgDialog.imageType, GlobalDataDef.MsgDialogWarning)
            compare(page.msgDialog.buttons, GlobalDataDef.MsgDialogButtonSure)
            page.msgDialog.accept()
            tryCompare(page.msgDialog, "visible", false)
        }

        function dataFile(name) {
            return String(Platform.StandardPaths.writableLocation(Platform.StandardPaths.AppLocalDataLocation))
                    .replace(/^file:\/\//, "") + "/data/" + name
        }

        function exists(path) {
            return PageSettingsCommon.existingFileUrl(path).toString() !== ""
        }

        // Saves through the dialog as a user does: "Save as...", a name
        // typed, the dialog's save button, and the notice closed.
        function saveAs(page, typed) {
            mouseClick(page.btnSaveAs)
            verify(fileDialogs.isOpen())
            compare(fileDialogs.enter(typed, true), "")
            tryCompare(page.msgDialog, "visible", true)
            compare(page.msgDialog.textMsg, "Operation finished!")
            page.msgDialog.accept()
            tryCompare(page.msgDialog, "visible", false)
        }

        // A name typed without an ending is saved with the filter's, so that
        // the import dialog, which lists *.conf, lists the file; a name with
        // an ending keeps it.
        function test_savedFileGetsItsEnding_data() {
            return [
                { tag: "bare name", typed: "settings-en", saved: "settings-en.conf" },
                { tag: "with the ending", typed: "settings-fr.conf", saved: "settings-fr.conf" },
                { tag: "with another ending", typed: "settings.ru", saved: "settings.ru" },
            ]
        }

        function test_savedFileGetsItsEnding(data) {
            var page = createPage()
            saveAs(page, dataFile(data.typed))
            verify(exists(dataFile(data.saved)), data.saved + " is saved")
            if (data.typed !== data.saved)
                verify(!exists(dataFile(data.typed)), data.typed + " is not saved")

            mouseClick(page.btnLookFor)
            page.fileDialog.folder = "file://" + dataFile("")
            var listed = data.saved.indexOf(".conf") > 0
            tryVerify(function () { return (fileDialogs.listed().indexOf(data.saved) >= 0) === listed }, 5000,
                      fileDialogs.listed().join(", "))
            page.fileDialog.close()
        }

        // The file with the ending added is the one asked about before it is
        // replaced: no keeps it and leaves the dialog open, yes replaces it.
        function test_replacingAsksFirst() {
            var page = createPage()
            saveAs(page, dataFile("replaced.conf"))

            mouseClick(page.btnSaveAs)
            var question = fileDialogs.enter(dataFile("replaced"), false)
            verify(question.indexOf("replaced.conf") >= 0, question)
            verify(fileDialogs.isOpen())
            compare(page.msgDialog.visible, false)

            compare(fileDialogs.enter(dataFile("replaced"), true), question)
            tryCompare(page.msgDialog, "visible", true)
            page.msgDialog.accept()
            tryCompare(page.msgDialog, "visible", false)
            verify(!fileDialogs.isOpen())
        }

        function test_fileButtonsSetUpTheDialog() {
            var page = createPage()
            mouseClick(page.btnSaveAs)
            compare(page.dlgType, 0)
            compare(page.fileDialog.selectExisting, false)
            compare(page.fileDialog.title, "Save as...")
            page.fileDialog.close()

            mouseClick(page.btnLookFor)
            compare(page.dlgType, 1)
            compare(page.fileDialog.selectExisting, true)
            compare(page.fileDialog.title, "Look for...")
            page.fileDialog.close()
        }
    }
}
