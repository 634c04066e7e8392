/*
 * Opens the player view dialog for the role over the owner.
 */
#include "Classes/scene/ViewPlayerEntryPoint.h"

#include "Classes/scene/DlgViewPlayer.h"

void ShowViewPlayer(UILayerEx* owner, unsigned long long roleId)
{
    DlgViewPlayer::Show(owner, roleId);
}
