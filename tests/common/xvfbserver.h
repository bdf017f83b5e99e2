#pragma once

#include <QProcess>
#include <QString>

// A private X server (Xvfb) for one test process. It picks a free display
// number itself and tells it through -displayfd.
class XvfbServer
{
public:
    ~XvfbServer() { stop(); }

    // Starts the server and waits until it takes connections. On success
    // display() names it (":N"); on failure errorText() says why.
    bool start()
    {
        m_process.setProgram(QStringLiteral("Xvfb"));
        m_process.setArguments({QStringLiteral("-displayfd"), QStringLiteral("1"),
                                QStringLiteral("-nolisten"), QStringLiteral("tcp"), QStringLiteral("-noreset"),
                                QStringLiteral("-screen"), QStringLiteral("0"), QStringLiteral("640x480x24")});
        m_process.setProcessChannelMode(QProcess::SeparateChannels);
        m_process.start(QIODevice::ReadOnly);
        if (!m_process.waitForStarted(5000)) {
            m_error = QStringLiteral("Xvfb did not start: ") + m_process.errorString();
            return false;
        }
        while (!m_process.canReadLine()) {
            if (!m_process.waitForReadyRead(10000)) {
                m_error = QStringLiteral("Xvfb gave no display number: ")
                          + QString::fromLocal8Bit(m_process.readAllStandardError());
                stop();
                return false;
            }
        }
        m_display = QLatin1Char(':') + QString::fromLatin1(m_process.readLine().trimmed());
        return true;
    }

    void stop()
    {
        if (m_process.state() == QProcess::NotRunning)
            return;
        m_process.terminate();
        if (!m_process.waitForFinished(5000)) {
            m_process.kill();
            m_process.waitForFinished(2000);
        }
    }

    QString display() const { return m_display; }
    QString errorText() const { return m_error; }

private:
    QProcess m_process;
    QString m_display;
    QString m_error;
};
