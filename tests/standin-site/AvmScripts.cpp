/*
 * Turns the bytecode of Flash scripts into readable statements that tests can compare as text.
 * actionsIn cuts the bytes into actions and keeps a function's body with the action that defines
 * it. statementsOf then runs the actions on a stack of expression texts instead of values: some
 * combine texts and push the result, others append a finished statement. Function bodies go
 * through functionText back into statementsOf, so nesting is handled by recursion. Malformed input
 * ends as a test failure, either recorded on the spot or thrown and caught in statementsOf.
 */
#include "tests/standin-site/AvmScripts.h"

#include <gtest/gtest.h>

#include <cstring>
#include <sstream>
#include <stdexcept>

namespace standin_test {

namespace {
// Codes from 0x80 up are followed by a 16-bit length and a payload, the lower ones are a single
// byte. actionsIn relies on this split.
enum ActionCode {
    Play = 0x06,
    Stop = 0x07,
    Not = 0x12,
    Pop = 0x17,
    GetVariable = 0x1c,
    SetVariable = 0x1d,
    CallFunction = 0x3d,
    Return = 0x3e,
    NewObject = 0x40,
    Add2 = 0x47,
    Equals2 = 0x49,
    GetMember = 0x4e,
    SetMember = 0x4f,
    CallMethod = 0x52,
    GotoFrame = 0x81,
    GetUrl = 0x83,
    Push = 0x96,
    GetUrl2 = 0x9a,
    DefineFunction = 0x9b,
    If = 0x9d,
};

// The NUL-terminated strings that fill a payload, quoted.
std::vector<std::string> quotedStrings(const std::string &payload)
{
    std::vector<std::string> strings;
    // The bytes a, b, NUL, c, NUL give "ab" and "c", both in quotes. An empty payload gives an
    // empty list, and two NULs in a row give an empty string between them.
    for (size_t at = 0; at < payload.size();) {
        const size_t end = payload.find('\0', at);
        if (end == std::string::npos) {
            ADD_FAILURE() << "a string without its NUL";
            break;
        }
        strings.push_back('"' + payload.substr(at, end - at) + '"');
        at = end + 1;
    }
    return strings;
}

// Names reach the stack as quoted string values; this makes "x" the plain x of a variable or
// member. Text that does not start with a quote, such as an expression already built, is returned
// unchanged.
std::string unquoted(const std::string &text)
{
    return text.size() >= 2 && text.front() == '"' ? text.substr(1, text.size() - 2) : text;
}

std::string negated(const std::string &condition)
{
    // Removes an existing negation instead of adding a second one: "!(a == b)" has 9 characters,
    // and the 6 from position 2 are "a == b".
    if (condition.size() > 3 && condition.compare(0, 2, "!(") == 0 && condition.back() == ')')
        return condition.substr(2, condition.size() - 3);
    return "!(" + condition + ")";
}

// The text of the values one ActionPush pushes.
std::vector<std::string> pushedValues(const std::string &payload)
{
    // Each value is a type byte followed by its data. The values stay in the order they are
    // stored, so the last one ends up on top of the stack.
    std::vector<std::string> values;
    for (size_t at = 0; at < payload.size();) {
        const int type = static_cast<std::uint8_t>(payload[at++]);
        std::ostringstream value;
        if (type == 0) {
            const size_t end = payload.find('\0', at);
            value << '"' << payload.substr(at, end - at) << '"';
            at = end + 1;
        } else if (type == 2 || type == 3) {
            value << (type == 2 ? "null" : "undefined");
        } else if (type == 6) {
            // The high half of the double comes first, and each half is little-endian. For 1.0,
            // whose bits are 0x3ff0000000000000, the payload reads 00 00 f0 3f 00 00 00 00.
            const std::uint64_t bits = std::uint64_t{littleEndian(payload, at, 4)} << 32 | littleEndian(payload, at + 4, 4);
            double number = 0;
            std::memcpy(&number, &bits, sizeof number);
            // Default stream formatting: 1.0 is written as 1, and longer fractions are rounded to
            // six significant digits.
            value << number;
            at += 8;
        } else if (type == 7) {
            value << static_cast<std::int32_t>(littleEndian(payload, at, 4));
            at += 4;
        } else {
            // The length of an unknown type is unknown too, so the values after it could not be
            // found.
            throw std::runtime_error("a push of type " + std::to_string(type));
        }
        values.push_back(value.str());
    }
    return values;
}

// "function (a, b) { ... }" from a DefineFunction without a name.
std::string functionText(const Action &action)
{
    // The payload is the name with its NUL, a 16-bit parameter count, the parameter names with
    // their NULs and the 16-bit size of the body. For an unnamed function (a, b) that is 1 + 2 + 4
    // + 2 = 9 bytes, so the parameter names are the 9 - 0 - 5 = 4 bytes from position 3.
    const std::string &payload = action.payload;
    const size_t nameEnd = payload.find('\0');
    if (nameEnd == std::string::npos || nameEnd + 3 > payload.size())
        throw std::runtime_error("a DefineFunction without its name and parameter count");
    if (nameEnd != 0)
        throw std::runtime_error("a named function, which the stack never sees");
    const auto count = littleEndian(payload, nameEnd + 1, 2);
    std::vector<std::string> parameters = quotedStrings(payload.substr(nameEnd + 3, payload.size() - nameEnd - 5));
    if (parameters.size() != count)
        throw std::runtime_error("a DefineFunction whose parameter count is not its parameters'");
    // The two differ when the script ended before the body did, since actionsIn then keeps only
    // the bytes that are there.
    EXPECT_EQ(littleEndian(payload, payload.size() - 2, 2), action.functionBody.size()) << "the body's size";
    std::string text = "function (";
    for (size_t i = 0; i < parameters.size(); ++i)
        text += (i ? ", " : "") + unquoted(parameters[i]);
    text += ") {";
    for (const std::string &statement : statementsOf(action.functionBody, true))
        text += " " + statement + ";";
    return text + " }";
}
} // namespace

std::vector<Action> actionsIn(const std::string &script, bool isFunctionBody)
{
    std::vector<Action> actions;
    size_t at = 0;
    while (at < script.size()) {
        const size_t start = at;
        const int code = static_cast<std::uint8_t>(script[at++]);
        // ActionEnd closes a script and is not added to the list. A function's body has none,
        // because its size already says where it stops.
        if (code == 0) {
            EXPECT_FALSE(isFunctionBody) << "an ActionEnd in a function's body";
            EXPECT_EQ(at, script.size()) << "bytes after ActionEnd";
            return actions;
        }
        size_t length = 0;
        if (code >= 0x80) {
            EXPECT_LE(at + 2, script.size()) << "action " << code << " cut short";
            length = littleEndian(script, at, 2);
            at += 2;
        }
        EXPECT_LE(at + length, script.size()) << "action " << code << " runs past the end";
        // The end is filled in below, once it is known whether a function's body follows.
        Action action{code, script.substr(at, length), {}, start, 0};
        at += length;
        // The body lies behind the action and is not part of its length; the last two payload
        // bytes give its size. Taking it in here keeps its actions out of the outer list and puts
        // the action's end behind the body, where the next action starts.
        if (code == DefineFunction && length >= 2) {
            const size_t bodySize = littleEndian(action.payload, length - 2, 2);
            EXPECT_LE(at + bodySize, script.size()) << "a function's body runs past the end";
            action.functionBody = script.substr(at, bodySize);
            at += bodySize;
        }
        action.end = at;
        actions.push_back(action);
    }
    if (!isFunctionBody)
        ADD_FAILURE() << "no ActionEnd";
    return actions;
}

std::vector<std::string> statementsOf(const std::string &script, bool isFunctionBody)
{
    std::vector<std::string> stack;
    std::vector<std::string> statements;
    // Where the blocks that run on a condition end, the innermost last.
    std::vector<size_t> blockEnds;
    // Running out of values means the script is malformed. The exception is caught at the end of
    // statementsOf and becomes a test failure.
    auto pop = [&stack]() {
        if (stack.empty())
            throw std::runtime_error("an action finds the stack empty");
        std::string top = stack.back();
        stack.pop_back();
        return top;
    };
    // The argument count is on top, and below it the arguments with the first one uppermost, so
    // popping yields them in source order. After the callee has been popped, a stack of 2, 1, 2
    // from bottom to top gives callee(1, 2).
    auto call = [&pop](const std::string &callee) {
        const int count = std::stoi(pop());
        std::string arguments;
        for (int i = 0; i < count; ++i)
            arguments += (i ? ", " : "") + pop();
        return callee + "(" + arguments + ")";
    };
    auto closeBlocksAt = [&](size_t at) {
        // Nested blocks can end at the same position, so all that end here are closed, the
        // innermost first.
        while (!blockEnds.empty() && blockEnds.back() == at) {
            statements.push_back("}");
            blockEnds.pop_back();
        }
        // An end that has been passed without being met exactly does not fall on the start of an
        // action.
        if (!blockEnds.empty() && blockEnds.back() < at)
            throw std::runtime_error("a jump into the middle of an action");
    };
    try {
        const std::vector<Action> actions = actionsIn(script, isFunctionBody);
        for (const Action &action : actions) {
            closeBlocksAt(action.start);
            switch (action.code) {
            case Push:
                for (const std::string &value : pushedValues(action.payload))
                    stack.push_back(value);
                break;
            case GetVariable:
                stack.push_back(unquoted(pop()));
                break;
            case SetVariable: {
                // The value lies above the name and has to be popped first. Separate statements
                // fix that order, which a single expression might not.
                const std::string value = pop();
                statements.push_back(unquoted(pop()) + " = " + value);
                break;
            }
            case GetMember: {
                const std::string name = unquoted(pop());
                stack.push_back(pop() + "." + name);
                break;
            }
            case SetMember: {
                const std::string value = pop();
                const std::string name = unquoted(pop());
                statements.push_back(pop() + "." + name + " = " + value);
                break;
            }
            case CallMethod: {
                // From the top down the stack holds the method's name, the object, the argument
                // count and the arguments; call takes the last two.
                const std::string name = unquoted(pop());
                const std::string object = pop();
                stack.push_back(call(object + "." + name));
                break;
            }
            case CallFunction:
                stack.push_back(call(unquoted(pop())));
                break;
            case NewObject:
                stack.push_back(call("new " + unquoted(pop())));
                break;
            case DefineFunction:
                stack.push_back(functionText(action));
                break;
            case Return:
                statements.push_back("return " + pop());
                break;
            case Add2: {
                // The right operand was pushed last, so it comes off first.
                const std::string right = pop();
                stack.push_back(pop() + " + " + right);
                break;
            }
            case Equals2: {
                const std::string right = pop();
                stack.push_back(pop() + " == " + right);
                break;
            }
            case Not:
                stack.push_back("!(" + pop() + ")");
                break;
            case If: {
                EXPECT_EQ(action.payload.size(), 2u);
                const auto offset = static_cast<std::int16_t>(littleEndian(action.payload, 0, 2));
                // A backward jump would be a loop, which these if blocks cannot express.
                if (offset < 0)
                    throw std::runtime_error("a jump back");
                // The block it jumps over runs when the condition is false.
                statements.push_back("if (" + negated(pop()) + ") {");
                // The offset counts from the end of the If action: one that ends at 40 with an
                // offset of 12 has its block closed at 52.
                blockEnds.push_back(action.end + static_cast<size_t>(offset));
                break;
            }
            case Pop:
                // An expression whose result is dropped, such as a call made for its effect,
                // becomes a statement of its own.
                statements.push_back(pop());
                break;
            case Stop:
                statements.push_back("stop()");
                break;
            case Play:
                statements.push_back("play()");
                break;
            case GotoFrame:
                EXPECT_EQ(action.payload.size(), 2u);
                statements.push_back("gotoFrame(" + std::to_string(littleEndian(action.payload, 0, 2)) + ")");
                break;
            case GetUrl: {
                const std::vector<std::string> strings = quotedStrings(action.payload);
                EXPECT_EQ(strings.size(), 2u) << "GetURL holds an address and a target";
                // With fewer than two strings, at() throws and the catch below reports it.
                statements.push_back("getURL(" + strings.at(0) + ", " + strings.at(1) + ")");
                break;
            }
            case GetUrl2: { // its flags, then the address and the target off the stack
                EXPECT_EQ(action.payload.size(), 1u);
                std::ostringstream flags;
                // The inner cast keeps a byte of 0x80 or more from turning negative, and the outer
                // one makes the stream print a number instead of a character.
                flags << std::hex << static_cast<int>(static_cast<std::uint8_t>(action.payload.at(0)));
                const std::string target = pop();
                statements.push_back("getURL2/0x" + flags.str() + "(" + pop() + ", " + target + ")");
                break;
            }
            default:
                throw std::runtime_error("an unknown action " + std::to_string(action.code));
            }
        }
        // This is where ActionEnd stands, or the end of a function's body, so a block may reach
        // exactly this far. Blocks still open after that jump beyond the script.
        const size_t scriptEnd = actions.empty() ? 0 : actions.back().end;
        closeBlocksAt(scriptEnd);
        if (!blockEnds.empty())
            throw std::runtime_error("a jump past the end of the script");
    } catch (const std::exception &error) {
        // The statements gathered before the error are still returned, so a comparison in the test
        // shows how far the script was understood.
        ADD_FAILURE() << error.what();
    }
    EXPECT_TRUE(stack.empty()) << "values left on the stack";
    return statements;
}

std::vector<std::string> frameStatements(const std::vector<Tag> &frame)
{
    std::vector<std::string> statements;
    for (const Tag &tag : frame) {
        // Other tags hold no actions of the frame. Scripts are taken in tag order, and each is
        // read with a stack of its own.
        if (tag.code != DoAction)
            continue;
        const std::vector<std::string> more = statementsOf(tag.body);
        statements.insert(statements.end(), more.begin(), more.end());
    }
    return statements;
}

} // namespace standin_test
