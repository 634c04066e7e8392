#pragma once

// Plain vertex types, laid out as the GPU reads them.

namespace engine {

struct _ccVertex2F {
    float x;
    float y;
};
typedef _ccVertex2F ccVertex2F;

} // namespace engine
