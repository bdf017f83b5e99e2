import QtQuick 2.7
import QtQml 2.12
import Wendra 1.0

// Mail settings: master switch, sender, server, login, recipients, daily
// report time and a test mail. Every control writes ServiceEMail at once.
SettingsEMailForm {
    id: root

    // A test mail sent from this page has not ended yet.
    property bool isTestSending: false
    // How the last test mail from this page went: "" (none yet), "sending",
    // "sent" or "failed". The progress line shows it in the language on
    // screen, also after a change of language.
    property string testProgress: ""
    // The encryption list's previous index (-1 before its first fill).
    property int indexEncrypt: -1

    // Copies the service's values into the controls.
    function initUI() {
        checkBoxAuth.checked = ServiceEMail.authEnable
        textFiledSenderName.text = ServiceEMail.senderName
        textFiledSenderAddr.text = ServiceEMail.senderAddress
        textFiledServerAddr.text = ServiceEMail.serverAddress
        textFiledServerPort.text = ServiceEMail.serverPort
        comboBoxEncrypt.currentIndex = ServiceEMail.encrypt
        spinBoxHour.value = ServiceEMail.dailyHour
        spinBoxMin.value = ServiceEMail.dailyMinute
        spinBoxSec.value = ServiceEMail.dailySecond
        radioLog.checked = ServiceEMail.dailyEnable
        switchEMailEnable.checked = ServiceEMail.enable
        // The switch may not have changed, so its handler may not have run.
        applySwitch()
    }

    function testProgressText(progress) {
        switch (progress) {
        case "sending":
            return qsTr("Sending test E-Mail...")
        case "sent":
            return qsTr("E-Mail has been sent.")
        case "failed":
            return qsTr("Failed to send test E-Mail!")
        }
        return ""
    }

    textTestProgress.text: testProgressText(testProgress)

    // How the last test went says nothing of other mail settings, nor of
    // the same ones read again: the line empties when they change, after an
    // import or a restore and at a change of language. A test on its way
    // keeps its line; it is sent with the settings in force and its end shows.
    function clearTestResult() {
        if (!isTestSending)
            testProgress = ""
    }

    function setAuthButtonEnable() {
        btnAuth.enabled = switchEMailEnable.checked && checkBoxAuth.checked
    }

    function setSendLogTimeEnable() {
        var enable = switchEMailEnable.checked && radioLog.checked
        spinBoxHour.enabled = enable
        spinBoxMin.enabled = enable
        spinBoxSec.enabled = enable
    }

    function applySwitch() {
        var enable = switchEMailEnable.checked
        checkBoxAuth.enabled = enable
        btnTest.enabled = enable
        textFiledSenderName.enabled = enable
        textFiledSenderAddr.enabled = enable
        textFiledServerAddr.enabled = enable
        textFiledServerPort.enabled = enable
        btnDelete.enabled = enable
        btnModify.enabled = enable
        btnAdd.enabled = enable
        radioLog.enabled = enable
        setSendLogTimeEnable()
        setAuthButtonEnable()
    }

    switchEMailEnable.onCheckedChanged: {
        applySwitch()
        ServiceEMail.enable = switchEMailEnable.checked
    }

    textFiledSenderName.onEditingFinished: ServiceEMail.senderName = textFiledSenderName.text
    textFiledSenderAddr.onEditingFinished: ServiceEMail.senderAddress = textFiledSenderAddr.text
    textFiledServerAddr.onEditingFinished: ServiceEMail.serverAddress = textFiledServerAddr.text

    // A text that is no port number is not stored; the field shows the
    // stored port again.
    textFiledServerPort.onEditingFinished: {
        var text = textFiledServerPort.text.trim()
        var port = /^[0-9]{1,5}$/.test(text) ? parseInt(text, 10) : -1
        if (port < 1 || port > 65535) {
            textFiledServerPort.text = ServiceEMail.serverPort
            return
        }
        ServiceEMail.serverPort = port
    }

    comboBoxEncrypt.onCurrentIndexChanged: {
        if (indexEncrypt !== -1 && !Translator.isLoading && comboBoxEncrypt.currentIndex >= 0)
            ServiceEMail.encrypt = comboBoxEncrypt.currentIndex
        indexEncrypt = comboBoxEncrypt.currentIndex
    }

    checkBoxAuth.onCheckedChanged: {
        ServiceEMail.authEnable = checkBoxAuth.checked
        setAuthButtonEnable()
    }

    btnAuth.onClicked: {
        popupSender.account = ServiceEMail.authAccount
        popupSender.password = ServiceEMail.authPassword
        popupSender.open()
    }

    popupSender.onAccepted: {
        ServiceEMail.authAccount = popupSender.account
        ServiceEMail.authPassword = popupSender.password
    }

    btnTest.onClicked: {
        ServiceEMail.sendTestEMail()
        isTestSending = true
        testProgress = "sending"
    }

    radioLog.onCheckedChanged: {
        ServiceEMail.dailyEnable = radioLog.checked
        setSendLogTimeEnable()
    }

    spinBoxHour.onValueChanged: ServiceEMail.dailyHour = spinBoxHour.value
    spinBoxMin.onValueChanged: ServiceEMail.dailyMinute = spinBoxMin.value
    spinBoxSec.onValueChanged: ServiceEMail.dailySecond = spinBoxSec.value

    btnAdd.onClicked: {
        popupUser.address = ""
        popupUser.isUpdate = false
        popupUser.open()
    }

    btnModify.onClicked: {
        if (listView.currentIndex < 0)
            return
        popupUser.isUpdate = true
        popupUser.address = listModelEMailUser.get(listView.currentIndex)
        popupUser.open()
    }

    btnDelete.onClicked: {
        if (listView.currentIndex < 0)
            return
        listModelEMailUser.delUser(listView.currentIndex)
        listView.currentIndex = -1
    }

    popupUser.onAccepted: {
        if (popupUser.isUpdate)
            listModelEMailUser.updateUser(listView.currentIndex, popupUser.address)
        else
            listModelEMailUser.addUser(popupUser.address)
        listView.currentIndex = -1
    }

    Connections {
        target: ServiceEMail
        function onEmailFinished() {
            if (!root.isTestSending)
                return
            root.isTestSending = false
            root.testProgress = "sent"
        }
        // The failure text stays out of the page: it may quote the server.
        function onEmailFailed(msg) {
            if (!root.isTestSending)
                return
            root.isTestSending = false
            root.testProgress = "failed"
        }
        function onMailSettingsChanged() { root.clearTestResult() }
    }

    Connections {
        target: Translator
        function onLanguageChanged() {
            comboBoxEncrypt.currentIndex = ServiceEMail.encrypt
            root.clearTestResult()
        }
    }

    Connections {
        target: PageSettingsCommon
        function onSettingsChanged() {
            ServiceEMail.onSettingsChanged()
            root.initUI()
            root.clearTestResult()
        }
    }

    Component.onCompleted: initUI()
}
