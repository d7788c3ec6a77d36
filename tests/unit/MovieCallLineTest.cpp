#include "flash/MovieCallLine.h"

#include <QJsonDocument>
#include <QStringList>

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
    line.answer(MovieCallLine::Movie, 12.5, waiter("movie answer"));
    EXPECT_EQ(answers, (std::vector<std::string>{R"(movie poll: {"call":{"name":"getTime"}})", "movie answer: {}",
                                                  R"(page call: {"answered":true,"value":12.5})"}));
    EXPECT_EQ(line.callsWaiting(MovieCallLine::Page), 0);
}

// The movie's callback calls the page back before it answers, and the page, waiting in its call, runs
// that call first: the page's request is answered with the call, its answer with the movie's answer.
TEST_F(MovieCallLineTest, CallsNestBothWays)
{
    line.poll(MovieCallLine::Movie, waiter("movie poll"));
    line.call(MovieCallLine::Page, call("movieEcho"), waiter("page call"));
    line.call(MovieCallLine::Movie, call("pageReport"), waiter("movie call"));
    line.answer(MovieCallLine::Page, QJsonValue::Undefined, waiter("page answer"));
    line.answer(MovieCallLine::Movie, QStringLiteral("back:ping"), waiter("movie answer"));
    EXPECT_EQ(answers, (std::vector<std::string>{
                           R"(movie poll: {"call":{"name":"movieEcho"}})",
                           R"(page call: {"call":{"name":"pageReport"}})",
                           R"(movie call: {"answered":true})",
                           "movie answer: {}",
                           R"(page answer: {"answered":true,"value":"back:ping"})",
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
    EXPECT_EQ(std::count(answers.begin(), answers.end(), std::string(R"(page poll: {"call":{"name":"pageReport"}})")),
              MovieCallLine::MostQueued);
}

// A request that goes, or waits too long, is answered with nothing, and the answer that comes after it
// reaches no one.
TEST_F(MovieCallLineTest, AbandonedCallIsAnsweredWithNothing)
{
    line.poll(MovieCallLine::Movie, waiter("movie poll"));
    line.call(MovieCallLine::Page, call("slow"), waiter("page call"));
    line.abandon(lastId());
    line.answer(MovieCallLine::Movie, 1, waiter("movie answer"));
    EXPECT_EQ(answers, (std::vector<std::string>{R"(movie poll: {"call":{"name":"slow"}})", "page call: {}", "movie answer: {}"}));
    EXPECT_EQ(line.callsWaiting(MovieCallLine::Page), 0);
}

TEST_F(MovieCallLineTest, ClosedLineAnswersEveryOpenRequestWithNothing)
{
    line.poll(MovieCallLine::Page, waiter("page poll"));
    line.poll(MovieCallLine::Movie, waiter("movie poll"));
    line.call(MovieCallLine::Movie, call("pageAnswer"), waiter("movie call")); // the page's poll takes it
    line.close();
    EXPECT_EQ(answers, (std::vector<std::string>{R"(page poll: {"call":{"name":"pageAnswer"}})", "movie call: {}", "movie poll: {}"}));
    EXPECT_EQ(line.callsWaiting(MovieCallLine::Movie), 0);
}

} // namespace
