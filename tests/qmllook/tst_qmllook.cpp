// Runs tests/qmllook/tst_*.qml: the interface as a user sees it. The whole
// window is made as the desktop program makes it (the same objects, context
// properties, font and translation files, the UPS simulator on the serial
// line) in the language that TOLVANE_LOOK_LANGUAGE names (a Translator
// language, 0 when unset). The context property "look" checks the texts on
// screen (textfit.h), reads pictures and reports the Qt messages seen so far.
// As in the interface runner, any warning of the QML engine fails the run.

#include "textfit.h"

#include "common/messagecatcher.h"
#include "common/qmltestmain.h"
#include "common/upssimulator.h"
#include "models/listmodelemailuser.h"
#include "serviceemail/serviceemail.h"
#include "servicescheduletask/listmodelscheduletask.h"
#include "servicescheduletask/servicescheduletask.h"
#include "translator/translator.h"

#include <QApplication>
#include <QFontDatabase>
#include <QImage>
#include <QImageReader>
#include <QQmlContext>
#include <QQmlEngine>
#include <QtQuickTest>

#include <cmath>
#include <memory>
#include <set>

namespace {

// Relative luminance of an sRGB colour (WCAG 2).
double luminance(double r, double g, double b)
{
    auto linear = [](double c) {
        c /= 255.0;
        return c <= 0.03928 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
    };
    return 0.2126 * linear(r) + 0.7152 * linear(g) + 0.0722 * linear(b);
}

double contrast(double l1, double l2)
{
    return (std::max(l1, l2) + 0.05) / (std::min(l1, l2) + 0.05);
}

QList<QImage> frames(const QString &file)
{
    QImageReader reader(file);
    QList<QImage> list;
    QImage frame;
    while (reader.read(&frame))
        list << frame.convertToFormat(QImage::Format_ARGB32);
    return list;
}

// The drawn pixels of a picture part as (position along the link, distance
// across it): "along" runs left to right or top to bottom.
struct Pixel
{
    int along;
    int across;
};

QList<Pixel> drawn(const QImage &image, const QRect &part, bool vertical)
{
    QList<Pixel> pixels;
    for (int y = part.top(); y <= part.bottom(); ++y) {
        for (int x = part.left(); x <= part.right(); ++x) {
            if (qAlpha(image.pixel(x, y)) > 127)
                pixels.append(vertical ? Pixel{y, x} : Pixel{x, y});
        }
    }
    return pixels;
}

} // namespace

class Look : public QObject
{
    Q_OBJECT
public:
    Q_INVOKABLE QStringList textProblems(QObject *scope) const { return TextFit::problems(scope); }

    // WCAG contrast ratio between the average colour of a picture's opaque
    // pixels and a background colour.
    Q_INVOKABLE double contrastOn(const QString &file, const QColor &background) const
    {
        const QImage image = QImage(file).convertToFormat(QImage::Format_ARGB32);
        double r = 0, g = 0, b = 0;
        int count = 0;
        for (int y = 0; y < image.height(); ++y) {
            for (int x = 0; x < image.width(); ++x) {
                const QRgb p = image.pixel(x, y);
                if (qAlpha(p) > 127) {
                    r += qRed(p);
                    g += qGreen(p);
                    b += qBlue(p);
                    ++count;
                }
            }
        }
        if (count == 0)
            return 0;
        return contrast(luminance(r / count, g / count, b / count),
                        luminance(background.red(), background.green(), background.blue()));
    }

    // Where the chevrons in part of an animated link point: 1 towards the end
    // of "along" (right or down), -1 towards its start, 0 undecided. A chevron
    // has its tip on the middle line and its arms trailing behind it, so
    // along + distance from the middle is the same for all its pixels when it
    // points forward, and along - distance when it points back.
    Q_INVOKABLE int chevronsPoint(const QString &file, const QRect &part, bool vertical) const
    {
        int vote = 0;
        for (const QImage &frame : frames(file)) {
            const QList<Pixel> pixels = drawn(frame, part, vertical);
            if (pixels.isEmpty())
                continue;
            double middle = 0;
            for (const Pixel &p : pixels)
                middle += p.across;
            middle /= pixels.size();
            std::set<int> forward, back;
            for (const Pixel &p : pixels) {
                const int arm = int(std::lround(std::fabs(2 * p.across - 2 * middle)));
                forward.insert(2 * p.along + arm);
                back.insert(2 * p.along - arm);
            }
            vote += forward.size() < back.size() ? 1 : (forward.size() > back.size() ? -1 : 0);
        }
        return vote > 0 ? 1 : (vote < 0 ? -1 : 0);
    }

    // Which way the chevrons of part of an animated link move from frame to
    // frame: 1 towards the end of "along", -1 towards its start, 0 still.
    Q_INVOKABLE int chevronsMove(const QString &file, const QRect &part, bool vertical) const
    {
        const QList<QImage> list = frames(file);
        int vote = 0;
        for (int i = 0; i + 1 < list.size(); ++i) {
            std::set<std::pair<int, int>> before, after;
            for (const Pixel &p : drawn(list.at(i), part, vertical))
                before.insert({p.along, p.across});
            for (const Pixel &p : drawn(list.at(i + 1), part, vertical))
                after.insert({p.along, p.across});
            int best = 0;
            int bestShift = 0;
            for (int shift = -4; shift <= 4; ++shift) {
                int hits = 0;
                for (const auto &p : before)
                    hits += after.count({p.first + shift, p.second});
                if (hits > best) {
                    best = hits;
                    bestShift = shift;
                }
            }
            vote += bestShift > 0 ? 1 : (bestShift < 0 ? -1 : 0);
        }
        return vote > 0 ? 1 : (vote < 0 ? -1 : 0);
    }

    // Starts collecting the Qt messages (and still passes them on to the
    // test's own handler, which Qt Quick Test installs when it starts).
    Q_INVOKABLE void watchMessages() { m_messages = std::make_unique<MessageCatcher>(); }

    // How many Qt messages seen since watchMessages() contain text.
    Q_INVOKABLE int messagesWith(const QString &text) const
    {
        int count = 0;
        for (const QString &message : m_messages ? m_messages->texts() : QStringList())
            count += message.contains(text) ? 1 : 0;
        return count;
    }

private:
    std::unique_ptr<MessageCatcher> m_messages;
};

class LookSetup : public QObject
{
    Q_OBJECT

public slots:
    void applicationAvailable()
    {
        QmlTestMain::prepareObjects();
        // The desktop program's own font, at its size.
        const int font = QFontDatabase::addApplicationFont(QStringLiteral(TOLVANE_BIN_DIR "/cfg/font.ttf"));
        const QStringList families = QFontDatabase::applicationFontFamilies(font);
        if (families.isEmpty())
            qFatal("the shipped font " TOLVANE_BIN_DIR "/cfg/font.ttf does not load");
        QFont appFont(families.first());
        appFont.setPointSize(9);
        QApplication::setFont(appFont);
        if (!m_ups.start())
            qFatal("the UPS simulator does not start");
        m_scheduler = std::make_unique<ServiceScheduleTask>();
    }

    void qmlEngineAvailable(QQmlEngine *engine)
    {
        QmlTestMain::countWarnings(engine);
        Translator::instance()->setEngine(engine);
        QmlTestMain::setProgramContext(engine, m_scheduler.get(), QStringLiteral(TOLVANE_BIN_DIR));
        QQmlContext *context = engine->rootContext();
        context->setContextProperty(QStringLiteral("look"), &m_look);
        context->setContextProperty(QStringLiteral("upsPort"), m_ups.portName());
        context->setContextProperty(QStringLiteral("lookLanguage"), qEnvironmentVariableIntValue("TOLVANE_LOOK_LANGUAGE"));
    }

    void cleanupTestCase() { m_scheduler.reset(); }

private:
    Look m_look;
    UpsSimulator m_ups;
    std::unique_ptr<ServiceScheduleTask> m_scheduler;
};

TOLVANE_QML_TEST_MAIN(LookSetup, "look", TOLVANE_QML_LOOK_TESTS)

#include "tst_qmllook.moc"
