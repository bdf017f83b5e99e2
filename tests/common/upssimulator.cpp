/*
 * Runs the python UPS simulator as a child process and talks to it in two ways. Commands go over a
 * local control socket, one JSON line per request. Results come back through a log file of "time
 * kind text" lines. start() waits for the simulator's "ready " line, and stop() asks it to quit
 * before killing it. The log readers build commands, outcomes and timings from that file, and the
 * wait helpers poll them through TestSupport::runUntil.
 */
#include "common/upssimulator.h"

#include "common/testsupport.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QLocalSocket>
#include <QtDebug>

#include <time.h>

#ifndef TOLVANE_TEST_FIXTURES
#error "TOLVANE_TEST_FIXTURES must name the fixtures folder"
#endif
#ifndef TOLVANE_PYTHON
// The default interpreter, used when the build defines none.
#define TOLVANE_PYTHON "/usr/bin/python3"
#endif

UpsSimulator::UpsSimulator() = default;

UpsSimulator::~UpsSimulator()
{
    stop();
}

bool UpsSimulator::start()
{
    // Calling start() again while the simulator runs does nothing and reports success.
    if (isRunning())
        return true;
    if (!m_dir.isValid()) {
        qWarning() << "UpsSimulator: no temporary folder";
        return false;
    }
    // Removing the old log means log() shows only entries from this run.
    QFile::remove(m_dir.filePath(QStringLiteral("log")));
    m_process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    m_process.start(QStringLiteral(TOLVANE_PYTHON),
                    {QStringLiteral(TOLVANE_TEST_FIXTURES "/upssim.py"), QStringLiteral("--link"), portName(),
                     QStringLiteral("--control"), m_dir.filePath(QStringLiteral("ctl")), QStringLiteral("--log"),
                     m_dir.filePath(QStringLiteral("log"))});
    if (!m_process.waitForStarted(5000)) {
        qWarning() << "UpsSimulator: cannot start" << m_process.errorString();
        return false;
    }
    QDeadlineTimer deadline(10000);
    QByteArray line;
    // Waits up to 10 s in total for the first stdout line, and stops early if the process ends.
    while (!deadline.hasExpired()) {
        if (m_process.canReadLine() || m_process.waitForReadyRead(int(deadline.remainingTime()))) {
            if (m_process.canReadLine()) {
                line = m_process.readLine().trimmed();
                break;
            }
        }
        if (m_process.state() != QProcess::Running)
            break;
    }
    if (!line.startsWith("ready ")) {
        qWarning() << "UpsSimulator: did not come up" << line;
        stop();
        return false;
    }
    return true;
}

void UpsSimulator::stop()
{
    if (m_process.state() == QProcess::NotRunning)
        return;
    // Asks the simulator to quit over the control socket, then kills it if it has not ended within
    // 3 s.
    request({{QStringLiteral("cmd"), QStringLiteral("quit")}});
    if (!m_process.waitForFinished(3000)) {
        m_process.kill();
        m_process.waitForFinished(3000);
    }
}

bool UpsSimulator::isRunning() const
{
    return m_process.state() == QProcess::Running;
}

QString UpsSimulator::portName() const
{
    return m_dir.filePath(QStringLiteral("ups"));
}

QJsonObject UpsSimulator::request(const QJsonObject &req)
{
    QLocalSocket socket;
    // Each request opens its own connection, writes one compact JSON line and reads one line back.
    socket.connectToServer(m_dir.filePath(QStringLiteral("ctl")));
    if (!socket.waitForConnected(5000)) {
        qWarning() << "UpsSimulator: no control connection" << socket.errorString();
        return {};
    }
    socket.write(QJsonDocument(req).toJson(QJsonDocument::Compact) + '\n');
    socket.flush();
    QDeadlineTimer deadline(5000);
    while (!socket.canReadLine() && !deadline.hasExpired()) {
        if (!socket.waitForReadyRead(int(deadline.remainingTime())))
            break;
    }
    // With no answer, readLine() is empty and the result is an empty object, so "ok" reads false
    // and a warning is logged.
    const QJsonObject answer = QJsonDocument::fromJson(socket.readLine()).object();
    if (!answer.value(QStringLiteral("ok")).toBool())
        qWarning() << "UpsSimulator: request" << req << "failed:" << answer;
    return answer;
}

bool UpsSimulator::set(const QVariantMap &values)
{
    return request({{QStringLiteral("cmd"), QStringLiteral("set")},
                    {QStringLiteral("values"), QJsonObject::fromVariantMap(values)}})
        .value(QStringLiteral("ok"))
        .toBool();
}

QVariantMap UpsSimulator::values()
{
    return request({{QStringLiteral("cmd"), QStringLiteral("get")}})
        .value(QStringLiteral("values"))
        .toObject()
        .toVariantMap();
}

int UpsSimulator::lineBaud()
{
    // Gives -1 when the answer carries no "baud" value.
    return request({{QStringLiteral("cmd"), QStringLiteral("get")}}).value(QStringLiteral("baud")).toInt(-1);
}

bool UpsSimulator::setMode(Mode mode)
{
    // The mode's integer value picks the name: 0 normal, 1 silent, 2 garbage, 3 hangup.
    static const char *const names[] = {"normal", "silent", "garbage", "hangup"};
    return request({{QStringLiteral("cmd"), QStringLiteral("mode")},
                    {QStringLiteral("mode"), QLatin1String(names[mode])}})
        .value(QStringLiteral("ok"))
        .toBool();
}

bool UpsSimulator::mute(const QStringList &commands)
{
    return request({{QStringLiteral("cmd"), QStringLiteral("mute")},
                    {QStringLiteral("commands"), QJsonArray::fromStringList(commands)}})
        .value(QStringLiteral("ok"))
        .toBool();
}

bool UpsSimulator::setReply(const QByteArray &command, const QByteArray &bytes)
{
    return request({{QStringLiteral("cmd"), QStringLiteral("reply")},
                    {QStringLiteral("command"), QString::fromLatin1(command)},
                    {QStringLiteral("text"), QString::fromLatin1(bytes)}})
        .value(QStringLiteral("ok"))
        .toBool();
}

bool UpsSimulator::clearReply(const QByteArray &command)
{
    return request({{QStringLiteral("cmd"), QStringLiteral("reply")},
                    {QStringLiteral("command"), QString::fromLatin1(command)},
                    {QStringLiteral("text"), QJsonValue::Null}})
        .value(QStringLiteral("ok"))
        .toBool();
}

bool UpsSimulator::setPacing(int delayMs, int chunk, int gapMs, double byteMs)
{
    return request({{QStringLiteral("cmd"), QStringLiteral("pace")},
                    {QStringLiteral("delay"), delayMs},
                    {QStringLiteral("chunk"), chunk},
                    {QStringLiteral("gap"), gapMs},
                    {QStringLiteral("byteTime"), byteMs}})
        .value(QStringLiteral("ok"))
        .toBool();
}

bool UpsSimulator::send(const QByteArray &bytes)
{
    return request({{QStringLiteral("cmd"), QStringLiteral("send")}, {QStringLiteral("text"), QString::fromLatin1(bytes)}})
        .value(QStringLiteral("ok"))
        .toBool();
}

bool UpsSimulator::vanish()
{
    return request({{QStringLiteral("cmd"), QStringLiteral("vanish")}}).value(QStringLiteral("ok")).toBool();
}

bool UpsSimulator::appear()
{
    return request({{QStringLiteral("cmd"), QStringLiteral("appear")}}).value(QStringLiteral("ok")).toBool();
}

QList<UpsSimulator::Entry> UpsSimulator::log() const
{
    QList<Entry> entries;
    QFile file(m_dir.filePath(QStringLiteral("log")));
    if (!file.open(QIODevice::ReadOnly))
        return entries;
    const QList<QByteArray> lines = file.readAll().split('\n');
    // The last element is empty or a line still being written: skip it.
    for (int i = 0; i + 1 < lines.size(); ++i) {
        const QByteArray &line = lines.at(i);
        const int first = line.indexOf(' ');
        const int second = line.indexOf(' ', first + 1);
        // A line needs two spaces. For example, "12.5 cmd ABC" gives time 12.5, kind "cmd" and
        // text "ABC"; a line with fewer spaces is skipped.
        if (first < 0 || second < 0)
            continue;
        Entry entry;
        entry.time = line.left(first).toDouble();
        entry.kind = line.mid(first + 1, second - first - 1);
        entry.text = line.mid(second + 1);
        entries.append(entry);
    }
    return entries;
}

QList<QByteArray> UpsSimulator::commands() const
{
    QList<QByteArray> result;
    for (const Entry &entry : log())
        if (entry.kind == "cmd")
            result.append(entry.text);
    return result;
}

QList<double> UpsSimulator::commandTimes() const
{
    QList<double> result;
    for (const Entry &entry : log())
        if (entry.kind == "cmd")
            result.append(entry.time);
    return result;
}

bool UpsSimulator::clearLog()
{
    return request({{QStringLiteral("cmd"), QStringLiteral("clearlog")}}).value(QStringLiteral("ok")).toBool();
}

bool UpsSimulator::waitForCommands(int count, int timeoutMs)
{
    return waitUntil([&] { return commands().size() >= count; }, timeoutMs);
}

QList<QByteArray> UpsSimulator::outcomes() const
{
    QList<QByteArray> result;
    // Each "cmd" entry opens an empty slot, and any other entry fills the oldest open slot with
    // its kind. For example, cmd, cmd, reply gives ["reply", ""]. An entry with no open slot is
    // dropped.
    int next = 0; // the first command still without an outcome
    for (const Entry &entry : log()) {
        if (entry.kind == "cmd")
            result.append(QByteArray());
        else if (next < result.size())
            result[next++] = entry.kind;
    }
    return result;
}

bool UpsSimulator::waitUntilDealtWith(int count, int timeoutMs)
{
    return waitUntil(
        [&] {
            const QList<QByteArray> list = outcomes();
            // Needs at least count slots and a filled last slot. With count 0 and no commands, the
            // empty list makes this true at once.
            return list.size() >= count && (list.isEmpty() || !list.constLast().isEmpty());
        },
        timeoutMs);
}

bool UpsSimulator::waitPastAnswered(const QByteArray &command, int timeoutMs)
{
    // Only log entries timed at or after this monotonic reading are considered.
    const double since = now();
    return waitUntil(
        [&] {
            bool answered = false;
            bool asked = false;
            for (const Entry &entry : log()) {
                if (entry.time < since)
                    continue;
                // Succeeds once a reply to `command` is followed by any later command. For
                // example, cmd X, reply, cmd Y is true for X. In cmd X, cmd Y, the second command
                // resets asked, so a reply after it does not count for X.
                if (entry.kind == "cmd" && answered)
                    return true;
                if (entry.kind == "cmd")
                    asked = entry.text == command;
                else if (entry.kind == "reply" && asked)
                    answered = true;
            }
            return false;
        },
        timeoutMs);
}

bool UpsSimulator::isOpenHere() const
{
    // canonicalFilePath() resolves links, so each fd's link target can be compared with the real
    // path.
    const QString device = QFileInfo(portName()).canonicalFilePath();
    const QDir fds(QStringLiteral("/proc/self/fd"));
    // QDir::System also lists the fd entries that Files alone would leave out, such as links to
    // sockets or devices.
    for (const QString &fd : fds.entryList(QDir::Files | QDir::System)) {
        if (QFileInfo(fds.filePath(fd)).symLinkTarget() == device)
            return true;
    }
    return false;
}

bool UpsSimulator::waitUntil(const std::function<bool()> &condition, int timeoutMs)
{
    return TestSupport::runUntil(condition, timeoutMs);
}

double UpsSimulator::now()
{
    timespec ts;
    clock_gettime(CLOCK_MONOTONIC, &ts);
    // Gives seconds as a double, on the clock waitPastAnswered() compares with the log's times.
    return double(ts.tv_sec) + double(ts.tv_nsec) / 1e9;
}
