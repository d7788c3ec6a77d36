#pragma once

#include "tests/standin-site/SwfTags.h"

#include <string>
#include <vector>

// Reading back the AVM1 scripts the stand-in site's movies run.
namespace standin_test {

struct Action
{
    int code;
    std::string payload;
    // The code of a function the action defines, which follows the action outside its length.
    std::string functionBody;
    size_t start;
    size_t end;
};

// Reads a script's actions, as a player does, up to its ActionEnd, which it leaves out; a function's
// body, which has no ActionEnd, to its end. Fails the test when an action runs past the end or a
// script does not end with ActionEnd right at its end.
std::vector<Action> actionsIn(const std::string &script, bool isFunctionBody = false);

// Runs a script on a stack of text, as a player runs it on a stack of values, and gives it back as the
// statements it makes: a call whose result is dropped, an assignment, a request, a return, and the
// opening and closing lines of a block that runs on a condition. A function it defines becomes text
// on the stack: "function (x) { statements; ... }". It shows whether every action finds its operands
// where the player looks for them.
std::vector<std::string> statementsOf(const std::string &script, bool isFunctionBody = false);

// The statements of a frame's scripts, in order.
std::vector<std::string> frameStatements(const std::vector<Tag> &frame);

} // namespace standin_test
