// Feeds arbitrary bodies of the server's prompt message (the bytes after the
// message id: a prompt id, then arguments of any type up to a nil) to the
// prompt handler, and every argument list it reads to a set of patterns.
// Whatever the bytes, reading must end and formatting must not read outside
// its texts.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <unistd.h>
#include <vector>

#include "Classes/TemplateData.h"
#include "Classes/scene/hoverlayer/FuncAssemble.h"
#include "Classes/scene/hoverlayer/MainSceneHooks.h"
#include "Classes/scene/hoverlayer/PromptMessage.h"

namespace {

const char* const kPatterns[] = {
    "{0} got {I1}{N0}", "{W}{S0}{H1}{M2}{MP3}{A4}{FC5}{N6}", "{{0}}{}{-1}{99999999999}{1}{2}{3}",
    "}{{I0}{I1}{I2}", "plain",
};

void startOnce()
{
    static bool started = [] {
        char path[] = "/tmp/fuzz_prompt_XXXXXX";
        int fd = ::mkstemp(path);
        if (fd < 0)
            std::abort();
        std::string table = "\xEF\xBB\xBF$id\tkey\tmessage\tshowMode\titemId\taeffect\n";
        const char* const modes[] = {"0", "1", "2", "101", "5"};
        for (int i = 0; i < 5; ++i)
            table += std::to_string(i) + "\t" + (i == 1 ? "ECHO" : "K") + "\t" + kPatterns[i] + "\t" + modes[i] +
                     "\t\t\n";
        if (::write(fd, table.data(), table.size()) != static_cast<ssize_t>(table.size()))
            std::abort();
        ::close(fd);
        TemplateData::Instance()->prompts().LoadFromFile(path);
        std::remove(path);
        mainSceneHooks().pushFloatInfo = [](const std::string&) {};
        mainSceneHooks().pushRollMessage = [](const std::string&, int) {};
        // Prompts that open a message box bring up the layout hub; it goes
        // before the process ends.
        std::atexit([] { FuncAssemble::purge(); });
        return true;
    }();
    (void)started;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    startOnce();
    const char* bytes = reinterpret_cast<const char*>(data);
    const uint32_t length = static_cast<uint32_t>(size);
    HandlePromptBody(bytes, length);

    std::vector<Variant> args;
    MsgDataEx reader(bytes, length, 0);
    ReadPromptArguments(reader, args);
    if (reader.position() > length)
        std::abort();
    for (const char* pattern : kPatterns) {
        CCStringPattern p(pattern);
        p.FormatString(args);
    }
    return 0;
}
