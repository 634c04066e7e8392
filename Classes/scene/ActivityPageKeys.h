#pragma once

// The activity keys whose dialogs the login, level, gold-egg, information,
// ranking and bet pages provide, with what opens each over an owner: the
// table the activity list and the HUD's login notice look keys up in
// (each entry can be handed on to a key registry as it stands).
//
// Main thread only.
#include <functional>
#include <string>
#include <utility>
#include <vector>

class UILayerEx;

typedef std::function<void(UILayerEx* owner)> ActivityPageOpener;

// The keys in the activity list's order of comparison.
const std::vector<std::pair<std::string, ActivityPageOpener>>& activityPages();

// Opens the dialog of the key over the owner; false (nothing opened) for a
// key the table lacks or a null owner.
bool openActivityPage(const std::string& key, UILayerEx* owner);
