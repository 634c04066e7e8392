#pragma once

// A node drawing a number of quads cut from one texture in a single draw
// call: a grid of equally sized tiles (items). Subclasses (character-map
// labels, tile-map atlases) fill the quads of its texture atlas in
// updateAtlasValues.
//
// The node takes part in texture dispose and restore: it keeps a copy of its
// texture's name, dispose() drops the texture (the quads stay) and restore()
// loads it again by that name through the texture cache. While it has no
// texture it draws nothing. A texture with ETC1 alpha chooses the node's
// program (CCTexture2D::visitShaderProgram); otherwise the node draws with
// "ShaderPositionTexture_uColor", tinted by its colour and opacity.

#include <string>

#include "engine/CCProtocols.h"
#include "engine/base_nodes/CCNode.h"

namespace engine {

class CCTexture2D;
class CCTextureAtlas;

class CCAtlasNode : public CCNodeRGBA, public CCTextureProtocol, public CCCacheProtocol {
public:
    CCAtlasNode();
    ~CCAtlasNode() override;

    // A node on the texture cache's image of `tile`, autoreleased; null when
    // the image can not be loaded or the node can not be set up.
    static CCAtlasNode* create(const char* tile, unsigned int tileWidth, unsigned int tileHeight,
                               unsigned int itemsToRender);

    bool initWithTileFile(const char* tile, unsigned int tileWidth, unsigned int tileHeight,
                          unsigned int itemsToRender);
    // Tiles of tileWidth x tileHeight, room for itemsToRender quads. False
    // (logged) for a null texture or a capacity the atlas refuses.
    bool initWithTexture(CCTexture2D* texture, unsigned int tileWidth, unsigned int tileHeight,
                         unsigned int itemsToRender);

    virtual CCTextureAtlas* getTextureAtlas();
    // Retains the atlas and takes the name of its texture.
    virtual void setTextureAtlas(CCTextureAtlas* textureAtlas);
    virtual ccBlendFunc getBlendFunc() override;
    virtual void setBlendFunc(ccBlendFunc blendFunc) override;
    virtual unsigned int getQuadsToDraw();
    virtual void setQuadsToDraw(unsigned int quadsToDraw);
    // Fills the quads; nothing here.
    virtual void updateAtlasValues();
    // The atlas's texture.
    virtual CCTexture2D* getTexture() override;
    // The atlas takes the texture; the node takes its name (a texture
    // without a name leaves the node with none), its blend function and,
    // for ETC1 alpha, its program.
    virtual void setTexture(CCTexture2D* texture) override;
    // Drops the texture when it can be loaded again by name.
    virtual void dispose() override;
    // Loads the texture again by name when it was dropped.
    virtual void restore() override;

    void draw() override;

    // Items per row and column from the texture's size (in points, or in
    // pixels when the content scale factor is ignored).
    void calculateMaxItems();
    void setIgnoreContentScaleFactor(bool ignoreContentScaleFactor);

    // The colour given last, before the opacity is multiplied in.
    const ccColor3B& getColor() override;
    void setColor(const ccColor3B& color) override;
    void setOpacity(unsigned char opacity) override;
    void setOpacityModifyRGB(bool value) override;
    bool isOpacityModifyRGB() override;

    // The name kept for restore (empty when there is none).
    const std::string& getTexname() const { return m_strTexname; }
    unsigned int getItemsPerRow() const { return m_uItemsPerRow; }
    unsigned int getItemsPerColumn() const { return m_uItemsPerColumn; }
    unsigned int getItemWidth() const { return m_uItemWidth; }
    unsigned int getItemHeight() const { return m_uItemHeight; }
    // Location of "u_color" in the node's program, -1 when it draws without.
    int getUniformColor() const { return m_nUniformColor; }

protected:
    // Derived from the texture's premultiplied alpha.
    void updateBlendFunc();
    void updateOpacityModifyRGB();
    // Takes the texture's name, or none when it has none.
    void takeTexname(CCTexture2D* texture);

    unsigned int m_uItemsPerRow;
    unsigned int m_uItemsPerColumn;
    unsigned int m_uItemWidth;
    unsigned int m_uItemHeight;
    ccColor3B m_tColorUnmodified;
    CCTextureAtlas* m_pTextureAtlas;
    bool m_bIsOpacityModifyRGB;
    ccBlendFunc m_tBlendFunc;
    unsigned int m_uQuadsToDraw;
    int m_nUniformColor;
    bool m_bIgnoreContentScaleFactor;
    std::string m_strTexname;
};

} // namespace engine
