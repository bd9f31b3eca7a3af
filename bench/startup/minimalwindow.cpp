// The least a Qt widgets program does to show a window: the yardstick of the manager's start-up.
#include <QApplication>
#include <QLabel>

int main(int argc, char **argv)
{
    QApplication application(argc, argv);
    QLabel window(QStringLiteral("QuorvelZuManager"));
    window.resize(800, 750);
    window.show();
    // The same kind of line the manager writes once its window is shown.
    qDebug("window shown");
    return application.exec();
}
