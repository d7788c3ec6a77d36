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
    // a, b -> a + b, the two joined as text when either is a string
    SwfActions &add();
    // value ->
    SwfActions &pop();
    // Stops the timeline on the current frame.
    SwfActions &stop();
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
