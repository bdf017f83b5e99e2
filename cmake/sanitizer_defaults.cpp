// Linked into every program of a sanitizer build (TOLVANE_ASAN).
//
// Qt leaves some of its own objects for the process's end without freeing
// them: the offscreen platform's screen and cursor (and what hangs off them:
// the QScreen, its connections, the QObject data behind them), and the
// pictures in Qt Quick's pixmap cache with their textures. Every program that
// makes a QGuiApplication or loads a picture would report them as leaks at
// exit. These entries name only Qt's frames; a leak of our own still shows,
// as a direct leak allocated from our code.
extern "C" const char *__lsan_default_suppressions()
{
    return "leak:libqoffscreen.so\n"
           "leak:QScreen::QScreen\n"
           "leak:QPlatformScreen::QPlatformScreen\n"
           "leak:QWindowSystemInterface::handleScreenAdded\n"
           "leak:QtSharedPointer::ExternalRefCountData::getAndRef\n"
           "leak:QObjectPrivate::addConnection\n"
           "leak:QObject::QObject\n"
           "leak:QImageData::create\n"
           "leak:QPlatformIntegration::createPlatformPixmap\n"
           "leak:libqico.so\n"
           "leak:libQt5Quick.so\n";
}
