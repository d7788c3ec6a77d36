#include "tests/support/QStringPrinter.h"

#include "platform/MessageBoxes.h"
#include "platform/Translations.h"

#include <QAbstractButton>
#include <QApplication>
#include <QLocale>
#include <QTest>

#include <gtest/gtest.h>

namespace {

using platform::MessageBoxes;
using platform::MessageBoxRequest;

MessageBoxRequest question(bool deliberate)
{
    MessageBoxRequest request;
    request.text = QStringLiteral("是否打开？");
    request.icon = QMessageBox::Question;
    request.buttons = QMessageBox::Yes | QMessageBox::No;
    request.defaultButton = QMessageBox::Yes;
    request.deliberateAnswer = deliberate;
    return request;
}

// What a button says, without the marker of its mnemonic.
QString shownText(const QAbstractButton *button)
{
    return button ? QString(button->text()).remove(QLatin1Char('&')) : QString();
}

struct LocaleCase
{
    const char *name;
    QLocale::Language language;
    QLocale::Territory territory;
    const char *yes;
    const char *no;
    const char *ok;
};

class QtTextsTest : public ::testing::TestWithParam<LocaleCase>
{
protected:
    void TearDown() override { platform::Translations::install(QLocale::c()); }
};

// Qt's own words on the boxes' buttons follow the user's language; the program's questions are Chinese
// whatever it is.
TEST_P(QtTextsTest, BoxButtonsSpeakTheUsersLanguage)
{
    const LocaleCase &row = GetParam();
    platform::Translations::install(QLocale(row.language, row.territory));

    const auto payment = MessageBoxes::build(question(false));
    EXPECT_TRUE(shownText(payment->button(QMessageBox::Yes)).startsWith(QString::fromUtf8(row.yes)))
        << shownText(payment->button(QMessageBox::Yes)).toStdString();
    EXPECT_TRUE(shownText(payment->button(QMessageBox::No)).startsWith(QString::fromUtf8(row.no)))
        << shownText(payment->button(QMessageBox::No)).toStdString();

    MessageBoxRequest error;
    error.icon = QMessageBox::Critical;
    const auto errorBox = MessageBoxes::build(error);
    EXPECT_TRUE(shownText(errorBox->button(QMessageBox::Ok)).startsWith(QString::fromUtf8(row.ok)))
        << shownText(errorBox->button(QMessageBox::Ok)).toStdString();
}

const LocaleCase locales[] = {
    {"SimplifiedChinese", QLocale::Chinese, QLocale::China, "是", "否", "确定"},
    {"English", QLocale::English, QLocale::UnitedStates, "Yes", "No", "OK"},
};

INSTANTIATE_TEST_SUITE_P(Locales, QtTextsTest, ::testing::ValuesIn(locales),
                         [](const auto &info) { return std::string(info.param.name); });

struct KeyCase
{
    const char *name;
    Qt::Key key;
    // Whether the key answers an ordinary question (with Yes as its default); no key answers a
    // deliberate one.
    bool answersOrdinary;
};

class BoxKeyTest : public ::testing::TestWithParam<KeyCase>
{
protected:
    // The box as a user meets it: shown, active, with the focus where the box put it.
    static std::unique_ptr<QMessageBox> shown(bool deliberate)
    {
        auto box = MessageBoxes::build(question(deliberate));
        box->show();
        QApplication::setActiveWindow(box.get());
        EXPECT_TRUE(QTest::qWaitForWindowActive(box.get()));
        return box;
    }
    static void press(QMessageBox *box, Qt::Key key)
    {
        QWidget *focus = QApplication::focusWidget();
        QTest::keyClick(focus && box->isAncestorOf(focus) ? focus : box, key);
        QApplication::processEvents();
    }
};

// A page can raise the question about another application's link while the user types into it. No
// single key answers it; Tab then Space does, as it does any dialog's button.
TEST_P(BoxKeyTest, NoSingleKeyAnswersADeliberateQuestion)
{
    const KeyCase &row = GetParam();
    for (const bool deliberate : {false, true}) {
        SCOPED_TRACE(deliberate ? "deliberate" : "ordinary");
        const auto box = shown(deliberate);
        press(box.get(), row.key);
        QTest::qWait(300); // a button pressed by a mnemonic clicks after an animation
        const bool answered = box->clickedButton() != nullptr;
        EXPECT_EQ(answered, row.answersOrdinary && !deliberate);
    }
}

const KeyCase keys[] = {
    {"Y", Qt::Key_Y, true},
    {"N", Qt::Key_N, true},
    {"Return", Qt::Key_Return, true},
    {"Enter", Qt::Key_Enter, true},
    {"Space", Qt::Key_Space, true},
};

INSTANTIATE_TEST_SUITE_P(Keys, BoxKeyTest, ::testing::ValuesIn(keys),
                         [](const auto &info) { return std::string(info.param.name); });

TEST(DeliberateQuestionTest, TabThenSpaceAnswersAndTheButtonsSayNoMnemonic)
{
    auto box = MessageBoxes::build(question(true));
    for (QAbstractButton *button : box->buttons())
        EXPECT_FALSE(button->text().contains(QLatin1Char('&'))) << button->text().toStdString();
    box->show();
    QApplication::setActiveWindow(box.get());
    ASSERT_TRUE(QTest::qWaitForWindowActive(box.get()));
    EXPECT_EQ(qobject_cast<QAbstractButton *>(QApplication::focusWidget()), nullptr) << "a button has the focus";
    QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : box.get(), Qt::Key_Tab);
    QWidget *focused = QApplication::focusWidget();
    ASSERT_TRUE(qobject_cast<QAbstractButton *>(focused));
    QTest::keyClick(focused, Qt::Key_Space);
    QApplication::processEvents();
    EXPECT_NE(box->clickedButton(), nullptr);
}

} // namespace
