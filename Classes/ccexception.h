#pragma once

// The game's exception type: an exception that carries a message.
#include <exception>
#include <string>

class ccexception : public std::exception {
public:
    // Keeps a copy of the message; a null message is kept as empty text.
    explicit ccexception(const char* message);
    ~ccexception() override;
    const char* what() const noexcept override;

private:
    std::string m_message;
};
