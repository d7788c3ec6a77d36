/*
 * Takes the page area and the tab height from the same margins, so the tab row fills the space
 * left above the pages; other measurements come from the base style.
 */
#include "platform/PageAreaStyle.h"

#include <QStyleOption>

namespace platform {

PageAreaStyle::PageAreaStyle(QMargins pageMargins)
    : m_pageMargins(pageMargins)
{
}

QRect PageAreaStyle::subElementRect(SubElement element, const QStyleOption *option, const QWidget *widget) const
{
    switch (element) {
    case SE_TabWidgetTabContents:
    case SE_TabWidgetTabPane: {
        // With margins of 4, 26, 4 and 4, a control of 1016 x 658 gives pages of 1008 x 628 at (4,
        // 26).
        const QRect area = option->rect.marginsRemoved(m_pageMargins);
        if (element == SE_TabWidgetTabContents)
            return area;
        // The pane's frame lies just around the page area, below the tab row.
        return area.adjusted(-1, -1, 1, 1);
    }
    default:
        return QProxyStyle::subElementRect(element, option, widget);
    }
}

QSize PageAreaStyle::sizeFromContents(ContentsType type, const QStyleOption *option, const QSize &contentsSize,
                                      const QWidget *widget) const
{
    QSize size = QProxyStyle::sizeFromContents(type, option, contentsSize, widget);
    if (type == CT_TabBarTab)
        size.setHeight(m_pageMargins.top());
    return size;
}

} // namespace platform
