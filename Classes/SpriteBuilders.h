#pragma once

// Short builders for the sprites and looping effects of the screens: a
// sprite from a one-line descriptor, a looping animation from a frame-name
// pattern or an animation name, the box that covers every frame of an
// animation, and the hero head icons. Every sprite made here is a pooled
// sprite. Main thread only.
//
// A sprite descriptor is "file:frame:flips:scale" with an optional second
// descriptor after a ",", whose sprite is centred on the first as its child:
//   "sheet:icon:1:0.5,b.png"  the frame icon of sheet.plist, mirrored, at
//                             half size, with the picture b.png on it.
// An empty frame makes the file a picture; flips: 1 mirrors left to right,
// 2 top to bottom.
#include <string>

#include "engine/base/CCGeometry.h"

namespace engine {
class CCAnimate;
class CCAnimation;
}
class CPSprite;

// The frames format % 1 .. format % count found in the sprite-frame cache
// (after loading plist when it is not null), delay seconds each.
// Autoreleased; frames that are missing are skipped. The format holds
// exactly one integer conversion ("e_%02u.png") and the count is at most
// kMaxAnimationFrames; else null, with one log line.
constexpr int kMaxAnimationFrames = 1000;
engine::CCAnimation* CreateAnimationOnly(const char* format, const char* plist, float delay, int count);
engine::CCAnimate* CreateAnimateOnly(const char* format, const char* plist, float delay, int count);
// A new pooled sprite running that animation forever.
CPSprite* CreateAnimation(const char* format, const char* plist, float delay, int count);
// A new pooled sprite running the named animation forever, sized to the box
// of its frames: "name" or "sheet:name" (".plist" added to the sheet when
// missing). Null when no such animation exists.
CPSprite* CreateAnimation(std::string descriptor);
// The sprite of a descriptor (see above); null (logged) when its picture or
// frame cannot be loaded.
CPSprite* CreateSprite(std::string descriptor);
// The union of the visible parts of every frame of the animate's animation,
// relative to the frame centre, in pixels; empty without frames.
engine::CCRect CalcTouchRect(engine::CCAnimate* animate);

// The hero head frames by index (an index of 6 or more is 0), scaled 1.35;
// the index of a race and sex is race * 2 + sex. Null when the frame is not
// in the sprite-frame cache.
CPSprite* MakeHeroHeadIcon(int index);
CPSprite* MakeHeroHeadIcon(int race, int sex);
extern const char* const heroHeadImage[6];
