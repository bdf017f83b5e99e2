import QtQuick 2.7
import QtQml 2.12
import Wendra 1.0

// Shutdown on mains failure: every control writes its ServiceShutdown
// property at once.
SettingsShutdownForm {
    id: root

    // The command file last chosen with "Browse", as a URL.
    property string url: ""

    // Copies the service's values into the controls.
    function initUI() {
        textFieldMainOff.text = ServiceShutdown.mainFaultOffTime
        textFieldMainOffCap.text = ServiceShutdown.mainFaultOffCap
        textFieldBattOff.text = ServiceShutdown.battLowOffTime
        checkBoxWendra.checked = ServiceShutdown.wendraOffEnable
        checkBoxOsOff.checked = ServiceShutdown.osOffEnable
        checkBoxExec.checked = ServiceShutdown.execEnable
        textFieldExec.text = ServiceShutdown.execFile
        textFieldExecTime.text = ServiceShutdown.execTime
        checkBoxUPSOff.checked = ServiceShutdown.upsOffEnable
        textFieldUPSOff.text = ServiceShutdown.upsOffTime
    }

    // The local path of a file URL: the URL's path, decoded, and without the
    // slash in front of a drive letter (file:///C:/tools/off.bat gives
    // C:/tools/off.bat, file:///opt/tools/off.sh gives /opt/tools/off.sh).
    function localPath(fileUrl) {
        var text = fileUrl.toString()
        if (text.indexOf("file://") !== 0)
            return text
        var path = decodeURIComponent(text.substring(7))
        return /^\/[A-Za-z]:/.test(path) ? path.substring(1) : path
    }

    // A command file was chosen with "Browse": show its path and store it.
    function execFileChosen(fileUrl) {
        url = fileUrl.toString()
        textFieldExec.text = localPath(url)
        ServiceShutdown.execFile = textFieldExec.text
    }

    checkBoxWendra.onCheckedChanged: ServiceShutdown.wendraOffEnable = checkBoxWendra.checked
    checkBoxOsOff.onCheckedChanged: ServiceShutdown.osOffEnable = checkBoxOsOff.checked
    checkBoxExec.onCheckedChanged: ServiceShutdown.execEnable = checkBoxExec.checked
    checkBoxUPSOff.onCheckedChanged: ServiceShutdown.upsOffEnable = checkBoxUPSOff.checked

    textFieldMainOff.onEditingFinished: ServiceShutdown.mainFaultOffTime = parseInt(textFieldMainOff.text, 10)
    textFieldBattOff.onEditingFinished: ServiceShutdown.battLowOffTime = parseInt(textFieldBattOff.text, 10)
    textFieldMainOffCap.onEditingFinished: ServiceShutdown.mainFaultOffCap = parseInt(textFieldMainOffCap.text, 10)
    textFieldExec.onEditingFinished: ServiceShutdown.execFile = textFieldExec.text
    textFieldExecTime.onEditingFinished: ServiceShutdown.execTime = parseInt(textFieldExecTime.text, 10)
    textFieldUPSOff.onEditingFinished: ServiceShutdown.upsOffTime = parseInt(textFieldUPSOff.text, 10)

    // A dialog takes a folder given before its first opening only once it is
    // open: the folder is set after open().
    btnBrowse.onClicked: {
        folderDialog.open()
        folderDialog.folder = PageSettingsCommon.desktopFolder()
    }

    FileDialog {
        id: folderDialog
        objectName: "folderDialog"
        selectExisting: true
        title: qsTr("Browse")
        onAccepted: root.execFileChosen(folderDialog.fileUrl)
    }

    Connections {
        target: PageSettingsCommon
        function onSettingsChanged() {
            ServiceShutdown.onSettingsChanged()
            root.initUI()
        }
    }

    Component.onCompleted: initUI()
}
