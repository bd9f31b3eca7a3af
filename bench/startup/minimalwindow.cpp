// The least a Qt widgets program does to show a window: the yardstick of the manager's start-up.
#include <QApplication>
#include <QLabel>

int main(int argc, char **argv)
{
    QApplication application(argc, argv);
    QLabel window(QStringLiteral("QuorvelZuManager"));
    window.resize(800, 750);
    window.show();
    // Painted before the line, as the manager paints its window (it lets the pending events run
    // once it is shown) before it writes the line the benchmark waits for.
    QCoreApplication::processEvents();
    qDebug("window shown");
    return application.exec();
}
