import QtQuick 2.7
import Wendra 1.0

// Asks for one recipient address, to add or to change. accepted() is emitted
// only for an address that passes the e-mail check.
PopupAddEMailUserForm {
    id: root

    property bool isUpdate: false
    property string address: textFieldAddr.text

    signal accepted()

    // The address rule that the mail service also applies to every address
    // that comes by another road (an imported file, a hand-edited one). The
    // field itself takes every key as typed, so that nothing is dropped or
    // changed on the way; until its text follows the rule, a line under it
    // says so and the button stays inactive.
    readonly property var addressRule: new RegExp(ServiceEMail.addressPattern)
    readonly property bool addressComplete: addressRule.test(textFieldAddr.text)

    btnAdd.enabled: addressComplete
    textHint.visible: textFieldAddr.text.length > 0 && !addressComplete

    onAboutToShow: {
        title.text = isUpdate ? qsTr("Modify") : qsTr("Add")
        btnAdd.text = isUpdate ? qsTr("Modify") : qsTr("Add")
        textFieldAddr.text = address
    }

    btnAdd.onClicked: {
        if (!addressComplete) {
            msgDialog.open()
            return
        }
        address = textFieldAddr.text
        accepted()
        close()
    }

    btnClose.onClicked: close()

    MsgDialog {
        id: msgDialog
        objectName: "msgDialogAddress"
        textMsg: qsTr("E-Mail address is invalid!")
        imageType: GlobalDataDef.MsgDialogWarning
        buttons: GlobalDataDef.MsgDialogButtonSure
    }
}
