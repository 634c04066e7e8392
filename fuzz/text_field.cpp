// Keyboard input is whatever the input method delivers: any bytes, any order
// of insertions, deletions and text replacements must keep the text field
// consistent (the count matches the text, the label shows the text, bullets
// or the placeholder) and never read outside the text.
#include <cstddef>
#include <cstdint>
#include <string>

#include "engine/base/CCAutoreleasePool.h"
#include "engine/text_input_node/CCIMEDispatcher.h"
#include "engine/text_input_node/CCTextFieldTTF.h"

namespace {

void check(bool ok)
{
    if (!ok) {
        __builtin_trap();
    }
}

void checkField(engine::CCTextFieldTTF* field, const std::string& placeholder)
{
    const std::string input = field->getString();
    const std::string shown = field->CCLabelTTF::getString();
    check(field->getCharCount() == engine::CCTextFieldTTF::charCountOf(input.data(), input.size()));
    if (input.empty()) {
        check(shown == placeholder);
    } else if (field->isSecureTextEntry()) {
        check(shown.size() == input.size() * 3);
    } else {
        check(shown == input);
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    using namespace engine;
    CCTextFieldTTF* field = CCTextFieldTTF::textFieldWithPlaceHolder("hint", "sans", 20);
    check(field != nullptr);
    field->retain();
    std::string placeholder = "hint";
    CCIMEDispatcher* ime = CCIMEDispatcher::sharedDispatcher();
    field->attachWithIME();

    size_t pos = 0;
    while (pos < size) {
        const uint8_t op = data[pos++];
        // The low bits choose the step, the high bits a length for it.
        const size_t len = std::min<size_t>(op >> 3, size - pos);
        const std::string bytes(reinterpret_cast<const char*>(data + pos), len);
        switch (op & 7) {
        case 0:
        case 1:
            pos += len;
            ime->dispatchInsertText(bytes.data(), static_cast<int>(bytes.size()));
            // A line feed detaches the field; take the keyboard back.
            field->attachWithIME();
            break;
        case 2:
        case 3:
            ime->dispatchDeleteBackward();
            break;
        case 4:
            pos += len;
            field->setString(bytes.c_str());
            break;
        case 5:
            field->setSecureTextEntry(!field->isSecureTextEntry());
            break;
        case 6:
            pos += len;
            placeholder = bytes.c_str();
            field->setPlaceHolder(bytes.c_str());
            break;
        default:
            field->deleteBackward();
            break;
        }
        checkField(field, placeholder);
    }

    field->detachWithIME();
    field->release();
    CCPoolManager::sharedPoolManager()->pop();
    return 0;
}
