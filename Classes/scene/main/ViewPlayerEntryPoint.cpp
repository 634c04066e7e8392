/*
 * Hands the owner layer and role id to DlgViewPlayer::Show unchanged.
 */
#include "Classes/scene/main/ViewPlayerEntryPoint.h"

#include "Classes/scene/main/DlgViewPlayer.h"

void ShowViewPlayer(UILayerEx* owner, unsigned long long roleId)
{
    DlgViewPlayer::Show(owner, roleId);
}
