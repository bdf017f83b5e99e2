import QtQuick 2.7
import QtQml 2.12
import QtQuick.Window 2.2
import Wendra 1.0

// Common parameters: the UPS link, the record interval, the interface
// language, settings files and version information. Every control writes its
// value at once.
SettingsCommonForm {
    id: root

    // What the file dialog is open for: 0 export, 1 import.
    property var dlgType
    // The link controls act only once the page has taken its values from DevComm.
    property bool isInit: false
    // The shared message dialog is asking the restore question.
    property bool isRestore: false
    // Set while the page refills the port list from DevComm, so that showing
    // the list opens no port.
    property bool isShowingPorts: false
    // Baud entry found at start.
    property int indexBaud: -1
    // Set while the page shows what Translator says, so that showing it does
    // not write it back (a half-updated page would store the old choice).
    property bool isShowingLanguage: false
    // Someone can see the page: DevComm follows the serial ports present only
    // then (otherwise it watches the chosen port alone).
    readonly property bool onScreen: visible && Window.visibility !== Window.Hidden
                                     && Window.visibility !== Window.Minimized

    Binding {
        target: DevComm
        property: "portListShown"
        value: root.onScreen
    }

    function selectedBaud() {
        var baud = parseInt(comboBoxBaud.currentText, 10)
        return isNaN(baud) ? 0 : baud
    }

    function openSelectedPort() {
        return DevComm.openDevice(DevComm.COM, comboBoxPort.currentText)
    }

    function showMessage(imageType, buttons, text) {
        msgDialog.imageType = imageType
        msgDialog.buttons = buttons
        msgDialog.textMsg = text
        msgDialog.open()
    }

    // The ports as DevComm lists them, the chosen one (first in the list, or
    // "None") selected by its name: an index remembered from an older list
    // may name another port.
    function showPorts() {
        var ports = DevComm.comPort
        isShowingPorts = true
        comboBoxPort.model = ports
        comboBoxPort.currentIndex = ports.length > 0 ? comboBoxPort.find(ports[0]) : -1
        isShowingPorts = false
    }

    function showLanguage() {
        var language = Translator.language
        var auto = Translator.autoLanguage
        isShowingLanguage = true
        if (auto) {
            comboBoxLanguage.enabled = false
            checkBoxLanguage.checked = true
        } else {
            checkBoxLanguage.checked = false
            comboBoxLanguage.enabled = true
            comboBoxLanguage.currentIndex = language
        }
        isShowingLanguage = false
        // The "None" entry is translated too.
        showPorts()
    }

    comboBoxCommType.onCurrentIndexChanged: {
        if (!isInit)
            return
        if (comboBoxCommType.currentIndex === DevComm.COM) {
            comboBoxPort.enabled = true
            var port = comboBoxPort.currentText
            if (!openSelectedPort())
                showMessage(GlobalDataDef.MsgDialogWarning, GlobalDataDef.MsgDialogButtonSure,
                            qsTr("Failed to open port: ") + port)
        } else {
            comboBoxPort.enabled = false
            comboBoxPort.currentIndex = 0
            DevComm.openDevice(DevComm.USB)
        }
    }

    comboBoxPort.onCurrentTextChanged: {
        if (!isInit || isShowingPorts || comboBoxCommType.currentIndex !== DevComm.COM)
            return
        var baud = selectedBaud()
        if (baud > 0)
            DevComm.setBaud(baud)
        openSelectedPort()
    }

    comboBoxBaud.onCurrentTextChanged: {
        if (!isInit)
            return
        var baud = selectedBaud()
        if (baud <= 0)
            return
        DevComm.setBaud(baud)
        if (comboBoxCommType.currentIndex === DevComm.COM)
            openSelectedPort()
    }

    textFiledRecInt.onEditingFinished: DevComm.saveCycle = parseInt(textFiledRecInt.text, 10)

    comboBoxLanguage.onCurrentIndexChanged: {
        if (!isShowingLanguage && comboBoxLanguage.currentIndex >= 0)
            Translator.language = comboBoxLanguage.currentIndex
    }

    checkBoxLanguage.onCheckedChanged: {
        if (isShowingLanguage)
            return
        Translator.autoLanguage = checkBoxLanguage.checked
        if (checkBoxLanguage.checked) {
            comboBoxLanguage.enabled = false
            Translator.language = Translator.Auto
        } else {
            comboBoxLanguage.enabled = true
            Translator.language = comboBoxLanguage.currentIndex
        }
    }

    // The file dialog opens in the desktop folder. It takes a folder given
    // before its first opening only once it is open: the folder comes after.
    function openOnDesktop() {
        fileDialog.open()
        fileDialog.folder = PageSettingsCommon.desktopFolder()
    }

    btnSaveAs.onClicked: {
        dlgType = 0
        fileDialog.selectExisting = false
        fileDialog.title = qsTr("Save as...")
        openOnDesktop()
    }

    btnLookFor.onClicked: {
        dlgType = 1
        fileDialog.selectExisting = true
        fileDialog.title = qsTr("Look for...")
        openOnDesktop()
    }

    // The file dialog's file was accepted: export to it or import from it.
    function fileAccepted(fileUrl) {
        if (dlgType === 0)
            PageSettingsCommon.settingsSaveAs(fileUrl)
        else
            PageSettingsCommon.settingsImport(fileUrl)
        showMessage(GlobalDataDef.MsgDialogInformation, GlobalDataDef.MsgDialogButtonSure,
                    qsTr("Operation finished!"))
    }

    fileDialog.onAccepted: fileAccepted(fileDialog.fileUrl)

    btnReset.onClicked: {
        isRestore = true
        showMessage(GlobalDataDef.MsgDialogInformation,
                    GlobalDataDef.MsgDialogButtonSure | GlobalDataDef.MsgDialogButtonCancel,
                    qsTr("Are you sure to restore settings?!"))
    }

    msgDialog.onAccepted: {
        if (isRestore)
            PageSettingsCommon.settingsRestore()
        isRestore = false
    }

    msgDialog.onRejected: isRestore = false

    btnOpenPath.onClicked: {
        if (!Settings.openPath())
            showMessage(GlobalDataDef.MsgDialogWarning, GlobalDataDef.MsgDialogButtonSure,
                        qsTr("No program to open folders was found. The data folder is:") + "\n" + Settings.dataPath)
    }

    Connections {
        target: DevComm
        function onComPortChanged() { root.showPorts() }
        function onUsbVersionChanged() { textVerUsbHid.text = DevComm.usbVersion }
    }

    Connections {
        target: Translator
        function onLanguageChanged() { root.showLanguage() }
    }

    Connections {
        target: PageSettingsCommon
        function onSettingsChanged() { Translator.init() }
    }

    Component.onCompleted: {
        textVerTitle.text = Qt.binding(function() { return appName + qsTr(" version:") })
        textVerWendra.text = appVersion
        comboBoxCommType.currentIndex = DevComm.commType
        showPorts()
        indexBaud = comboBoxBaud.find(DevComm.baud.toString(10))
        comboBoxBaud.currentIndex = indexBaud
        if (DevComm.commType === DevComm.USB)
            comboBoxPort.enabled = false
        textFiledRecInt.text = DevComm.saveCycle
        textVerUsbHid.text = DevComm.usbVersion
        // The logo ships beside the program and may be missing: it is shown
        // only when its file is there, so a missing picture leaves the area
        // empty. Its URL keeps every character of the program folder's name.
        imgLogo.source = PageSettingsCommon.existingFileUrl(appDir + "/cfg/image/logo.png")
        isInit = true
    }
}
