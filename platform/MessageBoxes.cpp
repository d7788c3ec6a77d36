#include "platform/MessageBoxes.h"

#include "platform/Seams.h"

#include <QAbstractButton>
#include <QPushButton>
#include <QRegularExpression>

namespace platform {

namespace {
// A button's text without its mnemonic: "&Yes" and "是(&Y)" alike lose the key that would press it.
QString withoutMnemonic(QString text)
{
    static const QRegularExpression bracketed(QStringLiteral("\\s*[(（]&[^)）][)）]"));
    text.remove(bracketed);
    text.replace(QLatin1String("&&"), QStringLiteral("\x01"));
    text.remove(QLatin1Char('&'));
    text.replace(QStringLiteral("\x01"), QStringLiteral("&&"));
    return text;
}

// The box's button box makes its first accepting button the default when it is shown, and the box
// then gives the default button the focus: both are undone as soon as it is shown, before any key can
// reach it.
class DeliberateMessageBox : public QMessageBox
{
public:
    using QMessageBox::QMessageBox;

    void setVisible(bool visible) override
    {
        QMessageBox::setVisible(visible);
        if (!visible)
            return;
        for (QAbstractButton *button : buttons()) {
            if (auto *push = qobject_cast<QPushButton *>(button)) {
                push->setDefault(false);
                push->setAutoDefault(false);
            }
            button->setFocusPolicy(Qt::TabFocus);
        }
        setFocus(Qt::OtherFocusReason);
    }
};
} // namespace

std::unique_ptr<QMessageBox> MessageBoxes::build(const MessageBoxRequest &request)
{
    std::unique_ptr<QMessageBox> box;
    if (request.deliberateAnswer)
        box = std::make_unique<DeliberateMessageBox>(request.icon, request.caption, request.text, request.buttons,
                                                     request.owner.data());
    else
        box = std::make_unique<QMessageBox>(request.icon, request.caption, request.text, request.buttons,
                                            request.owner.data());
    // Texts a page had a hand in are never read as markup.
    box->setTextFormat(Qt::PlainText);
    if (request.systemModal) {
        box->setWindowModality(Qt::ApplicationModal);
        box->setWindowFlag(Qt::WindowStaysOnTopHint, true);
    }
    if (request.deliberateAnswer) {
        for (QAbstractButton *button : box->buttons())
            button->setText(withoutMnemonic(button->text()));
    } else if (request.defaultButton != QMessageBox::NoButton) {
        box->setDefaultButton(request.defaultButton);
    }
    return box;
}

QMessageBox::StandardButton MessageBoxes::show(const MessageBoxRequest &request)
{
    if (const auto &answer = Seams::current().messageBox)
        return static_cast<QMessageBox::StandardButton>(answer(request));

    const std::unique_ptr<QMessageBox> box = build(request);
    const int answer = box->exec();
    return static_cast<QMessageBox::StandardButton>(answer);
}

} // namespace platform
