// fuzz-smoke-runs: 300
// Rich-text markup comes from the string table and from the server: any
// bytes must either parse and lay out consistently or be refused with
// nothing shown, never read outside the text, never loop, and a text gone
// must have given every glyph reference back to the cache.
#include <cstddef>
#include <cstdint>
#include <string>

#include "Classes/ui_custom/CCStaticRichText.h"
#include "Classes/ui_custom/CCTTFTextureManager.h"
#include "fuzz/UIFuzzSupport.h"

using uifuzz::check;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 2 || size > 600) return 0;
    uifuzz::setUpOnce();
    // Two bytes of parameters, then the markup.
    const float maxWidth = static_cast<float>(data[0] % 4 == 0 ? 0 : data[0]);
    const int margin = static_cast<int8_t>(data[1]) / 16;
    const std::string markup(reinterpret_cast<const char*>(data + 2), size - 2);

    uifuzz::runInput([&] {
        CCStaticRichText* text = CCStaticRichText::createWithString("", "simhei", 25);
        check(text != nullptr);
        text->setMaxLineWidth(maxWidth);
        text->setLineMargin(margin);
        const bool ok = text->setString(markup);
        if (!ok) {
            check(text->getShowingUnitCount() == 0);
            check(text->texGroups().empty() && text->glyphs().empty() && text->getMaxUnitCount() == 0);
        } else {
            check(text->getShowingUnitCount() == text->getMaxUnitCount());
            size_t vertices = 0;
            for (const auto& group : text->texGroups()) {
                check(group.second.vertices.size() % 6 == 0);
                check(group.second.drawCount == group.second.vertices.size());
                vertices += group.second.vertices.size();
            }
            check(vertices <= 6 * text->units().size());
            for (const auto& entry : text->glyphs()) check(entry.second->refCount >= 1);
            // The typewriter prefix stays within the vertices.
            text->setShowingUnitCount(text->getMaxUnitCount() / 2);
            for (const auto& group : text->texGroups()) check(group.second.drawCount <= group.second.vertices.size());
            text->draw();
        }
        text->clear();
        check(text->glyphs().empty());
    });
    // Nothing holds a glyph any more: every record was given back.
    check(CCTTFTextureManager::sharedTTFTextureManager()->recordCount() == 0);
    return 0;
}
