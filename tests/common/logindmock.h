/*
 * Runs a private dbus-daemon, exports its address as DBUS_SYSTEM_BUS_ADDRESS, and can start a
 * python dbusmock process with the logind template on that bus, so system-bus calls made by the
 * code under test reach the mock. start() must run first, because it sets m_address, which
 * hasLogind(), call() and replaceMethod() connect to. log() reads the file the mock writes inside
 * m_dir. Each D-Bus helper opens a named private connection and drops it afterwards, so its next
 * call opens a fresh one. stop(), which the destructor also runs, ends the mock before the bus.
 */
#pragma once

#include "common/testsupport.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTemporaryDir>
#include <QThread>

// A private D-Bus daemon with python3-dbusmock's logind template on it, made
// the process's system bus through DBUS_SYSTEM_BUS_ADDRESS. The mock writes
// each call it gets to a log file ("PowerOff False" for PowerOff(false)).
class LogindMock
{
public:
    ~LogindMock() { stop(); }

    // Starts the bus only (withLogind false) or the bus and the mock. On
    // success the address is in DBUS_SYSTEM_BUS_ADDRESS.
    bool start(bool withLogind = true)
    {
        m_bus.setProgram(QStringLiteral("dbus-daemon"));
        // --print-address=1 makes the daemon write its address to standard output. --nofork keeps
        // it as this QProcess's own child, so stop() can signal it.
        m_bus.setArguments({QStringLiteral("--config-file=/usr/share/dbus-1/session.conf"),
                            QStringLiteral("--print-address=1"), QStringLiteral("--nofork")});
        m_bus.start(QIODevice::ReadOnly);
        if (!m_bus.waitForStarted(5000)) {
            m_error = QStringLiteral("dbus-daemon did not start");
            return false;
        }
        // A read may deliver only part of the address, so the loop waits until a whole line is
        // there before taking it as the address.
        while (!m_bus.canReadLine()) {
            if (!m_bus.waitForReadyRead(10000)) {
                m_error = QStringLiteral("dbus-daemon gave no address");
                return false;
            }
        }
        m_address = QString::fromLatin1(m_bus.readLine().trimmed());
        // Set in this process's environment, so later system-bus connections made here reach the
        // private daemon instead of the real one.
        qputenv("DBUS_SYSTEM_BUS_ADDRESS", m_address.toLatin1());
        if (!withLogind)
            return true;

        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("DBUS_SYSTEM_BUS_ADDRESS"), m_address);
        m_mock.setProcessEnvironment(environment);
        m_mock.setProgram(QStringLiteral(TOLVANE_PYTHON));
        m_mock.setArguments({QStringLiteral("-m"), QStringLiteral("dbusmock"), QStringLiteral("--system"),
                             QStringLiteral("--template"), QStringLiteral("logind"), QStringLiteral("-l"),
                             logPath()});
        // The mock's stderr goes straight to the test's output; its stdout is never read.
        m_mock.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        m_mock.start(QIODevice::ReadOnly);
        if (!m_mock.waitForStarted(5000)) {
            m_error = QStringLiteral("dbusmock did not start");
            return false;
        }
        QElapsedTimer waited;
        waited.start();
        // A running process has not necessarily claimed its name yet. The loop polls every 50 ms,
        // and gives up after 15 s or as soon as the mock has exited.
        while (!hasLogind()) {
            if (waited.elapsed() > 15000 || m_mock.state() == QProcess::NotRunning) {
                m_error = QStringLiteral("logind mock did not appear on the bus");
                return false;
            }
            QThread::msleep(50);
        }
        return true;
    }

    void stop()
    {
        // The mock is stopped first, so it never outlives the bus it is connected to.
        for (QProcess *process : {&m_mock, &m_bus}) {
            if (process->state() == QProcess::NotRunning)
                continue;
            // Each process gets a polite terminate, then a kill if it is still running after 5 s.
            process->terminate();
            if (!process->waitForFinished(5000)) {
                process->kill();
                process->waitForFinished(2000);
            }
        }
    }

    // Everything the mock has logged so far.
    QByteArray log() const
    {
        QFile file(logPath());
        // Returns an empty array when the mock has written nothing yet or was never started.
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

    // Replaces one of the mock's methods by python code (dbusmock's AddMethod).
    bool replaceMethod(const QString &name, const QString &inSignature, const QString &code)
    {
        // Sends the call to the Mock interface on the login1 object. The empty QString is the
        // output signature, so the replaced method returns no value.
        return call(QStringLiteral("AddMethod"),
                    {QStringLiteral("org.freedesktop.login1.Manager"), name, inSignature, QString(), code});
    }

    QString address() const { return m_address; }
    QString errorText() const { return m_error; }

private:
    // The file lives in the temporary folder, which is created with this object and removed with
    // it.
    QString logPath() const { return m_dir.path() + QStringLiteral("/logind.log"); }

    bool hasLogind()
    {
        const QString name = QStringLiteral("logindmock-probe");
        bool found = false;
        {
            // The block ends the QDBusConnection handle before disconnectFromBus(name) closes the
            // named connection.
            QDBusConnection bus = QDBusConnection::connectToBus(m_address, name);
            found = bus.isConnected() && bus.interface()->isServiceRegistered(QStringLiteral("org.freedesktop.login1"));
        }
        QDBusConnection::disconnectFromBus(name);
        return found;
    }

    bool call(const QString &method, const QVariantList &arguments)
    {
        const QString name = QStringLiteral("logindmock-control");
        bool ok = false;
        {
            QDBusConnection bus = QDBusConnection::connectToBus(m_address, name);
            QDBusMessage message = QDBusMessage::createMethodCall(
                QStringLiteral("org.freedesktop.login1"), QStringLiteral("/org/freedesktop/login1"),
                QStringLiteral("org.freedesktop.DBus.Mock"), method);
            message.setArguments(arguments);
            // Gives true only for a normal method return; an error reply or a timeout gives false.
            ok = bus.call(message).type() == QDBusMessage::ReplyMessage;
        }
        QDBusConnection::disconnectFromBus(name);
        return ok;
    }

    QProcess m_bus;
    QProcess m_mock;
    QTemporaryDir m_dir;
    QString m_address;
    QString m_error;
};
