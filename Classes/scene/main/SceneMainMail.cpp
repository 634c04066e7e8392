// The main scene's road for the mail list that the server sends as a JSON
// notice.
#include "Classes/scene/main/DlgMailBox.h"
#include "Classes/scene/main/SceneMain.h"

void SceneMain::OnRecvMsgMailList(const rapidjson::Value& list)
{
    UILayerEx* layer = GetCurrentLayer();
    if (!layer) return;
    if (auto* box = dynamic_cast<DlgMailBox*>(layer->GetPopupStack()))
        box->OnRecvMsgMailList(list);
    else
        DlgMailBox::Show(layer, list);
}
