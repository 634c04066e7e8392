#include "Classes/network/NetServices.h"

#include <chrono>

#include "Classes/protocol/AccountMessages.h"
#include "engine/platform/CCCommon.h"

namespace {

NetServices g_services;

double monotonicSeconds()
{
    using clock = std::chrono::steady_clock;
    static const clock::time_point start = clock::now();
    return std::chrono::duration<double>(clock::now() - start).count();
}

} // namespace

NetServices& netServices()
{
    return g_services;
}

void resetNetServices()
{
    g_services = NetServices();
}

void onMsgComing(unsigned int id, const void* data, unsigned long length, unsigned long bodyStart)
{
    if (g_services.scriptMsgComing)
        g_services.scriptMsgComing(id, data, length, bodyStart);
}

double netGameTime()
{
    return g_services.gameTime ? g_services.gameTime() : monotonicSeconds();
}

std::string netString(const char* key)
{
    if (g_services.getString)
        return g_services.getString(key);
    return key ? key : "";
}

protocol::game_server::C2S_Login* netSavedLogin()
{
    return g_services.savedLoginMessage ? g_services.savedLoginMessage() : nullptr;
}

bool loginMsgValidate()
{
    protocol::game_server::C2S_Login* login = netSavedLogin();
    return login && !login->account.empty();
}
