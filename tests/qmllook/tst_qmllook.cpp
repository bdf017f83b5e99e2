// Runs tests/qmllook/tst_*.qml: the interface as a user sees it. The whole
// window is made as the desktop program makes it (the same objects, context
// properties, font and translation files, the UPS simulator on the serial
// line) in the language that TOLVANE_LOOK_LANGUAGE names (a Translator
// language, 0 when unset). The context property "look" checks the texts on
// screen (textfit.h), reads pictures and reports the Qt messages seen so far.
// As in the interface runner, any warning of the QML engine fails the run.

#include "textfit.h"

#include "app/programicon.h"

#include "common/messagecatcher.h"
#include "common/qmltestmain.h"
#include "common/upssimulator.h"
#include "models/listmodelemailuser.h"
#include "serviceemail/serviceemail.h"
#include "servicescheduletask/listmodelscheduletask.h"
#include "servicescheduletask/servicescheduletask.h"
#include "translator/translator.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QFileInfo>
#include <QFileDialog>
#include <QFontDatabase>
#include <QHeaderView>
#include <QImage>
#include <QImageReader>
#include <QJSValue>
#include <QLabel>
#include <QQmlComponent>
#include <QQmlContext>
#include <QQmlEngine>
#include <QQuickItem>
#include <QTemporaryDir>
#include <QTreeView>
#include <QWindow>
#include <QtQuickTest>

#include <algorithm>
#include <cmath>
#include <functional>
#include <memory>
#include <set>
#include <vector>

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

// Every visible item below item, itself first.
void shownItems(QQuickItem *item, QList<QQuickItem *> &items)
{
    if (!item->isVisible() || item->opacity() <= 0.001)
        return;
    items << item;
    for (QQuickItem *child : item->childItems())
        shownItems(child, items);
}

// Every visible item of a scope (an item or a popup).
QList<QQuickItem *> shownItemsOf(QObject *scope)
{
    QList<QQuickItem *> items;
    if (QQuickItem *item = TextFit::scopeItem(scope))
        shownItems(item, items);
    return items;
}

// A Controls 1 or 2 button: an item with a text that can be pressed and checked.
bool isButton(const QQuickItem *item)
{
    const QMetaObject *mo = item->metaObject();
    return mo->indexOfProperty("text") >= 0 && mo->indexOfProperty("pressed") >= 0
           && mo->indexOfProperty("checkable") >= 0;
}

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

    // The shown texts below scope (an item or a popup) that read one of texts,
    // in the order of texts.
    Q_INVOKABLE QVariantList textItems(QObject *scope, const QStringList &texts) const
    {
        const QList<QQuickItem *> items = shownItemsOf(scope);
        QVariantList found;
        for (const QString &text : texts) {
            for (QQuickItem *item : qAsConst(items)) {
                if (TextFit::isText(item) && item->property("text").toString() == text)
                    found << QVariant::fromValue<QObject *>(item);
            }
        }
        return found;
    }

    // The labels of the shown buttons below scope: the text item inside each
    // button that reads the button's text (or its first text item).
    Q_INVOKABLE QVariantList buttonLabels(QObject *scope) const
    {
        const QList<QQuickItem *> items = shownItemsOf(scope);
        QVariantList labels;
        for (QQuickItem *button : qAsConst(items)) {
            if (!isButton(button))
                continue;
            QList<QQuickItem *> inside;
            shownItems(button, inside);
            // A button that shows its text through a text item of its own
            // has none of its own.
            const QString text = button->property("text").toString();
            for (QQuickItem *item : qAsConst(inside)) {
                if (TextFit::isText(item) && (text.isEmpty() || item->property("text").toString() == text)) {
                    labels << QVariant::fromValue<QObject *>(item);
                    break;
                }
            }
        }
        return labels;
    }

    // The texts of the shown texts below scope, but for those below the item
    // left out (a date picker, which keeps its own language).
    Q_INVOKABLE QStringList shownTexts(QObject *scope, QObject *leftOut) const
    {
        const QList<QQuickItem *> items = shownItemsOf(scope);
        const QList<QQuickItem *> skipped = shownItemsOf(leftOut);
        QStringList texts;
        for (QQuickItem *item : qAsConst(items)) {
            if (TextFit::isText(item) && !skipped.contains(item))
                texts << item->property("text").toString();
        }
        return texts;
    }

    // What the open dialogs of Qt's own (file dialogs) say to the user: their
    // titles, labels, buttons and column titles, the places on their side and
    // the sizes, types and dates of the files they list; not the names of
    // files or the file types the program gives them.
    Q_INVOKABLE QStringList dialogTexts() const
    {
        QStringList texts;
        for (QWidget *widget : QApplication::topLevelWidgets()) {
            auto *dialog = qobject_cast<QDialog *>(widget);
            if (!dialog || !dialog->isVisible())
                continue;
            texts << dialog->windowTitle();
            for (QLabel *label : dialog->findChildren<QLabel *>())
                texts << label->text();
            for (QAbstractButton *button : dialog->findChildren<QAbstractButton *>())
                texts << button->text() << button->toolTip();
            for (QHeaderView *header : dialog->findChildren<QHeaderView *>()) {
                for (int i = 0; header->model() && i < header->count(); ++i)
                    texts << header->model()->headerData(i, header->orientation()).toString();
            }
            if (auto *places = dialog->findChild<QAbstractItemView *>(QStringLiteral("sidebar")))
                texts << placeNames(places);
            if (auto *files = dialog->findChild<QAbstractItemView *>(QStringLiteral("treeView")))
                texts << shownCells(files, 1, files->model() ? files->model()->columnCount(files->rootIndex()) : 0);
        }
        texts.removeAll(QString());
        return texts;
    }

    // How many files the open file dialog lists (0 while it reads its folder).
    Q_INVOKABLE int dialogFiles() const
    {
        QFileDialog *dialog = shownFileDialog();
        auto *files = dialog ? dialog->findChild<QAbstractItemView *>(QStringLiteral("treeView")) : nullptr;
        return files && files->model() ? files->model()->rowCount(files->rootIndex()) : 0;
    }

    // The columns of the open file dialog's list that are narrower than
    // their title or one of their texts, each as "title: width < needed",
    // and the places on its side ("places") where one of their names is cut.
    Q_INVOKABLE QStringList dialogCutColumns() const
    {
        QStringList cut;
        QFileDialog *dialog = shownFileDialog();
        auto *files = dialog ? dialog->findChild<QTreeView *>(QStringLiteral("treeView")) : nullptr;
        if (!files)
            return {QStringLiteral("no file dialog")};
        if (auto *places = dialog->findChild<QAbstractItemView *>(QStringLiteral("sidebar"))) {
            const int needed = places->sizeHintForColumn(0);
            if (places->viewport()->width() < needed)
                cut << QStringLiteral("places: %1 < %2").arg(places->viewport()->width()).arg(needed);
        }
        QHeaderView *header = files->header();
        for (int i = 0; i < header->count(); ++i) {
            if (header->isSectionHidden(i))
                continue;
            const int needed = qMax(header->sectionSizeHint(i), static_cast<QAbstractItemView *>(files)->sizeHintForColumn(i));
            // The last column reaches to the right edge of the list.
            const int width = header->sectionViewportPosition(i) + header->sectionSize(i) > files->viewport()->width()
                                  ? files->viewport()->width() - header->sectionViewportPosition(i)
                                  : header->sectionSize(i);
            if (width < needed)
                cut << QStringLiteral("%1: %2 < %3").arg(files->model()->headerData(i, Qt::Horizontal).toString())
                           .arg(width).arg(needed);
        }
        return cut;
    }

    // The folder an open file dialog shows.
    Q_INVOKABLE QString dialogFolder() const
    {
        QFileDialog *dialog = shownFileDialog();
        return dialog ? dialog->directory().absolutePath() : QString();
    }

    // Gives the process a home folder of its own, with or without a desktop
    // folder in it; its path. The desktop folder holds a folder and files of
    // each kind the dialogs list, so that they show sizes, types and dates.
    Q_INVOKABLE QString makeHome(bool withDesktop)
    {
        m_homes.emplace_back(std::make_unique<QTemporaryDir>());
        const QString home = m_homes.back()->path();
        if (withDesktop) {
            QDir(home).mkpath(QStringLiteral("Desktop/Old exports"));
            for (const auto &file : {std::make_pair("settings-en.conf", 3000), std::make_pair("alarms-en.xlsx", 120),
                                     std::make_pair("shutdown.sh", 40)}) {
                QFile out(home + QStringLiteral("/Desktop/") + QLatin1String(file.first));
                if (out.open(QIODevice::WriteOnly))
                    out.write(QByteArray(file.second, 'x'));
            }
        }
        qputenv("HOME", home.toUtf8());
        return home;
    }

    // The sizes of the icon of every shown window, as "title: 256 128 ...".
    Q_INVOKABLE QStringList windowIcons() const
    {
        QStringList windows;
        for (QWindow *window : QGuiApplication::topLevelWindows()) {
            if (window->isVisible())
                windows << window->title() + QStringLiteral(": ") + sizesText(window->icon());
        }
        return windows;
    }

    // The sizes of the icon the tray is given: the icon theme's entry of
    // that name, or the picture of the file where the theme has none.
    Q_INVOKABLE QString trayIconSizes(const QString &name, const QUrl &file) const
    {
        const QIcon fallback(QPixmap::fromImage(QImage(QLatin1Char(':') + file.path())));
        return sizesText(QIcon::fromTheme(name, fallback));
    }

    Q_INVOKABLE QString programIconSizes() const { return sizesText(ProgramIcon::icon()); }

    // A copy of the shipped logo in a new program folder named name (below a
    // temporary folder); the program folder's path.
    Q_INVOKABLE QString makeProgramFolder(const QString &name)
    {
        m_homes.emplace_back(std::make_unique<QTemporaryDir>());
        const QString folder = m_homes.back()->path() + QLatin1Char('/') + name;
        QDir().mkpath(folder + QStringLiteral("/cfg/image"));
        QFile::copy(QStringLiteral(TOLVANE_BIN_DIR "/cfg/image/logo.png"), folder + QStringLiteral("/cfg/image/logo.png"));
        return folder;
    }

    // A document made as the program makes it, but with appDir naming
    // another program folder.
    Q_INVOKABLE QObject *createInProgramFolder(const QUrl &document, const QString &folder, QQuickItem *parent)
    {
        QQmlEngine *engine = qmlEngine(parent);
        auto *context = new QQmlContext(engine->rootContext(), parent);
        context->setContextProperty(QStringLiteral("appDir"), folder);
        QQmlComponent component(engine, document);
        QObject *object = component.create(context);
        if (auto *item = qobject_cast<QQuickItem *>(object))
            item->setParentItem(parent);
        QQmlEngine::setObjectOwnership(object, QQmlEngine::JavaScriptOwnership);
        return object;
    }

    // The sizes (in pixels) of the separate marks drawn in each frame of an
    // animated picture, smallest first: pixels that touch, corners too, are
    // one mark.
    Q_INVOKABLE QList<int> markSizes(const QString &file) const
    {
        QList<int> sizes;
        for (const QImage &frame : frames(file)) {
            std::vector<bool> seen(size_t(frame.width() * frame.height()), false);
            const auto drawnAt = [&frame](int x, int y) {
                return x >= 0 && y >= 0 && x < frame.width() && y < frame.height() && qAlpha(frame.pixel(x, y)) > 127;
            };
            for (int y = 0; y < frame.height(); ++y) {
                for (int x = 0; x < frame.width(); ++x) {
                    if (!drawnAt(x, y) || seen[size_t(y * frame.width() + x)])
                        continue;
                    int size = 0;
                    QList<QPoint> open{QPoint(x, y)};
                    seen[size_t(y * frame.width() + x)] = true;
                    while (!open.isEmpty()) {
                        const QPoint p = open.takeLast();
                        ++size;
                        for (int dy = -1; dy <= 1; ++dy) {
                            for (int dx = -1; dx <= 1; ++dx) {
                                const int nx = p.x() + dx;
                                const int ny = p.y() + dy;
                                if (drawnAt(nx, ny) && !seen[size_t(ny * frame.width() + nx)]) {
                                    seen[size_t(ny * frame.width() + nx)] = true;
                                    open << QPoint(nx, ny);
                                }
                            }
                        }
                    }
                    sizes << size;
                }
            }
        }
        std::sort(sizes.begin(), sizes.end());
        return sizes;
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
    static QFileDialog *shownFileDialog()
    {
        for (QWidget *widget : QApplication::topLevelWidgets()) {
            auto *dialog = qobject_cast<QFileDialog *>(widget);
            if (dialog && dialog->isVisible())
                return dialog;
        }
        return nullptr;
    }

    // The texts of the columns from first to before end of a view's shown rows.
    static QStringList shownCells(QAbstractItemView *view, int first, int end)
    {
        QStringList texts;
        const QAbstractItemModel *model = view->model();
        const QModelIndex parent = view->rootIndex();
        for (int row = 0; model && row < model->rowCount(parent); ++row) {
            for (int column = first; column < end; ++column)
                texts << model->index(row, column, parent).data().toString();
        }
        return texts;
    }

    // The names of the places on a file dialog's side that are not the
    // names of their folders ("Computer").
    static QStringList placeNames(QAbstractItemView *places)
    {
        // The role of each place's URL in Qt's list of places.
        const int urlRole = Qt::UserRole + 1;
        QStringList texts;
        const QAbstractItemModel *model = places->model();
        for (int row = 0; model && row < model->rowCount(); ++row) {
            const QModelIndex place = model->index(row, 0);
            const QString text = place.data().toString();
            const QString path = place.data(urlRole).toUrl().toLocalFile();
            if (text != QFileInfo(path).fileName() && text != path)
                texts << text;
        }
        return texts;
    }

    static QString sizesText(const QIcon &icon)
    {
        QList<int> widths;
        for (const QSize &size : icon.availableSizes())
            widths << size.width();
        std::sort(widths.begin(), widths.end(), std::greater<int>());
        QStringList sizes;
        for (int width : qAsConst(widths))
            sizes << QString::number(width);
        return sizes.join(QLatin1Char(' '));
    }

    std::unique_ptr<MessageCatcher> m_messages;
    std::vector<std::unique_ptr<QTemporaryDir>> m_homes;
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
        ProgramIcon::install();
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
