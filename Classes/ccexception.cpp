/*
 * Stores the message by value, so what() outlives the caller's buffer.
 */
#include "Classes/ccexception.h"

ccexception::ccexception(const char* message) : m_message(message ? message : "") {}

ccexception::~ccexception() = default;

const char* ccexception::what() const noexcept { return m_message.c_str(); }
