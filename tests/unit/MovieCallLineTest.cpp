#include "flash/MovieCallLine.h"

#include <QJsonDocument>
#include <QStringList>

#include <algorithm>

#include <gtest/gtest.h>

namespace {

using flash::MovieCallLine;

// Drives a line as a page and its movie would, and keeps what each request was answered with, in order,
// as "request: message".
class MovieCallLineTest : public ::testing::Test
{
protected:
    MovieCallLine::Waiter waiter(const std::string &name)
    {
        return MovieCallLine::Waiter{++m_lastId, [this, name](const QJsonObject &message) {
            answers.push_back(name + ": " + QJsonDocument(message).toJson(QJsonDocument::Compact).toStdString());
        }};
    }
    quint64 lastId() const { return m_lastId; }
    static QJsonObject call(const char *name) { return QJsonObject{{QStringLiteral("name"), QLatin1String(name)}}; }

    MovieCallLine line;
    std::vector<std::string> answers;

private:
    quint64 m_lastId = 0;
};

TEST_F(MovieCallLineTest, PageCallReachesThePollingMovieAndGetsItsAnswer)
{
    line.poll(MovieCallLine::Movie, waiter("movie poll"));
    line.call(MovieCallLine::Page, call("getTime"), waiter("page call"));
    line.answer(MovieCallLine::Movie, 1, 12.5, waiter("movie answer"));
    EXPECT_EQ(answers, (std::vector<std::string>{R"(movie poll: {"call":{"name":"getTime"},"id":1})", "movie answer: {}",
                                                  R"(page call: {"answered":true,"id":1,"value":12.5})"}));
    EXPECT_EQ(line.callsWaiting(MovieCallLine::Page), 0);
}

// The movie's callback calls the page back before it answers, and the page, waiting in its call, runs
// that call first: the page's request is answered with the call, its answer with the movie's answer.
TEST_F(MovieCallLineTest, CallsNestBothWays)
{
    line.poll(MovieCallLine::Movie, waiter("movie poll"));
    line.call(MovieCallLine::Page, call("movieEcho"), waiter("page call"));
    line.call(MovieCallLine::Movie, call("pageReport"), waiter("movie call"));
    line.answer(MovieCallLine::Page, 2, QJsonValue::Undefined, waiter("page answer"));
    line.answer(MovieCallLine::Movie, 1, QStringLiteral("back:ping"), waiter("movie answer"));
    EXPECT_EQ(answers, (std::vector<std::string>{
                           R"(movie poll: {"call":{"name":"movieEcho"},"id":1})",
                           R"(page call: {"call":{"name":"pageReport"},"id":2})",
                           R"(movie call: {"answered":true,"id":2})",
                           "movie answer: {}",
                           R"(page answer: {"answered":true,"id":1,"value":"back:ping"})",
                       }));
}

// A call for a side that neither waits nor polls waits for its next request, as many as the line keeps.
TEST_F(MovieCallLineTest, CallForASideThatIsNotAskingWaitsForItsNextRequest)
{
    for (int sent = 0; sent < MovieCallLine::MostQueued + 5; ++sent)
        line.call(MovieCallLine::Movie, call("pageReport"), waiter("movie call"));
    answers.clear();
    for (int polled = 0; polled < MovieCallLine::MostQueued + 5; ++polled)
        line.poll(MovieCallLine::Page, waiter("page poll"));
    EXPECT_EQ(std::count_if(answers.begin(), answers.end(),
                            [](const std::string &answer) { return answer.find(R"("call":{"name":"pageReport"})") != std::string::npos; }),
              MovieCallLine::MostQueued);
}

// A request that goes, or waits too long, is answered with nothing; the answer that comes after it
// reaches no one, not even the side's next call, which gets its own answer.
TEST_F(MovieCallLineTest, LateAnswerToAGivenUpCallIsDropped)
{
    line.poll(MovieCallLine::Movie, waiter("movie poll"));
    line.call(MovieCallLine::Page, call("slow"), waiter("page call"));
    line.abandon(lastId());
    EXPECT_EQ(line.callsWaiting(MovieCallLine::Page), 0);
    line.call(MovieCallLine::Page, call("next"), waiter("next page call"));
    line.answer(MovieCallLine::Movie, 1, QStringLiteral("late"), waiter("movie's late answer"));
    line.answer(MovieCallLine::Movie, 2, QStringLiteral("prompt"), waiter("movie answer"));
    EXPECT_EQ(answers, (std::vector<std::string>{R"(movie poll: {"call":{"name":"slow"},"id":1})", "page call: {}",
                                                  "movie's late answer: {}", "movie answer: {}",
                                                  R"(next page call: {"answered":true,"id":2,"value":"prompt"})"}));
}

// The movie gave up its call to the page and went on to answer the page's own call; the page's late
// answer to the movie is dropped, and the movie's answer waits for the page's next wait, which takes it.
TEST_F(MovieCallLineTest, AnswerForACallerBusyElsewhereWaitsForItToWaitAgain)
{
    line.poll(MovieCallLine::Movie, waiter("movie poll"));
    line.call(MovieCallLine::Page, call("movieEcho"), waiter("page call"));
    line.call(MovieCallLine::Movie, call("slowReport"), waiter("movie call")); // the page runs it, slowly
    line.abandon(lastId());
    line.answer(MovieCallLine::Movie, 1, QStringLiteral("back"), waiter("movie answer"));
    line.answer(MovieCallLine::Page, 2, QStringLiteral("late"), waiter("page's late answer"));
    EXPECT_EQ(answers, (std::vector<std::string>{
                           R"(movie poll: {"call":{"name":"movieEcho"},"id":1})",
                           R"(page call: {"call":{"name":"slowReport"},"id":2})",
                           "movie call: {}",
                           "movie answer: {}",
                           R"(page's late answer: {"answered":true,"id":1,"value":"back"})",
                       }));
}

// A call for a side whose thread is held elsewhere goes where the owner diverts it, unless the side
// waits in a request of its own; what the divert does not take reaches the side's poll.
TEST_F(MovieCallLineTest, CallGoesWhereItIsDivertedOnlyWhileItsSideWaitsInNoRequest)
{
    std::vector<std::string> diverted;
    bool takes = true;
    line.setDivert(MovieCallLine::Movie, [&](const QJsonObject &message) {
        diverted.push_back(QJsonDocument(message).toJson(QJsonDocument::Compact).toStdString());
        return takes;
    });
    line.poll(MovieCallLine::Movie, waiter("movie poll"));
    line.call(MovieCallLine::Page, call("elsewhere"), waiter("page call"));
    takes = false;
    line.call(MovieCallLine::Page, call("polled"), waiter("page call"));
    line.call(MovieCallLine::Movie, call("pageReport"), waiter("movie call"));
    line.call(MovieCallLine::Page, call("held"), waiter("page call"));
    EXPECT_EQ(diverted, (std::vector<std::string>{R"({"call":{"name":"elsewhere"},"id":1})", R"({"call":{"name":"polled"},"id":2})"}));
    EXPECT_EQ(answers, (std::vector<std::string>{R"(page call: {})", R"(movie poll: {"call":{"name":"polled"},"id":2})",
                                                  R"(page call: {"call":{"name":"pageReport"},"id":3})",
                                                  R"(movie call: {"call":{"name":"held"},"id":4})"}));
}

TEST_F(MovieCallLineTest, ClosedLineAnswersEveryOpenRequestWithNothing)
{
    line.poll(MovieCallLine::Page, waiter("page poll"));
    line.poll(MovieCallLine::Movie, waiter("movie poll"));
    line.call(MovieCallLine::Movie, call("pageAnswer"), waiter("movie call")); // the page's poll takes it
    line.close();
    EXPECT_EQ(answers, (std::vector<std::string>{R"(page poll: {"call":{"name":"pageAnswer"},"id":1})", "movie call: {}", "movie poll: {}"}));
    EXPECT_EQ(line.callsWaiting(MovieCallLine::Movie), 0);
}

} // namespace
