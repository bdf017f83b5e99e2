/*
 * Keeps the program's list of current alarm and event codes and sends each new code to the alarm
 * table, the mail receiver and the count signal. addAlarm and addEvent check that a code has text,
 * then list it with its time. addAlarm also stores a row through AlarmRows, and addEvent records
 * when the event was raised. A once-a-second beat removes events more than 10 s old and rests
 * while none waits. A 5 s retry timer runs only while rows the database refused are waiting.
 * removeUpsAlarms, keepAlarm and resume rebuild the list when the UPS link changes hands, without
 * rows or mail. All state lives in AlarmPrivate behind the singleton.
 */
#include "alarm/alarm.h"

#include "alarm/alarmrecord.h"
#include "alarm/alarmrows.h"
#include "platform/beattimer.h"

#include <QCoreApplication>
#include <QLocale>
#include <QMap>
#include <QTimer>
#include <QVector>

namespace {

// One entry of a fault table: the bit number within its group and the untranslated text. lookUp
// translates that text under the same "Alarm" context that QT_TRANSLATE_NOOP marks it with.
struct FaultText
{
    int bit;
    const char *text;
};

// Texts of the status codes 0-21, by code.
const char *const statusTexts[] = {
    QT_TRANSLATE_NOOP("Alarm", "Communication lost"),
    QT_TRANSLATE_NOOP("Alarm", "Communication established"),
    QT_TRANSLATE_NOOP("Alarm", "Input voltage fault"),
    QT_TRANSLATE_NOOP("Alarm", "Input voltage returns to normal"),
    QT_TRANSLATE_NOOP("Alarm", "Battery voltage low"),
    QT_TRANSLATE_NOOP("Alarm", "Battery voltage returns to normal"),
    QT_TRANSLATE_NOOP("Alarm", "Bypass supply"),
    QT_TRANSLATE_NOOP("Alarm", "Rectifier supply"),
    QT_TRANSLATE_NOOP("Alarm", "UPS fault"),
    QT_TRANSLATE_NOOP("Alarm", "UPS returns to normal"),
    QT_TRANSLATE_NOOP("Alarm", "UPS backup"),
    QT_TRANSLATE_NOOP("Alarm", "UPS online"),
    QT_TRANSLATE_NOOP("Alarm", "In self-test"),
    QT_TRANSLATE_NOOP("Alarm", "Self-test finished"),
    QT_TRANSLATE_NOOP("Alarm", "In power off"),
    QT_TRANSLATE_NOOP("Alarm", "UPS returns from power off"),
    QT_TRANSLATE_NOOP("Alarm", "Buzzer open"),
    QT_TRANSLATE_NOOP("Alarm", "Buzzer silent"),
    QT_TRANSLATE_NOOP("Alarm", "Boost or buck activated"),
    QT_TRANSLATE_NOOP("Alarm", "UPS returns from boost or buck"),
    QT_TRANSLATE_NOOP("Alarm", "On boost"),
    QT_TRANSLATE_NOOP("Alarm", "On Buck"),
};
// Evaluates to 22, so status codes 0-21 have text; alarmText checks a code against this before
// indexing the array.
constexpr int statusTextCount = int(sizeof(statusTexts) / sizeof(statusTexts[0]));

// Fault group 1, by fault bit number (runs by unit: input, DC bus, inverter,
// output, battery, bypass, temperature, internal, parallel, ...).
const FaultText group1Texts[] = {
    {0, QT_TRANSLATE_NOOP("Alarm", "Input phase sequence error")},
    {1, QT_TRANSLATE_NOOP("Alarm", "Input voltage high")},
    {2, QT_TRANSLATE_NOOP("Alarm", "Input voltage low")},
    {3, QT_TRANSLATE_NOOP("Alarm", "Input voltage abnormal")},
    {4, QT_TRANSLATE_NOOP("Alarm", "Input N missing")},
    {5, QT_TRANSLATE_NOOP("Alarm", "Input frequency abnormal")},
    {16, QT_TRANSLATE_NOOP("Alarm", "+DC bus over voltage")},
    {17, QT_TRANSLATE_NOOP("Alarm", "-DC bus over voltage")},
    {18, QT_TRANSLATE_NOOP("Alarm", "DC bus OV HW CKT")},
    {19, QT_TRANSLATE_NOOP("Alarm", "DC Bus over voltage")},
    {20, QT_TRANSLATE_NOOP("Alarm", "+DC bus low voltage(output on)")},
    {21, QT_TRANSLATE_NOOP("Alarm", "-DC bus low voltage(output on)")},
    {22, QT_TRANSLATE_NOOP("Alarm", "+DC bus voltage low(output off)")},
    {23, QT_TRANSLATE_NOOP("Alarm", "-DC bus voltage low(output off)")},
    {24, QT_TRANSLATE_NOOP("Alarm", "DC bus voltage low")},
    {25, QT_TRANSLATE_NOOP("Alarm", "DC bus delta")},
    {26, QT_TRANSLATE_NOOP("Alarm", "DC bus delta(line)")},
    {27, QT_TRANSLATE_NOOP("Alarm", "DC bus delta(on battery)")},
    {28, QT_TRANSLATE_NOOP("Alarm", "+DC bus soft start fail(line)")},
    {29, QT_TRANSLATE_NOOP("Alarm", "-DC Bus soft start fail(Line)")},
    {30, QT_TRANSLATE_NOOP("Alarm", "+DC bus soft start fail(battery)")},
    {31, QT_TRANSLATE_NOOP("Alarm", "-DC bus soft start fail(battery)")},
    {32, QT_TRANSLATE_NOOP("Alarm", "+DC bus discharge fail")},
    {33, QT_TRANSLATE_NOOP("Alarm", "-DC bus discharge fail")},
    {34, QT_TRANSLATE_NOOP("Alarm", "Rectifier fault")},
    {35, QT_TRANSLATE_NOOP("Alarm", "Rectifier over current")},
    {48, QT_TRANSLATE_NOOP("Alarm", "Inverter output low")},
    {49, QT_TRANSLATE_NOOP("Alarm", "Inverter output high")},
    {50, QT_TRANSLATE_NOOP("Alarm", "Inverter hardware CKT")},
    {51, QT_TRANSLATE_NOOP("Alarm", "Inverter fault")},
    {52, QT_TRANSLATE_NOOP("Alarm", "Output relay weld close")},
    {53, QT_TRANSLATE_NOOP("Alarm", "Output relay weld open")},
    {54, QT_TRANSLATE_NOOP("Alarm", "Inverter overload")},
    {55, QT_TRANSLATE_NOOP("Alarm", "Inverter overload time out")},
    {56, QT_TRANSLATE_NOOP("Alarm", "Inverter DC over voltage")},
    {57, QT_TRANSLATE_NOOP("Alarm", "Output meas mismatch")},
    {58, QT_TRANSLATE_NOOP("Alarm", "Inverter soft start fail")},
    {59, QT_TRANSLATE_NOOP("Alarm", "Soft start fail")},
    {64, QT_TRANSLATE_NOOP("Alarm", "Output short circuit")},
    {65, QT_TRANSLATE_NOOP("Alarm", "Output over voltage")},
    {66, QT_TRANSLATE_NOOP("Alarm", "Output severe over voltage")},
    {67, QT_TRANSLATE_NOOP("Alarm", "Output low voltage")},
    {68, QT_TRANSLATE_NOOP("Alarm", "Output overload")},
    {80, QT_TRANSLATE_NOOP("Alarm", "Battery reversed connection")},
    {81, QT_TRANSLATE_NOOP("Alarm", "+Battery over voltage")},
    {82, QT_TRANSLATE_NOOP("Alarm", "-Battery over voltage")},
    {83, QT_TRANSLATE_NOOP("Alarm", "+Battery disconnected")},
    {84, QT_TRANSLATE_NOOP("Alarm", "-Battery disconnected")},
    {85, QT_TRANSLATE_NOOP("Alarm", "+Battery low pre alarm")},
    {86, QT_TRANSLATE_NOOP("Alarm", "-Battery low pre alarm")},
    {87, QT_TRANSLATE_NOOP("Alarm", "+Battery low voltage")},
    {88, QT_TRANSLATE_NOOP("Alarm", "-Battery low voltage")},
    {89, QT_TRANSLATE_NOOP("Alarm", "RBC needs replacement")},
    {90, QT_TRANSLATE_NOOP("Alarm", "+Charger error")},
    {91, QT_TRANSLATE_NOOP("Alarm", "-Charger error")},
    {92, QT_TRANSLATE_NOOP("Alarm", "+Charger over voltage")},
    {93, QT_TRANSLATE_NOOP("Alarm", "-Charger over voltage")},
    {94, QT_TRANSLATE_NOOP("Alarm", "+Charger low voltage")},
    {95, QT_TRANSLATE_NOOP("Alarm", "-Charger low voltage")},
    {96, QT_TRANSLATE_NOOP("Alarm", "Charger meas mismatch")},
    {112, QT_TRANSLATE_NOOP("Alarm", "Bypass phase sequence error")},
    {113, QT_TRANSLATE_NOOP("Alarm", "Bypass over current")},
    {114, QT_TRANSLATE_NOOP("Alarm", "Bypass voltage abnormal")},
    {115, QT_TRANSLATE_NOOP("Alarm", "Bypass frequency abnormal")},
    {116, QT_TRANSLATE_NOOP("Alarm", "Bypass overload")},
    {117, QT_TRANSLATE_NOOP("Alarm", "Bypass overload time out")},
    {118, QT_TRANSLATE_NOOP("Alarm", "PDU activated")},
    {119, QT_TRANSLATE_NOOP("Alarm", "Bypass not available")},
    {120, QT_TRANSLATE_NOOP("Alarm", "Bypass unable to trace")},
    {128, QT_TRANSLATE_NOOP("Alarm", "Battery over temperature critical")},
    {129, QT_TRANSLATE_NOOP("Alarm", "Battery low temperature")},
    {130, QT_TRANSLATE_NOOP("Alarm", "Battery over temperature(>50℃ charging)")},
    {131, QT_TRANSLATE_NOOP("Alarm", "Battery temp sensor disconnected")},
    {132, QT_TRANSLATE_NOOP("Alarm", "Fan inoperative")},
    {133, QT_TRANSLATE_NOOP("Alarm", "Fan logic power supply fault")},
    {134, QT_TRANSLATE_NOOP("Alarm", "Fuse blown")},
    {135, QT_TRANSLATE_NOOP("Alarm", "Heat sink 1 over temperature")},
    {136, QT_TRANSLATE_NOOP("Alarm", "Heat sink 2 over temperature")},
    {137, QT_TRANSLATE_NOOP("Alarm", "Inverter over temperature")},
    {138, QT_TRANSLATE_NOOP("Alarm", "Ambient over temperature")},
    {139, QT_TRANSLATE_NOOP("Alarm", "Ambient low temperature")},
    {144, QT_TRANSLATE_NOOP("Alarm", "Bypass SCR/relay short circuit")},
    {145, QT_TRANSLATE_NOOP("Alarm", "Bypass SCR/relay open circuit")},
    {146, QT_TRANSLATE_NOOP("Alarm", "Bkfeed relay weld close")},
    {147, QT_TRANSLATE_NOOP("Alarm", "Bkfeed relay weld open")},
    {148, QT_TRANSLATE_NOOP("Alarm", "Logic power supply error")},
    {149, QT_TRANSLATE_NOOP("Alarm", "EEPROM fault")},
    {150, QT_TRANSLATE_NOOP("Alarm", "RAM error")},
    {151, QT_TRANSLATE_NOOP("Alarm", "Parallel communication error")},
    {152, QT_TRANSLATE_NOOP("Alarm", "Internal communication error")},
    {153, QT_TRANSLATE_NOOP("Alarm", "CPLD fault")},
    {154, QT_TRANSLATE_NOOP("Alarm", "MCU reseted")},
    {155, QT_TRANSLATE_NOOP("Alarm", "Bkfeed relay locked")},
    {156, QT_TRANSLATE_NOOP("Alarm", "BMS communication error")},
    {160, QT_TRANSLATE_NOOP("Alarm", "Parallel relay error")},
    {161, QT_TRANSLATE_NOOP("Alarm", "Parallel connect error")},
    {162, QT_TRANSLATE_NOOP("Alarm", "Parallel current sharing error")},
    {163, QT_TRANSLATE_NOOP("Alarm", "Parallel overload")},
    {164, QT_TRANSLATE_NOOP("Alarm", "Parallel communication error")},
    {176, QT_TRANSLATE_NOOP("Alarm", "Button error")},
    {184, QT_TRANSLATE_NOOP("Alarm", "EPO activated")},
    {185, QT_TRANSLATE_NOOP("Alarm", "Firmware mismatch")},
    {186, QT_TRANSLATE_NOOP("Alarm", "Firmware upgrading")},
    {192, QT_TRANSLATE_NOOP("Alarm", "AVR is running too long")},
    {193, QT_TRANSLATE_NOOP("Alarm", "AVR time is up")},
    {194, QT_TRANSLATE_NOOP("Alarm", "Battery load time is too long")},
};

// Fault group 2, by fault bit number.
const FaultText group2Texts[] = {
    {0, QT_TRANSLATE_NOOP("Alarm", "Rectifier over temperature")},
    {1, QT_TRANSLATE_NOOP("Alarm", "Rectifier parallel signal error")},
    {2, QT_TRANSLATE_NOOP("Alarm", "Rectifier over current")},
    {3, QT_TRANSLATE_NOOP("Alarm", "Rectifier logic power supply error")},
    {4, QT_TRANSLATE_NOOP("Alarm", "Input SCR inoperable")},
    {5, QT_TRANSLATE_NOOP("Alarm", "Discharge SCR error")},
    {6, QT_TRANSLATE_NOOP("Alarm", "Charge SCR error")},
    {7, QT_TRANSLATE_NOOP("Alarm", "Fan inoperable")},
    {8, QT_TRANSLATE_NOOP("Alarm", "Fan power supply error")},
    {9, QT_TRANSLATE_NOOP("Alarm", "Charger over temperature")},
    {10, QT_TRANSLATE_NOOP("Alarm", "Rectifier DC bus soft start error")},
    {11, QT_TRANSLATE_NOOP("Alarm", "Charger fault")},
    {12, QT_TRANSLATE_NOOP("Alarm", "PFC communication fault")},
    {13, QT_TRANSLATE_NOOP("Alarm", "Rectifier initializing fault")},
    {14, QT_TRANSLATE_NOOP("Alarm", "Rectifier power block not connected")},
    {15, QT_TRANSLATE_NOOP("Alarm", "Rectifier fault")},
    {16, QT_TRANSLATE_NOOP("Alarm", "Battery charging over voltage")},
    {17, QT_TRANSLATE_NOOP("Alarm", "Rectifier CPLD clock source fault")},
    {18, QT_TRANSLATE_NOOP("Alarm", "Charger over current")},
    {32, QT_TRANSLATE_NOOP("Alarm", "Inverter fault")},
    {33, QT_TRANSLATE_NOOP("Alarm", "Inverter IGBT short circuit")},
    {34, QT_TRANSLATE_NOOP("Alarm", "Inverter relay short circuit")},
    {35, QT_TRANSLATE_NOOP("Alarm", "Inverter relay broken")},
    {36, QT_TRANSLATE_NOOP("Alarm", "Inverter parallel signal fault")},
    {37, QT_TRANSLATE_NOOP("Alarm", "Output short circuit")},
    {38, QT_TRANSLATE_NOOP("Alarm", "Inverter communication fault")},
    {39, QT_TRANSLATE_NOOP("Alarm", "Inverter initializing fault")},
    {40, QT_TRANSLATE_NOOP("Alarm", "Inverter self-test error")},
    {41, QT_TRANSLATE_NOOP("Alarm", "Inverter DC offset over voltage")},
    {42, QT_TRANSLATE_NOOP("Alarm", "Inverter DC bus abnormal")},
    {43, QT_TRANSLATE_NOOP("Alarm", "Inverter PM not connected")},
    {44, QT_TRANSLATE_NOOP("Alarm", "Inverter APS fault")},
    {45, QT_TRANSLATE_NOOP("Alarm", "Inverter over temperature")},
    {46, QT_TRANSLATE_NOOP("Alarm", "Inverter load sharing error")},
    {47, QT_TRANSLATE_NOOP("Alarm", "Inverter parallel wire connection error")},
    {48, QT_TRANSLATE_NOOP("Alarm", "UPS mode incorrect")},
    {49, QT_TRANSLATE_NOOP("Alarm", "Inverter fuse blown")},
    {50, QT_TRANSLATE_NOOP("Alarm", "Inverter CPLD clock source fault")},
    {51, QT_TRANSLATE_NOOP("Alarm", "Bypass SCR short circuit")},
    {52, QT_TRANSLATE_NOOP("Alarm", "Bypass SCR broken")},
    {53, QT_TRANSLATE_NOOP("Alarm", "Backfeed on bypass")},
    {64, QT_TRANSLATE_NOOP("Alarm", "Input wire error")},
    {65, QT_TRANSLATE_NOOP("Alarm", "Input N missing detection")},
    {66, QT_TRANSLATE_NOOP("Alarm", "Battery over voltage")},
    {67, QT_TRANSLATE_NOOP("Alarm", "Battery EOD warning")},
    {68, QT_TRANSLATE_NOOP("Alarm", "Battery reversed")},
    {69, QT_TRANSLATE_NOOP("Alarm", "Battery EOD")},
    {70, QT_TRANSLATE_NOOP("Alarm", "Battery voltage low")},
    {71, QT_TRANSLATE_NOOP("Alarm", "No battery")},
    {72, QT_TRANSLATE_NOOP("Alarm", "Input Reversed")},
    {73, QT_TRANSLATE_NOOP("Alarm", "Input N missing")},
    {74, QT_TRANSLATE_NOOP("Alarm", "Input frequency out of tol.")},
    {75, QT_TRANSLATE_NOOP("Alarm", "Input voltage out of tol.")},
    {76, QT_TRANSLATE_NOOP("Alarm", "PFC communication abnormal")},
    {77, QT_TRANSLATE_NOOP("Alarm", "Input unavailable")},
    {78, QT_TRANSLATE_NOOP("Alarm", "Rectifier setting incorrect")},
    {79, QT_TRANSLATE_NOOP("Alarm", "Mains unable to trace in 1:1 mode")},
    {80, QT_TRANSLATE_NOOP("Alarm", "Mains relay short circuit")},
    {81, QT_TRANSLATE_NOOP("Alarm", "Mains relay broken")},
    {96, QT_TRANSLATE_NOOP("Alarm", "Inverter parallel signal abnormal")},
    {97, QT_TRANSLATE_NOOP("Alarm", "Inverter overload")},
    {98, QT_TRANSLATE_NOOP("Alarm", "Inverter out of sync.")},
    {99, QT_TRANSLATE_NOOP("Alarm", "Output abnormal")},
    {100, QT_TRANSLATE_NOOP("Alarm", "Bypass overload")},
    {101, QT_TRANSLATE_NOOP("Alarm", "Inverter communication abnormal")},
    {102, QT_TRANSLATE_NOOP("Alarm", "Inverter setting incorrect")},
    {103, QT_TRANSLATE_NOOP("Alarm", "Bypass input relay short circuit")},
    {104, QT_TRANSLATE_NOOP("Alarm", "Bypass input relay broken")},
    {105, QT_TRANSLATE_NOOP("Alarm", "Bypass unable to trace")},
    {106, QT_TRANSLATE_NOOP("Alarm", "Bypass unavailable")},
    {107, QT_TRANSLATE_NOOP("Alarm", "Bypass switch too frequent")},
    {108, QT_TRANSLATE_NOOP("Alarm", "Bypass reversed")},
    {112, QT_TRANSLATE_NOOP("Alarm", "Battery self-test error")},
    {113, QT_TRANSLATE_NOOP("Alarm", "No battery temperature sensor")},
    {114, QT_TRANSLATE_NOOP("Alarm", "Battery over temperature")},
    {115, QT_TRANSLATE_NOOP("Alarm", "Monitor EEPROM error")},
    {116, QT_TRANSLATE_NOOP("Alarm", "Parallel CAN abnormal")},
    {117, QT_TRANSLATE_NOOP("Alarm", "Battery over temperature critical")},
    {118, QT_TRANSLATE_NOOP("Alarm", "Ambient temperature >40℃ or < -20℃")},
    {119, QT_TRANSLATE_NOOP("Alarm", "Battery temperature low")},
    {120, QT_TRANSLATE_NOOP("Alarm", "Need to check battery")},
};

// alarmText puts this before the fault's own text for a cleared fault code; like the tables, it is
// translated only when a text is made.
const char *const clearedPrefix = QT_TRANSLATE_NOOP("Alarm", "Returned from: ");

// Beat of the expiry timer: an event leaves at the first tick at least 11 whole seconds after it
// was raised.
constexpr int tickMs = 1000;
// Rows the database did not take are tried again this often while they wait.
constexpr int rowRetryMs = 5000;

// A full fault code is the group base plus the bit: group 1 bit 54 is 65536 + 54 = 65590, and
// group 2 bit 0 is 131072.
constexpr int group1Base = 0x10000;
constexpr int group2Base = 0x20000;
// Added to a fault code to mean the same fault cleared: 65590 + 500 = 66090. The largest tabled
// bit is 194, so raised and cleared codes of a group do not overlap.
constexpr int clearedOffset = 500;

// Linear scan by bit number. A bit missing from the table, such as the gap 6-15 in group 1, gives
// an empty string, which every caller treats as "no such code".
template<size_t N>
QString lookUp(const FaultText (&table)[N], int bit)
{
    for (const FaultText &entry : table) {
        if (entry.bit == bit)
            return QCoreApplication::translate("Alarm", entry.text);
    }
    return QString();
}

// Uses the same "Alarm" context as the QT_TRANSLATE_NOOP markers, so the extracted translations
// are found.
QString translated(const char *text)
{
    return QCoreApplication::translate("Alarm", text);
}

} // namespace

// One listed code with the time text it was listed at. The alarm's own text is not stored;
// allAlarm makes it anew in the current language.
struct AlarmItem
{
    QString time;
    int code;
};

// Holds all state of the singleton: the list, the event expiry times, the times held across a link
// loss, the row store with its retry timer, the clock and the mail receiver.
class AlarmPrivate
{
public:
    explicit AlarmPrivate(Alarm *alarm) : q(alarm) {}

    // Every time is read through the replaceable clock, so a test clock drives both item times and
    // event expiry.
    QDateTime now() const { return clockNow(clock); }
    static QString timeText(const QDateTime &time)
    {
        // The English locale and fixed pattern keep the text independent of the user's language;
        // AlarmRecord parses table times with this same pattern.
        return QLocale(QLocale::English).toString(time, QStringLiteral("yyyy-MM-dd hh:mm:ss"));
    }
    QString nowText() const { return timeText(now()); }
    // Linear search. The list holds each code at most once, because addAlarm and keepAlarm both
    // check here first.
    bool isListed(int code) const
    {
        for (const AlarmItem &item : alarms) {
            if (item.code == code)
                return true;
        }
        return false;
    }
    // Whole seconds since the epoch, cut to 32 bits; onTimerEvent compares these values by
    // unsigned difference.
    quint32 nowSeconds() const { return quint32(now().toSecsSinceEpoch()); }
    void notifyCount()
    {
#ifndef TOLVANE_SERVICE
        emit q->alarmNumChanged();
#endif
    }
    // Removes the listed items matching pred with their pending event times;
    // true when at least one was removed.
    template<typename Pred>
    bool removeWhere(Pred pred, QMap<int, QString> *times = nullptr)
    {
        bool removed = false;
        // Walks backwards so that removeAt does not shift items not yet visited. Each removed code
        // also loses its expiry time, so a stale expiry cannot later remove the same code listed
        // anew. When times is given, an earlier entry for the same code is overwritten.
        for (int i = alarms.size() - 1; i >= 0; --i) {
            const int code = alarms.at(i).code;
            if (pred(code)) {
                if (times)
                    times->insert(code, alarms.at(i).time);
                alarms.removeAt(i);
                eventTimes.remove(code);
                removed = true;
            }
        }
        return removed;
    }

    // Rows that wait are tried again on a timer until none does.
    void watchRows()
    {
        // Because it stops when nothing waits and starts only when idle, repeated calls do not
        // keep pushing the 5 s retry back.
        if (rows.waiting() == 0)
            rowRetry.stop();
        else if (!rowRetry.isActive())
            rowRetry.start(rowRetryMs);
    }

    Alarm *q;
    // Ticks every tickMs; onTimerEvent rests it when no event waits, and addEvent wakes it.
    BeatTimer timer{tickMs};
    AlarmRows rows;
    QTimer rowRetry;
    QVector<AlarmItem> alarms;
    // Maps each code to the nowSeconds() value at which addEvent raised it; only codes in this map
    // expire by themselves.
    QMap<int, quint32> eventTimes;
    // Times of the UPS's codes as they stood when the link forgot them.
    QMap<int, QString> heldTimes;
    Clock clock;
    Alarm::MailSink mailSink;
};

Alarm::Alarm()
    : d(new AlarmPrivate(this))
{
    connect(d->timer.timer(), &QTimer::timeout, this, &Alarm::onTimerEvent);
    d->timer.startBeat();
    // Each retry tries the waiting rows once more and then checks whether any still wait, so the
    // timer stops by itself once the last row is stored.
    connect(&d->rowRetry, &QTimer::timeout, this, [this] {
        d->rows.retry();
        d->watchRows();
    });
}

Alarm::~Alarm()
{
    delete d;
}

Alarm *Alarm::instance()
{
    // Created on the first call and never deleted, so it lives until the process ends.
    static Alarm *alarm = new Alarm;
    return alarm;
}

QString Alarm::faultTextGroup1(int code) const
{
    // Takes the full code; subtracting the base leaves the bit, e.g. 65590 - 65536 = 54.
    return lookUp(group1Texts, code - group1Base);
}

QString Alarm::faultTextGroup2(int code) const
{
    return lookUp(group2Texts, code - group2Base);
}

QString Alarm::alarmText(int code) const
{
    // Below group1Base only codes 0-21 have text; negative codes and codes 22 and above give an
    // empty string.
    if (code < group1Base) {
        if (code >= 0 && code < statusTextCount)
            return translated(statusTexts[code]);
        return QString();
    }

    // Every code at or above group2Base is looked up in group 2.
    const bool group2 = code >= group2Base;
    const int base = group2 ? group2Base : group1Base;
    QString prefix;
    int lookupCode = code;
    // Example: 66090 - 65536 = 554, which is 500 or more, so the prefix is set and 65590 is looked
    // up, giving "Returned from: Inverter overload".
    if (code - base >= clearedOffset) {
        prefix = translated(clearedPrefix);
        lookupCode = code - clearedOffset;
    }
    const QString text = group2 ? faultTextGroup2(lookupCode) : faultTextGroup1(lookupCode);
    // A cleared code whose bit has no text gives an empty string rather than a bare prefix.
    if (text.isEmpty())
        return QString();
    return prefix + text;
}

QList<int> Alarm::alarmCodes() const
{
    QList<int> codes;
    for (const AlarmItem &item : d->alarms)
        codes << item.code;
    return codes;
}

bool Alarm::addAlarm(int code)
{
    // A code already listed returns true without a new row, mail or signal, so a condition
    // reported again is not stored twice.
    if (d->isListed(code))
        return true;
    const QString text = alarmText(code);
    // Codes without text never reach the list, the table or the mail.
    if (text.isEmpty())
        return false;

    // The same instant is used for the item's time text and for the table row.
    const QDateTime now = d->now();
    d->alarms.append({AlarmPrivate::timeText(now), code});

    // A row the database does not take now is stored later at this moment.
    if (!d->rows.add(code, now))
        d->watchRows();

    // The mail gets the text in the language current at this moment.
    if (d->mailSink)
        d->mailSink(text);

    d->notifyCount();
    return true;
}

void Alarm::addEvent(int code)
{
    // Only a code that ends up listed gets an expiry. Raising an event already listed replaces its
    // time, which restarts its 11 s. wake restarts the beat in case it was resting.
    if (!addAlarm(code))
        return;
    d->eventTimes.insert(code, d->nowSeconds());
    d->timer.wake();
}

void Alarm::delAlarm(int code)
{
    // The signal is sent only when the code was actually listed.
    if (d->removeWhere([code](int listed) { return listed == code; }))
        d->notifyCount();
    // A pending expiry of a code that is gone must not remove it if it is
    // listed again later as an alarm.
    d->eventTimes.remove(code);
}

void Alarm::onTimerEvent()
{
    const quint32 now = d->nowSeconds();
    QList<int> due;
    for (auto it = d->eventTimes.cbegin(); it != d->eventTimes.cend(); ++it) {
        // Unsigned difference: an event raised at second 100 stays at 110 (difference 10) and goes
        // at 111 (difference 11). If the clock is set back, the difference wraps to a large value
        // and the event goes at the next tick.
        if (quint32(now - it.value()) > 10)
            due << it.key();
    }
    // Codes are collected first because delAlarm erases from eventTimes, which would break the
    // iteration above.
    for (int code : due)
        delAlarm(code);
    // The tick rests while no event waits to expire: nothing else can happen
    // in it.
    if (d->eventTimes.isEmpty())
        d->timer.rest();
}

void Alarm::removeUpsAlarms()
{
    // The two link codes stay listed. The removed codes' times go to heldTimes, replacing any
    // earlier time of the same code. heldTimes is not emptied here; only resume empties it.
    if (d->removeWhere([](int code) { return code != CommLost && code != CommNormal; }, &d->heldTimes))
        d->notifyCount();
}

bool Alarm::keepAlarm(int code)
{
    // A code already listed keeps its original time.
    if (d->isListed(code))
        return true;
    if (alarmText(code).isEmpty())
        return false;
    // Uses the time removeUpsAlarms saved, or now when none was saved. The heldTimes entry stays,
    // so a later removeUpsAlarms overwrites it.
    d->alarms.append({d->heldTimes.value(code, d->nowText()), code});
    d->notifyCount();
    return true;
}

void Alarm::takeWaitingRows(AlarmRecord *record)
{
    // After the handover, watchRows starts the retry if rows now wait in this program.
    d->rows.takeOver(record);
    d->watchRows();
}

void Alarm::leaveWaitingRows()
{
    // After letting go, watchRows stops the retry when no rows remain.
    d->rows.letGo();
    d->watchRows();
}

void Alarm::resume(const AlarmRecord &record)
{
    // All three maps are cleared so that nothing of the previous holding survives. Codes come in
    // the order the record raised them; a code without text is skipped, and an invalid since time
    // falls back to now.
    d->alarms.clear();
    d->eventTimes.clear();
    d->heldTimes.clear();
    for (int code : record.raised()) {
        if (alarmText(code).isEmpty())
            continue;
        const QDateTime since = record.since(code);
        d->alarms.append({since.isValid() ? AlarmPrivate::timeText(since) : d->nowText(), code});
    }
    // One signal after the whole rebuild, not one per code.
    d->notifyCount();
}

#ifndef TOLVANE_SERVICE
int Alarm::alarmNum() const
{
    return d->alarms.size();
}

QVariantList Alarm::allAlarm() const
{
    QVariantList list;
    for (const AlarmItem &item : d->alarms) {
        // Each entry has the keys "time" and "alarm". The text is made at call time, so a change
        // of language shows on the next call.
        QVariantMap entry;
        entry.insert(QStringLiteral("time"), item.time);
        entry.insert(QStringLiteral("alarm"), alarmText(item.code));
        list << entry;
    }
    return list;
}

void Alarm::clearAlarm()
{
    // heldTimes is left as it is, so keepAlarm can still find times saved before.
    d->alarms.clear();
    d->eventTimes.clear();
    d->notifyCount();
}
#endif

void Alarm::setClock(const Clock &clock)
{
    // Takes effect on the next time read; items already listed keep their time texts.
    d->clock = clock;
}

void Alarm::setMailSink(const MailSink &sink)
{
    // addAlarm checks the receiver for emptiness before each call.
    d->mailSink = sink;
}
