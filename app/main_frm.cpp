#include "app/main_frm.h"

#include <QLabel>
#include <QStatusBar>

namespace tavo {

MainFrm::MainFrm(QWidget* parent) : QMainWindow(parent)
{
    setWindowTitle(QStringLiteral("TAVO 1.5"));
    resize(900, 600);
    statusBar()->addWidget(new QLabel(this), 1);
}

}  // namespace tavo
