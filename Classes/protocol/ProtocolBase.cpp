/*
 * Failure paths for DecodeMessage. Each logs the ids, result code and byte position through
 * engine::CCLog, then throws std::invalid_argument with a fixed text, so callers can match on that
 * text.
 */
#include "Classes/protocol/ProtocolBase.h"

#include <stdexcept>

#include "engine/platform/CCCommon.h"

namespace protocol {

void throwWrongMessageId(uint32_t expected, uint32_t received)
{
    engine::CCLog("message decoding: received message id %u where id %u was expected", received, expected);
    throw std::invalid_argument("find error msg type in msg decoding");
}

void throwUnpackFailed(uint32_t id, int result, unsigned long position, unsigned long length)
{
    engine::CCLog("message decoding: body of message id %u is malformed (result %d at byte %lu of %lu)", id,
                  result, position, length);
    throw std::invalid_argument("unpack msg fail");
}

} // namespace protocol
