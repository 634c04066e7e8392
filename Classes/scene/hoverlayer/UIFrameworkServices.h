#pragma once

// Connects the server link and the game data to the message boxes and the
// widget classes: the link's plain message box and retry box, the game
// data's message box, and the widget name, kind, button test and lookup
// the tutorial guides use.
void InstallUIFrameworkServices();
