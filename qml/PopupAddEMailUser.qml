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
    // that comes by another road (an imported file, a hand-edited one).
    textFieldAddr.validator: RegExpValidator {
        regExp: new RegExp(ServiceEMail.addressPattern)
    }

    onAboutToShow: {
        title.text = isUpdate ? qsTr("Modify") : qsTr("Add")
        btnAdd.text = isUpdate ? qsTr("Modify") : qsTr("Add")
        textFieldAddr.text = address
    }

    btnAdd.onClicked: {
        if (!textFieldAddr.acceptableInput) {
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
