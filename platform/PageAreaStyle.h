#pragma once

#include <QMargins>
#include <QProxyStyle>

namespace platform {

// Lays a tab widget's pages out as a Windows tab control does, whatever the Qt style: the page area is
// the control less fixed margins (the tab row above it, a thin border on the other sides), so the
// pages have the size the layout was designed with. Set on the tab widget and on its tab bar; everything
// else is the application's style.
class PageAreaStyle : public QProxyStyle
{
    Q_OBJECT

public:
    explicit PageAreaStyle(QMargins pageMargins);

    QRect subElementRect(SubElement element, const QStyleOption *option, const QWidget *widget) const override;
    // Tabs are as tall as the row above the pages.
    QSize sizeFromContents(ContentsType type, const QStyleOption *option, const QSize &contentsSize,
                           const QWidget *widget) const override;

private:
    QMargins m_pageMargins;
};

} // namespace platform
