import QtQuick 2.4
import Wendra 1.0

// Sends the chosen command to the UPS through the link manager and tells the
// user it went out. The page checks nothing itself: the link decides whether
// and how a command reaches the UPS.
MainPanelControlForm {
    id: root

    // A number field as the link's int argument: an empty field reads as 0.
    function fieldNumber(field) {
        var value = parseInt(field.text, 10)
        return isNaN(value) ? 0 : value
    }

    // The radio buttons in the order they are tested, each with its call.
    function commands() {
        return [
            { radio: radioBuzzer, call: function () { DevComm.setBuzzer() } },
            { radio: radioOutputOff, call: function () { DevComm.setShutdown(true, fieldNumber(textFieldOffTime)) } },
            { radio: radioOutputOffCancel, call: function () { DevComm.setShutdown(false, 0) } },
            { radio: radioST10S, call: function () { DevComm.setSelfTest(GlobalDataDef.SelfTest10S, 0) } },
            { radio: radioSTEOD, call: function () { DevComm.setSelfTest(GlobalDataDef.SelfTestEOD, 0) } },
            { radio: radioSTCancel, call: function () { DevComm.setSelfTest(GlobalDataDef.SelfTestCancel, 0) } },
            { radio: radioSTCustomize, call: function () {
                DevComm.setSelfTest(GlobalDataDef.SelfTestCustom, fieldNumber(textFieldSTTime)) } }
        ]
    }

    // Makes the call of the first checked option (none: no call), then shows
    // the notice in every case.
    function issueOrder() {
        var list = commands()
        for (var i = 0; i < list.length; ++i) {
            if (list[i].radio.checked) {
                list[i].call()
                break
            }
        }
        msgDialog.open()
    }

    btnSure.onClicked: issueOrder()

    MsgDialog {
        id: msgDialog
        objectName: "msgDialog"
        textMsg: qsTr("Order has been issued!")
        imageType: GlobalDataDef.MsgDialogInformation
        buttons: GlobalDataDef.MsgDialogButtonSure
    }
}
