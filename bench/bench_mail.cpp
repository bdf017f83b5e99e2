// Alarm mails a second from the mail service to a local SMTP server
// (tests/fixtures/smtpserver.py, aiosmtpd): a burst of alarms handed to
// ServiceEMail at once, timed from the first hand-over to the last mail's
// end, with the sessions (connections) the server saw.
//
//   bench_mail [--mails N] [--greet-delay SECONDS]
//
// --greet-delay makes the server wait before greeting each session, as a
// server a network away does.

#include "benchsupport.h"
#include "common/smtptestserver.h"
#include "common/testsupport.h"

#include "database/database.h"
#include "serviceemail/serviceemail.h"
#include "settings/settings.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QSqlQuery>

#include <cstdio>


int main(int argc, char *argv[])
{
    Bench::Application bench(argc, argv);
    QCoreApplication &app = bench.app;

    int mails = 500;
    QString greetDelay = QStringLiteral("0");
    const QStringList args = app.arguments();
    for (int i = 1; i < args.size(); ++i) {
        if (args.at(i) == QLatin1String("--mails") && i + 1 < args.size())
            mails = qMax(1, args.at(++i).toInt());
        else if (args.at(i) == QLatin1String("--greet-delay") && i + 1 < args.size())
            greetDelay = args.at(++i);
    }

    SmtpTestServer smtp;
    smtp.start({QStringLiteral("--greet-delay"), greetDelay});
    if (!smtp.waitReady()) {
        std::printf("the SMTP server did not start\n");
        return 1;
    }

    TestSupport::createDataFolders();
    Settings *settings = Settings::instance();
    settings->init();
    Database::instance()->init();
    settings->setSettings(Settings::EMailEnable, true);
    settings->setSettings(Settings::EMailServerAddress, QStringLiteral("127.0.0.1"));
    settings->setSettings(Settings::EMailServerPort, smtp.port());
    settings->setSettings(Settings::EMailSenderName, QStringLiteral("Tolvane UPS"));
    settings->setSettings(Settings::EMailSenderAddress, QStringLiteral("ups@example.org"));
    QSqlQuery(QStringLiteral("insert into email_user(user) values('operator@example.org')"));
    ServiceEMail *service = ServiceEMail::instance();
    service->onSettingsChanged();

    // One mail first: the mail library loaded, the machine's name looked up.
    int ended = 0;
    QObject::connect(service, &ServiceEMail::emailFinished, [&ended]() { ++ended; });
    QObject::connect(service, &ServiceEMail::emailFailed, [&ended]() { ++ended; });
    service->sendAlarmEMail(QStringLiteral("Warm-up"));
    TestSupport::runUntil([&ended]() { return ended >= 1; }, 30000);
    // Until the warm-up's session has ended.
    TestSupport::runUntil([]() { return false; }, 5000);
    const int sessionsBefore = smtp.connections();
    const int mailsBefore = smtp.mails().size();

    std::printf("%d alarm mails, the server greeting each session after %s s ...\n", mails, qPrintable(greetDelay));
    std::fflush(stdout);
    ended = 0;
    QElapsedTimer clock;
    clock.start();
    const double cpuStart = Bench::cpuSeconds();
    for (int i = 1; i <= mails; ++i)
        service->sendAlarmEMail(QStringLiteral("Alarm %1").arg(i));
    TestSupport::runUntil([&]() { return ended >= mails; }, 600000);
    const double seconds = clock.elapsed() / 1000.0;
    const double cpu = Bench::cpuSeconds() - cpuStart;
    // Until the server has reported every mail it took.
    TestSupport::runUntil([&]() { return smtp.mails().size() >= mailsBefore + mails; }, 10000);

    std::printf("mails ended:      %d of %d in %.2f s\n", ended, mails, seconds);
    std::printf("mails taken:      %d\n", int(smtp.mails().size()) - mailsBefore);
    std::printf("sessions:         %d\n", smtp.connections() - sessionsBefore);
    std::printf("mails a second:   %.1f\n", ended / seconds);
    std::printf("CPU of this side: %.2f ms a mail\n", cpu * 1000.0 / qMax(1, ended));
    return ended == mails ? 0 : 1;
}
