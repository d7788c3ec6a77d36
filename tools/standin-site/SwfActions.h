#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace standin {

// Assembles the actions of an AVM1 script, the bytecode of ActionScript 1 and 2, one after another,
// for a movie's frame or a button. The player runs them on a stack: a push puts values on it, and every
// other action takes its operands off it, the last pushed first. The comments below give what each
// action takes, in the order they were pushed, and what it leaves. The ActionEnd that closes a script
// is the writer's to add.
class SwfActions
{
public:
    SwfActions &pushString(const std::string &value);
    SwfActions &pushNumber(double value);
    SwfActions &pushInteger(std::int32_t value);
    SwfActions &pushNull();
    SwfActions &pushUndefined();

    // name -> its value
    SwfActions &getVariable();
    // name, value ->
    SwfActions &setVariable();
    // object, name -> the member's value
    SwfActions &getMember();
    // object, name, value ->
    SwfActions &setMember();
    // the arguments last to first, their count, object, method name -> the method's result
    SwfActions &callMethod();
    // the arguments last to first, their count, function name -> the function's result
    SwfActions &callFunction();
    // the arguments last to first, their count, class name -> a new object of the class
    SwfActions &newObject();
    // -> a function without a name that takes the parameters, as variables of its own, and runs the
    // body when called. The body ends without an ActionEnd.
    SwfActions &defineFunction(const std::vector<std::string> &parameters, const SwfActions &body);
    // value -> ; ends the function that runs it, which gives the value
    SwfActions &returnValue();
    // a, b -> a + b, the two joined as text when either is a string
    SwfActions &add();
    // a, b -> whether a == b, as ActionScript compares; undefined and null equal each other and nothing else
    SwfActions &equals();
    // value -> true when it is false, false when it is true
    SwfActions &logicalNot();
    // value ->
    SwfActions &pop();
    // condition -> ; runs the actions only when the condition is true
    SwfActions &runIf(const SwfActions &then);
    // Stops the timeline on the current frame.
    SwfActions &stop();
    // Plays the timeline on from the current frame.
    SwfActions &play();
    // Goes to the frame, counting from 0, and stops there; play() after it plays on from there.
    SwfActions &gotoFrame(int frame);
    // Opens the address in the window or frame the target names ("_blank" for a new window), as the
    // page's own link would.
    SwfActions &getUrl(const std::string &url, const std::string &target);
    // url, "_levelN" -> ; requests the address in the background, as loadVariablesNum does, and sets
    // the variables its answer holds on that level. The level must exist (_level0 is the movie itself):
    // players drop the request for one that does not.
    SwfActions &loadVariablesNum();

    const std::vector<std::uint8_t> &bytes() const { return m_bytes; }

private:
    SwfActions &write(std::uint8_t code, const std::vector<std::uint8_t> &payload = {});
    SwfActions &push(std::uint8_t type, const std::vector<std::uint8_t> &value);

    std::vector<std::uint8_t> m_bytes;
};

} // namespace standin
