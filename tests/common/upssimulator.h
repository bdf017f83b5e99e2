#pragma once

#include <QByteArray>
#include <QJsonObject>
#include <QList>
#include <QProcess>
#include <QStringList>
#include <QTemporaryDir>
#include <QVariantMap>

#include <functional>

// A Megatec UPS on a pseudo-terminal, for tests that talk to a serial UPS.
//
// The simulator (tests/fixtures/upssim.py) runs as a child process. It answers
// Q1, I, F, BT, BP, A1 and NQU from values the test sets, applies the control
// commands (Q, T, TL, Tnn, CT, S..., C) to its status bits and logs every line
// that arrives on the wire with its time.
//
//     UpsSimulator ups;
//     QVERIFY(ups.start());
//     ups.set({{"inputVol", 229.5}, {"status", "10001000"}});   // bit 0 first
//     Settings::instance()->setSettings(Settings::UpsComPort, ups.portName());
//     ...
//     QTRY_VERIFY(ups.commands().contains("Q1"));
//
// Values (see set()): inputVol, inputFaultVol, outputVol, load, inputFreq,
// battVol, temperature, status ("0"/"1" x 8, status bit 0 first), company,
// model, version, sn, ratingVol, ratingCurrent, ratingBattVol, ratingFreq,
// btMinutes, btSecond, bp (tenths of a percent), faultGroup, faultWords (list
// of 13 numbers), selfTestSeconds (length of the "T" test), effects (false:
// control commands leave the status alone).
//
// Behaviour: setMode(Silent) answers nothing, setMode(Garbage) answers every
// line with random bytes and a CR (never starting with "#" or "("),
// setMode(HangUp) hangs the line up on every line (the open port fails; it
// can be opened again); mute() silences single commands; setReply()
// replaces the reply to one command with verbatim bytes; setPacing() delays a
// reply, cuts it into chunks and spaces them; send() writes raw bytes;
// vanish() removes the port (the pty closes, the path disappears), appear()
// brings a new one up at the same path.
//
// Times in log() are seconds of CLOCK_MONOTONIC, the clock of now() and of
// QElapsedTimer. Every call waits for the simulator's answer (at most 5 s) and
// returns false with a warning when it fails.
class UpsSimulator
{
public:
    enum Mode { Normal, Silent, Garbage, HangUp };

    struct Entry
    {
        double time = 0;  // seconds, CLOCK_MONOTONIC
        // "cmd": a line from the program; "reply" ("junk" in garbage mode): a
        // reply's last byte left; "none": the line gets no reply.
        QByteArray kind;
        QByteArray text;  // without the CR
    };

    UpsSimulator();
    ~UpsSimulator();

    bool start();
    void stop();
    bool isRunning() const;

    // The path the program under test opens (a link to the pty slave).
    QString portName() const;

    bool set(const QVariantMap &values);
    QVariantMap values();
    // The baud rate the program under test set on the line (-1 unknown).
    int lineBaud();
    bool setMode(Mode mode);
    bool mute(const QStringList &commands);
    bool setReply(const QByteArray &command, const QByteArray &bytes);
    bool clearReply(const QByteArray &command);
    // delayMs before a reply, chunk bytes per piece (0: one piece), gapMs
    // between pieces, byteMs per byte (4.2 is a 2400 baud line).
    bool setPacing(int delayMs, int chunk = 0, int gapMs = 0, double byteMs = 0);
    bool send(const QByteArray &bytes);
    bool vanish();
    bool appear();

    QList<Entry> log() const;
    // The commands received, in order, without their CR.
    QList<QByteArray> commands() const;
    QList<double> commandTimes() const;
    bool clearLog();

    // Runs the event loop until `count` commands are logged or timeoutMs passed.
    bool waitForCommands(int count, int timeoutMs);
    // Runs the event loop until `count` commands are logged and the simulator
    // has dealt with each (written the last byte of its reply, or let it go
    // unanswered); false after timeoutMs.
    bool waitUntilDealtWith(int count, int timeoutMs = 5000);
    // What became of each command logged, in order: "reply", "junk", "none",
    // or empty while the simulator has not dealt with it yet.
    QList<QByteArray> outcomes() const;
    // Runs the event loop until the program has sent something after its
    // next `command` was answered (so it has taken the answer); false after
    // timeoutMs. Only commands logged from now on count.
    bool waitPastAnswered(const QByteArray &command, int timeoutMs = 5000);

    // Whether this process has the port open.
    bool isOpenHere() const;

    static double now();

    // Runs the event loop until `condition` holds (TestSupport::runUntil);
    // false when it still does not hold after timeoutMs.
    static bool waitUntil(const std::function<bool()> &condition, int timeoutMs = 5000);

private:
    QJsonObject request(const QJsonObject &req);

    QTemporaryDir m_dir;
    QProcess m_process;
};
