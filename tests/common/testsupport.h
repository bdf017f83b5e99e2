#pragma once

#include <QString>
#include <QTemporaryDir>
#include <QtTest>

#include <functional>

// Every test process gets a data root of its own: XDG_DATA_HOME points into a
// temporary folder before the application exists, so the store falls back to
// <tmp>/<application name> (the test binaries' folder has no log/ of its own).
namespace TestSupport {

// Set up by TOLVANE_TEST_MAIN before the test object is made.
QString dataRoot();

// Creates log/, cfg/, data/, data/self_test/ and log/output/ below the data root.
void createDataFolders();

// Removes every row of every table (the tables stay).
void clearTables();

// The codes of the alarm table, in the order they were stored.
QList<int> alarmRows();

// Prepares the environment; call first in main.
void prepare(QTemporaryDir &home);

// Path of a file below the test fixtures folder.
QString fixture(const QString &name);

// Runs the event loop until done() holds or timeoutMs has passed; returns
// done(). Unlike QTest's waits it does not sleep between rounds of events,
// and it does not spin while nothing happens: the program runs at its own
// pace, as for a burst of mails.
bool runUntil(const std::function<bool()> &done, int timeoutMs);

// Whether a shared library whose file name contains `name` is mapped into
// this process now (/proc/self/maps).
bool libraryMapped(const char *name);

} // namespace TestSupport

#define TOLVANE_TEST_MAIN_IMPL(AppClass, TestObject)                                                  \
    int main(int argc, char *argv[])                                                                  \
    {                                                                                                 \
        QTemporaryDir home;                                                                           \
        TestSupport::prepare(home);                                                                   \
        AppClass app(argc, argv);                                                                     \
        app.setApplicationName(QStringLiteral("tolvane-test"));                                      \
        TestObject tc;                                                                                \
        QTEST_SET_MAIN_SOURCE_PATH                                                                    \
        return QTest::qExec(&tc, argc, argv);                                                         \
    }

// A test main on a QCoreApplication with its own data root.
#define TOLVANE_TEST_MAIN(TestObject) TOLVANE_TEST_MAIN_IMPL(QCoreApplication, TestObject)
