/*
 * Holds the one table of service slots the server link calls through, and wraps each slot so that
 * an empty one falls back to built-in behaviour. With empty slots the script hook does nothing,
 * the clock becomes a steady clock and the saved login reads as null. A missing string gets a
 * built-in popup text, or else the key itself. resetNetServices replaces the whole table with a
 * default-constructed one, so every slot is emptied at once.
 */
#include "Classes/network/NetServices.h"

#include <chrono>
#include <cstring>

#include "Classes/protocol/AccountMessages.h"
#include "engine/platform/CCCommon.h"

namespace {

NetServices g_netServices;

double monotonicSeconds()
{
    using clock = std::chrono::steady_clock;
    // The start point is fixed on the first call, so that call returns about 0 and later ones
    // count seconds from it.
    static const clock::time_point start = clock::now();
    return std::chrono::duration<double>(clock::now() - start).count();
}

} // namespace

NetServices& netServices()
{
    return g_netServices;
}

void resetNetServices()
{
    g_netServices = NetServices();
}

void onMsgComing(unsigned int id, const void* data, unsigned long length, unsigned long bodyStart)
{
    if (g_netServices.scriptMsgComing)
        g_netServices.scriptMsgComing(id, data, length, bodyStart);
}

double netGameTime()
{
    return g_netServices.gameTime ? g_netServices.gameTime() : monotonicSeconds();
}

std::string netString(const char* key)
{
    std::string text = g_netServices.getString ? g_netServices.getString(key) : std::string();
    // An installed table that returns empty text for a key is treated like no table, so the
    // built-in texts below are tried first.
    if (!text.empty())
        return text;
    // A string table without the link's own texts still gets a readable
    // popup: these stand in, with the same placeholders.
    static const struct {
        const char* key;
        const char* text;
    } builtIn[] = {
        {"SD_ConnectToServer_Error", "Cannot connect to the server"},
        {"SD_Disconnected", "The connection to the server was lost"},
        {"SD_NetError00", "%s. Reconnecting..."},
        {"SD_NetError01", "Could not reconnect to the server. Try again?"},
        {"SD_NetError03", "Reconnecting... %d s left"},
        {"SD_NetError04", "Reconnected. Logging in again..."},
    };
    for (const auto& entry : builtIn)
        if (key && std::strcmp(key, entry.key) == 0)
            return entry.text;
    // With a table installed but no text for the key, the empty text is returned; with no table
    // the key itself stands in, or "" for a null key.
    return g_netServices.getString ? text : (key ? key : "");
}

protocol::game_server::C2S_Login* netSavedLogin()
{
    return g_netServices.savedLoginMessage ? g_netServices.savedLoginMessage() : nullptr;
}

bool loginMsgValidate()
{
    protocol::game_server::C2S_Login* login = netSavedLogin();
    // A missing message and one with an empty account both count as invalid.
    return login && !login->account.empty();
}
