#include "Classes/scene/ViewPlayerEntryPoint.h"

#include "engine/platform/CCCommon.h"

// The player view is not in this client yet: the log shows whose view a
// touch would have opened.
void ShowViewPlayer(UILayerEx*, unsigned long long roleId)
{
    engine::CCLog("ViewPlayer for player %llu: this popup is not available in this client yet", roleId);
}
