import QtQuick 2.12
import QtTest 1.2
import Qt.labs.platform 1.0 as Platform
import Wendra 1.0

// The shutdown settings page with the real ServiceShutdown and Settings
// behind it.
// TestCase itself is invisible: the documents under test go into this item.
Item {
    id: stage
    width: 972
    height: 564

    TestCase {
        id: testCase
        name: "SettingsShutdown"
        when: windowShown

        function createPage() {
            var component = Qt.createComponent("qrc:/qml/SettingsShutdown.qml")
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

        function init() {
            ServiceShutdown.wendraOffEnable = true
            ServiceShutdown.execEnable = 0
            ServiceShutdown.upsOffEnable = false
            ServiceShutdown.osOffEnable = false
            ServiceShutdown.mainFaultOffTime = 5
            ServiceShutdown.battLowOffTime = 2
            ServiceShutdown.mainFaultOffCap = 30
            ServiceShutdown.execTime = 3
            ServiceShutdown.upsOffTime = 4
            ServiceShutdown.execFile = ""
        }

        function test_pageShowsTheService() {
            ServiceShutdown.osOffEnable = true
            ServiceShutdown.execEnable = 1
            ServiceShutdown.upsOffEnable = true
            ServiceShutdown.execFile = "/opt/tools/off.sh"
            var page = createPage()
            compare(page.textFieldMainOff.text, "5")
            compare(page.textFieldBattOff.text, "2")
            compare(page.textFieldMainOffCap.text, "30")
            compare(page.textFieldExecTime.text, "3")
            compare(page.textFieldUPSOff.text, "4")
            compare(page.textFieldExec.text, "/opt/tools/off.sh")
            compare(page.checkBoxWendra.checked, true)
            compare(page.checkBoxOsOff.checked, true)
            compare(page.checkBoxExec.checked, true)
            compare(page.checkBoxUPSOff.checked, true)
        }

        function test_masterSwitchGatesItsGroup() {
            var page = createPage()
            var times = findChild(page, "groupTimes")
            var exec = findChild(page, "groupExec")
            var upsOff = findChild(page, "rowUPSOff")

            mouseClick(page.checkBoxUPSOff)
            compare(ServiceShutdown.upsOffEnable, true)
            compare(stored(Settings.ShutdownUPSOff), "true")
            verify(upsOff.enabled)

            mouseClick(page.checkBoxWendra)
            compare(page.checkBoxWendra.checked, false)
            compare(ServiceShutdown.wendraOffEnable, false)
            compare(stored(Settings.ShutdownEnable), "false")
            compare(times.enabled, false)
            compare(page.textFieldMainOff.enabled, false)
            compare(page.checkBoxOsOff.enabled, false)
            compare(page.checkBoxExec.enabled, false)
            compare(exec.enabled, false)
            // The UPS power-off does not depend on the master switch.
            verify(page.checkBoxUPSOff.enabled)
            verify(upsOff.enabled)
            verify(page.textFieldUPSOff.enabled)

            // The command group needs both its own box and the master switch.
            page.checkBoxExec.checked = true
            compare(ServiceShutdown.execEnable, 1)
            compare(exec.enabled, false)
            mouseClick(page.checkBoxWendra)
            compare(ServiceShutdown.wendraOffEnable, true)
            verify(times.enabled)
            verify(exec.enabled)
            verify(page.btnBrowse.enabled)

            mouseClick(page.checkBoxOsOff)
            compare(ServiceShutdown.osOffEnable, true)
            compare(stored(Settings.ShutdownOsOff), "true")
            mouseClick(page.checkBoxUPSOff)
            compare(ServiceShutdown.upsOffEnable, false)
            compare(upsOff.enabled, false)
        }

        function test_fieldsWriteTheService_data() {
            return [
                { tag: "mains fault minutes", field: "textFieldMainOff", text: "90", property: "mainFaultOffTime",
                  expected: 90, setting: Settings.ShutdownMainFaultTime },
                { tag: "mains fault zero", field: "textFieldMainOff", text: "0", property: "mainFaultOffTime",
                  expected: 0, setting: Settings.ShutdownMainFaultTime },
                { tag: "mains fault above range", field: "textFieldMainOff", text: "2881", property: "mainFaultOffTime",
                  expected: 5, setting: Settings.ShutdownMainFaultTime },
                { tag: "low battery minutes", field: "textFieldBattOff", text: "600", property: "battLowOffTime",
                  expected: 600, setting: Settings.ShutdownBattLowTime },
                { tag: "capacity", field: "textFieldMainOffCap", text: "100", property: "mainFaultOffCap",
                  expected: 100, setting: Settings.ShutdownMainFaultCap },
                { tag: "capacity zero", field: "textFieldMainOffCap", text: "0", property: "mainFaultOffCap",
                  expected: 30, setting: Settings.ShutdownMainFaultCap },
                { tag: "command time", field: "textFieldExecTime", text: "30", property: "execTime",
                  expected: 30, setting: Settings.ShutdownExecTime },
                { tag: "command time zero", field: "textFieldExecTime", text: "0", property: "execTime",
                  expected: 3, setting: Settings.ShutdownExecTime },
                { tag: "ups off delay", field: "textFieldUPSOff", text: "9", property: "upsOffTime",
                  expected: 9, setting: Settings.ShutdownUPSOffTime },
                { tag: "ups off delay ten", field: "textFieldUPSOff", text: "10", property: "upsOffTime",
                  expected: 4, setting: Settings.ShutdownUPSOffTime },
                { tag: "command file", field: "textFieldExec", text: "/opt/tools/power off.sh", property: "execFile",
                  expected: "/opt/tools/power off.sh", setting: Settings.ShutdownExecFile },
            ]
        }

        function test_fieldsWriteTheService(data) {
            ServiceShutdown.execEnable = 1
            ServiceShutdown.upsOffEnable = true
            var page = createPage()
            enter(page[data.field], data.text)
            compare(ServiceShutdown[data.property], data.expected)
            compare(stored(data.setting), String(data.expected))
        }

        function test_browseChoosesTheCommandFile_data() {
            return [
                { tag: "drive letter", url: "file:///C:/tools/off.bat", path: "C:/tools/off.bat" },
                { tag: "absolute path", url: "file:///opt/tools/off.sh", path: "/opt/tools/off.sh" },
                { tag: "escaped characters", url: "file:///opt/my%20tools/off%25.sh", path: "/opt/my tools/off%.sh" },
            ]
        }

        function test_browseChoosesTheCommandFile(data) {
            ServiceShutdown.execEnable = 1
            var page = createPage()
            page.execFileChosen(data.url)
            compare(page.url, data.url)
            compare(page.textFieldExec.text, data.path)
            compare(ServiceShutdown.execFile, data.path)
            compare(stored(Settings.ShutdownExecFile), data.path)
        }

        function test_browseOpensTheDialog() {
            ServiceShutdown.execEnable = 1
            var page = createPage()
            var dialog = findChild(page, "folderDialog")
            mouseClick(page.btnBrowse)
            compare(dialog.visible, true)
            compare(dialog.selectExisting, true)
            compare(dialog.title, "Browse")
            dialog.close()
        }

        function test_importAndRestoreReloadThePage() {
            var file = String(Platform.StandardPaths.writableLocation(Platform.StandardPaths.AppLocalDataLocation))
                    + "/data/shutdown settings.conf"
            ServiceShutdown.mainFaultOffTime = 15
            ServiceShutdown.upsOffEnable = true
            PageSettingsCommon.settingsSaveAs(file)

            var page = createPage()
            enter(page.textFieldMainOff, "20")
            mouseClick(page.checkBoxUPSOff)
            compare(ServiceShutdown.upsOffEnable, false)

            PageSettingsCommon.settingsImport(file)
            compare(ServiceShutdown.mainFaultOffTime, 15)
            compare(page.textFieldMainOff.text, "15")
            compare(page.checkBoxUPSOff.checked, true)

            PageSettingsCommon.settingsRestore()
            compare(page.textFieldMainOff.text, "0")
            compare(page.textFieldMainOffCap.text, "1")
            compare(page.textFieldUPSOff.text, "1")
            compare(page.checkBoxWendra.checked, false)
            compare(page.checkBoxUPSOff.checked, false)
            compare(ServiceShutdown.wendraOffEnable, false)
        }
    }
}
