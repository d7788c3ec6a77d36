/*
 * Encodes AVM1 actions as bytes, appended to one growing buffer in the order the calls are made.
 * Methods with operands build them first and hand them to write(), which adds the code and length;
 * the push methods go through push() to gain a type byte. defineFunction() and runIf() copy in the
 * bytes of a second SwfActions, so that one must be filled before it is passed. Arguments that
 * cannot be encoded throw std::invalid_argument before the buffer changes, so a failed call leaves
 * the script as it was.
 */
#include "tools/standin-site/SwfActions.h"

#include "tools/standin-site/LittleEndian.h"

#include <cstring>
#include <stdexcept>

namespace standin {

namespace {
// The values matter beyond naming the action: write() decides from them whether a payload follows.
enum ActionCode : std::uint8_t {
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

// The byte before a pushed value, which tells the player how many bytes to read. Null and
// Undefined are complete with this byte alone.
enum PushType : std::uint8_t {
    String = 0,
    Null = 2,
    Undefined = 3,
    Double = 6,
    Integer = 7,
};

// ActionGetURL2's flags: load variables rather than a movie or a page, sending none of the script's.
constexpr std::uint8_t LoadVariables = 0x80;

// Writes no length: the reader finds the end by the NUL, so "ab" becomes 61 62 00. A NUL inside
// the text would make the rest of it read as the next field.
void appendString(std::vector<std::uint8_t> &bytes, const std::string &text)
{
    if (text.find('\0') != std::string::npos)
        throw std::invalid_argument("SwfActions: strings end at their first NUL, so they cannot hold one");
    bytes.insert(bytes.end(), text.begin(), text.end());
    bytes.push_back(0);
}
} // namespace

// A payload given with a code below 0x80 is not written, so such actions must take their operands
// from the stack. As an example with a payload, pushInteger(1) ends up as 96 05 00 07 01 00 00 00:
// code, length 5, type, value.
SwfActions &SwfActions::write(std::uint8_t code, const std::vector<std::uint8_t> &payload)
{
    if (payload.size() > 0xffff)
        throw std::invalid_argument("SwfActions: an action holds at most 65535 bytes");
    m_bytes.push_back(code);
    // Actions from 0x80 up give the length of what follows them; those below have nothing after them.
    if (code >= 0x80) {
        appendLittleEndian(m_bytes, static_cast<std::uint32_t>(payload.size()), 2);
        m_bytes.insert(m_bytes.end(), payload.begin(), payload.end());
    }
    return *this;
}

// Makes a Push action of its own for each value. The format lets one action hold several, but one
// apiece keeps the calls independent.
SwfActions &SwfActions::push(std::uint8_t type, const std::vector<std::uint8_t> &value)
{
    std::vector<std::uint8_t> payload{type};
    payload.insert(payload.end(), value.begin(), value.end());
    return write(Push, payload);
}

SwfActions &SwfActions::pushString(const std::string &value)
{
    std::vector<std::uint8_t> text;
    appendString(text, value);
    return push(String, text);
}

SwfActions &SwfActions::pushNumber(double value)
{
    // Copies the bits of the double unchanged, where a cast to an integer would convert its value.
    // For 1.0 they are 0x3ff0000000000000, written as 00 00 f0 3f 00 00 00 00.
    std::uint64_t bits = 0;
    std::memcpy(&bits, &value, sizeof bits);
    // The two halves of the double swapped: the high word first, each little-endian.
    std::vector<std::uint8_t> number;
    appendLittleEndian(number, static_cast<std::uint32_t>(bits >> 32), 4);
    appendLittleEndian(number, static_cast<std::uint32_t>(bits), 4);
    return push(Double, number);
}

SwfActions &SwfActions::pushInteger(std::int32_t value)
{
    // The cast keeps the two's complement bits, so -1 is written as ff ff ff ff.
    std::vector<std::uint8_t> number;
    appendLittleEndian(number, static_cast<std::uint32_t>(value), 4);
    return push(Integer, number);
}

SwfActions &SwfActions::pushNull()
{
    return push(Null, {});
}

SwfActions &SwfActions::pushUndefined()
{
    return push(Undefined, {});
}

SwfActions &SwfActions::getVariable()
{
    return write(GetVariable);
}

SwfActions &SwfActions::setVariable()
{
    return write(SetVariable);
}

SwfActions &SwfActions::getMember()
{
    return write(GetMember);
}

SwfActions &SwfActions::setMember()
{
    return write(SetMember);
}

SwfActions &SwfActions::callMethod()
{
    return write(CallMethod);
}

SwfActions &SwfActions::callFunction()
{
    return write(CallFunction);
}

SwfActions &SwfActions::newObject()
{
    return write(NewObject);
}

// Copies the body's bytes, so actions added to it afterwards do not reach this function.
SwfActions &SwfActions::defineFunction(const std::vector<std::string> &parameters, const SwfActions &body)
{
    if (parameters.size() > 0xffff || body.m_bytes.size() > 0xffff)
        throw std::invalid_argument("SwfActions: a function takes at most 65535 parameters and bytes of body");
    std::vector<std::uint8_t> head;
    appendString(head, ""); // no name: the function is left on the stack
    appendLittleEndian(head, static_cast<std::uint32_t>(parameters.size()), 2);
    for (const std::string &parameter : parameters)
        appendString(head, parameter);
    // The body follows the action, outside the length it gives.
    appendLittleEndian(head, static_cast<std::uint32_t>(body.m_bytes.size()), 2);
    // Parameter names count towards the 65535 bytes write() allows, so long ones can still throw
    // here, before the body is appended.
    write(DefineFunction, head);
    m_bytes.insert(m_bytes.end(), body.m_bytes.begin(), body.m_bytes.end());
    return *this;
}

SwfActions &SwfActions::returnValue()
{
    return write(Return);
}

SwfActions &SwfActions::add()
{
    return write(Add2);
}

SwfActions &SwfActions::equals()
{
    return write(Equals2);
}

SwfActions &SwfActions::logicalNot()
{
    return write(Not);
}

// Balances the stack after a callMethod() or callFunction() whose result is not wanted, since both
// leave one.
SwfActions &SwfActions::pop()
{
    return write(Pop);
}

// The jump is a signed 16-bit offset, hence the limit: 0x8000 would be read as a jump backwards. A
// block of 3 bytes gives 12, then 9d 02 00 03 00, then the block. The condition is used up
// whichever way the jump goes.
SwfActions &SwfActions::runIf(const SwfActions &then)
{
    if (then.m_bytes.size() > 0x7fff)
        throw std::invalid_argument("SwfActions: a conditional block holds at most 32767 bytes");
    // ActionIf jumps when its condition is true, so it jumps over the block when the negation is.
    write(Not);
    std::vector<std::uint8_t> offset;
    appendLittleEndian(offset, static_cast<std::uint32_t>(then.m_bytes.size()), 2);
    // The offset counts from the end of this action, so the block's own length lands just past it.
    write(If, offset);
    m_bytes.insert(m_bytes.end(), then.m_bytes.begin(), then.m_bytes.end());
    return *this;
}

SwfActions &SwfActions::stop()
{
    return write(Stop);
}

SwfActions &SwfActions::play()
{
    return write(Play);
}

SwfActions &SwfActions::gotoFrame(int frame)
{
    if (frame < 0 || frame > 0xffff)
        throw std::invalid_argument("SwfActions: frames are counted from 0 to 65535");
    // Two bytes, low one first: frame 300 becomes 2c 01.
    std::vector<std::uint8_t> number;
    appendLittleEndian(number, static_cast<std::uint32_t>(frame), 2);
    return write(GotoFrame, number);
}

// The address and target are fixed when the script is built and stored in the action: "a" and "b"
// give 83 04 00 61 00 62 00.
SwfActions &SwfActions::getUrl(const std::string &url, const std::string &target)
{
    std::vector<std::uint8_t> strings;
    appendString(strings, url);
    appendString(strings, target);
    return write(GetUrl, strings);
}

SwfActions &SwfActions::loadVariablesNum()
{
    // Only the flags are stored here; the address and level come off the stack, so the script can
    // compute them as it runs.
    return write(GetUrl2, {LoadVariables});
}

} // namespace standin
