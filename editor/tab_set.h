// TabSet: a tab set over QTabBar with a page host. Each tab has a page widget in a
// QStackedWidget; controls of a page are children of page(i). Count, captions, per-tab enabled
// and visible state and the selected tab follow the editor's tab sets; Click is raised with the
// tab that was left on every change of the selected tab, also by code.
#pragma once

#include <QWidget>
#include <string>

class QStackedWidget;
class QTabBar;

namespace tavo {

class TabSet : public QWidget {
    Q_OBJECT

public:
    explicit TabSet(QWidget* parent = nullptr);

    int Tabs() const;
    // New tab count: tabs are added at the end with empty captions and empty pages, or removed
    // from the end. At least one tab remains.
    void setTabs(int count);
    std::string TabCaption(int tab) const;
    void setTabCaption(int tab, const std::string& caption);
    bool TabEnabled(int tab) const;
    void setTabEnabled(int tab, bool enabled);
    bool TabVisible(int tab) const;
    void setTabVisible(int tab, bool visible);
    int Tab() const { return selected_; }
    // Selects a tab (raises ErrorKind::subscript outside 0..Tabs()-1) and raises Click when it changed.
    void setTab(int tab);
    // The page widget of a tab, the parent of that page's controls.
    QWidget* page(int tab) const;
    QTabBar* bar() const { return bar_; }
    // Tab height in twips (the editor uses 200 or 295).
    void setTabHeight(int twips);
    int TabHeight() const { return tab_height_; }

signals:
    void Click(int previous_tab);

private:
    void check(int tab) const;

    QTabBar* bar_ = nullptr;
    QStackedWidget* pages_ = nullptr;
    int selected_ = 0;
    int tab_height_ = 295;
};

}  // namespace tavo
