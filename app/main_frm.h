// The main window of the program.
#pragma once

#include <QMainWindow>

namespace tavo {

class MainFrm : public QMainWindow {
    Q_OBJECT

public:
    explicit MainFrm(QWidget* parent = nullptr);
};

}  // namespace tavo
