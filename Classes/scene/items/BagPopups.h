#pragma once

// The two small popups of the bag screen:
// - BagFilter narrows the bag's equipment grid to one equipment type or one
//   colour; each choice shows how many bag pieces it matches. The choice
//   reaches the bag when the popup closes (by any path).
// - SellMulti sells every bag piece of one of four colours in one request;
//   the server decides which pieces go and reports them as item notices.
//
// Main thread only.
#include "Classes/scene/hoverlayer/UIPopupLayer.h"

class LayerBag;

class BagFilter : public UILayerEx::UIPopupLayer {
public:
    // owner: the bag screen, which receives the choice.
    static void Show(UILayerEx* owner, int filter);
    bool init(int filter);

    void Onbtn_type_1(engine::gui::Widget*);
    void Onbtn_type_2(engine::gui::Widget*);
    void Onbtn_type_3(engine::gui::Widget*);
    void Onbtn_type_5(engine::gui::Widget*);
    void Onbtn_type_7(engine::gui::Widget*);
    void Onbtn_type_10(engine::gui::Widget*);
    void Onbtn_type_14(engine::gui::Widget*);
    void Onbtn_type_12(engine::gui::Widget*);
    void Onbtn_type_6(engine::gui::Widget*);
    void Onbtn_type_8(engine::gui::Widget*);
    void Onbtn_star_0(engine::gui::Widget*);
    void Onbtn_star_1(engine::gui::Widget*);
    void Onbtn_star_2(engine::gui::Widget*);
    void Onbtn_star_3(engine::gui::Widget*);
    void Onbtn_star_4(engine::gui::Widget*);
    void Onbtn_ismain(engine::gui::Widget*);
    void Onbtn_all(engine::gui::Widget*);
    void Onbtn_close(engine::gui::Widget*);

    void OnSelfClicked(engine::CCObject* sender, engine::gui::TouchEventType event) override;
    void onShow() override {}
    // Hands the chosen filter to the bag.
    void onClose() override;

    int getChosen() const { return m_chosen; }

private:
    using UIPopupLayer::init;
    void choose(int filter);

    int m_chosen = 0;
};

class SellMulti : public UILayerEx::UIPopupLayer {
public:
    static void Show(UILayerEx* owner);
    bool init() override;
    // The four colours' bag counts.
    void updateDetails();
    // Sells the colour of the button's tag and closes.
    void OnBtnSell(engine::gui::Widget* button);
    void Onbtn_close(engine::gui::Widget*);

    void OnSelfClicked(engine::CCObject* sender, engine::gui::TouchEventType event) override;
    void onShow() override {}
    void onClose() override {}
};
