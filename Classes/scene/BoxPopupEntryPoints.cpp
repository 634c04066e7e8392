#include "Classes/scene/BoxPopupEntryPoints.h"

#include "engine/platform/CCCommon.h"

// Popups that this client does not have yet are announced in the log with
// their text, so a run shows which one would have opened.
namespace {
void notBuilt(const char* popup, const char* text)
{
    engine::CCLog("%s \"%s\": this popup is not available in this client yet", popup, text ? text : "");
}
} // namespace

void ShowBagFullTip(UILayerEx*, const char* text)
{
    notBuilt("BagFullTip", text);
}

void ShowCanNotOpenBox(UILayerEx*, const char* text)
{
    notBuilt("CanNotOpenBox", text);
}

void ShowLevelUpGemFailed(UILayerEx*, const char* text)
{
    notBuilt("LevelUpGemFailed", text);
}

void ShowContinueOpenBox(UILayerEx*, const char* text, unsigned int boxTemplateId)
{
    engine::CCLog("ContinueOpenBox \"%s\" for box template %u: this popup is not available in this client yet",
                  text ? text : "", boxTemplateId);
}
