import QtQuick 2.7
import Wendra 1.0

MainPanelLogDataForm {
    id: logForm

    // A search on the self-test tab, with the two dates "yyyy-MM-dd".
    signal btnDateClicked(string dateS, string dateE)

    readonly property int tabDevData: 0
    readonly property int tabAlarm: 1
    readonly property int tabClosedRecords: 2
    readonly property int tabSelfTest: 3

    // The date range and the search are offered where there is something to
    // narrow; the export where there is something to export.
    function updateTools() {
        var index = tabView.currentIndex
        var dated = index !== tabClosedRecords
        textTitleDateStart.visible = dated
        textTitleDateEnd.visible = dated
        dateEditStart.visible = dated
        dateEditEnd.visible = dated
        btnDate.visible = dated
        btnPrint.visible = dated && index !== tabSelfTest
    }

    function search() {
        var dateS = dateEditStart.text
        var dateE = dateEditEnd.text
        switch (tabView.currentIndex) {
        case tabDevData:
            tableModelDevData.selectDate(dateS, dateE)
            break
        case tabAlarm:
            tableModelAlarm.selectDate(dateS, dateE)
            break
        case tabSelfTest:
            btnDateClicked(dateS, dateE)
            break
        }
    }

    // The export running on this page (its model's exportJob), or null. The
    // page runs one export at a time: meanwhile the print button rests, and
    // the busy indicator turns with the share done below it.
    property QtObject runningExport: null

    // Starts writing the rows of the current table to the workbook at fileUrl
    // on the export's own thread; exportEnded() tells the user how it went.
    function exportTo(fileUrl) {
        var model = null
        if (tabView.currentIndex === tabDevData)
            model = tableModelDevData
        else if (tabView.currentIndex === tabAlarm)
            model = tableModelAlarm
        if (model === null || runningExport !== null)
            return
        if (!model.saveAs(fileUrl)) {
            showExportResult(false)
            return
        }
        runningExport = model.exportJob
        busyInd.running = true
    }

    function exportEnded(job, saved) {
        if (job !== runningExport)
            return
        runningExport = null
        busyInd.running = false
        showExportResult(saved)
    }

    function showExportResult(saved) {
        if (saved) {
            msgDialog.textMsg = qsTr("Operation finished!")
            msgDialog.imageType = GlobalDataDef.MsgDialogInformation
        } else {
            msgDialog.textMsg = qsTr("Operation failed!")
            msgDialog.imageType = GlobalDataDef.MsgDialogWarning
        }
        msgDialog.buttons = GlobalDataDef.MsgDialogButtonSure
        msgDialog.open()
    }

    Connections {
        target: tableModelDevData.exportJob
        function onFinished(saved) {
            logForm.exportEnded(tableModelDevData.exportJob, saved)
        }
    }

    Connections {
        target: tableModelAlarm.exportJob
        function onFinished(saved) {
            logForm.exportEnded(tableModelAlarm.exportJob, saved)
        }
    }

    textProgress.text: runningExport !== null ? runningExport.progress + "%" : ""
    btnPrint.enabled: runningExport === null
    tabView.onCurrentIndexChanged: updateTools()
    btnDate.onClicked: search()
    // A dialog takes a folder given before its first opening only once it is
    // open: the folder is set after open().
    btnPrint.onClicked: {
        fileDialog.open()
        fileDialog.folder = PageSettingsCommon.desktopFolder()
    }
    fileDialog.onAccepted: exportTo(fileDialog.fileUrl)

    Component.onCompleted: updateTools()
}
