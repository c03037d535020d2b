// The yardstick of the start-up benchmark: the smallest Qt widgets program with a window of the
// main window's size, quitting as soon as the window is shown.

#include <QApplication>
#include <QTimer>
#include <QWidget>

#include <cstdio>

int main(int argc, char **argv)
{
    QApplication::setAttribute(Qt::AA_EnableHighDpiScaling);
    QApplication app(argc, argv);
    QWidget window;
    window.resize(1020, 780);
    window.show();
    std::printf("shown\n");
    std::fflush(stdout);
    QTimer::singleShot(0, &window, [&window] { window.close(); });
    return app.exec();
}
