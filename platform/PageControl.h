#pragma once

#include <QTabWidget>

namespace platform {

// A tab widget that behaves as a Windows tab control: a change of tab made by the user (mouse or
// keyboard) is told apart from one made by the program, and only the user's raise changedByUser();
// a click gives the tab row the focus; the wheel changes nothing; the pages keep their designed size.
class PageControl : public QTabWidget
{
    Q_OBJECT

public:
    explicit PageControl(QWidget *parent = nullptr);

    // Selects a page from code; raises no change.
    void setActivePageIndex(int index);
    int activePageIndex() const;
    QWidget *activePage() const;

    // The integer "Tag" property a page carries in the layout; 0 when it has none.
    static int pageTag(const QWidget *page);

signals:
    void changedByUser();

protected:
    void keyPressEvent(QKeyEvent *event) override;

private:
    friend class UserInputScope;
    void onCurrentChanged();

    int m_userInputDepth = 0;
};

} // namespace platform
