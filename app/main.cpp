// Program entry: the Qt application and the main window.
#include <QApplication>

#include "app/main_frm.h"

int main(int argc, char* argv[])
{
    QApplication application(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Tavo"));
    tavo::MainFrm window;
    window.show();
    return QApplication::exec();
}
