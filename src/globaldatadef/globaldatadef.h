#pragma once

#include <QObject>

// Numbers the interface pages share with each other and with the program's
// objects. The values are fixed: the pages, the scheduler and the link pass
// them as plain integers.
class GlobalDataDef : public QObject
{
    Q_OBJECT
public:
    // Page index of the main tab view, in the order of the central panel.
    enum MainTabType {
        MainTabDevice = 0,
        MainTabLogWork = 1,
        MainTabControl = 2,
        MainTabSetting = 3,
        MainTabLogData = 4,
    };
    Q_ENUM(MainTabType)

    // The type argument of DevComm::setSelfTest.
    enum SelfTestType {
        SelfTestCancel = 1,
        SelfTest10S = 2,
        SelfTestEOD = 3,
        SelfTestCustom = 4,
    };
    Q_ENUM(SelfTestType)

    // Icon of the message dialog.
    enum MsgDialogType {
        MsgDialogNoIcon = 0,
        MsgDialogInformation = 1,
        MsgDialogQuestion = 2,
        MsgDialogWarning = 3,
    };
    Q_ENUM(MsgDialogType)

    // Buttons of the message dialog; single bits, so 3 shows both.
    enum MsgDialogButtons {
        MsgDialogButtonSure = 1,
        MsgDialogButtonCancel = 2,
    };
    Q_ENUM(MsgDialogButtons)

    // Side of an image button on which its text stands.
    enum ImageButtonTextDirection {
        North = 0,
        South = 1,
        East = 2,
        West = 3,
    };
    Q_ENUM(ImageButtonTextDirection)

    explicit GlobalDataDef(QObject *parent = nullptr);
    ~GlobalDataDef() override;
};
