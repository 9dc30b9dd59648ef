// Tab set adaptor over QTabBar and QStackedWidget.
#include "editor/tab_set.h"

#include <QSignalBlocker>
#include <QStackedWidget>
#include <QTabBar>
#include <QVBoxLayout>

#include "editor/flex_grid.h"
#include "platform/errors.h"

namespace tavo {

TabSet::TabSet(QWidget* parent) : QWidget(parent)
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    bar_ = new QTabBar(this);
    bar_->setExpanding(false);
    bar_->setUsesScrollButtons(true);
    // A click on a tab takes the focus first, as a click on any control does: the field left is
    // checked (and its cell editor's value stored) while its page still shows, and a refusal
    // drops the click, so the page stays with the cursor back in the field.
    bar_->setFocusPolicy(Qt::StrongFocus);
    pages_ = new QStackedWidget(this);
    pages_->setFrameShape(QFrame::StyledPanel);
    layout->addWidget(bar_);
    layout->addWidget(pages_, 1);
    // setTabs(1) runs before currentChanged is connected, so creating the first tab raises no
    // Click, and selected_ starts at 0.
    setTabs(1);
    // Only a change by the user reaches this, because the code's own changes block the bar's
    // signals. An index of -1 or the tab already selected is ignored. The page is switched before
    // Click is raised, so going from tab 0 to tab 2 shows page 2 and then emits Click(0).
    connect(bar_, &QTabBar::currentChanged, this, [this](int index) {
        if (index < 0 || index == selected_) return;
        const int previous = selected_;
        selected_ = index;
        pages_->setCurrentIndex(index);
        emit Click(previous);
    });
}

int TabSet::Tabs() const { return bar_->count(); }

void TabSet::setTabs(int count)
{
    if (count < 1) count = 1;
    // Adding or removing tabs never goes through the currentChanged handler. So when the selected
    // tab is removed, it is clamped without a Click: with 4 tabs, tab 3 selected and setTabs(2),
    // selected_ becomes 1 silently.
    const QSignalBlocker block(bar_);
    while (bar_->count() < count) {
        bar_->addTab(QString());
        pages_->addWidget(new QWidget(pages_));
    }
    while (bar_->count() > count) {
        const int last = bar_->count() - 1;
        bar_->removeTab(last);
        QWidget* page = pages_->widget(last);
        pages_->removeWidget(page);
        // removeWidget only takes the page out of the stack. deleteLater destroys it, and the
        // controls on it, once control is back in the event loop.
        page->deleteLater();
    }
    if (selected_ >= count) selected_ = count - 1;
    bar_->setCurrentIndex(selected_);
    pages_->setCurrentIndex(selected_);
}

void TabSet::check(int tab) const
{
    if (tab < 0 || tab >= bar_->count()) {
        raise_error(ErrorKind::subscript, "tab " + std::to_string(tab) + " outside the tab set");
    }
}

std::string TabSet::TabCaption(int tab) const
{
    check(tab);
    return bar_->tabText(tab).toStdString();
}

void TabSet::setTabCaption(int tab, const std::string& caption)
{
    check(tab);
    bar_->setTabText(tab, QString::fromStdString(caption));
}

bool TabSet::TabEnabled(int tab) const
{
    check(tab);
    return bar_->isTabEnabled(tab);
}

void TabSet::setTabEnabled(int tab, bool enabled)
{
    check(tab);
    bar_->setTabEnabled(tab, enabled);
}

bool TabSet::TabVisible(int tab) const
{
    check(tab);
    return bar_->isTabVisible(tab);
}

void TabSet::setTabVisible(int tab, bool visible)
{
    check(tab);
    const QSignalBlocker block(bar_);
    bar_->setTabVisible(tab, visible);
    // Re-selecting selected_ undoes any move of the bar's current tab that hiding a tab causes.
    // This keeps the bar, the shown page and Tab() on the same tab.
    bar_->setCurrentIndex(selected_);
}

void TabSet::setTab(int tab)
{
    check(tab);
    const int previous = selected_;
    selected_ = tab;
    {
        // Blocked so the currentChanged handler does not raise a second Click. The single Click
        // below comes after the page is switched, and only when the tab really changed.
        const QSignalBlocker block(bar_);
        bar_->setCurrentIndex(tab);
    }
    pages_->setCurrentIndex(tab);
    if (previous != tab) emit Click(previous);
}

QWidget* TabSet::page(int tab) const
{
    check(tab);
    return pages_->widget(tab);
}

void TabSet::setTabHeight(int twips)
{
    // TabHeight() returns the twips as given. Only the bar's pixel height is derived from them,
    // with 6 pixels added to the converted height.
    tab_height_ = twips;
    bar_->setFixedHeight(twips_to_pixels(twips) + 6);
}

}  // namespace tavo
