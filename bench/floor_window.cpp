// The floor of a help screen: a bare Qt Widgets program that opens a window of the design
// screen's size offscreen, paints it once and saves a screenshot, as the headless host does.
#include <QApplication>
#include <QPixmap>
#include <QWidget>

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QWidget window;
    window.resize(1280, 1024);
    window.show();
    QCoreApplication::processEvents();
    return window.grab().save(argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral("/dev/null"), "PNG") ? 0 : 1;
}
