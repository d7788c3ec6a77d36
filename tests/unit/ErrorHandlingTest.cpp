#include "tests/support/OperationLog.h"
#include "tests/support/Waiting.h"
#include "tests/unit/FormFixture.h"

#include "platform/Application.h"

#include <QTimer>

#include <stdexcept>

namespace {

using ErrorHandlingTest = FormFixture;

TEST_F(ErrorHandlingTest, FailingShowHandlerIsReportedAndTheWindowShowsAllTheSame)
{
    engine(form->WbVideo)->onNavigate = [](const QString &) { throw std::runtime_error("navigation refused"); };
    form->show();
    QApplication::processEvents();

    ASSERT_EQ(messageBoxes.size(), 1u);
    EXPECT_EQ(messageBoxes[0].text, QStringLiteral("navigation refused"));
    EXPECT_EQ(messageBoxes[0].caption, platform::Application::title());
    EXPECT_EQ(messageBoxes[0].icon, QMessageBox::Critical);
    EXPECT_TRUE(form->isVisible());
    // The steps after the failing one did not run: the broadcast bar waits for its timer.
    EXPECT_TRUE(navigationsOf(form->wbBobao).isEmpty());
}

TEST_F(ErrorHandlingTest, ProgramGoesOnAfterAFailingTimerTick)
{
    showForm();
    int failures = 0;
    engine(form->wbBobao)->onNavigate = [&](const QString &) {
        ++failures;
        throw std::runtime_error("broadcast failed");
    };
    form->tmrBobao->setInterval(5);
    // Each box opens from an event of its own, a moment after its failure.
    const bool threeBoxes = waitUntil([&] { return messageBoxes.size() >= 3; }, 5000);
    // The ticks stop before the counter they write to goes out of scope.
    form->tmrBobao->stop();
    engine(form->wbBobao)->onNavigate = nullptr;
    ASSERT_TRUE(threeBoxes);
    EXPECT_GE(failures, 3);
    EXPECT_EQ(messageBoxes.back().text, QStringLiteral("broadcast failed"));
}

TEST_F(ErrorHandlingTest, ExceptionFromAnyWindowEventIsCaughtWhereItIsDispatched)
{
    QTimer ticking;
    bool threw = false;
    QObject::connect(&ticking, &QTimer::timeout, [&] {
        if (!threw) {
            threw = true;
            throw std::runtime_error("raw handler failed");
        }
    });
    ticking.start(1);
    ASSERT_TRUE(waitUntil([&] { return !messageBoxes.empty(); }, 5000));
    EXPECT_EQ(messageBoxes[0].text, QStringLiteral("raw handler failed"));
}

TEST_F(ErrorHandlingTest, ErrorBoxThatCannotOpenIsGivenUpNotRetried)
{
    showForm();
    int attempts = 0;
    const auto recordBoxes = seams().messageBox;
    seams().messageBox = [&](const platform::MessageBoxRequest &) -> int {
        ++attempts;
        throw std::runtime_error("no box can be shown");
    };
    bool failed = false;
    engine(form->wbBobao)->onNavigate = [&](const QString &) {
        if (!failed) {
            failed = true;
            throw std::runtime_error("broadcast failed");
        }
    };
    form->tmrBobao->setInterval(5);
    const bool triedTheBox = waitUntil([&] { return attempts > 0; }, 5000);
    // The ticks stop before the locals they write to go out of scope.
    form->tmrBobao->stop();
    engine(form->wbBobao)->onNavigate = nullptr;
    // A retry would be queued behind the failed box; once nothing waits, it has had its turn.
    settle();
    seams().messageBox = recordBoxes;
    ASSERT_TRUE(triedTheBox);
    EXPECT_EQ(attempts, 1) << "one failure, one box";
}

} // namespace
