/*
 * Drives the python SMTP fixture as a child process. start() launches it, and readOutput() splits
 * its stdout into newline-ended JSON records. It takes the port from the "ready" record and keeps
 * the other records as events. waitReady() pumps that output until the port is known; the
 * accessors filter events by kind and decode the base64 fields of mail records.
 */
#include "common/smtptestserver.h"

#include "common/testsupport.h"

#include <QElapsedTimer>
#include <QJsonArray>
#include <QJsonDocument>
#include <QTcpServer>

#include <signal.h>

namespace {

QString script()
{
    return TestSupport::fixture(QStringLiteral("smtpserver.py"));
}

} // namespace

SmtpTestServer::SmtpTestServer(QObject *parent)
    : QObject(parent)
{
    // Reading stdout lets waitForReadyRead() in waitReady() wake for the fixture's records. stderr
    // stays separate and is read only when the process ends early.
    m_process.setProcessChannelMode(QProcess::SeparateChannels);
    m_process.setReadChannel(QProcess::StandardOutput);
    connect(&m_process, &QProcess::readyReadStandardOutput, this, &SmtpTestServer::readOutput);
}

SmtpTestServer::~SmtpTestServer()
{
    if (m_process.state() == QProcess::NotRunning)
        return;
    m_process.closeWriteChannel();  // the server ends when its input closes
    // Allows 3 s for an orderly end after stdin closes, then kills the process.
    if (!m_process.waitForFinished(3000)) {
        m_process.kill();
        m_process.waitForFinished(1000);
    }
}

bool SmtpTestServer::makeCertificates(const QString &folder)
{
    QProcess process;
    process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    process.start(QStringLiteral(TOLVANE_PYTHON), {script(), QStringLiteral("certs"), folder});
    return process.waitForFinished(30000) && process.exitStatus() == QProcess::NormalExit
        && process.exitCode() == 0;
}

quint16 SmtpTestServer::unusedPort()
{
    QTcpServer probe;
    // Port 0 lets the system pick a free port; once the probe is closed, nothing listens on it.
    if (!probe.listen(QHostAddress::LocalHost, 0))
        return 0;
    const quint16 port = probe.serverPort();
    probe.close();
    return port;
}

void SmtpTestServer::start(const QStringList &options)
{
    // Clearing the previous run's records, its partial line and its port makes waitReady() wait
    // for this run's own "ready" record.
    m_events.clear();
    m_pending.clear();
    m_port = 0;
    m_process.setProcessChannelMode(QProcess::SeparateChannels);
    m_process.start(QStringLiteral(TOLVANE_PYTHON), QStringList{script(), QStringLiteral("serve")} + options);
}

bool SmtpTestServer::waitReady(int timeoutMs)
{
    QElapsedTimer timer;
    timer.start();
    while (m_port == 0 && timer.elapsed() < timeoutMs) {
        if (m_process.state() == QProcess::NotRunning) {
            qWarning("smtp fixture ended: %s", m_process.readAllStandardError().constData());
            return false;
        }
        // While waiting, QProcess emits readyReadStandardOutput, so readOutput() runs here and may
        // set m_port before the loop checks it again.
        m_process.waitForReadyRead(100);
    }
    return m_port != 0;
}

void SmtpTestServer::suspend()
{
    if (m_process.state() == QProcess::Running)
        ::kill(pid_t(m_process.processId()), SIGSTOP);
}

void SmtpTestServer::kill()
{
    m_process.kill();
    m_process.waitForFinished(3000);
}

void SmtpTestServer::readOutput()
{
    m_pending += m_process.readAllStandardOutput();
    int end;
    // For example, a pending buffer holding a complete record, a newline and the start of another
    // yields one record. The unfinished text stays in m_pending until its newline arrives.
    while ((end = m_pending.indexOf('\n')) >= 0) {
        const QByteArray line = m_pending.left(end);
        m_pending.remove(0, end + 1);
        // A line that is not a JSON object gives an empty object, which is dropped.
        const QJsonObject record = QJsonDocument::fromJson(line).object();
        if (record.value(QStringLiteral("event")).toString() == QLatin1String("ready"))
            m_port = quint16(record.value(QStringLiteral("port")).toInt());
        else if (!record.isEmpty())
            m_events << record;
    }
}

QList<QJsonObject> SmtpTestServer::events(const QString &event) const
{
    if (event.isEmpty())
        return m_events;
    QList<QJsonObject> result;
    for (const QJsonObject &record : m_events) {
        if (record.value(QStringLiteral("event")).toString() == event)
            result << record;
    }
    return result;
}

QByteArray SmtpTestServer::body(const QJsonObject &mail)
{
    // A record without "body" gives an empty array.
    return QByteArray::fromBase64(mail.value(QStringLiteral("body")).toString().toLatin1());
}

QStringList SmtpTestServer::bodies() const
{
    QStringList result;
    for (const QJsonObject &mail : mails())
        result << QString::fromUtf8(body(mail));
    return result;
}

QByteArray SmtpTestServer::raw(const QJsonObject &mail)
{
    return QByteArray::fromBase64(mail.value(QStringLiteral("raw")).toString().toLatin1());
}

QString SmtpTestServer::header(const QJsonObject &mail, const QString &name)
{
    return mail.value(QStringLiteral("headers")).toObject().value(name).toString();
}
