#include <QApplication>
#include <QMainWindow>

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    QMainWindow window;
    window.setWindowTitle("Orvane");
    window.resize(1200, 648);
    window.show();
    return app.exec();
}
