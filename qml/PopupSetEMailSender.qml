import QtQuick 2.7
import Wendra 1.0

// Asks for the account and password of the mail server's login. The account
// must pass the e-mail check; the password may be anything, also empty. The
// password is only ever shown masked and is forgotten when the popup closes.
PopupSetEMailSenderForm {
    id: root

    property string account: textFieldAccount.text
    property string password: textFieldPassword.text

    signal accepted()

    // The same address rule as the recipient field, and the same way with
    // it: every key is taken as typed; until the account follows the rule, a
    // line says so and Sure stays inactive.
    readonly property var addressRule: new RegExp(ServiceEMail.addressPattern)
    readonly property bool accountComplete: addressRule.test(textFieldAccount.text)

    btnSure.enabled: accountComplete
    textHint.visible: textFieldAccount.text.length > 0 && !accountComplete

    onAboutToShow: {
        textFieldAccount.text = account
        textFieldPassword.text = password
    }

    onClosed: {
        textFieldPassword.text = ""
        password = ""
    }

    btnSure.onClicked: {
        if (!accountComplete) {
            msgDialog.open()
            return
        }
        account = textFieldAccount.text
        password = textFieldPassword.text
        accepted()
        close()
    }

    btnClose.onClicked: close()

    MsgDialog {
        id: msgDialog
        objectName: "msgDialogAccount"
        textMsg: qsTr("User account is invalid!")
        imageType: GlobalDataDef.MsgDialogWarning
        buttons: GlobalDataDef.MsgDialogButtonSure
    }
}
