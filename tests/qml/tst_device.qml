import QtQuick 2.12
import QtQuick.Window 2.2
import QtTest 1.2
import Wendra 1.0

// The Device page: the status band and the five data pages, fed with the
// link's own (offline) data and with maps shaped as the protocol driver fills
// them.
TestCase {
    id: testCase
    name: "Device"
    when: windowShown
    width: 972
    height: 564

    // A map as the driver publishes it while the UPS answers on mains.
    function onlineMap(changes) {
        var d = {
            devOnline: true,
            inputVol: 229.89999389648438, outputVol: 230.0, load: 37, inputFreq: 50.04000091552734,
            battVol: 2.200000047683716, battCapacity: 100.0, battRemainTime: 120, temperature: 25.5,
            inputVolList: [229.9], outputVolList: [230.0],
            mainsFault: 0, battLowVol: 0, bypassStart: 0, UPSFault: 0,
            workState: 0, selfTest: 0, powerOff: 0, buzzer: 0,
            compName: "", UPSModel: "", version: "", sn: ""
        }
        for (var key in changes)
            d[key] = changes[key]
        return d
    }

    function createPanel(parentItem) {
        var component = Qt.createComponent("qrc:/qml/MainPanelDev.qml")
        compare(component.status, Component.Ready, component.errorString())
        var panel = createTemporaryObject(component, parentItem || testCase.parent)
        verify(panel !== null)
        var tabs = [panel.devData.tabMimic, panel.devData.tabDial, panel.devData.tabItem,
                    panel.devData.tabChart, panel.devData.tabInfo]
        for (var i = 0; i < tabs.length; ++i)
            tryVerify(function() { return tabs[i].item !== null }, 2000, "page " + i + " is created at start")
        return panel
    }

    function mimicOf(panel) {
        return panel.devData.tabMimic.item
    }

    function picture(image) {
        var s = image.source.toString()
        return s.substring(s.lastIndexOf("/") + 1)
    }

    // Offline from the start: the link's real map (no UPS behind it) leaves
    // every page in its offline look.
    function test_offlineData() {
        var panel = createPanel()
        verify(!DevComm.devData["devOnline"])
        DevComm.devDataChanged()

        var info = panel.devInfo
        compare(picture(info.imageDevStatus), "devOffline.png")
        compare(picture(info.imageDevStatusBig), "upsOffline.png")
        compare(info.textDevStatus.text, "UPS Disconnected")
        compare(info.infoDevComm.textMain.text, "Disconnected")
        compare(info.infoWorkStatus.textMain.text, "--")
        compare(info.textBattTime.text, "--:--:--")
        compare(info.textSysTime.text, "--:--:--")
        compare(info.progBarBatt.value, 0)

        var mimic = mimicOf(panel)
        compare(mimic.isOnline, false)
        compare(picture(findChild(mimic, "imageInput")), "input.png")

        // The other pages follow once their tab is in front.
        panel.devData.tabView.currentIndex = 2
        var items = panel.devData.tabItem.item
        compare(items.itemInputVol.textMain.text, "0.0")
        compare(items.itemBattVol.textMain.text, "0.00")
        compare(items.itemLoad.textMain.text, "0")

        panel.devData.tabView.currentIndex = 3
        var chart = panel.devData.tabChart.item
        compare(chart.seriesInputVol.count, DevComm.devData["inputVolList"].length)
        compare(chart.seriesOutputVol.count, DevComm.devData["outputVolList"].length)

        compare(panel.devData.tabInfo.item.textVendor.text, "")
        compare(panel.devData.tabDial.item.dialLoad.dial.value, 0)
    }

    // The link's own signal reaches every page: a page left on line by an
    // earlier map goes back to its offline look on the real (offline) map.
    function test_lostLinkResetsPages() {
        var panel = createPanel()
        var info = panel.devInfo
        var mimic = mimicOf(panel)
        var d = onlineMap({})
        info.updateDevInfo(d)
        mimic.updateMimic(d)
        compare(info.textDevStatus.text, "UPS Conneted")
        compare(picture(findChild(mimic, "imageInput")), "input1.png")

        DevComm.devDataChanged()
        compare(info.textDevStatus.text, "UPS Disconnected")
        compare(picture(info.imageDevStatus), "devOffline.png")
        compare(mimic.isOnline, false)
        compare(picture(findChild(mimic, "imageInput")), "input.png")
        compare(picture(findChild(mimic, "imageInputToUPS")), "partInputToUPS.gif")
        compare(findChild(mimic, "imageInputToBypass").visible, false)
    }

    function test_statusTiles_data() {
        return [
            { tag: "on mains", d: {},
              tiles: ["Normal", "Normal", "Normal", "No", "On Mains"] },
            { tag: "every fault", d: { UPSFault: 1, mainsFault: 1, battLowVol: 1, selfTest: 1 },
              tiles: ["Fault", "Fault", "Low", "In progress", "On Battery"] },
            { tag: "bypass", d: { bypassStart: 1 },
              tiles: ["Normal", "Normal", "Normal", "No", "On Bypass"] },
            { tag: "standby type", d: { workState: 1 },
              tiles: ["Normal", "Normal", "Normal", "No", "On Bypass"] },
            { tag: "standby type on battery", d: { workState: 1, mainsFault: 1, bypassStart: 1 },
              tiles: ["Normal", "Fault", "Normal", "No", "On Battery"] },
            { tag: "off line", d: { devOnline: false, mainsFault: 1 },
              tiles: ["--", "--", "--", "--", "--"] }
        ]
    }

    function test_statusTiles(row) {
        var panel = createPanel()
        var info = panel.devInfo
        var d = onlineMap(row.d)
        info.updateDevInfo(d)
        var tiles = [info.infoUPSFault, info.infoInputStatus, info.infoBattVol, info.infoSelfTest,
                     info.infoWorkStatus]
        for (var i = 0; i < tiles.length; ++i)
            compare(tiles[i].textMain.text, row.tiles[i], tiles[i].objectName)
        var online = d.devOnline
        compare(picture(info.imageDevStatus), online ? "devOnline.png" : "devOffline.png")
        compare(picture(info.imageDevStatusBig), online ? "upsOnline.png" : "upsOffline.png")
        compare(info.infoDevComm.textMain.text, online ? "Conneted" : "Disconnected")
    }

    function test_batteryTimeAndCapacity_data() {
        return [
            { tag: "75 minutes", minutes: 75, capacity: 100, text: "01:15:00", color: "#ffffff" },
            { tag: "5 minutes", minutes: 5, capacity: 15, text: "00:05:00", color: "#ff0000" },
            { tag: "none", minutes: 0, capacity: 0, text: "00:00:00", color: "#ffffff" }
        ]
    }

    function test_batteryTimeAndCapacity(row) {
        var panel = createPanel()
        var info = panel.devInfo
        info.updateDevInfo(onlineMap({ battRemainTime: row.minutes, battCapacity: row.capacity }))
        compare(info.textBattTime.text, row.text)
        var bar = info.progBarBatt
        fuzzyCompare(bar.value, row.capacity / 100, 1e-6)
        var fill = findChild(bar, "recForeground")
        fuzzyCompare(fill.width, row.capacity / 100 * (bar.width - 5), 1e-3)
        compare(findChild(bar, "recRadius").color.toString(), row.color)
        if (row.capacity > 0)
            compare(fill.color.toString(), row.color)

        // Going off line clears the battery time and the bar.
        info.updateDevInfo({ devOnline: false })
        compare(info.textBattTime.text, "--:--:--")
        compare(bar.value, 0)
    }

    // The countdown follows the shutdown service's two signals.
    function test_shutdownCountdown() {
        var panel = createPanel()
        var info = panel.devInfo
        var bar = info.progBarOff
        var fill = findChild(bar, "recForeground")

        ServiceShutdown.shutdownStarted(600)
        compare(info.shutdownTime, 600)
        compare(info.textSysTime.text, "--:--:--")
        compare(bar.value, 0)

        ServiceShutdown.shutdownTimeChanged(599)
        compare(info.textSysTime.text, "00:09:59")
        fuzzyCompare(bar.value, 599 / 600, 1e-6)
        compare(fill.color.toString(), "#ffffff")

        ServiceShutdown.shutdownTimeChanged(119)
        compare(info.textSysTime.text, "00:01:59")
        compare(fill.color.toString(), "#ff0000")

        // Going off line leaves the countdown as it is.
        info.updateDevInfo({ devOnline: false })
        compare(info.textSysTime.text, "00:01:59")

        ServiceShutdown.shutdownTimeChanged(0)
        compare(info.textSysTime.text, "00:00:00")
        compare(bar.value, 0)
        compare(fill.width, 0)

        ServiceShutdown.shutdownStarted(0)
        compare(info.textSysTime.text, "--:--:--")
        compare(info.shutdownTime, 0)

        // Before any announcement the length is unknown: a full bar, and an
        // empty one (not an undefined width) for 0 seconds.
        ServiceShutdown.shutdownTimeChanged(30)
        compare(bar.value, 1)
        compare(fill.width, bar.width - 5)
        ServiceShutdown.shutdownTimeChanged(0)
        compare(bar.value, 0)
        compare(fill.width, 0)

        // Hours count on past a day.
        ServiceShutdown.shutdownStarted(2880 * 60)
        ServiceShutdown.shutdownTimeChanged(2880 * 60 - 1)
        compare(info.textSysTime.text, "47:59:59")
        ServiceShutdown.shutdownTimeChanged(3725)
        compare(info.textSysTime.text, "01:02:05")
        ServiceShutdown.shutdownStarted(0)
    }

    function test_mimic_data() {
        return [
            { tag: "mains", d: {},
              pictures: { imageInputToUPS: "partInputToUPSOn.gif", imageUPSToLoad: "partUPSToLoadOn.gif",
                          imageUPSToBattery: "partBattCharge.gif", imageBatt: "battCharging.gif",
                          imageBypassLeft: "partBypassLeft.gif" },
              shown: { imageInputToUPS: true, imageInputToBypass: false, imageBypassToLoad: false } },
            { tag: "mains, no output", d: { outputVol: 49.9 },
              pictures: { imageInputToUPS: "partInputToUPSOn.gif", imageUPSToLoad: "partUPSToLoad.gif" },
              shown: {} },
            { tag: "mains fault, output at 50 V", d: { mainsFault: 1, inputVol: 0, outputVol: 50.0 },
              pictures: { imageInputToUPS: "partInputToUPS.gif", imageUPSToLoad: "partUPSToLoadOn.gif",
                          imageUPSToBattery: "partBattDischarge.gif", imageBatt: "battery1.png" },
              shown: { imageBypassToLoad: false } },
            { tag: "mains fault, output at 49.9 V", d: { mainsFault: 1, inputVol: 0, outputVol: 49.900001525878906 },
              pictures: { imageUPSToLoad: "partUPSToLoad.gif", imageUPSToBattery: "partBatt.gif",
                          imageBatt: "battery.png" },
              shown: {} },
            { tag: "mains fault, battery low", d: { mainsFault: 1, battLowVol: 1, inputVol: 0 },
              pictures: { imageInputToUPS: "partInputToUPS.gif", imageUPSToLoad: "partUPSToLoad.gif",
                          imageUPSToBattery: "partBatt.gif", imageBatt: "battery.png" },
              shown: {} },
            { tag: "standby type self-test", d: { workState: 1, selfTest: 1 },
              pictures: { imageUPSToLoad: "partUPSToLoadOn.gif", imageUPSToBattery: "partBattDischarge.gif",
                          imageBatt: "battery1.png", imageInputToUPS: "partInputToUPS.gif" },
              shown: {} },
            { tag: "standby type", d: { workState: 1 },
              pictures: { imageBypassLeft: "partBypassLeftOn.gif", imageBypassRight: "partBypassRightOn.gif",
                          imageBypassToLoad: "partBypassToLoadOn.gif", imageUPSToLoad: "partUPSToLoad.gif",
                          imageInputToUPS: "partInputToUPSOn.gif", imageUPSToBattery: "partBattCharge.gif" },
              shown: { imageBypassToLoad: true, imageInputToBypass: false } },
            { tag: "bypass, no output", d: { bypassStart: 1, outputVol: 0 },
              pictures: { imageBypassLeft: "partBypassLeftOn.gif", imageBypassRight: "partBypassRight.gif",
                          imageBypassToLoad: "partBypassToLoad.gif", imageBatt: "battCharging.gif" },
              shown: { imageBypassToLoad: false } },
            { tag: "no input", d: { inputVol: 49.9, outputVol: 0 },
              pictures: { imageInputToUPS: "partInputToUPS.gif", imageUPSToLoad: "partUPSToLoad.gif",
                          imageUPSToBattery: "partBatt.gif", imageBatt: "battery1.png" },
              shown: {} }
        ]
    }

    function test_mimic(row) {
        var panel = createPanel()
        var mimic = mimicOf(panel)
        // The first map that reports the UPS on line colours the blocks and
        // draws the flow in the same update.
        mimic.updateMimic(onlineMap(row.d))
        compare(mimic.isOnline, true)
        var blocks = { imageInput: "input1.png", imageUPS: "ups1.png", imageBypass: "bypass1.png",
                       imageLoad: "load1.png" }
        for (var name in blocks)
            compare(picture(findChild(mimic, name)), blocks[name], name)
        for (name in row.pictures)
            compare(picture(findChild(mimic, name)), row.pictures[name], name)
        for (name in row.shown)
            compare(findChild(mimic, name).visible, row.shown[name], name)
        var running = ["partBattCharge.gif", "partBattDischarge.gif", "battCharging.gif"]
        for (name in row.pictures) {
            var shows = row.pictures[name]
            if (/On\.gif$/.test(shows) || running.indexOf(shows) >= 0)
                verify(findChild(mimic, name).playing, name + " runs")
        }
    }

    // Some updates choose a picture twice (a standby UPS: the input link
    // still for the bypass, then running for the charging; a mains fault on
    // a low battery: battery1.png, then battery.png). Only the last choice is
    // loaded, so the same state again loads no picture.
    function test_mimicSteadyStateLoadsNothing_data() {
        return [
            { tag: "standby type", d: { workState: 1 } },
            { tag: "mains fault, battery low", d: { mainsFault: 1, battLowVol: 1, inputVol: 0 } }
        ]
    }

    function test_mimicSteadyStateLoadsNothing(row) {
        var panel = createPanel()
        var mimic = mimicOf(panel)
        mimic.updateMimic(onlineMap(row.d))
        var names = ["imageInput", "imageInputToBypass", "imageInputToUPS", "imageUPS", "imageBypassLeft",
                     "imageBypass", "imageBypassRight", "imageUPSToLoad", "imageBypassToLoad", "imageLoad",
                     "imageUPSToBattery", "imageBatt"]
        var loads = []
        for (var i = 0; i < names.length; ++i)
            loads.push(createTemporaryObject(spyComponent, testCase,
                                             { target: findChild(mimic, names[i]), signalName: "sourceChanged" }))
        mimic.updateMimic(onlineMap(row.d))
        for (i = 0; i < names.length; ++i)
            compare(loads[i].count, 0, names[i])
    }

    // A lost link resets the diagram and takes nothing else from that map.
    function test_mimicLinkLost() {
        var panel = createPanel()
        var mimic = mimicOf(panel)
        mimic.updateMimic(onlineMap({}))
        mimic.updateMimic(onlineMap({ devOnline: false, mainsFault: 1, outputVol: 230 }))
        compare(mimic.isOnline, false)
        var expected = { imageInput: "input.png", imageUPS: "ups.png", imageBypass: "bypass.png",
                         imageLoad: "load.png", imageBatt: "battery.png", imageInputToUPS: "partInputToUPS.gif",
                         imageUPSToLoad: "partUPSToLoad.gif", imageUPSToBattery: "partBatt.gif",
                         imageBypassLeft: "partBypassLeft.gif", imageBypassRight: "partBypassRight.gif" }
        for (var name in expected)
            compare(picture(findChild(mimic, name)), expected[name], name)
        compare(findChild(mimic, "imageInputToBypass").visible, false)
        compare(findChild(mimic, "imageBypassToLoad").visible, false)
        compare(findChild(mimic, "imageInputToUPS").visible, true)
    }

    function test_valueTiles_data() {
        return [
            { tag: "live values",
              d: { inputVol: 229.89999389648438, outputVol: 230.0, inputFreq: 50.04000091552734,
                   battVol: 2.200000047683716, load: 37, temperature: 25.549999237060547 },
              texts: ["229.9", "230.0", "50.0", "2.20", "37", "25.5"] },
            { tag: "zeros", d: { inputVol: 0, outputVol: 0, inputFreq: 0, battVol: 0, load: 0, temperature: 0 },
              texts: ["0.0", "0.0", "0.0", "0.00", "0", "0.0"] },
            { tag: "missing keys", d: {},
              texts: ["0.0", "0.0", "0.0", "0.00", "0", "0.0"] }
        ]
    }

    function test_valueTiles(row) {
        var panel = createPanel()
        var page = panel.devData.tabItem.item
        page.updateItems(row.d)
        var tiles = [page.itemInputVol, page.itemOutputVol, page.itemInputFreq, page.itemBattVol,
                     page.itemLoad, page.itemTemp]
        for (var i = 0; i < tiles.length; ++i)
            compare(tiles[i].textMain.text, row.texts[i], tiles[i].objectName)
        compare(page.itemTemp.textUnit.text, "℃")
    }

    function test_dials() {
        var panel = createPanel()
        var page = panel.devData.tabDial.item
        compare(page.dialLoad.dial.maximumValue, 200)
        compare(page.dialBatt.dial.maximumValue, 100)
        page.updateDials({ load: 150, battCapacity: 87.5 })
        tryCompare(page.dialLoad.dial, "value", 150, 3000)
        tryCompare(page.dialBatt.dial, "value", 87.5, 3000)
        compare(page.dialLoad.textData.text, "150.00")
        compare(page.dialBatt.textData.text, "87.50")
        compare(page.dialLoad.textTitle.text, "UPS Load")
    }

    function test_chart_data() {
        var full = []
        for (var i = 0; i < 60; ++i)
            full.push(200 + i)
        return [
            { tag: "sixty samples", inputs: full, outputs: full, count: 60 },
            { tag: "empty", inputs: [], outputs: [], count: 0 },
            { tag: "uneven", inputs: [220, 221, 222], outputs: [230], count: 1 }
        ]
    }

    function test_chart(row) {
        var panel = createPanel()
        var page = panel.devData.tabChart.item
        page.updateChart({ inputVolList: [1, 2, 3, 4], outputVolList: [1, 2, 3, 4] })
        page.updateChart({ inputVolList: row.inputs, outputVolList: row.outputs })
        compare(page.seriesInputVol.count, row.count)
        compare(page.seriesOutputVol.count, row.count)
        if (row.count > 0) {
            var last = page.seriesInputVol.at(row.count - 1)
            compare(last.x, row.count - 1)
            compare(last.y, row.inputs[row.count - 1])
            compare(page.seriesOutputVol.at(0).y, row.outputs[0])
        }
    }

    // A history that moved on by one sample moves the chart on by one point:
    // the oldest drops out, the newest is added, and every point stays where
    // the x axis shows its place in the history.
    function test_chartMovesOn() {
        var panel = createPanel()
        panel.devData.tabView.currentIndex = 3
        var page = panel.devData.tabChart.item
        var history = []
        for (var i = 0; i < 60; ++i)
            history.push(200 + i)
        page.updateChart({ inputVolList: history, outputVolList: history })

        var added = createTemporaryObject(spyComponent, testCase, { target: page.seriesInputVol, signalName: "pointAdded" })
        var removed = createTemporaryObject(spyComponent, testCase, { target: page.seriesInputVol, signalName: "pointRemoved" })
        var cleared = createTemporaryObject(spyComponent, testCase, { target: page.seriesInputVol, signalName: "pointsRemoved" })
        for (var step = 0; step < 3; ++step) {
            history = history.slice(1)
            history.push(300 + step)
            page.updateChart({ inputVolList: history, outputVolList: history })
        }
        compare(added.count, 3)
        compare(removed.count, 3)
        compare(cleared.count, 0)

        compare(page.seriesInputVol.count, 60)
        compare(page.seriesOutputVol.count, 60)
        var plot = page.chart.plotArea
        for (i = 0; i < 60; i += 59) {
            var point = page.seriesInputVol.at(i)
            compare(point.y, history[i])
            compare(page.seriesOutputVol.at(i).y, history[i])
            fuzzyCompare(page.chart.mapToPosition(point, page.seriesInputVol).x, plot.x + plot.width * i / 60, 0.5)
        }

        // A history that grows adds its newest point only.
        page.updateChart({ inputVolList: [220], outputVolList: [230] })
        added.clear()
        page.updateChart({ inputVolList: [220, 221], outputVolList: [230, 231] })
        compare(added.count, 1)
        compare(page.seriesInputVol.at(1).x, 1)
        compare(page.seriesOutputVol.at(1).y, 231)
    }

    // Pages out of sight do no drawing work: the mimic's pictures stand
    // still, the chart is not touched and the gauges jump to their values.
    // Brought in front, each shows the current state at once.
    function test_pagesOutOfSightRest() {
        var panel = createPanel()
        var tabs = panel.devData.tabView
        tabs.currentIndex = 1

        var chart = panel.devData.tabChart.item
        var added = createTemporaryObject(spyComponent, testCase, { target: chart.seriesInputVol, signalName: "pointAdded" })
        var removed = createTemporaryObject(spyComponent, testCase, { target: chart.seriesInputVol, signalName: "pointsRemoved" })
        DevComm.devDataChanged()
        compare(added.count + removed.count, 0)
        tabs.currentIndex = 3
        compare(chart.seriesInputVol.count, DevComm.devData["inputVolList"].length)

        var dial = panel.devData.tabDial.item.dialLoad.dial
        panel.devData.tabDial.item.updateDials({ load: 120, battCapacity: 50 })
        compare(dial.value, 120)
        // In front, the gauge stands at the link's value at once.
        tabs.currentIndex = 1
        compare(dial.value, Number(DevComm.devData["load"]) || 0)
        panel.devData.tabDial.item.updateDials({ load: 40, battCapacity: 50 })
        verify(dial.value < 40, "the gauge in sight moves to its value")
        tryCompare(dial, "value", 40, 3000)

        // In front, the diagram shows the link's data (off line: no UPS
        // under test) and runs its pictures again.
        var mimic = mimicOf(panel)
        mimic.updateMimic(onlineMap({}))
        var link = findChild(mimic, "imageInputToUPS")
        verify(!link.playing)
        tabs.currentIndex = 0
        compare(mimic.isOnline, false)
        mimic.updateMimic(onlineMap({}))
        verify(link.playing)
    }

    Component {
        id: spyComponent
        SignalSpy {
        }
    }

    Component {
        id: windowComponent
        Window {
            width: 972
            height: 564
        }
    }

    // Hidden to the tray or minimised, the window shows nothing: the mimic
    // stops its pictures and the gauges stop animating, and both take up
    // again when the window is back (the diagram then shows the link's data:
    // no UPS under test).
    function test_hiddenWindowRests() {
        var window = createTemporaryObject(windowComponent, testCase)
        window.show()
        var panel = createPanel(window.contentItem)
        var tabs = panel.devData.tabView
        var mimic = mimicOf(panel)
        tryCompare(window, "visibility", Window.Windowed)
        mimic.updateMimic(onlineMap({}))
        var link = findChild(mimic, "imageInputToUPS")
        verify(link.playing)
        var dials = panel.devData.tabDial.item

        var states = [
            { tag: "hidden", leave: function() { window.hide() } },
            { tag: "minimised", leave: function() { window.showMinimized() } }
        ]
        for (var i = 0; i < states.length; ++i) {
            tabs.currentIndex = 0
            states[i].leave()
            verify(!link.playing, states[i].tag)
            tabs.currentIndex = 1
            dials.updateDials({ load: 100 + i, battCapacity: 50 })
            compare(dials.dialLoad.dial.value, 100 + i, states[i].tag)
            tabs.currentIndex = 0
            window.showNormal()
            compare(mimic.isOnline, false, states[i].tag + ", back")
            mimic.updateMimic(onlineMap({}))
            verify(link.playing, states[i].tag + ", back")
        }
    }

    // Hidden to the tray, the window takes no data: the status band and the
    // pages stay as they were while the link reads on. Shown again, the band
    // and the page in front show the current data at once, and every other
    // page the moment its tab comes in front. A link that was lost and came
    // back meanwhile has reset the diagram, as it does in sight.
    function test_hiddenWindowCatchesUp() {
        var port = upsSimulator.start()
        verify(port !== "", "the UPS simulator runs")
        // On mains: the diagram runs the input link.
        verify(upsSimulator.set({ status: "00000000", inputVol: 230, outputVol: 230, load: 20 }))
        var window = createTemporaryObject(windowComponent, testCase)
        window.show()
        var panel = createPanel(window.contentItem)
        tryCompare(window, "visibility", Window.Windowed)
        var info = panel.devInfo
        var mimic = mimicOf(panel)
        var tabs = panel.devData.tabView
        var inputLink = findChild(mimic, "imageInputToUPS")
        try {
            verify(DevComm.openDevice(DevComm.COM, port))
            tryCompare(info.infoWorkStatus.textMain, "text", "On Mains", 10000)
            compare(picture(inputLink), "partInputToUPSOn.gif")

            // Out of sight the UPS reports a fault and loses its input; the
            // link is lost and comes back.
            window.hide()
            verify(upsSimulator.set({ status: "00010000", inputVol: 0, outputVol: 0, load: 35 }))
            tryVerify(function() { return DevComm.devData["UPSFault"] === 1 }, 10000, "the link reads the fault")
            DevComm.openDevice(DevComm.COM, "None")
            verify(!DevComm.devData["devOnline"])
            verify(DevComm.openDevice(DevComm.COM, port))
            tryVerify(function() { return DevComm.devData["UPSFault"] === 1 }, 10000, "the UPS answers again")
            compare(info.infoUPSFault.textMain.text, "Normal")
            compare(picture(inputLink), "partInputToUPSOn.gif")

            window.show()
            compare(info.textDevStatus.text, "UPS Conneted")
            compare(info.infoUPSFault.textMain.text, "Fault")
            compare(mimic.isOnline, true)
            compare(picture(findChild(mimic, "imageInput")), "input1.png")
            compare(picture(inputLink), "partInputToUPS.gif")
            verify(!inputLink.playing)

            tabs.currentIndex = 1
            compare(panel.devData.tabDial.item.dialLoad.dial.value, 35)
            tabs.currentIndex = 2
            compare(panel.devData.tabItem.item.itemLoad.textMain.text, "35")
            compare(panel.devData.tabItem.item.itemInputVol.textMain.text, "0.0")
            tabs.currentIndex = 3
            var series = panel.devData.tabChart.item.seriesOutputVol
            compare(series.count, DevComm.devData["outputVolList"].length)
            compare(series.at(series.count - 1).y, 0)
            tabs.currentIndex = 4
            compare(panel.devData.tabInfo.item.textModel.text, DevComm.devData["UPSModel"])
        } finally {
            DevComm.openDevice(DevComm.COM, "None")
        }
    }

    function test_identity() {
        var panel = createPanel()
        var page = panel.devData.tabInfo.item
        page.updateInfo(onlineMap({ compName: "Maker Ltd", UPSModel: "M-1000", version: "V2.10", sn: "SN0042" }))
        compare(page.textVendor.text, "Maker Ltd")
        compare(page.textModel.text, "M-1000")
        compare(page.textVer.text, "V2.10")
        compare(page.textSn.text, "SN0042")
    }
}
